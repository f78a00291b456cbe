// The main window's list of files: several files chosen, dropped, named on
// the command line or handed over by a second start, converted in one go.
#include "MainForm.h"

#include "Desktop.h"
#include "DropFileEdit.h"
#include "EndActionChoice.h"
#include "FileList.h"
#include "OutputNaming.h"
#include "PartRow.h"
#include "SourceRule.h"
#include "extFunc.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace rendolia {

void TMainForm::OpenFiles(const QStringList &Files)
{
    // A second start: the window comes to the front, with the files if any.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (!Files.isEmpty())
        Guarded([this, &Files] { AddSources(Files); });
}

void TMainForm::SourceFilenameEditDropFiles(const QStringList &Files)
{
    AddSources(Files);
}

namespace {

// A slice of judging or listing files takes this many at least, so that the few files of a
// drop or a hand-over are all in place at once, and goes on while it has kept the window's
// thread for less than SliceMs.
constexpr qsizetype SliceFiles = 100;
constexpr qint64 SliceMs = 10;

} // namespace

void TMainForm::AddSources(const QStringList &Files)
{
    FIncoming << Files;
    if (!FSliceDue)
        JudgeIncoming();
}

void TMainForm::JudgeIncoming()
{
    FSliceDue = false;
    QElapsedTimer Slice;
    Slice.start();
    for (qsizetype Done = 0; !FIncoming.isEmpty() && (Done < SliceFiles || Slice.elapsed() < SliceMs); ++Done) {
        const QString File = FIncoming.takeFirst();
        (IsSourceFile(File) ? FJudgedTaken : FJudgedRefused) << File;
    }
    if (!FIncoming.isEmpty()) {
        FSliceDue = true;
        QTimer::singleShot(0, this, [this] { Guarded([this] { JudgeIncoming(); }); });
        return;
    }
    TellRefused(std::exchange(FJudgedRefused, {}));
    PlaceSources(std::exchange(FJudgedTaken, {}));
}

void TMainForm::PlaceSources(const QStringList &Taken)
{
    if (Taken.isEmpty())
        return;
    // Files have come: the word that there was nothing to do no longer holds.
    if (InfoLabel->text() == Message(MsgNothingToConvert))
        ShowInfo(QString());
    if (IsConverting() && !ListMode()) {
        // One file converts: the new ones wait for its end.
        FPendingSources << Taken;
        return;
    }
    if (FQueue.Count() == 0 && FToList.isEmpty() && Taken.size() == 1) {
        // One file as ever: into the source box, the output after it.
        SourceFilenameEdit->setText(QFileInfo(Taken.first()).absoluteFilePath());
        FollowSource();
        SourceFilenameEditChange();
        return;
    }
    // The file already chosen goes first, unless it was just converted.
    if (FQueue.Count() == 0 && FToList.isEmpty() && !IsConverting() && !FSourceConverted
        && QFileInfo(SourceFilenameEdit->text()).isFile())
        FToList << SourceFilenameEdit->text();
    FToList << Taken;
    if (!FSliceDue)
        ListIncoming();
}

void TMainForm::ListIncoming()
{
    FSliceDue = false;
    QElapsedTimer Slice;
    Slice.start();
    for (bool First = true; !FToList.isEmpty() && (First || Slice.elapsed() < SliceMs); First = false) {
        const qsizetype Step = std::min(SliceFiles, FToList.size());
        FQueue.Add(FToList.first(Step));
        FToList.remove(0, Step);
        UpdateList();
        FListChoices = ListChoices();
        FQueue.NameOutputs([this](const QString &Source) { return MakeOutputFileName(Source); });
    }
    if (!FToList.isEmpty()) {
        FSliceDue = true;
        QTimer::singleShot(0, this, [this] { Guarded([this] { ListIncoming(); }); });
    } else if (!FIncoming.isEmpty()) {
        JudgeIncoming();
    }
}

void TMainForm::TellRefused(const QStringList &Refused)
{
    // A message before the window would stand alone on the screen, or behind it.
    if (FCreating) {
        FRefusedAtStart << Refused;
        return;
    }
    if (Refused.isEmpty())
        return;
    QStringList Names;
    for (const QString &File : Refused)
        Names << QFileInfo(File).fileName();
    FDesktop->ShowMessage(this, FillTemplate(Message(MsgFilesRefused), Names.join(QStringLiteral(", "))));
}

QString TMainForm::ListChoices() const
{
    return QStringList{SelectedExtension(), ParseFrameSize(QString()), SizeLimitComboBox->currentText(),
                       QString::number(QualityTrackBar->value())}
        .join(u'\n');
}

void TMainForm::ListChoicesChanged()
{
    // Enter in a size box says "activated" too: only another choice counts.
    if (!ListMode() || IsConverting() || ListChoices() == FListChoices)
        return;
    FListChoices = ListChoices();
    FQueue.ReopenAll([this](const QString &Source) { return MakeOutputFileName(Source); });
    if (FListKeeper)
        FListKeeper->Changed();
}

void TMainForm::RestoreList()
{
    FListKeeper = std::make_unique<TListKeeper>();
    if (std::optional<TListState> Kept = FListKeeper->Read(); Kept && !Kept->Items.isEmpty()) {
        ShowChoices(Kept->Choices);
        FQueue.Restore(Kept->Items);
        UpdateList();
        FListChoices = ListChoices();
        FQueue.NameOutputs([this](const QString &Source) { return MakeOutputFileName(Source); });
    }
    FListKeeper->Keep(FQueue, [this] { return ChoicesToKeep(); });
}

void TMainForm::UpdateList()
{
    if (FQueue.Count() == 1 && !IsConverting()) {
        // Back to one file: the window as it is for one.
        const QString Last = FQueue.At(0).Source;
        FQueue.Clear();
        SourceFilenameEdit->setText(Last);
        OutVideoFileBEdit->setText(MakeOutputFileName(Last));
    }
    const bool Listed = ListMode();
    if (Listed == !FileList->isHidden())
        return;
    FileList->setVisible(Listed);
    if (Listed) {
        SourceFilenameEdit->clear();
        OutVideoFileBEdit->clear();
    }
    OutVideoFileBEdit->setPlaceholderText(Listed ? Message(MsgEachBesideItsSource) : QString());
    setFixedSize(FBaseSize + QSize(0, Listed ? FileList->sizeHint().height() + ListSpacing : 0));
    PartRow->SetForList(Listed);
    SourceFilenameEditChange();
}

bool TMainForm::ListMode() const
{
    return FQueue.Count() > 1;
}

void TMainForm::ApplyListTexts()
{
    TFileList::TTexts Texts;
    Texts.Waiting = Message(MsgFileWaiting);
    Texts.Converting = Message(MsgFileConverting);
    Texts.Converted = Message(MsgFileConverted);
    Texts.EndedShort = Message(MsgSourceEndedShort);
    Texts.Failed = Message(MsgFileFailed);
    Texts.FailedBecause = Message(MsgFailedBecause);
    Texts.SourceGone = Message(MsgSourceGone);
    if (!Message(MsgFileLine).isEmpty())
        Texts.Line = Message(MsgFileLine);
    Texts.Skipped = Message(MsgFileSkipped);
    Texts.Missing = Message(MsgFileMissing);
    Texts.Remove = FLanguage ? FLanguage->GetText(MainFormSection, QStringLiteral("12110")) : QString();
    Texts.ClearFinished = FLanguage ? FLanguage->GetText(MainFormSection, QStringLiteral("12111")) : QString();
    Texts.Percent = [this](int Percent) { return FillTemplate(Message(MsgPercent), QString::number(Percent)); };
    FileList->SetTexts(Texts);
    EndActionChoice->SetTexts(Message(MsgWhenDone), Message(MsgWhenDoneNothing), Message(MsgWhenDoneSuspend),
                              Message(MsgWhenDonePowerOff), Message(MsgWhenDoneHint));
    if (ListMode())
        OutVideoFileBEdit->setPlaceholderText(Message(MsgEachBesideItsSource));
}

} // namespace rendolia
