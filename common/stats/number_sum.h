#pragma once

// Adds two numbers the way the ledger adds number texts: the sum is written back as text
// (textFromNumber) and read again (numberFromText) after every addition. Keeping the sum equal
// to the decimal it is shown as stops binary drift from piling up: 0.1 added ten times gives
// exactly 1, so integer parts taken afterwards are right.
double addAsNumberTexts(double sum, double value);
