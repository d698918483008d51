#include "app/ledger_application.h"
#include "app/main_window_features.h"
#include "common/store/paths.h"
#include "common/store/session_state.h"
#include "common/ui/dialog_prompter.h"
#include "shell/ui/shell_services.h"
#include "shell/ui/shell_windows.h"

#include <QApplication>
#include <QDesktopServices>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpLedgerApplication(app);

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
        loginEarlyWork,
    };

    ShellWindows windows(services, mainWindowFeatures());
    windows.showLoginWindow();
    return app.exec();
}
