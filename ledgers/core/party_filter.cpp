#include "ledgers/core/party_filter.h"

#include "common/text/typed_pattern.h"

namespace party_filter {

TypedText classify(QStringView typed, const QStringList &parties)
{
    if (typed.isEmpty())
        return TypedText::Empty;
    for (const QString &party : parties) {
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
        if (pattern.matches(party))
            matches.append(party);
    }
    return matches;
}

} // namespace party_filter
