#pragma once

#include "common/engine/record_table.h"
#include "common/store/account.h"
#include "common/store/paths.h"
#include "common/store/session_state.h"
#include "common/ui/prompter.h"
#include "common/ui/ui_timing.h"
#include "shell/core/program_exit.h"

#include <QString>
#include <QUrl>

#include <functional>

// The maker's contact details, settings of the program (the status bar opens the web page; the
// tray tooltip shows the telephone number).
struct MakerContact {
    QUrl webPage;
    QString telephone;
};

// What the shell's windows share for one run of the program. Built by the composition root
// (app/main.cpp) or a test and handed to every window; the referenced objects outlive them.
struct ShellServices {
    Paths paths;
    SessionState &session;
    Prompter &prompter;
    UiTiming timing;
    KdfCost kdfCost = KdfCost::standard(); // for tables that account creation and repair protect
    ProgramExit exitProgram;
    std::function<void(const QUrl &)> openUrl; // the desktop's browser in the program
    MakerContact maker;
    // Work the login starts on a table of `accountFolder` as soon as the password has opened it,
    // while the other tables still derive their keys (the sales list's first read); empty: none.
    std::function<EarlyTableWork(const QString &accountFolder)> loginEarlyWork;
};
