#pragma once

#include "StoredValues.h"

#include <QList>
#include <QString>

#include <utility>

namespace rendolia {

// Named text values under one product's key of the maker, kept per user:
// \Software\Ombrix\<Product>; on Linux $XDG_CONFIG_HOME/Ombrix/<Product>.conf,
// and only that file. Nothing stays open between operations.
class TOmbrixRegistry final {
public:
    // ProductKey: "Rendolia", "Tugboat Fetch", ...; a leading backslash is optional.
    explicit TOmbrixRegistry(const QString &ProductKey);

    // The value, or empty text when the key or the value is missing or the
    // file is no regular file; a value written by hand reads as the text it
    // stands as, commas and all. A value of another type raises TRendoliaError
    // "Invalid data type for '<Name>'".
    QString ReadValue(const QString &Name) const;
    // A value of the program's table, as text or as its number.
    QString ReadValue(const TSetting &Setting) const { return ReadValue(Setting.Key()); }
    int ReadNumber(const TSetting &Setting) const { return NumberOf(ReadValue(Setting), Setting); }

    // Stores the value, creating the key when needed. False when the key can
    // neither be opened nor created (a file or folder the user cannot write, a
    // name that is no regular file); a store that fails after that (a full
    // disk) raises TRendoliaError "Failed to set data for '<Name>'".
    bool WriteValue(const QString &Name, const QString &Value);
    bool WriteValue(const TSetting &Setting, const QString &Value) { return WriteValue(Setting.Key(), Value); }
    // Stores the values in one write, or none when each is stored as it is
    // already; the answers and errors of WriteValue, for the first value changed.
    bool WriteValues(const QList<std::pair<QString, QString>> &Values);

    const QString &ProductKey() const { return FProductKey; }
    const QString &KeyPath() const { return FKeyPath; }
    // The settings file; empty where the values live in the registry.
    QString FileName() const;

private:
    bool Store(const QList<std::pair<QString, QString>> &Values, bool SkipUnchanged);

    QString FProductKey;
    QString FKeyPath;
};

} // namespace rendolia
