#pragma once

#include <QIcon>

// The two 48 x 48 pictures of the tray entry, drawn by the program.
QIcon idleTrayIcon();
QIcon busyTrayIcon();
