#include "ApplicationIcon.h"

namespace rendolia {

QIcon ApplicationIcon()
{
    QIcon Icon;
    for (const int Size : {16, 32, 48, 64, 128, 256})
        Icon.addFile(QStringLiteral(":/icons/%1x%1/apps/com.rendolia.Rendolia.png").arg(Size), QSize(Size, Size));
    return Icon;
}

} // namespace rendolia
