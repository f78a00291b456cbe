// The main window's update checks: when they run, and how a newer version is offered.
#include "MainForm.h"

#include "CheckUpdate.h"
#include "Desktop.h"
#include "OmbrixRegistry.h"
#include "Product.h"
#include "UpdateSchedule.h"

#include <QFileInfo>

namespace rendolia {

namespace {

const QString LastCheckValue = QStringLiteral("LastFUDate");
const QString CountValue = QStringLiteral("inmb");
const QString CountingEndedValue = QStringLiteral("atinmb");

// The maker's download managers, in the order they are asked.
const QStringList DownloadManagers = {QStringLiteral("Tugboat Fetch"), QStringLiteral("Swiftline Grabber")};

} // namespace

void TMainForm::CreateUpdateChecker()
{
    TStartCount Count;
    try {
        Count = CountStart(FSettings->ReadValue(CountingEndedValue), FSettings->ReadValue(CountValue));
        if (!Count.NewCount.isEmpty())
            FSettings->WriteValue(CountValue, Count.NewCount);
    } catch (...) {
        // The count is a courtesy to the server: a store that fails costs nothing else.
    }
    FUpdateChecker = std::make_unique<TMyCheckUpdate>(FUpdateUrl + Count.Suffix, QString::fromUtf8(ProgramVersion),
                                                      QString());
}

void TMainForm::DecideAutoCheck()
{
    FAutoCheckDue = IsAutoCheckDue(FSettings->ReadValue(LastCheckValue), DayNumber(FToday()));
}

void TMainForm::StartAutoUpdateCheck()
{
    if (!FAutoCheckDue || !FUpdateChecker)
        return;
    FAutoCheckDue = false;
    FUpdateChecker->Check();
}

void TMainForm::CheckUpdateActionExecute()
{
    FAutoCheckDue = false;
    if (FUpdateChecker)
        FUpdateChecker->Check([this] { Guarded([this] { UpdateCheckDone(); }); });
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
    FSettings->WriteValue(LastCheckValue, QString::number(DayNumber(FToday())));
    const int Status = FUpdateChecker->Status();
    if (FSettings->ReadValue(CountingEndedValue) != u"1" && (Status == 0 || Status == 1))
        FSettings->WriteValue(CountingEndedValue, QStringLiteral("1"));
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
    for (const QString &Product : DownloadManagers) {
        const QString Program = TOmbrixRegistry(Product).ReadValue(QStringLiteral("ExeFile"));
        if (!Program.isEmpty() && QFileInfo(Program).isFile()) {
            ShellOpen(Program, {Info.DownloadUrl});
            return;
        }
    }
    ShellOpen(Info.DownloadUrl);
}

} // namespace rendolia
