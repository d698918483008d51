/*
 * Installs the lock screen, then the backup panels, then the account settings panel into a window;
 * the panel objects are not kept here.
 */
#include "shell/ui/shell_features.h"

#include "shell/ui/account_settings_panel.h"
#include "shell/ui/backup_panels.h"
#include "shell/ui/lock_screen.h"
#include "shell/ui/main_window.h"

void installShellFeatures(MainWindow &window, MainWindowHooks &hooks)
{
    installLockScreen(window, hooks);
    new BackupPanels(window, hooks);
    new AccountSettingsPanel(window, hooks);
}
