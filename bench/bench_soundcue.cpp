// The window's longest pause around a sound cue: a 1 ms timer ticks on the
// user-interface thread while the cue is played through the sound module, as
// the program plays it after a conversion.
//   bench_soundcue [cues] [wave file]
// Run it with the audio server a user has (e.g. PulseAudio) to measure what
// opening the audio device costs; without one it measures the module alone.
#include "ProgramFolder.h"
#include "SoundCue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The longest time between two ticks of the user-interface thread, from just
// before Action runs on it until Span later.
double LongestPauseMs(const std::function<void()> &Action, int SpanMs)
{
    QElapsedTimer Clock;
    Clock.start();
    qint64 Last = 0;
    qint64 Longest = 0;
    QTimer Tick;
    Tick.setTimerType(Qt::PreciseTimer);
    Tick.setInterval(1);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        const qint64 Now = Clock.nsecsElapsed();
        Longest = std::max(Longest, Now - Last);
        Last = Now;
    });
    QEventLoop Loop;
    QTimer::singleShot(0, &Loop, [&] {
        Tick.start();
        Last = Clock.nsecsElapsed();
        if (Action)
            Action();
    });
    QTimer::singleShot(SpanMs, &Loop, &QEventLoop::quit);
    Loop.exec();
    const qint64 Now = Clock.nsecsElapsed();
    return double(std::max(Longest, Now - Last)) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    const int Cues = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const rendolia::TProgramFolder Folder(QStringLiteral(RENDOLIA_PROGRAM_DIR));
    const QString Wave = argc > 2 ? QString::fromLocal8Bit(argv[2]) : Folder.SoundFile(QStringLiteral("converted.wav"));
    int Beeps = 0;
    rendolia::TSoundCue Sound(Folder.SoundModule(), [&Beeps] { ++Beeps; });

    // Idle spans between the cues show what the machine itself costs the thread.
    const int SpanMs = 1500; // the cue itself lasts about a second
    std::vector<double> Idle;
    std::vector<double> Later;
    double First = 0;
    for (int Cue = 1; Cue <= Cues; ++Cue) {
        Idle.push_back(LongestPauseMs({}, SpanMs));
        const double Pause = LongestPauseMs([&] { Sound.Play(Wave); }, SpanMs);
        (Cue == 1 ? First : Later.emplace_back()) = Pause;
    }
    const auto Median = [](std::vector<double> Values) {
        std::sort(Values.begin(), Values.end());
        return Values.empty() ? 0.0 : Values[Values.size() / 2];
    };
    const auto Worst = [](const std::vector<double> &Values) {
        return Values.empty() ? 0.0 : *std::max_element(Values.begin(), Values.end());
    };
    std::printf("longest pause of the user-interface thread in a span of %d ms, %d cues\n", SpanMs, Cues);
    std::printf("                         median     worst\n");
    std::printf("idle, no cue           %6.1f ms %6.1f ms\n", Median(Idle), Worst(Idle));
    std::printf("first cue (module)              %6.1f ms\n", First);
    std::printf("later cues             %6.1f ms %6.1f ms\n", Median(Later), Worst(Later));
    if (Beeps > 0)
        std::printf("the sound module could not be loaded: every cue was the beep\n");
    return 0;
}
