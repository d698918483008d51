#pragma once

class QApplication;
class QFont;

// Gives the whole application the ledger's look: the Fusion style with a light palette, the
// bundled CJK font and our style sheet. Password edits show "*" for every character. Call once,
// before the first window.
void attachSkin(QApplication &app);

// The application font that attachSkin sets: Noto Sans CJK SC at 9 points.
QFont skinFont();

// The style sheet itself.
const char *skinStyleSheet();
