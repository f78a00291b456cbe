#pragma once

#include <QIcon>

namespace rendolia {

// The program's own icon in every size it is drawn at; the same one the desktop shows.
QIcon ApplicationIcon();

// Gives every window of the program that icon, from now on; once is enough.
// Called when the main window has first painted, or by a box shown before that:
// reading the pictures would hold the window back about 10 ms.
void UseApplicationIcon();

} // namespace rendolia
