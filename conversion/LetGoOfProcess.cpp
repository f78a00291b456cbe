/*
 * Kills a process without blocking and deletes its object once it has ended.
 */
#include "LetGoOfProcess.h"

#include <QProcess>

namespace rendolia {

void LetGoOfProcess(QProcess *Process)
{
    if (Process->state() == QProcess::NotRunning) {
        Process->deleteLater();
        return;
    }
    QObject::connect(Process, &QProcess::finished, Process, &QObject::deleteLater);
    // A process that fails to start never emits finished, so it needs this second way to deletion.
    QObject::connect(Process, &QProcess::errorOccurred, Process, [Process](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            Process->deleteLater();
    });
    Process->kill();
}

} // namespace rendolia
