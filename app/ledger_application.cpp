#include "app/ledger_application.h"

#include "common/ui/chinese_dialogs.h"
#include "common/ui/skin.h"

#include <QApplication>

void setUpLedgerApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Zelquor进销存"));
    QApplication::setQuitOnLastWindowClosed(false);
    attachSkin(app);
    installChineseTranslations(app);
}
