#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zelquor进销存"));
    window.resize(1360, 768);
    window.show();
    return app.exec();
}
