#include "app/main_window_features.h"
#include "common/store/paths.h"
#include "common/store/session_state.h"
#include "common/ui/chinese_dialogs.h"
#include "common/ui/dialog_prompter.h"
#include "common/ui/skin.h"
#include "shell/ui/shell_services.h"
#include "shell/ui/shell_windows.h"

#include <QApplication>
#include <QDesktopServices>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelquor进销存"));
    // The program ends only through its own exit paths, never because its last window hid (the
    // login window hides before the main window shows).
    QApplication::setQuitOnLastWindowClosed(false);
    attachSkin(app);
    installChineseTranslations(app);

    SessionState session;
    DialogPrompter prompter;
    ShellServices services{
        Paths::fromEnvironment(),
        session,
        prompter,
        UiTiming{},
        KdfCost::standard(),
        [](int exitCode) { QCoreApplication::exit(exitCode); },
        [](const QUrl &url) { QDesktopServices::openUrl(url); },
        makerContact(),
    };

    ShellWindows windows(services, mainWindowFeatures());
    windows.showLoginWindow();
    return app.exec();
}
