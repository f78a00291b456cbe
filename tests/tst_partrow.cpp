// The part of a single file's source in the window: the From and To boxes as
// the keyboard and a screen reader reach them, times checked as typed against
// the length the converter tells, wrong times refused before anything starts,
// and a part through Stop and the free-name question. A list takes no part.
#include "DropFileEdit.h"
#include "WindowFixture.h"
#include "extFunc.h"

#include <QAccessible>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

namespace {

// A stand-in converter for a 30 s source: its account of the source tells the
// length, it has no tracks to tell; each run notes its words, one line each, and ends as Run says.
QByteArray Converter(const QString &Noted, const QByteArray &Run)
{
    return "if [ \"$1\" = -hide_banner ]; then echo '  Duration: 00:00:30.00, start: 0.000000, bitrate: 5 kb/s' >&2;"
           " exit 1; fi\n"
           "if [ \"$1\" = -rendolia-tracks ]; then exit 1; fi\n"
           "printf '%s\\n' \"$@\" >> '" + QFile::encodeName(Noted) + "'\n"
           "for a in \"$@\"; do last=$a; done\n" + Run;
}

QStringList Lines(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestPartRow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void KeyboardAndReaderReachTheBoxes();
    void WrongTimesRefusedBeforeAnythingStarts_data();
    void WrongTimesRefusedBeforeAnythingStarts();
    void PartReachesTheConverter();
    void PartWithStop();
    void PartWithTheFreeName();
    void ListTakesNoPart();

private:
    // The source box's file, its length told by the converter, and the times typed.
    void TypePart(const QString &From, const QString &To);
    QLineEdit *FromEdit() const { return Find<QLineEdit>(*FForm, "PartFromEdit"); }
    QLineEdit *ToEdit() const { return Find<QLineEdit>(*FForm, "PartToEdit"); }
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
    std::unique_ptr<TMainForm> FForm;
    QString FNoted;
    QString FSource;
};

void TestPartRow::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FSettings->NoUpdateCheckDue();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
    FNoted = FFolder->File(QStringLiteral("runs.txt"));
    FFolder->SetConverter(Converter(FNoted, "printf video > \"$last\""));
    FForm = MakeForm(*FFolder, FDesktop);
    FSource = Touch(FFolder->File(QStringLiteral("film.avi")), "source");
}

void TestPartRow::cleanup()
{
    FForm.reset();
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestPartRow::TypePart(const QString &From, const QString &To)
{
    DropSource(*FForm, FSource);
    // Known once a time past the end shows as wrong.
    ToEdit()->setText(QStringLiteral("0:31"));
    QTRY_COMPARE(ToEdit()->toolTip(), FillTemplate(FForm->Message(MsgPartPastEnd), QStringLiteral("0:31"),
                                                   QStringLiteral("0:30")));
    FromEdit()->setText(From);
    ToEdit()->setText(To);
}

void TestPartRow::KeyboardAndReaderReachTheBoxes()
{
    // Closed until there is a source, as the output's choices are.
    QVERIFY(!FromEdit()->isEnabled() && !ToEdit()->isEnabled());
    DropSource(*FForm, FSource);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    Find<QPushButton>(*FForm, "OpenBitBtn")->setFocus();
    for (const char *Next : {"PartFromEdit", "PartToEdit", "OutFormatComboBox"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Find(*FForm, Next));
    }
    // Each box has its name and tells how to type a time.
    for (QLineEdit *Edit : {FromEdit(), ToEdit()}) {
        QAccessibleInterface *Reader = QAccessible::queryAccessibleInterface(Edit);
        QVERIFY(!Reader->text(QAccessible::Name).isEmpty());
        QCOMPARE(Reader->text(QAccessible::Description),
                 FForm->Message(Edit == FromEdit() ? MsgPartFromHint : MsgPartToHint));
    }
}

void TestPartRow::WrongTimesRefusedBeforeAnythingStarts_data()
{
    QTest::addColumn<QString>("From");
    QTest::addColumn<QString>("To");
    QTest::addColumn<QByteArray>("Wrong"); // the box that gets the focus
    QTest::addColumn<int>("Message");
    QTest::addColumn<QString>("Value1");
    QTest::addColumn<QString>("Value2");

    QTest::newRow("from no time") << "1:75" << "" << QByteArray("PartFromEdit") << int(MsgPartUnreadable) << "1:75"
                                  << "";
    QTest::newRow("to no time") << "" << "abc" << QByteArray("PartToEdit") << int(MsgPartUnreadable) << "abc" << "";
    QTest::newRow("from past the end") << "0:30" << "" << QByteArray("PartFromEdit") << int(MsgPartPastEnd) << "0:30"
                                       << "0:30";
    QTest::newRow("to past the end") << "10" << "45" << QByteArray("PartToEdit") << int(MsgPartPastEnd) << "45"
                                     << "0:30";
    QTest::newRow("to before from") << "0:20" << "0:10" << QByteArray("PartToEdit") << int(MsgPartToNotAfterFrom)
                                    << "0:20" << "0:10";
}

void TestPartRow::WrongTimesRefusedBeforeAnythingStarts()
{
    QFETCH(QString, From);
    QFETCH(QString, To);
    QFETCH(QByteArray, Wrong);
    QFETCH(int, Message);
    QFETCH(QString, Value1);
    QFETCH(QString, Value2);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    TypePart(From, To);
    const QString Reason = FillTemplate(FForm->Message(TMessageKey(Message)), Value1, Value2);
    QLineEdit *WrongEdit = Find<QLineEdit>(*FForm, Wrong.constData());
    // Shown as typed, in the wrong box's hint.
    QCOMPARE(WrongEdit->toolTip(), Reason);
    ConvertAndWait(*FForm);
    QCOMPARE(FDesktop->Messages, QStringList{Reason});
    QCOMPARE(QApplication::focusWidget(), WrongEdit);
    QVERIFY(!QFile::exists(FNoted));
    QVERIFY(!QFile::exists(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text()));
    QVERIFY(FDesktop->Cues.isEmpty());
}

void TestPartRow::PartReachesTheConverter()
{
    TypePart(QStringLiteral("0:12"), QStringLiteral("20,5"));
    ConvertAndWait(*FForm);
    const QStringList Words = Lines(FNoted);
    QCOMPARE(Words.mid(0, 6), (QStringList{"-ss", "12", "-t", "8.5", "-i", FSource}));
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgConverted));
    // Emptied, the boxes ask for the whole source again.
    FromEdit()->clear();
    ToEdit()->clear();
    QFile::remove(FNoted);
    QFile::remove(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text());
    ConvertAndWait(*FForm);
    QCOMPARE(Lines(FNoted).mid(0, 2), (QStringList{"-i", FSource}));
}

void TestPartRow::PartWithStop()
{
    FFolder->SetConverter(Converter(FNoted, "printf partial > \"$last\"; exec sleep 60"));
    TypePart(QStringLiteral("5"), QStringLiteral("0:25"));
    const QString Output = Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text();
    Find<QPushButton>(*FForm, "ConvertBitBtn")->click();
    // Closed while the part converts.
    QVERIFY(!FromEdit()->isEnabled() && !ToEdit()->isEnabled());
    QTRY_VERIFY(QFileInfo(Output).size() > 0);
    Find<QPushButton>(*FForm, "StopConvBitBtn")->click();
    QTRY_VERIFY(!Find<QPushButton>(*FForm, "StopConvBitBtn")->isEnabled());
    QCOMPARE(Lines(FNoted).mid(0, 4), (QStringList{"-ss", "5", "-t", "20"}));
    QCOMPARE(Find<QLabel>(*FForm, "InfoLabel")->text(), FForm->Message(MsgCancelled));
    QVERIFY(!QFile::exists(Output));
    // The part stays for the next press.
    QVERIFY(FromEdit()->isEnabled());
    QCOMPARE(FromEdit()->text(), QStringLiteral("5"));
    QCOMPARE(ToEdit()->text(), QStringLiteral("0:25"));
}

void TestPartRow::PartWithTheFreeName()
{
    TypePart(QStringLiteral("1:00"), QString());
    // Past the end once the length is known; the check follows the typing.
    QCOMPARE(FromEdit()->toolTip(), FillTemplate(FForm->Message(MsgPartPastEnd), QStringLiteral("1:00"),
                                                 QStringLiteral("0:30")));
    FromEdit()->setText(QStringLiteral("0:10"));
    QCOMPARE(FromEdit()->toolTip(), FForm->Message(MsgPartFromHint));
    const QString Taken = Touch(Find<TssDropFileEdit>(*FForm, "OutVideoFileBEdit")->text(), "the user's own");
    FDesktop->TakeChoice = true;
    ConvertAndWait(*FForm);
    QCOMPARE(FDesktop->Choices.size(), 1);
    const QString Free = FFolder->File(QStringLiteral("film (2).mp4"));
    const QStringList Words = Lines(FNoted);
    QCOMPARE(Words.mid(0, 4), (QStringList{"-ss", "10", "-i", FSource}));
    QCOMPARE(Words.last(), Free);
    QCOMPARE(test::FileBytes(Free), QByteArray("video"));
    QCOMPARE(test::FileBytes(Taken), QByteArray("the user's own"));
}

void TestPartRow::ListTakesNoPart()
{
    TypePart(QStringLiteral("0:10"), QStringLiteral("0:20"));
    const QString Other = Touch(FFolder->File(QStringLiteral("other.avi")), "source");
    FDesktop->FilesToChoose = {FSource, Other};
    Find<QPushButton>(*FForm, "OpenBitBtn")->click();
    for (QLineEdit *Edit : {FromEdit(), ToEdit()}) {
        QVERIFY(!Edit->isEnabled());
        QCOMPARE(Edit->toolTip(), FForm->Message(MsgPartNotForList));
    }
    ConvertAndWait(*FForm);
    const QStringList Words = Lines(FNoted);
    QCOMPARE(Words.count(QStringLiteral("-i")), 2);
    QVERIFY(!Words.contains(QStringLiteral("-ss")) && !Words.contains(QStringLiteral("-t")));
}

QTEST_MAIN(TestPartRow)
#include "tst_partrow.moc"
