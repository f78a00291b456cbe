#pragma once

#include <QString>

class QObject;

namespace rendolia {

// The translation of Qt's own texts (the buttons of message boxes, the file
// dialogs, the edit boxes' context menus) that Qt installs for a language named
// in English; empty when there is none.
QString QtTranslationFile(const QString &LanguageName);

// Puts Qt's own texts into the language, in place of the translation that Owner
// put in before; Owner keeps it. False when Qt has none for the language: its
// texts are then Qt's own English ones.
bool UseQtTranslation(QObject *Owner, const QString &LanguageName);

} // namespace rendolia
