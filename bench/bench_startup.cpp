// Start-up of the program to its window shown, and the memory it then holds.
// Run it on the platform to measure, e.g. QT_QPA_PLATFORM=xcb under a display.
#include "MainForm.h"
#include "Product.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since this process was started, from the kernel's own record.
double SinceProcessStart()
{
    QFile Stat(QStringLiteral("/proc/self/stat"));
    QFile Uptime(QStringLiteral("/proc/uptime"));
    if (!Stat.open(QIODevice::ReadOnly) || !Uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray Line = Stat.readAll();
    const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
    const double StartTicks = Fields.value(19).toDouble(); // field 22 of the whole line
    const double Up = Uptime.readAll().split(' ').value(0).toDouble();
    return (Up - StartTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long ResidentKiB()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(rendolia::ApplicationTitle));
    QElapsedTimer Clock;
    Clock.start();
    rendolia::TStartOptions Options;
    Options.ProgramDir = QStringLiteral(RENDOLIA_PROGRAM_DIR);
    rendolia::TMainForm Form(Options);
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form))
        return 1;
    const qint64 Window = Clock.elapsed();
    const double Total = SinceProcessStart();
    QTest::qWait(1000);
    std::printf("window created and shown: %lld ms\nprocess start to window:  %.0f ms (clock ticks of 10 ms)\n"
                "idle resident memory:     %ld KiB\n",
                static_cast<long long>(Window), Total, ResidentKiB());
    return 0;
}
