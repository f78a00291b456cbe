// Several files in one go: the time to add a thousand files to the list and
// show them, the memory they take, and the longest pause of the window's
// thread while a list of files is converted by a stand-in converter.
#include "CacheFolder.h"
#include "ConversionSession.h"
#include "ConversionQueue.h"
#include "FileList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace rendolia;

namespace {

double ResidentMiB()
{
    QFile Statm(QStringLiteral("/proc/self/statm"));
    if (!Statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Fields = Statm.readAll().split(' ');
    return Fields.size() > 1 ? Fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QTemporaryDir Dir;
    QStringList Files;
    for (int I = 0; I < 1000; ++I) {
        const QString Path = Dir.filePath(QStringLiteral("holiday clip %1.avi").arg(I, 4, 10, QLatin1Char('0')));
        QFile File(Path);
        if (File.open(QIODevice::WriteOnly))
            File.write("x");
        Files << Path;
    }

    TConversionQueue Queue;
    TFileList List(Queue);
    List.resize(480, 200);
    List.show();
    QApplication::processEvents();
    const double Before = ResidentMiB();
    QElapsedTimer Clock;
    Clock.start();
    Queue.Add(Files);
    QApplication::processEvents(); // laid out and painted
    const qint64 Adding = Clock.elapsed();
    const double After = ResidentMiB();
    std::printf("adding 1000 files and showing them: %lld ms\nmemory for them:                    %.1f MiB\n",
                static_cast<long long>(Adding), After - Before);

    // The longest pause of this thread while 30 of them are converted.
    QFile Script(Dir.filePath(QStringLiteral("converter")));
    if (!Script.open(QIODevice::WriteOnly))
        return 1;
    Script.write("#!/bin/sh\nfor a in \"$@\"; do last=$a; done; sleep 0.05; printf video > \"$last\"\n");
    Script.close();
    Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TConversionQueue Short;
    Short.Add(Files.mid(0, 30));
    TFileList ShortList(Short);
    ShortList.show();
    ConversionRequest Choices;
    Choices.SizeText = QStringLiteral("640x480");
    Choices.ConverterPath = Script.fileName();
    TConversionSession Session(Short, Choices, QStringLiteral("MP4"), TCacheFolder::Open(Dir.filePath(QStringLiteral("cache"))),
                               0);
    qint64 Longest = 0;
    QElapsedTimer Since;
    Since.start();
    QTimer Tick;
    QObject::connect(&Tick, &QTimer::timeout, &Tick, [&] {
        Longest = std::max(Longest, Since.restart());
    });
    Tick.start(1);
    QEventLoop Loop;
    QObject::connect(&Session, &TConversionSession::Ended, &Loop, &QEventLoop::quit);
    Session.Start();
    Loop.exec();
    std::printf("longest pause while 30 files ran:   %lld ms (timer every 1 ms)\n", static_cast<long long>(Longest));
    return 0;
}
