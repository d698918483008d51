#pragma once

class QApplication;

// Gives the whole application the ledger's look: the Fusion style with a light palette and our
// style sheet. Password edits show "*" for every character. Call once, before the first window.
void attachSkin(QApplication &app);

// The style sheet itself.
const char *skinStyleSheet();
