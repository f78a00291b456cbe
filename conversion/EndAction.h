#pragma once

#include <QObject>
#include <QString>

namespace rendolia {

struct TSessionSummary;

// What the machine does once a list is done.
enum class TEndAction { Nothing, Suspend, PowerOff };

// What the end of a press of Convert leads to.
enum class TEndVerdict {
    None,     // nothing chosen, one file, or the list stopped
    Run,      // the chosen action, after its countdown
    StaysOn,  // a file of this press failed: the machine stays on so that the user sees it
};

TEndVerdict EndVerdict(TEndAction Chosen, const TSessionSummary &Summary);

// Asks login1 on the system bus to suspend or power off the machine, without
// waiting; interactive, so that the desktop asks for a password where its policy
// wants one. A refusal or no answer is told with the bus's reason.
class TMachinePower final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Ask(TEndAction Action);

signals:
    void Refused(rendolia::TEndAction Action, const QString &Reason);
};

} // namespace rendolia
