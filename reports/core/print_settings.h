#pragma once

#include "reports/core/report_options.h"

class QSettings;

// The print settings kept for the user between sessions, in the group "打印设置" of the given
// settings store (user scope; on Windows the registry key software\打印设置 of the current user).
// Integers are stored as integers, texts as texts, flags as the texts "真" and "假", colours as
// ColourRef integers. Not stored: the title font, the printed columns, the totals, the line
// style and the computed columns.

// With choices.saveSettings: writes ID = 1 first, then every value. Without: writes only ID = 0,
// and the values stored earlier stay but are not restored.
void savePrintSettings(QSettings &settings, const PrintChoices &choices);

// When ID is 1, copies the stored values into `choices` and gives true; else changes nothing.
// A value that is missing, of the wrong kind or out of range leaves that choice as it was. The
// four colour flags are copied as stored; the window settles them as a group.
bool loadPrintSettings(QSettings &settings, PrintChoices &choices);
