// Loading a very large language file and looking up a window's worth of texts in it.
#include "Language.h"
#include "TextCatalogue.h"

#include <QTemporaryDir>
#include <QTest>

using namespace rendolia;

class BenchLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void Load();
    void Lookups();

private:
    QTemporaryDir FDir;
    QString FFile;
};

void BenchLanguage::initTestCase()
{
    // 16 MB: the real entries at the end of a long section of others.
    QByteArray Bytes = "\xEF\xBB\xBF<MainMenu>\n11010=File\n</MainMenu>\n<GeneralMessages>\n13016=None\n"
                       "</GeneralMessages>\n<MainForm>\n";
    for (int I = 0; Bytes.size() < 16 * 1024 * 1024; ++I)
        Bytes += QByteArray::number(100000 + I) + "=a value nobody reads\n";
    Bytes += "12014=Open\n</MainForm>\n";
    FFile = FDir.filePath(QStringLiteral("Large.lng"));
    QFile File(FFile);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

void BenchLanguage::Load()
{
    QBENCHMARK {
        TLanguage Language;
        Language.LoadFile(FFile);
    }
}

void BenchLanguage::Lookups()
{
    TLanguage Language;
    QVERIFY(Language.LoadFile(FFile));
    QBENCHMARK {
        for (int Key = 11000; Key < 14000; Key += 68)
            Language.GetText(SectionOfKey(Key), QString::number(Key));
    }
}

QTEST_APPLESS_MAIN(BenchLanguage)
#include "bench_language.moc"
