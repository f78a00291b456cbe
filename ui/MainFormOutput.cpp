// The main window's output: the path kept in step with source and format,
// the output row's state, and the caption that names both.
#include "MainForm.h"

#include "Desktop.h"
#include "DropFileEdit.h"
#include "EncoderQuery.h"
#include "FormatTable.h"
#include "OutputNaming.h"
#include "PartRow.h"
#include "PathRules.h"
#include "Product.h"
#include "SizeLimitRule.h"
#include "extFunc.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace rendolia {

// Finds the format through the extension kept as the entry's data. The result can be null, for an
// output type outside the table, and callers test for that.
const TOutputFormat *TMainForm::SelectedFormat() const
{
    return FormatOfExtension(OutFormatComboBox->currentData().toString().toStdString());
}

void TMainForm::SelectFormat(const TOutputFormat *Format)
{
    // A null format clears the selection, and so does an extension no entry carries, as findData
    // then gives -1.
    OutFormatComboBox->setCurrentIndex(Format ? OutFormatComboBox->findData(QString::fromLatin1(Format->Extension))
                                              : -1);
}

void TMainForm::AskEngineEncoders()
{
    // Connected before Ask, so that an answer cannot come before there is someone to hear it.
    auto *Query = new TEncoderQuery(this);
    connect(Query, &TEncoderQuery::Known, this, [this](const QSet<QString> &Encoders) {
        // Kept in a member, so OfferFormats can run again without asking the engine anew.
        FEngineEncoders = Encoders;
        Guarded([this] { OfferFormats(); });
    });
    Query->Ask(FFolder.Converter());
}

void TMainForm::OfferFormats()
{
    auto *Model = qobject_cast<QStandardItemModel *>(OutFormatComboBox->model());
    // Until the encoders are known, the entries stay as they are.
    if (!FEngineEncoders || !Model)
        return;
    for (int Index = 0; Index < OutFormatComboBox->count(); ++Index) {
        const TOutputFormat *Format = FormatOfExtension(OutFormatComboBox->itemData(Index).toString().toStdString());
        // An entry outside the table counts as missing nothing and stays enabled.
        const QStringList Missing = Format ? MissingEncoders(*Format, *FEngineEncoders) : QStringList();
        QStandardItem *Item = Model->item(Index);
        Item->setEnabled(Missing.isEmpty());
        const QString Names = Missing.join(u' ' + Message(MsgEncoderOr) + u' ');
        // Format is not null when Missing has names, so reading its caption here holds.
        Item->setToolTip(Missing.isEmpty() ? QString()
                                           : FillTemplate(Message(MsgNoEncoder), QString::fromUtf8(Format->Caption),
                                                          Names));
    }
}

QString TMainForm::SelectedExtension() const
{
    const TOutputFormat *Format = SelectedFormat();
    return Format ? QString::fromLatin1(Format->Extension) : QString();
}

QString TMainForm::MakeOutputFileName(const QString &Source) const
{
    return OutputFileNameFor(Source, OutFormatComboBox->currentText(), SelectedFormat() != nullptr);
}

void TMainForm::EnableOutputControls(bool Enable)
{
    OutFormatComboBox->setEnabled(Enable);
    if (const TOutputFormat *Format = SelectedFormat(); Format && *Format->FixedFrameSize) {
        if (!FHeldSize) {
            const int Index = OutSizeComboBox->currentIndex();
            const QString Text = OutSizeComboBox->currentText();
            FHeldSize = THeldSize{Index, Text, Index < 0 || Text != OutSizeComboBox->itemText(Index)};
        }
        OutSizeComboBox->setCurrentIndex(SizeEntry(QString::fromLatin1(Format->FixedFrameSize)));
        OutSizeComboBox->setEnabled(false);
    } else {
        if (FHeldSize) {
            // The entry by its place: the first one's text may have changed with the language.
            OutSizeComboBox->setCurrentIndex(std::max(FHeldSize->Index, 0));
            if (FHeldSize->Typed)
                OutSizeComboBox->setEditText(FHeldSize->Text);
            FHeldSize.reset();
        }
        OutSizeComboBox->setEnabled(Enable);
    }
    const QString Output = OutVideoFileBEdit->text();
    const QString Folder = FolderPart(Output);
    OpenFileBitBtn->setEnabled(Enable && QFileInfo(Output).isFile());
    OpenFolderBitBtn->setEnabled(Enable && !Folder.isEmpty() && QFileInfo(Folder).isDir());
    for (QWidget *Control : QList<QWidget *>{OutVideoFileBEdit, OpenOutSpeedButton, OutGroupBox, ConvertBitBtn,
                                              OutFormatLabel, OutSizeLabel, QualityLabel, LowQLabel, HiQLabel,
                                              OutFileLabel})
        Control->setEnabled(Enable);
    UpdateSizeLimitChoice(Enable);
    PartRow->SetOpen(Enable);
    // Several files: each output is named after its own source.
    if (ListMode())
        for (QWidget *Control : QList<QWidget *>{OutVideoFileBEdit, OpenOutSpeedButton, OutFileLabel})
            Control->setEnabled(false);
}

void TMainForm::UpdateSizeLimitChoice(bool Enable)
{
    // An output type outside the table is converted with its own words: no limit is offered.
    const TOutputFormat *Format = SelectedFormat();
    // A format that takes no limit disables the box but leaves its text alone, so the choice
    // returns with a format that does.
    const bool Takes = Format && TakesSizeLimit(*Format);
    SizeLimitComboBox->setEnabled(Enable && Takes);
    SizeLimitLabel->setEnabled(Enable && Takes);
    const QString Hint = Takes || !Format ? Message(MsgSizeLimitHint)
                                          : FillTemplate(Message(MsgSizeLimitNotForFormat),
                                                         QString::fromUtf8(Format->Caption));
    SizeLimitComboBox->setToolTip(PlainToolTip(Hint));
    SizeLimitComboBox->setAccessibleDescription(Hint);
}

// Zero means no limit, and an empty result means text that could not be read. A disabled box gives
// zero too, also when its group is disabled, so the limit must be read before the controls are
// locked.
std::optional<qint64> TMainForm::ChosenSizeLimit() const
{
    const int Index = SizeLimitComboBox->currentIndex();
    const QString Text = SizeLimitComboBox->currentText();
    // Typing leaves the index at 0, so the text is compared as well: "16 MB" typed over entry 0 is
    // a limit.
    if (!SizeLimitComboBox->isEnabled() || Text.trimmed().isEmpty()
        || (Index == 0 && Text == SizeLimitComboBox->itemText(0)))
        return 0;
    return ParseSizeLimit(Text);
}

// Unlike ChosenSizeLimit it ignores whether the box is enabled, so a limit set aside by the format
// is still stored. Unreadable text is stored as none.
QString TMainForm::LimitToStore() const
{
    const QString Text = SizeLimitComboBox->currentText();
    if (SizeLimitComboBox->currentIndex() == 0 && Text == SizeLimitComboBox->itemText(0))
        return QString();
    const std::optional<qint64> Limit = ParseSizeLimit(Text);
    return Limit ? SizeLimitText(*Limit) : QString();
}

int TMainForm::SizeEntry(const QString &Text) const
{
    for (int Index = 1; Index < OutSizeComboBox->count(); ++Index) {
        const QString Entry = OutSizeComboBox->itemText(Index);
        if (Text == Entry || Text == Entry.section(u' ', 0, 0))
            return Index;
    }
    return -1;
}

QString TMainForm::SizeToStore() const
{
    // While a format imposes its size, the user's held one is stored instead of what the box
    // shows.
    if (!FHeldSize)
        return OutSizeComboBox->currentText();
    return FHeldSize->Typed ? FHeldSize->Text : OutSizeComboBox->itemText(std::max(FHeldSize->Index, 0));
}

QString TMainForm::Caption() const
{
    return ConversionCaption(QString::fromUtf8(ApplicationTitle), SourceFilenameEdit->text(),
                             OutFormatComboBox->currentText());
}

void TMainForm::UpdateCaption()
{
    setWindowTitle(Caption());
}

void TMainForm::OutFormatComboBoxChange()
{
    // The path comes first, as EnableOutputControls checks the disk for the file and folder it
    // names. In list mode the queue names the outputs.
    if (!ListMode())
        OutVideoFileBEdit->setText(MakeOutputFileName(SourceFilenameEdit->text()));
    ListChoicesChanged();
    EnableOutputControls(true);
    UpdateCaption();
}

void TMainForm::OutVideoFileBEditExit()
{
    // The box loses the focus when a run locks the window; what runs keeps its name.
    if (IsConverting())
        return;
    OutVideoFileBEdit->setText(
        CompleteOutputFileName(OutVideoFileBEdit->text(), OutFormatComboBox->currentText(), SelectedFormat() != nullptr));
    // The completed path may name another file or folder, so the two open buttons are checked
    // again.
    EnableOutputControls(true);
}

} // namespace rendolia
