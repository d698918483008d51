#pragma once

class QApplication;

// Gives `app` the ledger's name, look and Chinese dialog texts, and keeps it running when its last
// window hides: the program ends only through its own exit paths (the login window hides before
// the main window shows). Shared by the ledger and the screenshot program.
void setUpLedgerApplication(QApplication &app);
