#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Зентавор"));
    QWidget w;
    w.setWindowTitle(QStringLiteral("Зентавор"));
    w.show();
    return app.exec();
}
