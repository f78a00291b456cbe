#include "ErrorGuard.h"

#include "Product.h"

#include <QMessageBox>

namespace rendolia {

void ShowError(QWidget *Parent, const QString &Text)
{
    QMessageBox::critical(Parent, QString::fromUtf8(ApplicationTitle), Text);
}

void RunGuarded(QWidget *Parent, const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &Error) {
        ShowError(Parent, QString::fromUtf8(Error.what()));
    } catch (...) {
        ShowError(Parent, QStringLiteral("Unknown error"));
    }
}

} // namespace rendolia
