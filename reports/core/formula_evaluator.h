#pragma once

#include <QStringView>

// The value of a computed column's formula after its column references have been replaced by
// numbers (see substituteFormulaCells).
//
// Grammar, loosest first:
//   sum     := product (("+" | "-") product)*          left-associative
//   product := signed (("*" | "/") signed)*            left-associative; a number or ")" directly
//                                                      followed by "(" multiplies: 12(5) = 60
//   signed  := ("-" | "+") signed | power              -2^2 = -4, 2*-3 = -6
//   power   := primary ("^" signed)?                   right-associative: 2^3^2 = 512
//   primary := number | "pi" | "e" | "[" text "]" | "(" sum ")"
// Numbers are decimal with an optional exponent ("1.5", ".5", "1e5", "2.5E-3"). pi and e are
// whole words (letter case ignored); any other word is an error. A "[...]" reference that was
// left unreplaced reads as 0, like a cell that holds no number. Blanks are ignored.
//
// Errors never stop a report:
// - a divisor whose absolute value is at most 1e-7, or a result that is not finite, makes the
//   innermost parenthesised group holding it 0 (the whole formula outside any group);
// - unbalanced parentheses, an unknown character or word, a missing operand, or nesting deeper
//   than 256 levels (parentheses, signs and exponents together) make the whole formula 0.
// Runs in time linear in the text's length. Pure; safe on any thread.
double evaluateFormula(QStringView formula);
