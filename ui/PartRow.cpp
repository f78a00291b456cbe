#include "PartRow.h"

#include "Desktop.h"
#include "ElidedText.h"
#include "extFunc.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>

namespace rendolia {

namespace {

QLineEdit *MakeTimeEdit(QWidget *Parent, const char *Name)
{
    auto *Edit = new QLineEdit(Parent);
    Edit->setObjectName(QLatin1String(Name));
    Edit->setMaxLength(16);
    // Room for "01:02:03.5" and a little more.
    Edit->setFixedWidth(Edit->fontMetrics().horizontalAdvance(QStringLiteral("000:00:00.00")) + 12);
    return Edit;
}

} // namespace

TPartRow::TPartRow(QWidget *Parent) : QWidget(Parent)
{
    FFromLabel = new TElidedLabel(this);
    FFromLabel->setObjectName(QStringLiteral("PartFromLabel"));
    FFromEdit = MakeTimeEdit(this, "PartFromEdit");
    FToLabel = new TElidedLabel(this);
    FToLabel->setObjectName(QStringLiteral("PartToLabel"));
    FToEdit = MakeTimeEdit(this, "PartToEdit");

    auto *Row = new QHBoxLayout(this);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->addWidget(FFromLabel);
    Row->addWidget(FFromEdit);
    Row->addSpacing(12);
    Row->addWidget(FToLabel);
    Row->addWidget(FToEdit);
    Row->addStretch();
    setTabOrder(FFromEdit, FToEdit);

    connect(FFromEdit, &QLineEdit::textChanged, this, &TPartRow::ShowCheck);
    connect(FToEdit, &QLineEdit::textChanged, this, &TPartRow::ShowCheck);
}

void TPartRow::SetTexts(const TTexts &Texts)
{
    FTexts = Texts;
    // Screen readers name each box by its label; a caption that has no access key of its
    // own in a language is no buddy, and names its box itself.
    for (const auto &[Label, Edit] : {std::pair{FFromLabel, FFromEdit}, std::pair{FToLabel, FToEdit}}) {
        const bool Keyed = !QKeySequence::mnemonic(Label->text()).isEmpty();
        Label->setBuddy(Keyed ? Edit : nullptr);
        Edit->setAccessibleName(Keyed ? QString() : Label->text());
    }
    FFromEdit->setPlaceholderText(Texts.FromPrompt);
    FToEdit->setPlaceholderText(Texts.ToPrompt);
    ShowCheck();
}

void TPartRow::SetLength(double Seconds)
{
    FLength = Seconds > 0 ? Seconds : 0;
    ShowCheck();
}

void TPartRow::SetForList(bool ForList)
{
    FForList = ForList;
    UpdateEnabled();
    ShowCheck();
}

void TPartRow::SetOpen(bool Open)
{
    FOpen = Open;
    UpdateEnabled();
}

void TPartRow::UpdateEnabled()
{
    for (QWidget *Control : QList<QWidget *>{FFromLabel, FFromEdit, FToLabel, FToEdit})
        Control->setEnabled(!FForList && FOpen);
}

TPartCheck TPartRow::Check() const
{
    return CheckPart(FFromEdit->text(), FToEdit->text(), FLength);
}

QString TPartRow::ErrorText(const TPartCheck &Check) const
{
    switch (Check.Error) {
    case TPartError::None:
        return QString();
    case TPartError::FromUnreadable:
        return FillTemplate(FTexts.Unreadable, FFromEdit->text().trimmed());
    case TPartError::ToUnreadable:
        return FillTemplate(FTexts.Unreadable, FToEdit->text().trimmed());
    case TPartError::FromPastEnd:
        return FillTemplate(FTexts.PastEnd, FFromEdit->text().trimmed(), PartTimeText(FLength));
    case TPartError::ToPastEnd:
        return FillTemplate(FTexts.PastEnd, FToEdit->text().trimmed(), PartTimeText(FLength));
    case TPartError::ToNotAfterFrom:
        return FillTemplate(FTexts.ToNotAfterFrom, FFromEdit->text().trimmed(), FToEdit->text().trimmed());
    }
    return QString();
}

QLineEdit *TPartRow::WrongEdit(const TPartCheck &Check) const
{
    switch (Check.Error) {
    case TPartError::None:
        return nullptr;
    case TPartError::FromUnreadable:
    case TPartError::FromPastEnd:
        return FFromEdit;
    case TPartError::ToUnreadable:
    case TPartError::ToPastEnd:
    case TPartError::ToNotAfterFrom:
        return FToEdit;
    }
    return nullptr;
}

void TPartRow::ShowCheck()
{
    const TPartCheck Checked = Check();
    QLineEdit *Wrong = FForList ? nullptr : WrongEdit(Checked);
    const QString Reason = ErrorText(Checked);
    for (QLineEdit *Edit : {FFromEdit, FToEdit}) {
        QPalette Colours = palette();
        if (Edit == Wrong)
            Colours.setColor(QPalette::Text, QColor(Qt::red));
        Edit->setPalette(Colours);
        const QString &Hint = Edit == FFromEdit ? FTexts.FromHint : FTexts.ToHint;
        const QString Shown = FForList ? FTexts.NotForList : Edit == Wrong ? Reason : Hint;
        Edit->setToolTip(PlainToolTip(Shown));
        Edit->setAccessibleDescription(Shown);
    }
}

} // namespace rendolia
