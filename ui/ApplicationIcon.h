#pragma once

#include <QIcon>

namespace rendolia {

// The program's own icon in every size it is drawn at; the same one the desktop shows.
QIcon ApplicationIcon();

} // namespace rendolia
