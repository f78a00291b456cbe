#pragma once

#include <QColor>
#include <QIcon>
#include <QMap>
#include <QString>

namespace rendolia {

// How the icon looks on a disabled control.
enum class TDisabledLook {
    Style, // the style's grey version
    Faded, // the style's grey version at a third of its strength: a light glyph stays told apart
};

// An icon drawn from picture files, one per side in pixels. A file is read only
// when a size is first asked for, never at creation, so building icons costs the
// start nothing. KeepPictures holds each picture made for reuse; without it the
// icon holds no pixels at all between uses. With a valid Tint, each picture's shape
// is filled with it: a one-colour glyph drawn in the palette's colour.
QIcon FileIcon(const QMap<int, QString> &FilesBySide, TDisabledLook Look, bool KeepPictures,
               const QColor &Tint = QColor());

} // namespace rendolia
