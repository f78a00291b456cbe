// What a screen reader announces for each control, and where the keyboard starts.
#include "DropFileEdit.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

namespace {

QString AccessibleName(QWidget *Widget)
{
    QAccessibleInterface *Interface = QAccessible::queryAccessibleInterface(Widget);
    return Interface ? Interface->text(QAccessible::Name) : QString();
}

// The label a screen reader reads before the control ("labelled by").
QString LabelledBy(QWidget *Widget)
{
    QAccessibleInterface *Interface = QAccessible::queryAccessibleInterface(Widget);
    if (!Interface)
        return QString();
    for (const auto &[Target, Relation] : Interface->relations(QAccessible::Label))
        if (qobject_cast<QLabel *>(Target->object()))
            return Target->text(QAccessible::Name);
    return QString();
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void Names_data();
    void Names();
    void InitialFocus_data();
    void InitialFocus();
    void ListRowsTellTheirState_data();
    void ListRowsTellTheirState();

private:
    std::unique_ptr<TSettingsSandbox> FSettings;
    std::unique_ptr<TFolderSandbox> FFolder;
    std::shared_ptr<TRecordingDesktop> FDesktop;
};

void TestAccessibility::init()
{
    FSettings = std::make_unique<TSettingsSandbox>();
    FFolder = std::make_unique<TFolderSandbox>();
    FDesktop = std::make_shared<TRecordingDesktop>();
}

void TestAccessibility::cleanup()
{
    QVERIFY2(FDesktop->Errors.isEmpty(), qPrintable(FDesktop->Errors.join(u'\n')));
}

void TestAccessibility::Names_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<QByteArray>("ControlName");
    QTest::addColumn<QString>("Key"); // the MainForm text the control is announced by
    QTest::addColumn<bool>("ByRelation");

    // Boxes by the label beside them, buttons by their caption, or by their hint when they have none.
    // A combo box's name is its value on Linux, by Qt's design; its label comes as a relation.
    struct TRow {
        const char *Control;
        const char *Key;
        bool ByRelation;
    };
    const QList<TRow> Controls = {
        {"SourceFilenameEdit", "12011", false}, {"OpenBitBtn", "12014", false},
        {"PartFromEdit", "12140", false},       {"PartToEdit", "12141", false},
        {"OutFormatComboBox", "12051", true},   {"OutSizeComboBox", "12060", true},
        {"QualityTrackBar", "12070", false},    {"OpenOutSpeedButton", "12082", false},
        {"OutVideoFileBEdit", "12080", false},  {"OpenFileBitBtn", "12090", false},
        {"OpenFolderBitBtn", "12091", false},   {"ConvertBitBtn", "12100", false},
        {"StopConvBitBtn", "12101", false},   {"TracksBitBtn", "12150", false}};
    // Russian is switched to after the start: the names follow the language.
    for (const QString &Language : {QStringLiteral("English"), QStringLiteral("Russian")})
        for (const TRow &Row : Controls)
            QTest::addRow("%s %s", qPrintable(Language), Row.Control)
                << Language << QByteArray(Row.Control) << QString::fromLatin1(Row.Key) << Row.ByRelation;
}

void TestAccessibility::Names()
{
    QFETCH(QString, Language);
    QFETCH(QByteArray, ControlName);
    QFETCH(QString, Key);
    QFETCH(bool, ByRelation);
    auto Form = MakeForm(*FFolder, FDesktop);
    if (Language != u"English")
        LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), Language)->trigger();
    QCOMPARE(Form->LanguageName(), Language);

    TLanguage Texts;
    QVERIFY(Texts.LoadFile(QStringLiteral(RENDOLIA_DATA_DIR "Languages/") + Language + QStringLiteral(".lng")));
    const QString Expected = Texts.GetText(MainFormSection, Key);
    QVERIFY(!Expected.isEmpty());
    QWidget *Widget = Find(*Form, ControlName.constData());
    // Read out without the access key's mark.
    QCOMPARE(ByRelation ? LabelledBy(Widget) : AccessibleName(Widget), QString(Expected).remove(u'&'));
}

void TestAccessibility::InitialFocus_data()
{
    QTest::addColumn<bool>("WithSource");
    QTest::addColumn<QByteArray>("AfterTab");
    // Without a source the output controls and Convert are disabled, so Tab skips them;
    // with one, Stop is disabled.
    QTest::newRow("no source") << false << QByteArray("SourceFilenameEdit");
    QTest::newRow("a source on the command line") << true << QByteArray("SourceFilenameEdit");
}

void TestAccessibility::InitialFocus()
{
    QFETCH(bool, WithSource);
    QFETCH(QByteArray, AfterTab);
    const QString Source = WithSource ? Touch(FFolder->File(QStringLiteral("clip.avi")), "video") : QString();
    auto Form = MakeForm(*FFolder, FDesktop, Source);
    Form->show();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    // Started with a file, Enter converts it.
    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>(*Form, WithSource ? "ConvertBitBtn" : "OpenBitBtn"));

    // Tab goes on in the window's order from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find(*Form, AfterTab.constData()));
}

void TestAccessibility::ListRowsTellTheirState_data()
{
    QTest::addColumn<QString>("Language");
    QTest::addColumn<QString>("Waiting"); // the language's word for a waiting file
    QTest::newRow("English") << "English" << "waiting";
    QTest::newRow("Russian") << "Russian" << QString();
}

void TestAccessibility::ListRowsTellTheirState()
{
    // A screen reader reads a row as the eye sees it: the file and where it stands.
    QFETCH(QString, Language);
    QFETCH(QString, Waiting);
    auto Form = MakeForm(*FFolder, FDesktop);
    if (Language != u"English")
        LanguageItem(Find<QMenu>(*Form, "LanguageMenuItem"), Language)->trigger();
    if (Waiting.isEmpty()) {
        TLanguage Texts;
        QVERIFY(Texts.LoadFile(QStringLiteral(RENDOLIA_DATA_DIR "Languages/") + Language + QStringLiteral(".lng")));
        Waiting = Texts.GetText(GeneralMessagesSection, QString::number(MsgFileWaiting));
    }
    QVERIFY(!Waiting.isEmpty());
    emit Find<TssDropFileEdit>(*Form, "SourceFilenameEdit")
        ->OnDropFiles({Touch(FFolder->File(QStringLiteral("a.avi")), "video"),
                       Touch(FFolder->File(QStringLiteral("b.avi")), "video")});
    QAccessibleInterface *List = QAccessible::queryAccessibleInterface(Find(*Form, "FileListView"));
    QVERIFY(List);
    QStringList Read;
    for (int Child = 0; Child < List->childCount(); ++Child)
        if (List->child(Child)->role() == QAccessible::ListItem)
            Read << List->child(Child)->text(QAccessible::Name);
    QCOMPARE(Read.size(), 2);
    QVERIFY2(Read.first().startsWith(QStringLiteral("a.avi")) && Read.first().endsWith(Waiting), qPrintable(Read.first()));
    QVERIFY2(Read.last().startsWith(QStringLiteral("b.avi")) && Read.last().endsWith(Waiting), qPrintable(Read.last()));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
