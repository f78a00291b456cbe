#include "OmbrixRegistry.h"

#include "Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace rendolia {

namespace {

const QString Organisation = QStringLiteral("Ombrix");

} // namespace

TOmbrixRegistry::TOmbrixRegistry(const QString &ProductKey)
    : FProductKey(ProductKey.startsWith(u'\\') ? ProductKey : u'\\' + ProductKey),
      FKeyPath(QStringLiteral("\\Software\\") + Organisation + FProductKey)
{
}

QString TOmbrixRegistry::ReadValue(const QString &Name) const
{
    const QSettings Store(QSettings::NativeFormat, QSettings::UserScope, Organisation, FProductKey.mid(1));
    const QVariant Value = Store.value(Name);
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QString: {
        const QString Text = Value.toString();
        return Text.left(Text.indexOf(QChar(u'\0')));
    }
    case QMetaType::QStringList:
        // A hand-written text with a comma reads back as a list: it was text.
        return Value.toStringList().join(QStringLiteral(", "));
    default:
        throw TRendoliaError(QStringLiteral("Invalid data type for '%1'").arg(Name));
    }
}

bool TOmbrixRegistry::WriteValue(const QString &Name, const QString &Value)
{
    QSettings Store(QSettings::NativeFormat, QSettings::UserScope, Organisation, FProductKey.mid(1));
    const QFileInfo File(Store.fileName());
    const bool Existed = File.exists();
    if (!QDir().mkpath(File.absolutePath()))
        return false;
    Store.setValue(Name, Value);
    Store.sync();
    if (Store.status() == QSettings::NoError)
        return true;
    // A file that cannot be parsed is a key that cannot be opened: it is left as it is.
    if (!Existed || Store.status() == QSettings::FormatError)
        return false;
    throw TRendoliaError(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

} // namespace rendolia
