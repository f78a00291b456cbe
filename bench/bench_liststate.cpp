// The kept list at its largest: the cost of a list of 10000 files to the
// window's thread while its states change and it is written, the time a write
// takes on its own thread, and the time to read it back at the start.
#include "ConversionQueue.h"
#include "ListKeeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace rendolia;

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    QTemporaryDir Dir;
    constexpr int Count = 10000;
    QStringList Files;
    for (int I = 0; I < Count; ++I) {
        const QString Path = Dir.filePath(QStringLiteral("holiday clip %1.avi").arg(I, 5, 10, QLatin1Char('0')));
        QFile File(Path);
        if (File.open(QIODevice::WriteOnly))
            File.write("x");
        Files << Path;
    }
    TConversionQueue Queue;
    Queue.Add(Files);
    for (int Row = 0; Row < Count; ++Row)
        Queue.SetOutput(Row, Queue.At(Row).Source.chopped(4) + QStringLiteral(".mp4"));
    QElapsedTimer Clock;
    {
        TListKeeper Keeper(Dir.filePath(QStringLiteral("state")));
        Keeper.Keep(Queue, [] { return TListChoices{QStringLiteral("mp4"), QStringLiteral("640x480"), 5, QString()}; });
        Clock.start();
        Keeper.Changed();
        Keeper.Flush();
        std::printf("writing a list of %d files, waited for: %lld ms (%lld KiB)\n", Count,
                    static_cast<long long>(Clock.elapsed()),
                    static_cast<long long>(QFileInfo(Keeper.FilePath()).size() / 1024));

        // A file ends every 20 ms for 3 s; each change is kept.
        qint64 Longest = 0;
        QElapsedTimer Since;
        Since.start();
        QTimer Tick;
        int Row = 0;
        QObject::connect(&Tick, &QTimer::timeout, &Tick, [&] {
            Longest = std::max(Longest, Since.restart());
            Queue.SetState(Row++, TQueueState::Converted);
        });
        Tick.start(20);
        QTimer::singleShot(3000, &Application, &QCoreApplication::quit);
        QCoreApplication::exec();
        std::printf("longest pause of the window's thread while the list was kept: %lld ms (a tick is 20 ms)\n",
                    static_cast<long long>(Longest));
    }
    Clock.restart();
    const std::optional<TListState> Kept = TListKeeper(Dir.filePath(QStringLiteral("state"))).Read();
    std::printf("reading it back at the start: %lld ms (%lld files)\n", static_cast<long long>(Clock.elapsed()),
                static_cast<long long>(Kept ? Kept->Items.size() : 0));
    return 0;
}
