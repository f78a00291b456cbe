// The sound cues: played through the sound module, the beep where it is missing.
#include "SoundCue.h"

#include <QtTest>

using namespace rendolia;

class TestSoundCue : public QObject {
    Q_OBJECT
private slots:
    void MissingModuleBeeps_data();
    void MissingModuleBeeps();
    void ModulePlaysWithoutBeep();
};

namespace {
const QString Cue = QStringLiteral(RENDOLIA_DATA_DIR "Sounds/converted.wav");
}

void TestSoundCue::MissingModuleBeeps_data()
{
    QTest::addColumn<QString>("Module");
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/rendolia_sound.so");
    QTest::newRow("no module at all") << Cue; // a file, yet no library
    QTest::newRow("an archive, no shared library") << QStringLiteral(RENDOLIA_PROGRAM_DIR "../ui/librendolia_ui.a");
}

void TestSoundCue::MissingModuleBeeps()
{
    QFETCH(QString, Module);
    int Beeps = 0;
    TSoundCue Sound(Module, [&Beeps] { ++Beeps; });
    Sound.Play(Cue);
    QTRY_COMPARE(Beeps, 1);
    // Each cue beeps, not only the first, also after the thread has ended.
    Sound.Play(Cue);
    QTRY_COMPARE(Beeps, 2);
    Sound.Finish();
    Sound.Play(Cue);
    QTRY_COMPARE(Beeps, 3);
}

void TestSoundCue::ModulePlaysWithoutBeep()
{
    const QString Module = QStringLiteral(RENDOLIA_PROGRAM_DIR "rendolia_sound.so");
    QVERIFY(QFileInfo(Module).isFile());
    int Beeps = 0;
    TSoundCue Sound(Module, [&Beeps] { ++Beeps; });
    Sound.Play(Cue);
    Sound.Play(Cue);
    // Once the sound thread has ended, both cues were handed to the module, and
    // a beep in place of either waits to be delivered.
    Sound.Finish();
    QCoreApplication::sendPostedEvents(&Sound);
    QCOMPARE(Beeps, 0);
    // A cue after that starts the thread again.
    Sound.Play(Cue);
    Sound.Finish();
    QCoreApplication::sendPostedEvents(&Sound);
    QCOMPARE(Beeps, 0);
}

QTEST_MAIN(TestSoundCue)
#include "tst_soundcue.moc"
