// The main window's update checks: when they run, and how a newer version is offered.
#include "MainForm.h"

#include "CheckUpdate.h"
#include "Desktop.h"
#include "OmbrixRegistry.h"
#include "Product.h"
#include "UpdateSchedule.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

namespace rendolia {

void TMainForm::CreateUpdateChecker()
{
    TStartCount Count;
    // Without the automatic check the server learns nothing of the starts.
    if (AutoCheckAction->isChecked()) {
        try {
            Count = CountStart(FSettings->ReadValue(Stored::CountingEnded), FSettings->ReadValue(Stored::StartCount));
            FStartCount = Count.NewCount; // stored once the window is on the screen
        } catch (...) {
            // The count is a courtesy to the server: a store that fails costs nothing else.
        }
    }
    FUpdateChecker = std::make_unique<TMyCheckUpdate>(*FFetch, FUpdateUrl + Count.Suffix, QString::fromUtf8(ProgramVersion),
                                                      QString());
}

void TMainForm::DecideAutoCheck()
{
    FAutoCheckDue = AutoCheckAction->isChecked()
                    && IsAutoCheckDue(FSettings->ReadValue(Stored::LastCheckDay), DayNumber(FToday()));
}

void TMainForm::AutoCheckActionExecute()
{
    // Kept at once: a program that is killed later still obeys the choice.
    Guarded([this] {
        FSettings->WriteValue(Stored::AutoUpdateCheck, AutoCheckAction->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    if (AutoCheckAction->isChecked()) {
        DecideAutoCheck();
        return;
    }
    FAutoCheckDue = false;
    if (FUpdateChecker)
        FUpdateChecker->DropQuery();
}

void TMainForm::StartAutoUpdateCheck()
{
    if (!FAutoCheckDue || !FUpdateChecker || !CheckUpdateAction->isEnabled())
        return;
    FAutoCheckDue = false;
    CheckUpdateAction->setEnabled(false);
    FUpdateChecker->Check({}, [this] { UpdateCheckEnded(); });
}

void TMainForm::CheckUpdateActionExecute()
{
    // One check at a time: the menu item comes back with the answer.
    if (!FUpdateChecker || !CheckUpdateAction->isEnabled())
        return;
    FAutoCheckDue = false;
    CheckUpdateAction->setEnabled(false);
    if (!IsConverting())
        ShowInfo(Message(MsgCheckingUpdates));
    FUpdateChecker->Check([this] { Guarded([this] { UpdateCheckDone(); }); }, [this] { UpdateCheckEnded(); });
}

void TMainForm::UpdateCheckEnded()
{
    CheckUpdateAction->setEnabled(true);
    if (InfoLabel->text() == Message(MsgCheckingUpdates))
        ShowInfo(QString());
}

void TMainForm::UpdateCheckDone()
{
    switch (FUpdateChecker->Status()) {
    case -1:
        FDesktop->ShowInformation(this, Message(MsgNoUpdateAnswer));
        return;
    case 0:
        FDesktop->ShowInformation(this, Message(MsgNoNewerVersion));
        break;
    default:
        break;
    }
    OfferUpdate();
}

void TMainForm::OfferUpdate()
{
    if (!FUpdateChecker)
        return;
    FSettings->WriteValue(Stored::LastCheckDay, QString::number(DayNumber(FToday())));
    const int Status = FUpdateChecker->Status();
    if (FSettings->ReadValue(Stored::CountingEnded) != u"1" && (Status == 0 || Status == 1))
        FSettings->WriteValue(Stored::CountingEnded, QStringLiteral("1"));
    if (Status != 1)
        return;
    FUpdateChecker->ResetStatus();
    const TNewVersionInfo Info = FUpdateChecker->Info();
    if (!FDesktop->AskYesNo(this, UpdatePrompt(Message(MsgUpdateOffer), Info.Version, Info.Changes,
                                               Message(MsgUpdateQuestion))))
        return;
    // The address comes from the server: only a plain web address is handed on.
    if (!IsSafeDownloadUrl(Info.DownloadUrl))
        return;
    for (const char *Product : Stored::DownloadManagers) {
        const QString Program = TOmbrixRegistry(QString::fromUtf8(Product)).ReadValue(Stored::ManagerProgram);
        if (!Program.isEmpty() && QFileInfo(Program).isFile()) {
            ShellOpen(Program, {Info.DownloadUrl});
            return;
        }
    }
    ShellOpen(Info.DownloadUrl);
}

} // namespace rendolia
