#include "common/store/paths.h"
#include "common/ui/chinese_dialogs.h"
#include "common/ui/skin.h"
#include "server/app/instance_guard.h"
#include "server/app/query_listener.h"
#include "server/app/server_window.h"
#include "server/core/query_server.h"
#include "server/core/server_settings.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The window hides to the tray; only the tray menu ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const InstanceGuard guard(InstanceGuard::defaultFolder(),
                              QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (guard.anotherCopyRuns())
        return 0;

    attachSkin(app);
    installChineseTranslations(app);

    const ServerSettings settings = ServerSettings::fromEnvironment();
    QueryServer server(Paths::fromEnvironment(), settings.spacingMs);
    ServerWindow window;
    QueryListener listener(server);
    QObject::connect(&listener, &QueryListener::logPhrase, &window, &ServerWindow::appendLog);
    QObject::connect(&listener, &QueryListener::blinkChanged, &window, &ServerWindow::setBlinking);
    // exit(), not quit(): quit() first asks every window to close, and this window refuses.
    QObject::connect(&window, &ServerWindow::quitRequested, &app, [] { QCoreApplication::exit(0); });

    window.showTrayIcon();
    window.show();
    for (const QString &warning : settings.warnings)
        window.appendLog(warning);
    if (!listener.listen(QHostAddress::Any, settings.port))
        window.appendLog(listener.failurePhrase());
    return QApplication::exec();
}
