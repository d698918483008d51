#pragma once

// Every fixed duration of the user interface, in one place. The program uses the defaults;
// tests use instant(), with which fades and fixed waits take no time.
struct UiTiming {
    // Window fades run 255 opacity steps with this delay after each (microseconds per step).
    int loginFadeOutStepUs = 600;
    int mainWindowFadeInStepUs = 800;
    int exitFadeOutStepUs = 600;
    int lockFadeStepUs = 300;   // lock, unlock, tray hide and tray restore

    // The login's wait for the first complete sales-list load is bounded by the wait that the
    // sales record count calls for plus this grace (milliseconds). With fixedWaits off the
    // record-count part is left out; the wait still ends as soon as the load reports.
    bool fixedWaits = true;
    int firstLoadGraceMs = 10000;

    // How long a confirmation such as "修改完毕！" stays before its label reads as before.
    int confirmationShowMs = 1000;

    static constexpr UiTiming instant()
    {
        UiTiming timing;
        timing.loginFadeOutStepUs = 0;
        timing.mainWindowFadeInStepUs = 0;
        timing.exitFadeOutStepUs = 0;
        timing.lockFadeStepUs = 0;
        timing.fixedWaits = false;
        timing.confirmationShowMs = 0;
        return timing;
    }
};
