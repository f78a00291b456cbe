// The window's start-up and closing, its choice of source file and of language.
#include "DropFileEdit.h"
#include "OmbrixRegistry.h"
#include "OutputNaming.h"
#include "WindowFixture.h"
#include "extFunc.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace rendolia;
using namespace rendolia::test;

namespace {

QStringList ItemNames(QMenu *Menu)
{
    QStringList Names;
    for (QAction *Item : Menu->actions())
        Names << Item->data().toString();
    return Names;
}

QStringList ItemCaptions(QMenu *Menu)
{
    QStringList Captions;
    for (QAction *Item : Menu->actions())
        Captions << Item->text();
    return Captions;
}

QStringList CheckedItems(QMenu *Menu)
{
    QStringList Names;
    for (QAction *Item : Menu->actions())
        if (Item->isChecked())
            Names << Item->data().toString();
    return Names;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void FirstStart();
    void SettingsOfAnEarlierVersion();
    void StoredChoices_data();
    void StoredChoices();
    void StoredSize_data();
    void StoredSize();
    void StartFinishesOnceTheWindowIsPainted();
    void CloseStoresTheChoices();
    void CloseWritesTheChoicesOnce_data();
    void CloseWritesTheChoicesOnce();
    void CloseRefusedStoresNothing();
    void WrongTypeIsShownAndStartGoesOn();
    void UnreadableLanguageFileIsShown();
    void CommandLineFile_data();
    void CommandLineFile();
    void OpenDialog();
    void DropRule_data();
    void DropRule();
    void DroppedData_data();
    void DroppedData();
    void TypingSourceLeavesOutput();
    void TypedRelativeSource();
    void LanguageAtStart_data();
    void LanguageAtStart();
    void PickedLanguageSurvivesARestart_data();
    void PickedLanguageSurvivesARestart();
    void PickingALanguage();
    void PickingAVanishedLanguage();
    void LanguageMenuNeedsTwoFiles();
    void LanguageMenuNamesEachLanguageInItself();
    void UpperCaseExtensionCanBeChosen();
    void UnreadableLanguageIsReportedInTheWindowsLanguage();

private:
    std::unique_ptr<TMainForm> Start(const QString &Argument = QString(), const TSystemLocale &Locale = EnglishUs());
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
};

namespace {

// Tells whether a file was written since: a write replaces the file, and the
// old one, held open here, keeps its inode number from being used again.
class TReplacementWatch {
public:
    explicit TReplacementWatch(const QString &Path) : FFile(Path) { FFile.open(QIODevice::ReadOnly); }
    bool Replaced() const
    {
        struct stat Now {};
        return ::stat(QFile::encodeName(FFile.fileName()).constData(), &Now) == 0 && Now.st_ino != Held();
    }

private:
    ino_t Held() const
    {
        struct stat Status {};
        return ::fstat(FFile.handle(), &Status) == 0 ? Status.st_ino : 0;
    }
    QFile FFile;
};

} // namespace

void TestStartup::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
}

void TestStartup::cleanup()
{
    FFolder.reset();
}

std::unique_ptr<TMainForm> TestStartup::Start(const QString &Argument, const TSystemLocale &Locale)
{
    return MakeForm(*FFolder, FDesktop, Argument, Locale);
}

void TestStartup::FirstStart()
{
    auto Form = Start();
    QCOMPARE(Find<QComboBox>(*Form, "OutFormatComboBox")->currentText(), QStringLiteral("MP4"));
    QCOMPARE(Find<QComboBox>(*Form, "OutSizeComboBox")->currentIndex(), 0);
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), 8);
    QVERIFY(Form->SoundEnabled());
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), QString());
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->placeholderText(), QStringLiteral("Choose a video file to convert"));
    QVERIFY(!Find<QGroupBox>(*Form, "OutGroupBox")->isEnabled());
    QVERIFY(Find<QLabel>(*Form, "InfoLabel")->text().isEmpty());
    QVERIFY(!Find<QPushButton>(*Form, "StopConvBitBtn")->isEnabled());
    QVERIFY(FDesktop->Errors.isEmpty());
    // The size is written back when it changed, once the window is on the screen; so the key now exists.
    Form->show();
    QTRY_COMPARE(FSettings->Value(Stored::OutSize), QStringLiteral("Original size"));
    QVERIFY(!FSettings->Has(Stored::OutFormat));
}

void TestStartup::SettingsOfAnEarlierVersion()
{
    // A settings file as earlier versions of the program left it, names and all.
    QDir().mkpath(QFileInfo(FSettings->ConfigFile()).absolutePath());
    QVERIFY(QFile::copy(QStringLiteral(RENDOLIA_TEST_DATA_DIR "Rendolia.conf"), FSettings->ConfigFile()));
    QFile::setPermissions(FSettings->ConfigFile(), QFile::ReadOwner | QFile::WriteOwner);
    auto Form = Start();
    QCOMPARE(Form->LanguageName(), QStringLiteral("Russian"));
    QCOMPARE(Find<QComboBox>(*Form, "OutFormatComboBox")->currentText(), QStringLiteral("MKV"));
    // The bare size it kept is the entry that now carries the size's name.
    QCOMPARE(Find<QComboBox>(*Form, "OutSizeComboBox")->currentText(), QStringLiteral("640x480 (VGA)"));
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), 3);
    QVERIFY(!Form->SoundEnabled());
    QVERIFY(!Form->AutoCheckDue());
    Form->show();
    QTRY_COMPARE(FSettings->Value(Stored::StartCount), QStringLiteral("5"));
    QVERIFY(FDesktop->Errors.isEmpty());
}

void TestStartup::StoredChoices_data()
{
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QString>("Quality");
    QTest::addColumn<QString>("Sound");
    QTest::addColumn<int>("FormatIndex");
    QTest::addColumn<int>("Position");
    QTest::addColumn<bool>("SoundOn");

    QTest::newRow("as stored") << "8" << "3" << "0" << 8 << 3 << false;
    QTest::newRow("quality above the range") << "2" << "25" << "1" << 2 << 10 << true;
    QTest::newRow("quality below the range") << "2" << "-3" << "1" << 2 << 0 << true;
    QTest::newRow("no numbers") << "abc" << "abc" << "abc" << 0 << 8 << true;
    QTest::newRow("format outside the list") << "12" << "8" << "1" << -1 << 8 << true;
    QTest::newRow("format -1") << "-1" << "8" << "1" << -1 << 8 << true;
    QTest::newRow("huge numbers") << "99999999999" << "99999999999" << "0" << 0 << 8 << false;
    QTest::newRow("hexadecimal is no number") << "$2" << "0xA" << "0x0" << 0 << 8 << true;
    QTest::newRow("sign in front") << "+2" << "+3" << "-0" << 2 << 3 << false;
}

void TestStartup::StoredChoices()
{
    QFETCH(QString, Format);
    QFETCH(QString, Quality);
    QFETCH(QString, Sound);
    QFETCH(int, FormatIndex);
    QFETCH(int, Position);
    QFETCH(bool, SoundOn);
    FSettings->Set(Stored::OutFormat, Format);
    FSettings->Set(Stored::OutQuality, Quality);
    FSettings->Set(Stored::SoundEnabled, Sound);
    auto Form = Start();
    QCOMPARE(Find<QComboBox>(*Form, "OutFormatComboBox")->currentIndex(), FormatIndex);
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), Position);
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->toolTip(), QStringLiteral("Quality: %1 of 10").arg(Position));
    QCOMPARE(Form->SoundEnabled(), SoundOn);
    QCOMPARE(Find<QAction>(*Form, "SoundAction")->isChecked(), SoundOn);
    QVERIFY(FDesktop->Errors.isEmpty());
}

void TestStartup::StoredSize_data()
{
    QTest::addColumn<QString>("Stored");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<bool>("FirstEntry");
    QTest::addColumn<QString>("Size"); // the converter's "-s"
    QTest::newRow("an entry") << "640x480 (VGA)" << "640x480 (VGA)" << false << "640x480";
    QTest::newRow("an entry kept by its size alone") << "1280x720" << "1280x720 (720p)" << false << "1280x720";
    QTest::newRow("typed size") << "1000x562" << "1000x562" << false << "1000x562";
    QTest::newRow("typed size with words of its own") << "1000x562 (mine)" << "1000x562 (mine)" << false
                                                      << "1000x562";
    QTest::newRow("an entry's size written otherwise stays typed") << "+640x480" << "+640x480" << false
                                                                   << "640x480";
    QTest::newRow("first entry") << "Original size" << "Original size" << true << "";
    QTest::newRow("too large") << "2001x1080" << "Original size" << true << "";
    QTest::newRow("first entry in another language") << QString::fromUtf8("Исходный размер") << "Original size" << true
                                                     << "";
    QTest::newRow("junk") << "abc" << "Original size" << true << "";
}

void TestStartup::StoredSize()
{
    QFETCH(QString, Stored);
    QFETCH(QString, Shown);
    QFETCH(bool, FirstEntry);
    QFETCH(QString, Size);
    FSettings->Set(Stored::OutSize, Stored);
    FSettings->Set(Stored::CountingEnded, QStringLiteral("1")); // no start counted: no other write
    const TReplacementWatch Watch(FSettings->ConfigFile());
    auto Form = Start();
    QCOMPARE(Find<QComboBox>(*Form, "OutSizeComboBox")->currentText(), Shown);
    QCOMPARE(Find<QComboBox>(*Form, "OutSizeComboBox")->currentIndex() == 0, FirstEntry);
    // Written back only when the shown size differs from the stored one, by the window's end at the latest.
    Form.reset();
    QCOMPARE(FSettings->Value(Stored::OutSize), Shown);
    QCOMPARE(Watch.Replaced(), Stored != Shown);
    // The first entry keeps the source's size; any other size goes to the converter.
    Form = Start();
    DropSource(*Form, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    QCOMPARE(SizeArgument(ArgumentsOfARun(*Form, *FFolder)), Size);
}

void TestStartup::StartFinishesOnceTheWindowIsPainted()
{
    // A start to count and a size to write back: the disk waits until the window is
    // on the screen, and so do the names of the Language menu, unless it opens first.
    FSettings->Set(Stored::StartCount, QStringLiteral("4"));
    FSettings->Set(Stored::OutSize, QStringLiteral("abc"));
    const TReplacementWatch Watch(FSettings->ConfigFile());
    auto Form = Start();
    QVERIFY(!Watch.Replaced());
    QVERIFY(Find<QMenu>(*Form, "LanguageMenuItem")->actions().isEmpty());
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    QTRY_COMPARE(ItemNames(Find<QMenu>(*Form, "LanguageMenuItem")), (QStringList{"English", "Russian"}));
    QTRY_VERIFY(Watch.Replaced());
    QTRY_COMPARE(FSettings->Value(Stored::StartCount), QStringLiteral("5"));
    QTRY_COMPARE(FSettings->Value(Stored::OutSize), QStringLiteral("Original size"));
    QVERIFY(FDesktop->Errors.isEmpty());
    // Written once: the window's end has nothing left to store.
    const TReplacementWatch Again(FSettings->ConfigFile());
    Form.reset();
    QVERIFY(!Again.Replaced());
}

void TestStartup::CloseStoresTheChoices()
{
    auto Form = Start();
    Find<QComboBox>(*Form, "OutFormatComboBox")->setCurrentIndex(4);
    Find<QComboBox>(*Form, "OutSizeComboBox")->setCurrentIndex(-1);
    Find<QComboBox>(*Form, "OutSizeComboBox")->setEditText(QStringLiteral("800x600"));
    Find<QSlider>(*Form, "QualityTrackBar")->setValue(2);
    Find<QAction>(*Form, "SoundAction")->trigger();
    QVERIFY(!FSettings->Has(Stored::SoundEnabled)); // only stored at close
    QVERIFY(Form->close());
    QCOMPARE(FSettings->Value(Stored::OutFormat), QStringLiteral("4"));
    QCOMPARE(FSettings->Value(Stored::OutSize), QStringLiteral("800x600"));
    QCOMPARE(FSettings->Value(Stored::OutQuality), QStringLiteral("2"));
    QCOMPARE(FSettings->Value(Stored::SoundEnabled), QStringLiteral("0"));
    QVERIFY(!FSettings->Has(Stored::Language));

    // And the next start finds them.
    Form.reset();
    Form = Start();
    QCOMPARE(Find<QComboBox>(*Form, "OutFormatComboBox")->currentText(), QStringLiteral("AVI"));
    QCOMPARE(Find<QComboBox>(*Form, "OutSizeComboBox")->currentText(), QStringLiteral("800x600"));
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), 2);
    QVERIFY(!Form->SoundEnabled());

    // No format chosen is stored as -1 and comes back as none.
    Find<QComboBox>(*Form, "OutFormatComboBox")->setCurrentIndex(-1);
    QVERIFY(Form->close());
    QCOMPARE(FSettings->Value(Stored::OutFormat), QStringLiteral("-1"));
}

void TestStartup::CloseWritesTheChoicesOnce_data()
{
    QTest::addColumn<int>("Format");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<int>("Quality");
    QTest::addColumn<bool>("Sound");
    QTest::addColumn<bool>("Written");
    // Stored before: format 2, size 640x480 (VGA), quality 5, sound on.
    QTest::newRow("format changed") << 4 << "640x480 (VGA)" << 5 << true << true;
    QTest::newRow("size typed") << 2 << "800x600" << 5 << true << true;
    QTest::newRow("size from the list") << 2 << "1280x720 (720p)" << 5 << true << true;
    QTest::newRow("quality changed") << 2 << "640x480 (VGA)" << 9 << true << true;
    QTest::newRow("sound off") << 2 << "640x480 (VGA)" << 5 << false << true;
    QTest::newRow("all changed") << 8 << "Original size" << 0 << false << true;
    QTest::newRow("nothing changed") << 2 << "640x480 (VGA)" << 5 << true << false;
}

void TestStartup::CloseWritesTheChoicesOnce()
{
    QFETCH(int, Format);
    QFETCH(QString, Size);
    QFETCH(int, Quality);
    QFETCH(bool, Sound);
    QFETCH(bool, Written);
    FSettings->Set(Stored::OutFormat, QStringLiteral("2"));
    FSettings->Set(Stored::OutSize, QStringLiteral("640x480 (VGA)"));
    FSettings->Set(Stored::OutQuality, QStringLiteral("5"));
    FSettings->Set(Stored::SoundEnabled, QStringLiteral("1"));
    FSettings->Set(Stored::CountingEnded, QStringLiteral("1")); // no start counted: no other write
    auto Form = Start();
    const TReplacementWatch Watch(FSettings->ConfigFile());
    Find<QComboBox>(*Form, "OutFormatComboBox")->setCurrentIndex(Format);
    const int SizeIndex = Find<QComboBox>(*Form, "OutSizeComboBox")->findText(Size);
    Find<QComboBox>(*Form, "OutSizeComboBox")->setCurrentIndex(SizeIndex);
    if (SizeIndex < 0)
        Find<QComboBox>(*Form, "OutSizeComboBox")->setEditText(Size);
    Find<QSlider>(*Form, "QualityTrackBar")->setValue(Quality);
    if (Form->SoundEnabled() != Sound)
        Find<QAction>(*Form, "SoundAction")->trigger();
    QVERIFY(Form->close());

    // A store of its own reads what the close wrote.
    const TOmbrixRegistry Fresh(QStringLiteral("Rendolia"));
    QCOMPARE(Fresh.ReadValue(Stored::OutFormat), QString::number(Format));
    QCOMPARE(Fresh.ReadValue(Stored::OutSize), Size);
    QCOMPARE(Fresh.ReadValue(Stored::OutQuality), QString::number(Quality));
    QCOMPARE(Fresh.ReadValue(Stored::SoundEnabled), Sound ? QStringLiteral("1") : QStringLiteral("0"));
    // Choices as they were stored leave the file untouched.
    QCOMPARE(Watch.Replaced(), Written);
}

void TestStartup::CloseRefusedStoresNothing()
{
    auto Form = Start();
    FFolder->SetConverter("exec sleep 60");
    DropSource(*Form, Touch(FFolder->File(QStringLiteral("clip.avi"))));
    Find<QSlider>(*Form, "QualityTrackBar")->setValue(1);
    bool Closed = true;
    QTimer::singleShot(300, Form.get(), [&] {
        Closed = Form->close(); // a conversion runs
        Find<QPushButton>(*Form, "StopConvBitBtn")->click();
    });
    ConvertAndWait(*Form);
    QVERIFY(!Closed);
    QVERIFY(!FSettings->Has(Stored::OutQuality));
}

void TestStartup::WrongTypeIsShownAndStartGoesOn()
{
    FSettings->Set(Stored::SoundEnabled, 1); // a number, not text
    FSettings->Set(Stored::OutQuality, QStringLiteral("4"));
    auto Form = Start();
    QCOMPARE(FDesktop->Errors, QStringList{QStringLiteral("Invalid data type for 'SoundEnabled'")});
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), 4);
    QVERIFY(Form->SoundEnabled());
    QCOMPARE(Find<QPushButton>(*Form, "ConvertBitBtn")->text(), QStringLiteral("&Convert"));
}

void TestStartup::UnreadableLanguageFileIsShown()
{
    // A language "file" that exists but cannot be read.
    QFile::remove(FFolder->LanguagesDir() + QStringLiteral("English.lng"));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), FFolder->LanguagesDir() + QStringLiteral("English.lng")));
    auto Form = Start();
    QCOMPARE(FDesktop->Errors.size(), 1);
    // Before any language is there, in English, naming the file.
    QVERIFY2(FDesktop->Errors.first().startsWith(QString::fromUtf8("Cannot read the file \u201C") + FFolder->LanguagesDir()),
             qPrintable(FDesktop->Errors.first()));
    QVERIFY(Find<QPushButton>(*Form, "ConvertBitBtn")->text().isEmpty());
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->value(), 8);
    QVERIFY(Form->close());
    QCOMPARE(FSettings->Value(Stored::OutQuality), QStringLiteral("8"));
}

void TestStartup::CommandLineFile_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<bool>("Taken");
    QTest::newRow("a video") << "clip.avi" << true;
    QTest::newRow("blanks, quotes, non-Latin, dash") << QString::fromUtf8("-my \"clip\" Пляж.mkv") << true;
    QTest::newRow("a text is no video") << "notes.txt" << false;
    QTest::newRow("a camcorder's upper-case extension") << "camcorder.MTS" << true;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("a missing file") << "missing.avi" << false;
}

void TestStartup::CommandLineFile()
{
    QFETCH(QString, Name);
    QFETCH(bool, Taken);
    const QString Path = FFolder->File(Name);
    if (Name == u"folder")
        QDir().mkpath(Path);
    else if (Name != u"missing.avi")
        Touch(Path);
    auto Form = Start(Path);
    if (!Taken) {
        QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), QString());
        QVERIFY(Find<QLineEdit>(*Form, "OutVideoFileBEdit")->text().isEmpty());
        // Named once the window is there, in the window, not in a box of its own before it.
        QVERIFY(FDesktop->Messages.isEmpty());
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QTRY_COMPARE(FDesktop->Messages.size(), 1);
        QVERIFY2(FDesktop->Messages.first().endsWith(u' ' + Name), qPrintable(FDesktop->Messages.first()));
        return;
    }
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), Path);
    QCOMPARE(Find<QLineEdit>(*Form, "OutVideoFileBEdit")->text(),
             MakeOutputFileName(Path, QStringLiteral("MP4"), true));
    QVERIFY(Find<TssDropFileEdit>(*Form, "OutVideoFileBEdit")->text().endsWith(QStringLiteral(".mp4")));
    QVERIFY(Find<QGroupBox>(*Form, "OutGroupBox")->isEnabled());
    // The output row is judged on the output's path: no file yet, its folder there.
    QVERIFY(!Find<QToolButton>(*Form, "OpenFileBitBtn")->isEnabled());
    QVERIFY(Find<QToolButton>(*Form, "OpenFolderBitBtn")->isEnabled());
}

void TestStartup::OpenDialog()
{
    auto Form = Start();
    FDesktop->FileToChoose.clear(); // cancelled: nothing changes
    Find<QPushButton>(*Form, "OpenBitBtn")->click();
    QCOMPARE(FDesktop->DialogTitle, QStringLiteral("Choose a video file"));
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), QString());

    FDesktop->FileToChoose = Touch(FFolder->File(QStringLiteral("trip.avi")));
    Find<QAction>(*Form, "OpenSourceAction")->trigger();
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), FDesktop->FileToChoose);
    QCOMPARE(Find<QLineEdit>(*Form, "OutVideoFileBEdit")->text(), FFolder->File(QStringLiteral("trip.mp4")));
    QVERIFY(!Find<QToolButton>(*Form, "OpenFileBitBtn")->isEnabled());
    QVERIFY(Find<QToolButton>(*Form, "OpenFolderBitBtn")->isEnabled()); // judged against the new output path
    QCOMPARE(Form->windowTitle(), QStringLiteral("Rendolia (AVI -> MP4)"));
}

void TestStartup::DropRule_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<bool>("Accepted");
    // The same rule as every other way in: by the file's type, never its extension alone.
    QTest::newRow("clip.mp4") << "clip.mp4" << true;
    QTest::newRow("clip.MP4") << "clip.MP4" << true;
    QTest::newRow("camcorder.MTS") << "camcorder.MTS" << true;
    QTest::newRow("song.mp3 (a sound)") << "song.mp3" << true;
    QTest::newRow("clip.3gp") << "clip.3gp" << true;
    QTest::newRow("notes.txt") << "notes.txt" << false;
    QTest::newRow("an empty file of no known type") << "clip" << false;
}

void TestStartup::DropRule()
{
    QFETCH(QString, Name);
    QFETCH(bool, Accepted);
    auto Form = Start();
    const QString Path = Touch(FFolder->File(Name));
    Find<TssDropFileEdit>(*Form, "OutVideoFileBEdit")->setText(QStringLiteral("/old/output.avi"));
    // The cursor tells during the drag whether the drop will be taken.
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(Path)});
    QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Find<TssDropFileEdit>(*Form, "SourceFilenameEdit"), &Enter);
    QCOMPARE(Enter.isAccepted(), Accepted);
    emit Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")->OnDropFile(Path, QPoint(3, 4));
    if (!Accepted) {
        QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), QString());
        QCOMPARE(Find<QLineEdit>(*Form, "OutVideoFileBEdit")->text(), QStringLiteral("/old/output.avi"));
        return;
    }
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), Path);
    QCOMPARE(Find<QLineEdit>(*Form, "OutVideoFileBEdit")->text(),
             OutputFileNameFor(Path, QStringLiteral("MP4"), true));
    QVERIFY(Find<QGroupBox>(*Form, "OutGroupBox")->isEnabled());
    // The output row keeps the state judged before the output path changed.
    QVERIFY(!Find<QToolButton>(*Form, "OpenFolderBitBtn")->isEnabled());
}

void TestStartup::DroppedData_data()
{
    QTest::addColumn<QList<QUrl>>("Urls");
    QTest::addColumn<QStringList>("One");  // handed on as one file
    QTest::addColumn<QStringList>("List"); // handed on as several
    const QUrl A = QUrl::fromLocalFile(QStringLiteral("A"));
    const QUrl B = QUrl::fromLocalFile(QStringLiteral("B"));
    QTest::newRow("one local file") << QList<QUrl>{A} << QStringList{"A"} << QStringList{};
    QTest::newRow("two files") << QList<QUrl>{A, B} << QStringList{} << QStringList{"A", "B"};
    QTest::newRow("a file and a folder") << QList<QUrl>{A, QUrl::fromLocalFile(QStringLiteral("FOLDER"))}
                                         << QStringList{"A"} << QStringList{};
    QTest::newRow("one file three times") << QList<QUrl>{A, A, A} << QStringList{"A"} << QStringList{};
    QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("FOLDER"))} << QStringList{}
                              << QStringList{};
    QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("http://example.com/clip.mp4"))}
                                   << QStringList{} << QStringList{};
    QTest::newRow("nothing") << QList<QUrl>{} << QStringList{} << QStringList{};
}

void TestStartup::DroppedData()
{
    QFETCH(QList<QUrl>, Urls);
    QFETCH(QStringList, One);
    QFETCH(QStringList, List);
    const QString A = Touch(FFolder->File(QStringLiteral("clip.mp4")));
    const QString B = Touch(FFolder->File(QStringLiteral("other.avi")));
    const auto Real = [&](const QString &Name) { return Name == u"A" ? A : Name == u"B" ? B : FFolder->Path(); };
    for (QUrl &Url : Urls)
        if (Url.isLocalFile())
            Url = QUrl::fromLocalFile(Real(Url.toLocalFile().section(u'/', -1)));
    for (QString &Name : One)
        Name = Real(Name);
    for (QString &Name : List)
        Name = Real(Name);
    QMimeData Data;
    Data.setUrls(Urls);
    QCOMPARE(TssDropFileEdit::DroppedFiles(&Data), One + List);

    // A real drop on the box: the files are handed on, the text stays.
    TssDropFileEdit Box;
    QStringList Handed;
    QStringList HandedList;
    connect(&Box, &TssDropFileEdit::OnDropFile, &Box, [&](const QString &Name, const QPoint &) { Handed << Name; });
    connect(&Box, &TssDropFileEdit::OnDropFiles, &Box, [&](const QStringList &Names) { HandedList << Names; });
    QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Box, &Enter);
    QCOMPARE(Enter.isAccepted(), !(One + List).isEmpty());
    QDropEvent Drop(QPointF(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Box, &Drop);
    QCOMPARE(Handed, One);
    QCOMPARE(HandedList, List);
    QVERIFY(Box.text().isEmpty());

    Box.SetAcceptFile(false);
    QVERIFY(!Box.acceptDrops());
    Handed.clear();
    HandedList.clear();
    QCoreApplication::sendEvent(&Box, &Drop);
    QVERIFY(Handed.isEmpty() && HandedList.isEmpty());
}

void TestStartup::TypingSourceLeavesOutput()
{
    auto Form = Start();
    Find<TssDropFileEdit>(*Form, "OutVideoFileBEdit")->setText(QStringLiteral("/kept/out.mp4"));
    const QString Path = Touch(FFolder->File(QStringLiteral("typed.avi")));
    Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")->clear();
    QTest::keyClicks(Find<TssDropFileEdit>(*Form, "SourceFilenameEdit"), Path.chopped(1));
    QVERIFY(!Find<QGroupBox>(*Form, "OutGroupBox")->isEnabled());
    QTest::keyClicks(Find<TssDropFileEdit>(*Form, "SourceFilenameEdit"), Path.right(1));
    QVERIFY(Find<QGroupBox>(*Form, "OutGroupBox")->isEnabled());
    QCOMPARE(Find<QLineEdit>(*Form, "OutVideoFileBEdit")->text(), QStringLiteral("/kept/out.mp4"));
}

void TestStartup::TypedRelativeSource()
{
    // The program works in the clip's folder, as when started from a shell there.
    struct TWorkingFolder {
        QString Former = QDir::currentPath();
        ~TWorkingFolder() { QDir::setCurrent(Former); }
    } Restore;
    QVERIFY(QDir::setCurrent(FFolder->Path()));
    Touch(FFolder->File(QStringLiteral("clip.avi")), "video");
    auto Form = Start();
    auto *Source = Find<QLineEdit>(*Form, "SourceFilenameEdit");
    Source->clear();
    QTest::keyClicks(Source, QStringLiteral("clip.avi"));
    QVERIFY(Find(*Form, "OutGroupBox")->isEnabled());
    // A format chosen makes the output path: beside the clip, not at the root.
    auto *Format = Find<QComboBox>(*Form, "OutFormatComboBox");
    Format->setCurrentIndex(2);
    emit Format->activated(2);
    const QFileInfo Output(Find<QLineEdit>(*Form, "OutVideoFileBEdit")->text());
    QCOMPARE(Output.fileName(), QStringLiteral("clip.mkv"));
    QVERIFY(Output.isAbsolute());
    QCOMPARE(Output.dir().canonicalPath(), QDir(FFolder->Path()).canonicalPath());
}

void TestStartup::LanguageAtStart_data()
{
    QTest::addColumn<QString>("Stored");
    QTest::addColumn<QString>("Install");
    QTest::addColumn<QString>("SystemLanguage");
    QTest::addColumn<QString>("Country");
    QTest::addColumn<QString>("Started");

    QTest::newRow("English system") << "" << "" << "English" << "1" << "English";
    QTest::newRow("Russian system") << "" << "" << "Russian" << "7" << "Russian";
    QTest::newRow("stored German, its file there") << "German" << "" << "Russian" << "7" << "German";
    QTest::newRow("stored Ukrainian, no file") << "Ukrainian" << "" << "English" << "1" << "Russian";
    QTest::newRow("stored French, no file") << "French" << "" << "Russian" << "7" << "English";
    QTest::newRow("stored name in other letter case") << "german" << "" << "English" << "1" << "English";
    QTest::newRow("stored name outside the folder") << "../Languages/German" << "" << "English" << "1" << "English";
    QTest::newRow("installer French") << "" << "French" << "Russian" << "7" << "English";
    QTest::newRow("installer German, its file there") << "" << "German" << "Russian" << "7" << "German";
    QTest::newRow("installer English passed over") << "" << "English" << "Russian" << "7" << "Russian";
    QTest::newRow("Ukrainian by country, no file") << "" << "" << "Klingon" << "380" << "Russian";
    QTest::newRow("German system, its file there") << "" << "" << "German" << "49" << "German";
    QTest::newRow("German by country, its file there") << "" << "" << "Klingon" << "49" << "German";
    QTest::newRow("French system, no file") << "" << "" << "French" << "33" << "English";
}

void TestStartup::LanguageAtStart()
{
    QFETCH(QString, Stored);
    QFETCH(QString, Install);
    QFETCH(QString, SystemLanguage);
    QFETCH(QString, Country);
    QFETCH(QString, Started);
    FFolder = std::make_unique<TFolderSandbox>(QStringList{"English", "German", "Russian"});
    if (!Stored.isEmpty())
        FSettings->Set(Stored::Language, Stored);
    if (!Install.isEmpty())
        FSettings->Set(Stored::InstallLanguage, Install);
    auto Form = Start(QString(), TSystemLocale{SystemLanguage, Country});
    QCOMPARE(Form->LanguageName(), Started);
    const QHash<QString, QString> Convert = {{"English", "&Convert"},
                                             {"German", "&Konvertieren"},
                                             {"Russian", QString::fromUtf8("&Конвертировать")}};
    QCOMPARE(Find<QPushButton>(*Form, "ConvertBitBtn")->text(), Convert.value(Started));
    // The stored choice stays as it was picked.
    QCOMPARE(FSettings->Value(Stored::Language), Stored);
    // Each by its own name, in the order of those names.
    emit Find<QMenu>(*Form, "ViewMenuItem")->aboutToShow();
    QCOMPARE(ItemNames(Find<QMenu>(*Form, "LanguageMenuItem")), (QStringList{"German", "English", "Russian"}));
    QCOMPARE(ItemCaptions(Find<QMenu>(*Form, "LanguageMenuItem")),
             (QStringList{"Deutsch", "English", QString::fromUtf8("Русский")}));
    QCOMPARE(CheckedItems(Find<QMenu>(*Form, "LanguageMenuItem")), QStringList{Started});
}

void TestStartup::PickedLanguageSurvivesARestart_data()
{
    QTest::addColumn<QString>("Picked");
    QTest::addColumn<QString>("Open");
    QTest::newRow("German") << "German" << QString::fromUtf8("&Öffnen");
    QTest::newRow("French") << "French" << "&Ouvrir";
    QTest::newRow("Spanish") << "Spanish" << "A&brir";
    QTest::newRow("Ukrainian") << "Ukrainian" << QString::fromUtf8("Відк&рити");
}

void TestStartup::PickedLanguageSurvivesARestart()
{
    QFETCH(QString, Picked);
    QFETCH(QString, Open);
    FFolder = std::make_unique<TFolderSandbox>(
        QStringList{"English", "French", "German", "Russian", "Spanish", "Ukrainian"});
    {
        auto Form = Start();
        LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), Picked)->trigger();
        QVERIFY(Form->close());
    }
    auto Form = Start();
    QCOMPARE(Form->LanguageName(), Picked);
    QCOMPARE(Find<QPushButton>(*Form, "OpenBitBtn")->text(), Open);
    emit Find<QMenu>(*Form, "ViewMenuItem")->aboutToShow();
    QCOMPARE(CheckedItems(Find<QMenu>(*Form, "LanguageMenuItem")), QStringList{Picked});
}

void TestStartup::PickingALanguage()
{
    auto Form = Start();
    const QString Source = Touch(FFolder->File(QStringLiteral("kept.avi")));
    Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")->setText(Source);
    LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), Source); // a file stays
    LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("English"))->trigger();
    Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")->setText(QStringLiteral("/typed/but/missing.avi"));
    LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    // What was typed stays; the prompt in the empty box follows the language.
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->text(), QStringLiteral("/typed/but/missing.avi"));
    QCOMPARE(Find<QLineEdit>(*Form, "SourceFilenameEdit")->placeholderText(),
             QString::fromUtf8("Выберите видеофайл для конвертирования"));
    QCOMPARE(Form->LanguageName(), QStringLiteral("Russian"));
    QCOMPARE(Find<QPushButton>(*Form, "OpenBitBtn")->text(), QString::fromUtf8("&Открыть"));
    QCOMPARE(Form->Message(MsgConverted), QString::fromUtf8("Конвертирование завершено"));
    QCOMPARE(Find<QMenu>(*Form, "LanguageMenuItem")->title(), QString::fromUtf8("&Язык"));
    QCOMPARE(FSettings->Value(Stored::Language), QStringLiteral("Russian"));
    QCOMPARE(Form->HelpFile(), QStringLiteral("rendolia_ru.chm"));
    // The quality hint keeps its language until the slider moves.
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->toolTip(), QStringLiteral("Quality: 8 of 10"));
    Find<QSlider>(*Form, "QualityTrackBar")->setValue(9);
    QCOMPARE(Find<QSlider>(*Form, "QualityTrackBar")->toolTip(), QString::fromUtf8("Качество: 9 из 10"));
    emit Find<QMenu>(*Form, "ViewMenuItem")->aboutToShow();
    QCOMPARE(CheckedItems(Find<QMenu>(*Form, "LanguageMenuItem")), QStringList{QStringLiteral("Russian")});
}

void TestStartup::PickingAVanishedLanguage()
{
    FFolder->WriteLanguage(QStringLiteral("German"), "<MainMenu>\n11010=Datei\n</MainMenu>\n"
                                                     "<MainForm>\n12014=Offen\n</MainForm>\n");
    auto Form = Start();
    // A file without all its sections is no language to switch to.
    LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("German"))->trigger();
    QCOMPARE(Form->LanguageName(), QStringLiteral("English"));
    QCOMPARE(Find<QPushButton>(*Form, "OpenBitBtn")->text(), QStringLiteral("&Open"));
    QFile::remove(FFolder->LanguagesDir() + QStringLiteral("Russian.lng"));
    LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("Russian"))->trigger();
    QCOMPARE(Form->LanguageName(), QStringLiteral("English"));
    QCOMPARE(Find<QPushButton>(*Form, "OpenBitBtn")->text(), QStringLiteral("&Open"));
    QVERIFY(!FSettings->Has(Stored::Language));
    QVERIFY(FDesktop->Errors.isEmpty());
}

void TestStartup::LanguageMenuNeedsTwoFiles()
{
    FFolder.reset();
    FFolder = std::make_unique<TFolderSandbox>(QStringList{QStringLiteral("Russian")});
    auto Form = Start();
    QCOMPARE(Form->LanguageName(), QStringLiteral("English"));
    emit Find<QMenu>(*Form, "ViewMenuItem")->aboutToShow();
    QVERIFY(Find<QMenu>(*Form, "LanguageMenuItem")->actions().isEmpty());
    QVERIFY(Find<QPushButton>(*Form, "ConvertBitBtn")->text().isEmpty()); // English.lng is missing: empty texts
    QVERIFY(FDesktop->Errors.isEmpty());
}

void TestStartup::LanguageMenuNamesEachLanguageInItself()
{
    // A file that names no language is shown by its file name; "&" is no access key.
    FFolder->WriteLanguage(QStringLiteral("Klingon"), "<MainMenu>\n11010=X\n</MainMenu>\n");
    FFolder->WriteLanguage(QStringLiteral("Pig"), "<Language>\nName=Pig & Latin\n</Language>\n");
    auto Form = Start();
    emit Find<QMenu>(*Form, "ViewMenuItem")->aboutToShow();
    QCOMPARE(ItemNames(Find<QMenu>(*Form, "LanguageMenuItem")), (QStringList{"English", "Klingon", "Pig", "Russian"}));
    QCOMPARE(ItemCaptions(Find<QMenu>(*Form, "LanguageMenuItem")),
             (QStringList{"English", "Klingon", "Pig && Latin", QString::fromUtf8("Русский")}));
}

void TestStartup::UpperCaseExtensionCanBeChosen()
{
    QFile German(QStringLiteral(RENDOLIA_DATA_DIR "Languages/German.lng"));
    QVERIFY(German.open(QIODevice::ReadOnly));
    QVERIFY(German.copy(FFolder->LanguagesDir() + QStringLiteral("Deutsch.LNG")));
    {
        auto Form = Start();
        QAction *Item = LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("Deutsch"));
        QVERIFY(Item);
        QCOMPARE(Item->text(), QStringLiteral("Deutsch"));
        Item->trigger();
        QCOMPARE(Form->LanguageName(), QStringLiteral("Deutsch"));
        QCOMPARE(Find<QPushButton>(*Form, "ConvertBitBtn")->text(), QStringLiteral("&Konvertieren"));
        QCOMPARE(FSettings->Value(Stored::Language), QStringLiteral("Deutsch"));
    }
    // And it comes back as picked.
    auto Form = Start();
    QCOMPARE(Form->LanguageName(), QStringLiteral("Deutsch"));
    QCOMPARE(Find<QPushButton>(*Form, "ConvertBitBtn")->text(), QStringLiteral("&Konvertieren"));
    QVERIFY(FDesktop->Errors.isEmpty());
}

void TestStartup::UnreadableLanguageIsReportedInTheWindowsLanguage()
{
    FFolder = std::make_unique<TFolderSandbox>(QStringList{"English", "Russian", "German"});
    const QString German = FFolder->LanguagesDir() + QStringLiteral("German.lng");
    QVERIFY(QFile::remove(German));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), German));
    auto Form = Start(QString(), TSystemLocale{QStringLiteral("Russian"), QStringLiteral("7")});
    QCOMPARE(Form->LanguageName(), QStringLiteral("Russian"));
    LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("German"))->trigger();
    QCOMPARE(Form->LanguageName(), QStringLiteral("Russian"));
    QCOMPARE(FDesktop->Errors.size(), 1);
    TLanguage Russian;
    Russian.LoadFile(FFolder->LanguagesDir() + QStringLiteral("Russian.lng"));
    const QString Template = Russian.GetText(GeneralMessagesSection, QStringLiteral("13042"));
    QVERIFY(!Template.isEmpty());
    QVERIFY2(FDesktop->Errors.first().startsWith(FillTemplate(Template.section(QStringLiteral("%2"), 0, 0), German)),
             qPrintable(FDesktop->Errors.first()));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
