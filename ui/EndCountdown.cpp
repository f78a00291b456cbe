#include "EndCountdown.h"

#include "Product.h"
#include "extFunc.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace rendolia {

TEndCountdown::TEndCountdown(const QString &Text, int Seconds, std::chrono::milliseconds Second, QWidget *Parent)
    : QDialog(Parent), FText(Text), FLeft(Seconds)
{
    setObjectName(QStringLiteral("EndCountdown"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("EndCountdownLabel"));
    FLabel->setWordWrap(true);
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *Cancel = Buttons->button(QDialogButtonBox::Cancel);
    Cancel->setObjectName(QStringLiteral("EndCountdownCancel"));
    Cancel->setDefault(true);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(FLabel);
    Layout->addWidget(Buttons);
    Cancel->setFocus();
    FTimer = new QTimer(this);
    FTimer->setInterval(Second);
    connect(FTimer, &QTimer::timeout, this, &TEndCountdown::Tick);
    connect(this, &QDialog::finished, FTimer, &QTimer::stop);
    FLeft += 1;
    Tick();
    FTimer->start();
}

void TEndCountdown::Tick()
{
    if (--FLeft <= 0) {
        accept();
        return;
    }
    const QString Said = FillTemplate(FText, QString::number(FLeft));
    FLabel->setText(Said);
    // A screen reader hears the count as it changes.
    FLabel->setAccessibleName(Said);
}

} // namespace rendolia
