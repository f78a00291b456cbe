#include "ApplicationIcon.h"

#include "FileIcon.h"

#include <QApplication>

namespace rendolia {

QIcon ApplicationIcon()
{
    QMap<int, QString> Files;
    for (const int Side : {16, 32, 48, 64, 128, 256})
        Files.insert(Side, QStringLiteral(":/icons/%1x%1/apps/com.rendolia.Rendolia.png").arg(Side));
    // Not kept: once the desktop has the pictures, the program holds none of them.
    return FileIcon(Files, TDisabledLook::Style, false);
}

void UseApplicationIcon()
{
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(ApplicationIcon());
}

} // namespace rendolia
