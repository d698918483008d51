/*
 * Sorts a change of the party combo's typed text into three cases and picks the parties that match
 * it read as a pattern; the two functions share no state.
 */
#include "ledgers/core/party_filter.h"

#include "common/text/typed_pattern.h"

namespace party_filter {

TypedText classify(QStringView typed, const QStringList &parties)
{
    if (typed.isEmpty())
        return TypedText::Empty;
    for (const QString &party : parties) {
        // The comparison is exact, letter case included, unlike the pattern match: "abc" against
        // the party "ABC" gives Partial.
        if (party == typed)
            return TypedText::WholeParty;
    }
    return TypedText::Partial;
}

QStringList matchingParties(const QStringList &parties, QStringView typed)
{
    const TypedPattern pattern(typed);
    QStringList matches;
    if (!pattern.isValid())
        return matches;
    for (const QString &party : parties) {
        switch (pattern.test(party)) {
        case TypedPattern::Outcome::Match:
            matches.append(party);
            break;
        case TypedPattern::Outcome::NoMatch:
            break;
        case TypedPattern::Outcome::OverLimit:
            // Going over the step limit on one party also drops the matches already found.
            return {};
        }
    }
    return matches;
}

} // namespace party_filter
