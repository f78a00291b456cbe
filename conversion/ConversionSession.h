#pragma once

#include "CommandLine.h"
#include "ConversionRun.h"
#include "SleepInhibitor.h"

#include <QMetaType>
#include <QObject>

#include <memory>

namespace rendolia {

class TCacheFolder;
class TConversionQueue;

// What a session asks of whoever shows a single file's conversion when its
// output exists already. A list asks nothing: it skips such a file.
class IOutputQuestion {
public:
    virtual ~IOutputQuestion() = default;
    // Output is taken; Free is the next free name beside it. The name to
    // convert to (Free), or empty text to convert nothing.
    virtual QString ChooseFreeName(const QString &Output, const QString &Free) = 0;
    // Output is taken and no other name is on offer: nothing is converted.
    virtual void OutputTaken(const QString &Output) = 0;
};

// How a session ended.
struct TSessionSummary {
    bool Single = false;  // one file, not a list
    bool Stopped = false; // ended by Stop
    // Over the whole list, earlier presses' files included.
    int Converted = 0;
    int Skipped = 0;
    int Failed = 0;
    int Larger = 0; // converted into a file larger than its source
    int FailedThisPress = 0; // of the files this press converted
    // Of this press: unfinished files of killed runs that stood at an output and were removed.
    int LeftoversRemoved = 0;
    // Of this press: runs that had no log to keep the converter's messages in.
    int WithoutLog = 0;
    TConversionOutcome Outcome; // the last file's
    QString Output;             // the last file's output
};

// One press of Convert: the files of a list converted in order, one run at a
// time, with the choices of the press; one file is a list of one. It owns the
// output rule of each file, the decision on an output that exists, each run,
// the progress bar's position (measured, or climbing while unknown) and the
// summary, and tells what happens by signals; it never waits.
class TConversionSession final : public QObject {
    Q_OBJECT
public:
    // One file, into Request.OutputPath; an output that exists asks Question.
    // Bar: where the progress bar stands now, for the climb to go on from there.
    TConversionSession(const ConversionRequest &Request, IOutputQuestion &Question,
                       std::shared_ptr<TCacheFolder> Cache, int Bar);
    // The waiting files of Queue, each beside its own source with FormatText's
    // extension; Choices give the rest. An output that exists is skipped, untouched.
    TConversionSession(TConversionQueue &Queue, const ConversionRequest &Choices, const QString &FormatText,
                       std::shared_ptr<TCacheFolder> Cache, int Bar);
    // A run still going ends with its whole group, and its own file goes.
    ~TConversionSession() override;
    TConversionSession(const TConversionSession &) = delete;
    TConversionSession &operator=(const TConversionSession &) = delete;

    // Starts the first file; the rest comes by signals. False when nothing starts: the
    // single file's free name was refused or taken; nothing is sent then.
    bool Start();
    // Ends the current file's run (its own output removed); a list's files wait again.
    void Stop();
    bool IsRunning() const { return FRunning; }

signals:
    void FileStarted(int Row, const QString &Output);
    // Bar: the progress bar's position 0..100. Percent: the measured share, or -1
    // while unknown; SecondsLeft -1 while unknown.
    void Progress(int Bar, int Percent, int SecondsLeft);
    void FileEnded(int Row, const rendolia::TConversionOutcome &Outcome);
    void Ended(const rendolia::TSessionSummary &Summary);

private:
    ConversionRequest RequestFor(int Row) const;
    // The run for Row with its output reserved, or none when the file is not converted.
    std::unique_ptr<TConversionRun> Reserve(int Row, bool *Refused);
    // Fails Row without a run when its source is no longer a file to convert.
    bool SourceGone(int Row);
    void StartNext();
    void Measured(int Percent, int SecondsLeft);
    void RunEnded();
    void End();
    void MoveBar(int Bar, int Percent = -1, int SecondsLeft = -1);

    std::unique_ptr<TConversionQueue> FOwnQueue; // a single file's list of one
    TConversionQueue &FQueue;
    ConversionRequest FChoices;
    QString FFormatText;
    IOutputQuestion *FQuestion = nullptr; // a single file's; none for a list
    std::shared_ptr<TCacheFolder> FCache;
    std::unique_ptr<TConversionRun> FRun;
    int FRow = -1;
    int FBar = 0;
    bool FRunning = false;
    bool FStopped = false;
    TConversionOutcome FLastOutcome;
    QString FLastOutput;
    int FLeftoversRemoved = 0;
    int FFailed = 0; // files of this press that failed
    int FWithoutLog = 0;
    // The machine stays awake from a file's start to the end, or to the session's destruction.
    TSleepInhibitor FAwake;
};

} // namespace rendolia

Q_DECLARE_METATYPE(rendolia::TConversionOutcome)
Q_DECLARE_METATYPE(rendolia::TSessionSummary)
