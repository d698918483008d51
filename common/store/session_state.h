#pragma once

#include <QString>

#include <atomic>

// The state of one run of the ledger program, owned by the composition root (app/main.cpp) and
// handed to the objects that need it. Everything but mainWindowLoaded is touched on the UI
// thread only; mainWindowLoaded is set by the first complete sales-list load.
struct SessionState {
    QString currentAccountFolder; // with its trailing "/"
    QString currentAccountName;
    bool loginInProgress = false;
    std::atomic<bool> mainWindowLoaded{false};
    int lastToolbarButton = 0;
};
