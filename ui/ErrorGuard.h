#pragma once

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

namespace rendolia {

// Shows an error that escaped a handler, the way the program reports errors.
void ShowError(QWidget *Parent, const QString &Text);

// Runs a handler so that no exception crosses Qt's event dispatch: an error
// is shown in a message box and the program goes on.
void RunGuarded(QWidget *Parent, const std::function<void()> &Handler);

} // namespace rendolia
