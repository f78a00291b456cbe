// The data files the program ships: every language file must work with the
// program's reader and with the window's menus, Qt must have its own texts in
// each language, and the sound cues must be short plain wave files.
#include "AboutForm.h"
#include "CountTexts.h"
#include "DropFileEdit.h"
#include "HelpForm.h"
#include "Language.h"
#include "OutputFormats.h"
#include "QtTranslations.h"
#include "TextCatalogue.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QToolButton>
#include <QTranslator>
#include <QPushButton>
#include <QtTest>

using namespace rendolia;

namespace {

// The macro is joined to the literal by the compiler, so it must be a string literal that ends in
// a slash.
const QString LanguagesDir = QStringLiteral(RENDOLIA_DATA_DIR "Languages/");

// The entries that each language file must fill, checked one by one in EachFile. The 58 there is
// the length of this list, so a new entry needs both changed.
const QStringList Keys = {
    "11010", "11050", "11051", "11052", "11100", "11011", "11020", "11110", "11101", "11102", "11103", "11104",
    "12011", "12012", "12013", "12014", "12015", "12050", "12051", "12052", "12060", "12061", "12062",
    "12070", "12071", "12072", "12073", "12080", "12081", "12082", "12090", "12091", "12100", "12101", "12120", "12121",
    "13011", "13012", "13013", "13014", "13015", "13016", "13017", "13030", "13031", "13032", "13033",
    "13040", "13041", "13042", "13043", "13050", "13051", "13052", "13080", "13081", "13082", "13083"};

QStringList ShippedLanguages()
{
    // Read from the folder at each call, so a new file joins the tests that take their rows from
    // here: "English.lng" gives "English". Such a file also needs its own name in the table of
    // EachLanguageByItsOwnName.
    QStringList Names;
    for (const QString &File : QDir(LanguagesDir).entryList({"*.lng"}, QDir::Files))
        Names << QFileInfo(File).completeBaseName();
    return Names;
}

// The keys of a file, section by section, as they stand in it.
QStringList KeysOf(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    // (?m) lets ^ match at the start of each line. What counts is a section heading in angle
    // brackets, a key of five digits or a key in letters; the = is caught with the key, the text
    // after it is not.
    static const QRegularExpression Entry(QStringLiteral("(?m)^(<[A-Za-z]+>|[0-9]{5}=|[A-Za-z]+=)"));
    QStringList Keys;
    for (auto Match = Entry.globalMatch(QString::fromUtf8(File.readAll())); Match.hasNext();)
        Keys << Match.next().captured(1);
    // Sorted, so that two files may have their entries in a different order. A key that stands
    // twice stays twice, and the comparison with a file that has it once fails.
    Keys.sort();
    return Keys;
}

} // namespace

// The tests share no members: those that need a window build their own, with the sandboxes
// declared before the form so that they outlast it. Rows per language come from the folder, so
// they follow the files that are there.
class TestShippedData : public QObject {
    Q_OBJECT
private slots:
    void TheLanguagesShipped();
    void EachFile_data();
    void EachFile();
    void EachLanguageByItsOwnName();
    void AccessKeysDifferWithinAWindow_data();
    void AccessKeysDifferWithinAWindow();
    void QtTextsFollowTheWindow_data();
    void QtTextsFollowTheWindow();
    void SoundCues_data();
    void SoundCues();
    void DesktopEntryTakesEverySourceFormat();
    void CountsReadRightForEveryNumber_data();
    void CountsReadRightForEveryNumber();
    void FileDialogsSpeakTheWindowsLanguage_data();
    void FileDialogsSpeakTheWindowsLanguage();
};

void TestShippedData::TheLanguagesShipped()
{
    const QStringList Files = QDir(LanguagesDir).entryList({"*.lng"}, QDir::Files);
    for (const char *Name : {"English", "Russian", "Ukrainian", "German", "French", "Spanish"})
        QVERIFY2(Files.contains(QString::fromLatin1(Name) + QStringLiteral(".lng")), Name);
}

void TestShippedData::EachFile_data()
{
    QTest::addColumn<QString>("Path");
    for (const QString &Name : QDir(LanguagesDir).entryList({"*.lng"}, QDir::Files))
        QTest::newRow(Name.toUtf8().constData()) << LanguagesDir + Name;
}

void TestShippedData::EachFile()
{
    QFETCH(QString, Path);
    QFile File(Path);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    QVERIFY2(Bytes.startsWith("\xEF\xBB\xBF"), "saved as UTF-8 with a byte-order mark");
    // Bytes that are not UTF-8 turn into the replacement character when read, so writing the text
    // back gives other bytes. The three bytes of the mark are left out on both sides.
    QVERIFY2(QString::fromUtf8(Bytes.mid(3)).toUtf8() == Bytes.mid(3), "valid UTF-8");

    // "//" is only allowed to begin a comment line: inside a text it would cut it.
    for (const QByteArray &Line : Bytes.mid(3).split('\n'))
        QVERIFY2(!Line.contains("//") || Line.trimmed().startsWith("//"), Line.constData());

    TLanguage Language;
    QVERIFY(Language.LoadFile(Path));
    QCOMPARE(Keys.size(), 58);
    // No file has a key the English one lacks, nor lacks one it has.
    QCOMPARE(KeysOf(Path), KeysOf(LanguagesDir + QStringLiteral("English.lng")));
    for (const QString &Key : Keys) {
        const QString Text = Language.GetText(SectionOfKey(Key.toInt()), Key);
        QVERIFY2(!Text.trimmed().isEmpty(), qPrintable(Key));
        QVERIFY2(Text == Text.trimmed(), qPrintable(QStringLiteral("blank at an end of ") + Key));
    }
    // Each of these is filled in with a value where it is shown; without %1 in the translation the
    // value would have no place.
    for (const TMessageKey Template :
         {MsgQualityHint, MsgOutputExists, MsgUpdateOffer, MsgCannotOpenFile, MsgCannotReadFile, MsgNoApplication})
        QVERIFY(Language.GetText(SectionOfKey(Template), QString::number(Template)).contains(u"%1"));
    // The system's reason after the file's name.
    for (const TMessageKey Template : {MsgCannotOpenFile, MsgCannotReadFile})
        QVERIFY(Language.GetText(SectionOfKey(Template), QString::number(Template)).contains(u"%2"));
    // The size box's first entry must never read as a frame size.
    QVERIFY(!Language.GetText(MainFormSection, QStringLiteral("12062")).section(u' ', 0, 0).contains(u'x'));
}

namespace {

// The access key of a caption: the character after a single "&".
QString AccessKey(const QString &Caption)
{
    // Stops one short of the end, so Caption[I + 1] exists and an "&" that ends the caption is no
    // key. An empty caption skips the loop.
    for (qsizetype I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != u'&')
            continue;
        // Case-folded below, so "&File" and "&fit" meet as "f".
        if (Caption[I + 1] != u'&')
            return QString(Caption[I + 1]).toCaseFolded();
        // "&&" shows an ampersand and is no key. Skipping its second half matters in "A&&B":
        // without it, that half would be read as an "&" before B.
        ++I;
    }
    return QString();
}

// Captions whose access keys are offered together must not share one.
void CheckCaptions(const QString &Name, const QStringList &Captions)
{
    QHash<QString, QString> Taken;
    for (const QString &Caption : Captions) {
        const QString Key = AccessKey(Caption);
        // A caption without a key cannot clash, but its empty string would clash with that of the
        // next one.
        if (Key.isEmpty())
            continue;
        // QVERIFY2 returns from this helper alone: the test is marked as failed, but the caller
        // goes on to its next menu. The message names both captions and the key.
        QVERIFY2(!Taken.contains(Key), qPrintable(QStringLiteral("%1: \"%2\" and \"%3\" share \"%4\"")
                                                     .arg(Name, Taken.value(Key), Caption, Key)));
        Taken.insert(Key, Caption);
    }
}

// Each menu of a window, as the user opens them.
void CheckMenus(const QList<QAction *> &Items)
{
    for (QAction *Item : Items) {
        if (!Item->menu())
            continue;
        // Emitted by hand because no menu is really opened here: entries that are made or renamed
        // on opening are then in place before their captions are read.
        emit Item->menu()->aboutToShow();
        QStringList Captions;
        for (QAction *Entry : Item->menu()->actions())
            if (!Entry->isSeparator())
                Captions << Entry->text();
        CheckCaptions(Item->text(), Captions);
        // Submenus get a check of their own, since a key has to differ only within the menu that
        // is open.
        CheckMenus(Item->menu()->actions());
    }
}

// A window: its menu bar's titles and the captions of its own controls answer
// Alt and a letter together; then each menu on its own. With EveryOne, each label
// of a box and each push button has a key of its own.
void CheckWindow(const QString &Name, QWidget *Window, bool EveryOne = false)
{
    QStringList Captions;
    QList<QAction *> Bar;
    if (auto *Main = qobject_cast<QMainWindow *>(Window))
        Bar = Main->menuBar()->actions();
    for (QAction *Title : std::as_const(Bar))
        Captions << Title->text();
    for (QLabel *Label : Window->findChildren<QLabel *>()) {
        // Qt gives a label's access key to its buddy; a label without one does not answer Alt.
        if (!Label->buddy())
            continue;
        Captions << Label->text();
        if (EveryOne)
            QVERIFY2(!AccessKey(Label->text()).isEmpty(), qPrintable(Name + QStringLiteral(": ") + Label->text()));
    }
    for (QAbstractButton *Button : Window->findChildren<QAbstractButton *>()) {
        Captions << Button->text();
        // Tool buttons, check boxes and the like may go without a key. They are in Captions all
        // the same, where a key they do have must not clash.
        if (EveryOne && qobject_cast<QPushButton *>(Button))
            QVERIFY2(!AccessKey(Button->text()).isEmpty(), qPrintable(Name + QStringLiteral(": ") + Button->text()));
    }
    for (QGroupBox *Box : Window->findChildren<QGroupBox *>())
        Captions << Box->title();
    CheckCaptions(Name, Captions);
    CheckMenus(Bar);
}

} // namespace

void TestShippedData::EachLanguageByItsOwnName()
{
    const QHash<QString, QString> Expected = {
        {"English", "English"},   {"French", "Français"},  {"German", "Deutsch"},
        {"Russian", "Русский"},   {"Spanish", "Español"}, {"Ukrainian", "Українська"}};
    // The reader is handed Windows-1252 as code page, which has no Cyrillic letters, so "Русский"
    // can come out right only by the file's own encoding. A language missing from the table meets
    // the default text and fails.
    for (const QString &Language : ShippedLanguages())
        QCOMPARE(TLanguage::ReadName(LanguagesDir + Language + QStringLiteral(".lng"), TCodePage::Windows1252),
                 Expected.value(Language, QStringLiteral("(a language without a name here)")));
}

void TestShippedData::AccessKeysDifferWithinAWindow_data()
{
    QTest::addColumn<QString>("Name");
    for (const QString &Language : ShippedLanguages())
        QTest::newRow(Language.toUtf8().constData()) << Language;
}

void TestShippedData::AccessKeysDifferWithinAWindow()
{
    QFETCH(QString, Name);
    test::TSettingsSandbox Settings;
    test::TFolderSandbox Folder(ShippedLanguages());
    auto Desktop = std::make_shared<test::TRecordingDesktop>();
    auto Form = test::MakeForm(Folder, Desktop);
    test::LanguageItem(test::Find<QMenu>(*Form, "LanguageMenuItem"), Name)->trigger();
    QCOMPARE(Form->LanguageName(), Name);
    CheckWindow(QStringLiteral("main window"), Form.get(), true);

    // The help window with its buttons named, and the About window.
    THelpForm Help(Form.get(), {});
    Help.SetTexts(Form->Message(MsgHelpBack), Form->Message(MsgHelpForward), Form->Message(MsgHelpContents));
    // An empty caption has no key and would slip through CheckWindow, so the text is checked
    // first.
    QVERIFY(!Help.BackAction->text().isEmpty());
    CheckWindow(QStringLiteral("help window"), &Help);
    TAboutForm About(Form.get(), TAboutLinks{QStringLiteral("http://home.example"), QStringLiteral("help@example.org"),
                                             [] {}, [] {}});
    CheckWindow(QStringLiteral("About window"), &About);
    QVERIFY(Desktop->Errors.isEmpty());
}

void TestShippedData::QtTextsFollowTheWindow_data()
{
    AccessKeysDifferWithinAWindow_data();
}

void TestShippedData::QtTextsFollowTheWindow()
{
    QFETCH(QString, Name);
    // Installed for the language: the package depends on Qt's translations.
    const QString File = QtTranslationFile(Name);
    QVERIFY2(!File.isEmpty(), qPrintable(Name));
    QTranslator Expected;
    QVERIFY(Expected.load(File));
    // A new box for each call, as the button's text is translated when the box is made.
    const auto YesButton = [] {
        QMessageBox Box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        return Box.button(QMessageBox::Yes)->text();
    };
    // Taken before the window exists, hence the text that Qt shows without a translator installed
    // by the window.
    const QString English = YesButton();

    test::TSettingsSandbox Settings;
    test::TFolderSandbox Folder(ShippedLanguages());
    auto Form = test::MakeForm(Folder, std::make_shared<test::TRecordingDesktop>());
    QCOMPARE(Form->LanguageName(), QStringLiteral("English"));
    QCOMPARE(YesButton(), English);
    test::LanguageItem(test::Find<QMenu>(*Form, "LanguageMenuItem"), Name)->trigger();
    QCOMPARE(Form->LanguageName(), Name);
    // Looked up in Qt's own catalogue by its context and source text. A catalogue without this
    // entry gives an empty string, and then the English text is what Qt shows.
    const QString Translated = Expected.translate("QPlatformTheme", "&Yes");
    QCOMPARE(YesButton(), Translated.isEmpty() ? English : Translated);
    if (Name != u"English")
        QVERIFY2(YesButton() != English, qPrintable(YesButton()));
    // Back to English: Qt's texts go back with it, and one translation at a time.
    test::LanguageItem(test::Find<QMenu>(*Form, "LanguageMenuItem"), QStringLiteral("English"))->trigger();
    QCOMPARE(YesButton(), English);
    // A language change must replace the translator: a second one under the window would mean that
    // an earlier one was kept.
    QVERIFY(Form->findChildren<QTranslator *>().size() <= 1);
    // The translator must go with the window, so that the application is back to the text of the
    // first call.
    Form.reset();
    QCOMPARE(YesButton(), English);
}

void TestShippedData::SoundCues_data()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("converted") << "converted.wav";
    QTest::newRow("error") << "error.wav";
}

void TestShippedData::SoundCues()
{
    QFETCH(QString, Name);
    QFile File(QStringLiteral(RENDOLIA_DATA_DIR "Sounds/") + Name);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // 44 bytes are the RIFF head of 12, the fmt chunk of 24 and the data chunk's head of 8, with
    // nothing else between them. The length worked out below counts on that.
    const QByteArray Header = File.read(44);
    QVERIFY(Header.startsWith("RIFF") && Header.mid(8, 8) == "WAVEfmt ");
    // Wave files store numbers with the lowest byte first, so the loop starts at the highest:
    // bytes 01 00 give 0, then 0 * 256 + 1 = 1.
    const auto Little = [&Header](int At, int Size) {
        quint32 Value = 0;
        for (int I = Size - 1; I >= 0; --I)
            Value = Value << 8 | static_cast<quint8>(Header[At + I]);
        return Value;
    };
    QCOMPARE(Little(20, 2), 1u); // PCM, which every player takes
    // Offset 28 holds the bytes per second. With 44100 there, a file of 22094 bytes has 22050 of
    // sound and lasts 0.5 s.
    const double Seconds = double(File.size() - 44) / Little(28, 4);
    QVERIFY2(Seconds > 0.2 && Seconds < 2.0, "a cue is short");
}

// The desktop offers the program for the types its entry lists: each format the
// source dialog takes must be there (the entry may name more).
void TestShippedData::DesktopEntryTakesEverySourceFormat()
{
    QFile Entry(QStringLiteral(RENDOLIA_DATA_DIR "../dist/com.rendolia.Rendolia.desktop"));
    QVERIFY(Entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList Listed;
    // mid(9) skips "MimeType=". A semicolon at the end of the list would leave an empty last part,
    // which is dropped.
    for (const QByteArray &Line : Entry.readAll().split('\n'))
        if (Line.startsWith("MimeType="))
            Listed = QString::fromUtf8(Line.mid(9)).split(u';', Qt::SkipEmptyParts);
    QVERIFY(!Listed.isEmpty());
    for (const TOutputFormat &Format : OutputFormats)
        if (Format.Video || Format.SourceEntry)
            for (const QString &Type : MimeTypesOf(Format))
                QVERIFY2(Listed.contains(Type), qPrintable(Type));
}

namespace {

// The kept texts of a shipped language, as the window takes them.
QHash<int, QString> MessagesOf(const QString &LanguageName)
{
    TLanguage Language;
    QHash<int, QString> Messages;
    if (!Language.LoadFile(LanguagesDir + LanguageName + QStringLiteral(".lng")))
        return Messages;
    for (const TMessageKey Key : KeptMessages)
        Messages[Key] = Language.GetText(SectionOfKey(Key), QString::number(Key));
    return Messages;
}

} // namespace

// The count texts as native readers approved them, "#" standing for the number: the same
// words for every number (label forms, units that do not inflect), never "1 h 0 min".
void TestShippedData::CountsReadRightForEveryNumber_data()
{
    struct TForms {
        const char *Language, *Summary, *Larger, *Minutes, *WholeHours, *Hours;
    };
    static const TForms Forms[] = {
        {"English", "# converted, # skipped, # failed", "larger than the source: #", "about # min left",
         "about # h left", "about # h 5 min left"},
        {"German", "# konvertiert, # übersprungen, # fehlgeschlagen", "größer als die Quelldatei: #",
         "noch etwa # Min.", "noch etwa # Std.", "noch etwa # Std. 5 Min."},
        {"French", "Convertis\u00a0: # · ignorés\u00a0: # · en échec\u00a0: #", "plus volumineux que la source\u00a0: #",
         "temps restant\u00a0: environ # min", "temps restant\u00a0: environ # h",
         "temps restant\u00a0: environ # h 5 min"},
        {"Spanish", "Convertidos: # · omitidos: # · con error: #", "más grandes que el original: #",
         "tiempo restante: aprox. # min", "tiempo restante: aprox. # h", "tiempo restante: aprox. # h 5 min"},
        {"Russian", "Готово: #, пропущено: #, с ошибкой: #", "больше исходного файла: #", "осталось около # мин",
         "осталось около # ч", "осталось около # ч 5 мин"},
        {"Ukrainian", "Готово: #, пропущено: #, з помилкою: #", "більші за початковий файл: #",
         "залишилося приблизно # хв", "залишилося приблизно # год", "залишилося приблизно # год 5 хв"},
    };
    QTest::addColumn<QString>("Language");
    QTest::addColumn<int>("N");
    QTest::addColumn<QString>("Summary");
    QTest::addColumn<QString>("Minutes");
    QTest::addColumn<QString>("WholeHours");
    QTest::addColumn<QString>("Hours");
    for (const TForms &Form : Forms) {
        // These numbers take different word forms in Russian and Ukrainian: 1 and 21 take one, 2
        // and 22 another, 5, 11 and 25 a third. A text that reads right with them all needs no
        // plural rules.
        for (const int N : {0, 1, 2, 5, 11, 21, 22, 25}) {
            const auto With = [N](const char *Text) { return QString::fromUtf8(Text).replace(u'#', QString::number(N)); };
            QString Summary = With(Form.Summary);
            // The larger files are mentioned only when there are some: in English, 2 gives "2
            // converted, 2 skipped, 2 failed · larger than the source: 2", while 0 stops after "0
            // failed".
            if (N > 0)
                Summary += QStringLiteral(" · ") + With(Form.Larger);
            QTest::addRow("%s %d", Form.Language, N) << QString::fromUtf8(Form.Language) << N << Summary
                                                     << With(Form.Minutes) << With(Form.WholeHours) << With(Form.Hours);
        }
    }
}

void TestShippedData::CountsReadRightForEveryNumber()
{
    QFETCH(QString, Language);
    QFETCH(int, N);
    const QHash<int, QString> Messages = MessagesOf(Language);
    QVERIFY(!Messages.isEmpty());
    QTEST(ListSummaryText(Messages, N, N, N, N), "Summary");
    if (N == 0)
        return; // the time left is never nothing
    // The first number is hours and the second minutes. With N = 21 the three calls give "about 21
    // min left", "about 21 h left" with no "0 min", and "about 21 h 5 min left". N stays below 60,
    // so that no minutes turn into an hour.
    QTEST(TimeLeftText(Messages, 0, N, 0), "Minutes");
    QTEST(TimeLeftText(Messages, N, 0, 0), "WholeHours");
    QTEST(TimeLeftText(Messages, N, 5, 0), "Hours");
}

void TestShippedData::FileDialogsSpeakTheWindowsLanguage_data()
{
    // English gets no row: its own words are what the test forbids.
    QTest::addColumn<QString>("Name");
    for (const QString &Language : ShippedLanguages())
        if (Language != u"English")
            QTest::newRow(Language.toUtf8().constData()) << Language;
}

// The entries' names follow the window; their patterns stay those of the English filter.
void TestShippedData::FileDialogsSpeakTheWindowsLanguage()
{
    QFETCH(QString, Name);
    test::TSettingsSandbox Settings;
    test::TFolderSandbox Folder(ShippedLanguages());
    auto Desktop = std::make_shared<test::TRecordingDesktop>();
    auto Form = test::MakeForm(Folder, Desktop);
    test::LanguageItem(test::Find<QMenu>(*Form, "LanguageMenuItem"), Name)->trigger();
    const QString Source = Folder.File(QStringLiteral("clip.avi"));
    QFile File(Source);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.close();
    emit test::Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")->OnDropFiles({Source});
    test::Find<QToolButton>(*Form, "OpenOutSpeedButton")->click();
    QCOMPARE(Desktop->OutputDialogs.size(), 1);
    // The filter is a row of names and patterns in turn, split by "|": even places hold a name,
    // odd ones its pattern.
    const QStringList Shown = Desktop->OutputDialogs.first().Filter.split(u'|');
    const QStringList English = TMainForm::OutputDialogFilter.split(u'|');
    QCOMPARE(Shown.size(), English.size());
    QVERIFY2(Shown[0].startsWith(Form->Message(MsgFilterVideo) + QStringLiteral(" (")), qPrintable(Shown[0]));
    // \b keeps to whole words, so that a translated name such as "Alle" is not taken for the
    // English "All".
    static const QRegularExpression EnglishWord(QStringLiteral("\\b(All|files|Mpeg4)\\b"));
    for (qsizetype I = 0; I < Shown.size(); I += 2) {
        QVERIFY2(!EnglishWord.match(Shown[I]).hasMatch(), qPrintable(Shown[I]));
        QCOMPARE(Shown[I + 1], English[I + 1]);
    }
}

QTEST_MAIN(TestShippedData)
#include "tst_shippeddata.moc"
