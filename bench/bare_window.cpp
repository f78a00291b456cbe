// The reference of the start-up benchmark: a Qt program that only shows one empty window.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QWidget Window;
    Window.show();
    return QApplication::exec();
}
