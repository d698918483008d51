#include "common/store/paths.h"
#include "common/ui/chinese_dialogs.h"
#include "common/ui/skin.h"
#include "server/app/file_handles.h"
#include "server/app/instance_guard.h"
#include "server/app/query_listener.h"
#include "server/app/ready_threads.h"
#include "server/app/server_window.h"
#include "server/core/query_server.h"
#include "server/core/server_settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

int main(int argc, char *argv[])
{
    // Every client connection takes a file handle: the connections' share (see file_handles.h)
    // is as large as the system lets this process make it.
    file_handles::raiseLimit();
    QApplication app(argc, argv);
    // Drawing the window converts images on Qt's global pool: its threads are started now, while
    // handles are to be had, and never retire.
    keepThreadsReady(*QThreadPool::globalInstance(), std::clamp(QThread::idealThreadCount(), 1, 4));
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
    else if (!listener.boundPhrase().isEmpty())
        window.appendLog(listener.boundPhrase());
    return QApplication::exec();
}
