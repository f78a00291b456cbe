// A language file of any bytes: decoded, split into sections, looked up.
#include "Language.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static QTemporaryDir Dir;
    static const QString Path = Dir.filePath(QStringLiteral("Fuzz.lng"));
    {
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        File.write(reinterpret_cast<const char *>(Data), qint64(Size));
    }
    for (auto CodePage : {rendolia::TCodePage::Windows1252, rendolia::TCodePage::Windows1251}) {
        rendolia::TLanguage Language(CodePage);
        Language.LoadFile(Path);
        for (int Section : {rendolia::MainMenuSection, rendolia::MainFormSection, rendolia::GeneralMessagesSection})
            for (const char *Key : {"11010", "12011", "13016", "", "="})
                Language.GetText(Section, QString::fromLatin1(Key));
    }
    return 0;
}
