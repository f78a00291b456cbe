#include "Error.h"
#include "OmbrixRegistry.h"
#include "WindowFixture.h"

#include <QtTest>

using namespace rendolia;
using namespace rendolia::test;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { FSandbox = std::make_unique<TSettingsSandbox>(); }
    void KeyPath_data();
    void KeyPath();
    void FirstRunReadsEmpty();
    void WrittenValuesReadBack_data();
    void WrittenValuesReadBack();
    void ProductsAreSeparate();
    void OtherTypeIsAnError();
    void UnwritableFolderIsNoKey();
    void UnwritableFileFailsToSet();
    void CorruptFile_data();
    void CorruptFile();

private:
    std::unique_ptr<TSettingsSandbox> FSandbox;
};

void TestSettings::KeyPath_data()
{
    QTest::addColumn<QString>("Product");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("plain") << "Rendolia" << "\\Software\\Ombrix\\Rendolia";
    QTest::newRow("leading backslash") << "\\Rendolia" << "\\Software\\Ombrix\\Rendolia";
    QTest::newRow("blank in the name") << "Tugboat Fetch" << "\\Software\\Ombrix\\Tugboat Fetch";
}

void TestSettings::KeyPath()
{
    QFETCH(QString, Product);
    QFETCH(QString, Expected);
    TOmbrixRegistry Store(Product);
    QCOMPARE(Store.KeyPath(), Expected);
    // Both spellings reach the same stored values.
    Store.WriteValue(QStringLiteral("Probe"), Product);
    QCOMPARE(TOmbrixRegistry(QStringLiteral("\\") + Store.ProductKey().mid(1)).ReadValue(QStringLiteral("Probe")),
             Product);
}

void TestSettings::FirstRunReadsEmpty()
{
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    QCOMPARE(Store.ReadValue(QStringLiteral("IOutFormat")), QString());
    QVERIFY2(!QFile::exists(FSandbox->ConfigFile()), "reading never creates the key");
    QVERIFY(Store.WriteValue(QStringLiteral("IOutFormat"), QStringLiteral("3")));
    QVERIFY(QFile::exists(FSandbox->ConfigFile()));
    QCOMPARE(Store.ReadValue(QStringLiteral("Missing")), QString());
}

void TestSettings::WrittenValuesReadBack_data()
{
    QTest::addColumn<QString>("Value");
    QTest::newRow("number") << "8";
    QTest::newRow("negative") << "-1";
    QTest::newRow("text with blanks and commas") << "Original size, kept";
    QTest::newRow("non-Latin") << QString::fromUtf8("Исходный размер");
    QTest::newRow("quotes and backslashes") << "a \"b\" \\c\\ ;d";
    QTest::newRow("ini syntax") << "[General]\nx=1";
    QTest::newRow("empty") << "";
}

void TestSettings::WrittenValuesReadBack()
{
    QFETCH(QString, Value);
    QVERIFY(TOmbrixRegistry(QStringLiteral("Rendolia")).WriteValue(QStringLiteral("IOutSize"), Value));
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(QStringLiteral("IOutSize")), Value);
}

void TestSettings::ProductsAreSeparate()
{
    TOmbrixRegistry(QStringLiteral("Tugboat Fetch")).WriteValue(QStringLiteral("ExeFile"), QStringLiteral("/opt/t"));
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(QStringLiteral("ExeFile")), QString());
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Tugboat Fetch")).ReadValue(QStringLiteral("ExeFile")),
             QStringLiteral("/opt/t"));
}

void TestSettings::OtherTypeIsAnError()
{
    // A number stored as a number, not as text.
    FSandbox->Set(QStringLiteral("SoundEnabled"), 1);
    FSandbox->Set(QStringLiteral("Blob"), QByteArray("\x01\x02"));
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    try {
        Store.ReadValue(QStringLiteral("SoundEnabled"));
        QFAIL("no error raised");
    } catch (const TRendoliaError &Error) {
        QCOMPARE(Error.Text(), QStringLiteral("Invalid data type for 'SoundEnabled'"));
    }
    QVERIFY_THROWS_EXCEPTION(TRendoliaError, Store.ReadValue(QStringLiteral("Blob")));
}

void TestSettings::UnwritableFolderIsNoKey()
{
    // The maker's folder cannot be made: a file stands in its place.
    Touch(FSandbox->Path() + QStringLiteral("/Ombrix"));
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    QVERIFY(!Store.WriteValue(QStringLiteral("IOutFormat"), QStringLiteral("1")));
    QCOMPARE(Store.ReadValue(QStringLiteral("IOutFormat")), QString());
}

void TestSettings::UnwritableFileFailsToSet()
{
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    QVERIFY(Store.WriteValue(QStringLiteral("IOutFormat"), QStringLiteral("1")));
    // The key exists, but nothing can be stored in it any more.
    QFile::remove(FSandbox->ConfigFile());
    QDir().mkpath(FSandbox->ConfigFile());
    try {
        Store.WriteValue(QStringLiteral("IOutFormat"), QStringLiteral("2"));
        QFAIL("no error raised");
    } catch (const TRendoliaError &Error) {
        QCOMPARE(Error.Text(), QStringLiteral("Failed to set data for 'IOutFormat'"));
    }
}

void TestSettings::CorruptFile_data()
{
    QTest::addColumn<QByteArray>("Content");
    QTest::newRow("unclosed section") << QByteArray("[General\nIOutFormat=3\n");
    QTest::newRow("line without a value") << QByteArray("[General]\nIOutFormat\n");
    QByteArray Binary(4096, Qt::Uninitialized);
    for (qsizetype I = 0; I < Binary.size(); ++I)
        Binary[I] = static_cast<char>((I * 7919) % 256);
    QTest::newRow("binary") << Binary;
}

void TestSettings::CorruptFile()
{
    QFETCH(QByteArray, Content);
    QDir().mkpath(FSandbox->Path() + QStringLiteral("/Ombrix"));
    Touch(FSandbox->ConfigFile(), Content);
    TOmbrixRegistry Store(QStringLiteral("Rendolia"));
    // Whatever can be read of it is read without an error; a write either
    // stores the value for good or says it could not.
    Store.ReadValue(QStringLiteral("IOutFormat"));
    const bool Written = Store.WriteValue(QStringLiteral("IOutFormat"), QStringLiteral("1"));
    QCOMPARE(TOmbrixRegistry(QStringLiteral("Rendolia")).ReadValue(QStringLiteral("IOutFormat")) == u"1", Written);
    if (!Written) {
        QFile File(FSandbox->ConfigFile());
        QVERIFY(File.open(QIODevice::ReadOnly));
        QCOMPARE(File.readAll(), Content);
    }
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
