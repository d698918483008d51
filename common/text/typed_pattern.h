#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

// The matching behind every "search as you type" of the program (directory search, the party
// filter of the order panels, the ranking search).
//
// What the user types is a regular expression: the pattern is ".*(?:" + typed + ").*" matched
// against a whole text, so a typed "." matches any character and "甲|乙" finds names holding
// either, and letters match regardless of case. A typed text that does not compile on its own
// matches nothing (so that "a)(b" cannot reach outside its group).
//
// Matching is bounded: a text on which the matcher would take more than MatchStepLimit steps
// (nested quantifiers that backtrack exponentially, such as "((a+)+)+#") gives OverLimit after
// about a millisecond instead of running for seconds. A search whose pattern goes over the
// limit on any text shows no hits at all.
//
// Text that the program itself writes into a search edit (a stored party name such as
// "A(1).厂") must find itself, so it goes through escapeInsertedText() first.
//
// Thread rules: a TypedPattern may be used from any one thread at a time; separate objects
// (or copies) on separate threads.
class TypedPattern {
public:
    enum class Outcome { Match, NoMatch, OverLimit };

    // Backtracking steps of the regular-expression engine allowed for one text.
    static constexpr int MatchStepLimit = 100000;

    explicit TypedPattern(QStringView typed);

    bool isValid() const { return m_valid; }

    // Whether `text` as a whole matches ".*(?:" + typed + ").*"; NoMatch for an invalid pattern.
    Outcome test(QStringView text) const;
    bool matches(QStringView text) const { return test(text) == Outcome::Match; }

    // `text` with every pattern character escaped by a backslash; other characters, Chinese
    // included, stay as they are so the edit still reads naturally.
    static QString escapeInsertedText(QStringView text);

private:
    QRegularExpression m_regex;
    bool m_valid = false;
};
