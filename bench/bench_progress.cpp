// The cost of reading a run's progress: each slice reads the log's new bytes
// and measures them, as the program does every 200 ms. Three logs: an engine's
// usual few progress lines a slice, a flood of warnings (64 KiB and more a
// slice), and a log that has grown to its cap and is given back in place.
// Prints the mean and the longest slice in CPU time of the thread (wall time
// on a busy machine counts other programs' turns), and the share of one core
// at five slices a second.
#include "CacheFolder.h"
#include "ConverterLog.h"
#include "ProgressMeter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace rendolia;

namespace {

qint64 ThreadNanoseconds()
{
    timespec Now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return qint64(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

void Write(int Fd, const QByteArray &Bytes)
{
    if (::write(Fd, Bytes.constData(), size_t(Bytes.size())) != Bytes.size())
        std::fprintf(stderr, "short write\n");
}

void Measure(const char *Name, const QByteArray &PerSlice, qint64 Before)
{
    QTemporaryDir Dir;
    auto Log = TConverterLog::Create(TCacheFolder::Open(Dir.path()));
    if (!Log) {
        std::fprintf(stderr, "no log\n");
        return;
    }
    Write(Log->Descriptor(), "Input #0, avi\n  Duration: 01:00:00.00, start: 0.000000, bitrate: 1 kb/s\n");
    TProgressMeter Meter;
    Meter.Feed(Log->ReadNew(ProgressReadLimit));
    for (qint64 Written = 0; Written < Before; Written += PerSlice.size())
        Write(Log->Descriptor(), PerSlice);
    Log->Cap();
    Meter.Feed(Log->ReadNew(ProgressReadLimit));
    constexpr int Slices = 2000;
    qint64 Total = 0;
    qint64 Longest = 0;
    for (int Slice = 0; Slice < Slices; ++Slice) {
        Write(Log->Descriptor(), PerSlice);
        const qint64 Start = ThreadNanoseconds();
        Log->Cap();
        Meter.Feed(Log->ReadNew(ProgressReadLimit));
        const qint64 Spent = ThreadNanoseconds() - Start;
        Total += Spent;
        Longest = std::max(Longest, Spent);
    }
    const double Mean = double(Total) / Slices / 1000.0;
    std::printf("%-34s mean %8.1f us  longest %8.1f us  core share at 5/s %.4f %%  (at %d %%)\n", Name, Mean,
                double(Longest) / 1000.0, Mean * 5 / 1e6 * 100, Meter.Percent());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    QByteArray Lines;
    for (int Line = 0; Line < 5; ++Line)
        Lines += "frame= 1234 fps=250 q=28.0 size=    4096kB time=00:12:34.56 bitrate= 209.7kbits/s speed=10.1x    \r";
    Measure("engine's progress lines", Lines, 0);
    const QByteArray Flood = QByteArray(200, 'w') + '\n';
    QByteArray Warnings;
    while (Warnings.size() < 96 * 1024)
        Warnings += Flood;
    Warnings += Lines;
    Measure("flood of warnings", Warnings, 0);
    Measure("log at its cap, progress lines", Lines, 2 * ErrorLogRunLimit);
    Measure("log at its cap, flood", Warnings, 2 * ErrorLogRunLimit);
    return 0;
}
