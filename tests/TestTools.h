#pragma once

#include "ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace rendolia::test {

// Waits until Object sends Finished (it may be over already); false when it does not come.
template <typename T>
inline bool WaitForEnd(T &Object, int TimeoutMs = 120000)
{
    if (!Object.IsRunning())
        return true;
    QSignalSpy Finished(&Object, &T::Finished);
    return Finished.wait(TimeoutMs);
}

// Runs a command to its end: the exit code, CancelledResult after a Stop, or
// 0 when the program cannot be started.
inline int RunToEnd(const TCommandLine &Command, const TRunSetup &Setup = {})
{
    TProcessRunner Runner;
    if (!Runner.Start(Command, Setup))
        return 0;
    if (!WaitForEnd(Runner))
        return -2;
    return Runner.Result().ExitCode;
}

// Writes a file with the bytes given; the path for convenience.
inline QString Touch(const QString &Path, const QByteArray &Bytes = QByteArray())
{
    QFile File(Path);
    if (File.open(QIODevice::WriteOnly))
        File.write(Bytes);
    return Path;
}

// The bytes of a file, or a marker when it cannot be read.
inline QByteArray FileBytes(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<none>");
}

// Writes an executable shell script that stands in for the converter.
inline QString WriteScript(const QTemporaryDir &Dir, const QString &Name, const QByteArray &Body)
{
    const QString Path = Dir.filePath(Name);
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return QString();
    File.write("#!/bin/sh\n" + Body + "\n");
    File.close();
    File.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Path;
}

// Makes a short test clip with ffmpeg's own test sources: picture and sound.
inline bool MakeClip(const QString &Path, int Seconds, const QString &Size = QStringLiteral("320x240"))
{
    QProcess Ffmpeg;
    Ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=duration=%1:size=%2:rate=25").arg(Seconds).arg(Size),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=%1").arg(Seconds), QStringLiteral("-c:v"),
                  QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-shortest"),
                  Path});
    return Ffmpeg.waitForFinished(120000) && Ffmpeg.exitCode() == 0 && QFileInfo(Path).size() > 0;
}

// The stream kinds in a file, as ffprobe lists them ("audio", "video").
inline QStringList StreamKinds(const QString &Path)
{
    QProcess Probe;
    Probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), Path});
    if (!Probe.waitForFinished(60000))
        return {};
    QStringList Kinds = QString::fromUtf8(Probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (QString &Kind : Kinds)
        Kind = Kind.trimmed();
    Kinds.sort();
    return Kinds;
}

// A "sleep" whose command line carries a name of its own, to find it by: a
// link named Marker in Dir.
inline QString MarkedSleep(const QTemporaryDir &Dir, const QString &Marker)
{
    const QString Path = Dir.filePath(Marker);
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("sleep")), Path);
    return Path;
}

// Whether a process other than this one, and not a zombie, runs with Text
// in its command line.
inline bool ProcessRunsWith(const QString &Text)
{
    for (const QString &Pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile CommandLine(QStringLiteral("/proc/%1/cmdline").arg(Pid));
        if (Pid.toLongLong() <= 0 || Pid.toLongLong() == QCoreApplication::applicationPid()
            || !CommandLine.open(QIODevice::ReadOnly) || !CommandLine.readAll().contains(Text.toUtf8()))
            continue;
        QFile Status(QStringLiteral("/proc/%1/stat").arg(Pid));
        if (Status.open(QIODevice::ReadOnly) && !Status.readAll().contains(") Z "))
            return true;
    }
    return false;
}

} // namespace rendolia::test
