// The second reference of the start-up benchmark: a Qt window that shows one
// line of text. The bare window draws no text and so never sets up the fonts;
// this one shows what any window with text pays for them.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QLabel Window(QStringLiteral("File to convert:"));
    Window.show();
    return QApplication::exec();
}
