#include "EndActionChoice.h"

#include "Desktop.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace rendolia {

TEndActionChoice::TEndActionChoice(QWidget *Parent) : QWidget(Parent)
{
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("EndActionLabel"));
    FLabel->setTextFormat(Qt::PlainText);
    FBox = new QComboBox(this);
    FBox->setObjectName(QStringLiteral("EndActionComboBox"));
    // In the order of TEndAction.
    FBox->addItems({QString(), QString(), QString()});
    FLabel->setBuddy(FBox);
    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FLabel);
    Layout->addWidget(FBox);
}

TEndAction TEndActionChoice::Chosen() const
{
    return TEndAction(FBox->currentIndex());
}

void TEndActionChoice::SetTexts(const QString &Label, const QString &Nothing, const QString &Suspend,
                                const QString &PowerOff, const QString &Hint)
{
    FLabel->setText(Label);
    FBox->setItemText(int(TEndAction::Nothing), Nothing);
    FBox->setItemText(int(TEndAction::Suspend), Suspend);
    FBox->setItemText(int(TEndAction::PowerOff), PowerOff);
    FBox->setToolTip(PlainToolTip(Hint));
}

} // namespace rendolia
