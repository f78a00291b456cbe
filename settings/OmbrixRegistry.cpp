#include "OmbrixRegistry.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace rendolia {

namespace {

const QString Organisation = QStringLiteral("Ombrix");

#ifndef Q_OS_WIN
enum class TFileKind { Missing, Regular, Other };

// Followed through links: a dangling link, a device, a FIFO or a folder is
// never opened, since reading a FIFO blocks and writing would replace the node.
TFileKind KindOf(const QFileInfo &File)
{
    if (File.exists())
        return File.isFile() ? TFileKind::Regular : TFileKind::Other;
    return File.isSymLink() ? TFileKind::Other : TFileKind::Missing;
}

// A value's text as it stands in the file. QSettings reads an unquoted comma
// as a list separator and drops the blanks around it; a value written by hand,
// a path with a comma in it, say, is text all the same.
QString WrittenText(const QString &FileName, const QString &Name)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    QString Text;
    bool General = true; // the lines before any section header belong to it too
    while (!File.atEnd()) {
        const QString Line = QString::fromUtf8(File.readLine()).trimmed();
        if (Line.startsWith(u'['))
            General = Line == u"[General]";
        else if (General && Line.section(u'=', 0, 0).trimmed() == Name)
            Text = Line.section(u'=', 1).trimmed(); // the last one counts, as for QSettings
    }
    return Text;
}

// A write replaces the file through a new file beside it (beside the link's
// target for a link), and locks it through a file beside the name itself.
bool CanStoreIn(const QFileInfo &File)
{
    if (!QFileInfo(File.absolutePath()).isWritable())
        return false;
    if (!File.exists())
        return true;
    const QFileInfo Target(File.canonicalFilePath());
    return Target.isWritable() && QFileInfo(Target.absolutePath()).isWritable();
}
#endif

// Only the product's own values: no values shared by the maker's products and
// none from the system's folders.
std::unique_ptr<QSettings> OpenStore(const QString &FileName, const QString &Product)
{
#ifdef Q_OS_WIN
    Q_UNUSED(FileName);
    auto Store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, Organisation, Product);
#else
    Q_UNUSED(Product);
    auto Store = std::make_unique<QSettings>(FileName, QSettings::IniFormat);
#endif
    Store->setFallbacksEnabled(false);
    return Store;
}

} // namespace

TOmbrixRegistry::TOmbrixRegistry(const QString &ProductKey)
    : FProductKey(ProductKey.startsWith(u'\\') ? ProductKey : u'\\' + ProductKey),
      FKeyPath(QStringLiteral("\\Software\\") + Organisation + FProductKey)
{
}

QString TOmbrixRegistry::FileName() const
{
#ifdef Q_OS_WIN
    return QString();
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + Organisation + u'/'
           + FProductKey.mid(1) + QStringLiteral(".conf");
#endif
}

QString TOmbrixRegistry::ReadValue(const QString &Name) const
{
#ifndef Q_OS_WIN
    if (KindOf(QFileInfo(FileName())) == TFileKind::Other)
        return QString();
#endif
    const auto Store = OpenStore(FileName(), FProductKey.mid(1));
    const QVariant Value = Store->value(Name);
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QString: {
        const QString Text = Value.toString();
        return Text.left(Text.indexOf(QChar(u'\0')));
    }
#ifndef Q_OS_WIN
    case QMetaType::QStringList:
        return WrittenText(FileName(), Name);
#endif
    default:
        throw TRendoliaError(QStringLiteral("Invalid data type for '%1'").arg(Name));
    }
}

bool TOmbrixRegistry::WriteValue(const QString &Name, const QString &Value)
{
    return Store({{Name, Value}}, false);
}

bool TOmbrixRegistry::WriteValues(const QList<std::pair<QString, QString>> &Values)
{
    return Store(Values, true);
}

bool TOmbrixRegistry::Store(const QList<std::pair<QString, QString>> &Values, bool SkipUnchanged)
{
#ifndef Q_OS_WIN
    // A file that cannot be opened for writing is a key that cannot be opened.
    const QFileInfo File(FileName());
    if (!QDir().mkpath(File.absolutePath()))
        return false;
    if (KindOf(File) == TFileKind::Other || !CanStoreIn(File))
        return false;
#endif
    const auto Settings = OpenStore(FileName(), FProductKey.mid(1));
    QString FirstChanged;
    for (const auto &[Name, Value] : Values) {
        const QVariant Stored = Settings->value(Name);
        // A missing value reads as the empty text: writing that changes nothing.
        const bool Same = Stored.isValid() ? Stored.typeId() == QMetaType::QString && Stored.toString() == Value
                                           : Value.isEmpty();
        if (SkipUnchanged && Same)
            continue;
        if (FirstChanged.isNull())
            FirstChanged = Name;
        Settings->setValue(Name, Value);
    }
    // A file that cannot be parsed is a key that cannot be opened: it is left as it is.
    if (Settings->status() == QSettings::FormatError)
        return false;
    if (FirstChanged.isNull())
        return true;
    // One sync: the file is replaced once, durably, with every value in it.
    Settings->sync();
    if (Settings->status() == QSettings::FormatError)
        return false;
    // The file could be opened, yet the values did not get there: a full disk.
    if (Settings->status() != QSettings::NoError)
        throw TRendoliaError(QStringLiteral("Failed to set data for '%1'").arg(FirstChanged));
    return true;
}

} // namespace rendolia
