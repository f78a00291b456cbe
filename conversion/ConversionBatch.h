#pragma once

#include "CommandLine.h"
#include "ProcessRunner.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace rendolia {

class TCacheFolder;
class TConversionQueue;
class TConversionRun;

// Converts the waiting files of a list in order, one run at a time, each with
// the format, size and quality chosen when it began and each output named
// after its own source. An output that exists is skipped and never touched;
// a failure goes on with the next file; Stop ends the current file (its own
// output removed) and leaves it and the rest waiting.
class TConversionBatch final : public QObject {
    Q_OBJECT
public:
    // Choices: the request of every file but its source and output.
    TConversionBatch(TConversionQueue &Queue, ConversionRequest Choices, QString FormatText,
                     std::shared_ptr<TCacheFolder> Cache);
    ~TConversionBatch() override;

    // Runs to the end of the list or a Stop, the window serviced meanwhile.
    void Run(IRunnerHost &Host);
    void Stop();
    bool IsRunning() const { return FRunning; }
    bool Stopped() const { return FStopped; }

signals:
    void Progress(int Row, int Percent, int SecondsLeft);

private:
    TConversionQueue &FQueue;
    ConversionRequest FChoices;
    QString FFormatText;
    std::shared_ptr<TCacheFolder> FCache;
    QPointer<TConversionRun> FCurrent;
    bool FRunning = false;
    bool FStopped = false;
};

} // namespace rendolia
