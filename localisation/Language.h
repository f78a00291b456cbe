#pragma once

#include "CodePage.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace rendolia {

// The sections of a language file, by the numbers GetText takes.
enum TLanguageSection : int { MainMenuSection = 1, MainFormSection = 2, GeneralMessagesSection = 3 };

// The entries of one section, by key: indexed once when the file is loaded.
using TSectionEntries = QHash<QString, QString>;

// One loaded language file: three sections of "key=value" lines.
class TLanguage final {
public:
    explicit TLanguage(TCodePage FallbackCodePage = TCodePage::Windows1252);

    // True only when all three sections were found. A missing file changes
    // nothing; a file that exists but cannot be read raises TRendoliaError.
    bool LoadFile(const QString &FileName);

    // The value of the first line of Key in the numbered section (the key is
    // what stands before the line's first "="); empty when there is none.
    QString GetText(int Section, const QString &Key) const;

    // What a language file calls its language in that language: the "Name" of its
    // "Language" section. Empty when it gives none or cannot be read.
    static QString ReadName(const QString &FileName, TCodePage FallbackCodePage);

private:
    static bool ExtractSection(QStringView Text, TSectionEntries &Target, const QString &Name);

    TCodePage FFallbackCodePage;
    TSectionEntries FMainMenu;
    TSectionEntries FMainForm;
    TSectionEntries FGeneralMessages;
};

// Decodes a language file by its byte-order mark (UTF-16 LE, UTF-16 BE, UTF-8),
// else in the given code page, and splits it at CR LF, LF or CR.
QStringList DecodeLanguageFile(const QByteArray &Bytes, TCodePage FallbackCodePage);

} // namespace rendolia
