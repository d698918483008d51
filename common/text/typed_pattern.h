#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

// The matching behind every "search as you type" of the program (directory search, the party
// filter of the order panels, the ranking search).
//
// What the user types is a regular expression: the pattern is ".*" + typed + ".*" matched
// against a whole text, so a typed "." matches any character and "a|b" is an alternation, and
// letters match regardless of case. A typed text that does not compile matches nothing, and so
// does a text that would take the pattern more than a bounded number of matching steps.
//
// Text that the program itself writes into a search edit (a stored party name such as
// "A(1).厂") must find itself, so it goes through escapeInsertedText() first.
class TypedPattern {
public:
    explicit TypedPattern(QStringView typed);

    bool isValid() const { return m_regex.isValid(); }

    // Whether `text` as a whole matches ".*" + typed + ".*"; false for an invalid pattern.
    bool matches(QStringView text) const;

    // `text` with every pattern character escaped by a backslash; other characters, Chinese
    // included, stay as they are so the edit still reads naturally.
    static QString escapeInsertedText(QStringView text);

private:
    QRegularExpression m_regex;
};
