#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The typing filter of the order panels' party combo: what a change of the typed text calls for,
// and which parties the filter list offers.
namespace party_filter {

enum class TypedText {
    Empty,      // hide the filter list
    WholeParty, // equals one of the combo's parties exactly: taken when the combo is left
    Partial,    // show the filter list with the parties that match
};

TypedText classify(QStringView typed, const QStringList &parties);

// The parties that match the typed text, in the combo's order. The typed text is a pattern
// (TypedPattern): ".*(?:" + typed + ").*" against the whole name, letters regardless of case; a
// text that does not compile, or goes over the matcher's step limit on any party, matches nothing.
QStringList matchingParties(const QStringList &parties, QStringView typed);

} // namespace party_filter
