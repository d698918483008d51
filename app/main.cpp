#include "app/screenshot_mode.h"
#include "common/store/paths.h"
#include "common/store/session_state.h"
#include "common/ui/dialog_prompter.h"
#include "common/ui/skin.h"
#include "ledgers/ui/ledgers_installer.h"
#include "reports/ui/reports_installer.h"
#include "shell/ui/shell_services.h"
#include "shell/ui/shell_windows.h"

#include <QApplication>
#include <QDesktopServices>

namespace {

// The maker's contact details shown and opened by the program.
MakerContact makerContact()
{
    return {QUrl(QStringLiteral("https://zelquor.example.com/")), QStringLiteral("400-000-0000")};
}

// The features installed into every main window, in order. Each later feature adds its installer
// here; the frame's stand-ins cover whatever is not installed.
std::vector<MainWindowInstaller> mainWindowFeatures()
{
    return {[](MainWindow &window, MainWindowHooks &hooks) {
        Ledgers *ledgers = installLedgers(window, hooks);
        installReports(window, hooks, *ledgers);
    }};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelquor进销存"));
    // The program ends only through its own exit paths, never because its last window hid (the
    // login window hides before the main window shows).
    QApplication::setQuitOnLastWindowClosed(false);
    attachSkin(app);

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

    if (screenshotModeRequested())
        return runScreenshotMode(app, services, mainWindowFeatures());

    ShellWindows windows(services, mainWindowFeatures());
    windows.showLoginWindow();
    return app.exec();
}
