#pragma once

#include <span>
#include <vector>

// The order in which rows come out of sorting by insertion: row 0, 1, 2, ... is each put into
// a key list kept in ascending order, at the place a bisection finds, and the row list follows
// the key list. For a list of n keys the place is found like this: a key not below the last goes
// after it; else a key not above the first goes in front of it; else lo = 1, hi = n and while
// lo < hi - 1 the middle key mid = (lo + hi) / 2 decides: equal stops with lo = mid, greater
// sets hi = mid, smaller sets lo = mid; the key goes at lo + 1.
//
// Only comparisons between keys matter, so a key is given as its class: classOfRow[r] in
// 0..classCount-1, equal classes for equal keys, a lower class for a smaller key.
//
// Because the key list is always sorted, the bisection path of a new key depends on nothing but
// n, the count L of smaller keys and the count E of equal keys (key[mid] is smaller exactly when
// mid <= L, equal when L < mid <= L + E). Each insertion is therefore simulated in O(log n) with
// counts per class, which gives where the key lands among the equal keys already there; each
// class's members are then put in their final order offline. O(n log n) in all.
//
// The simulation runs on several threads for a long list of few classes (`parts` of the rows, each
// on a thread of its own; 0 chooses by the list and the machine).
//
// Returns the rows in ascending order (element i is the row shown at i).
std::vector<int> insertionOrder(std::span<const int> classOfRow, int classCount, int parts = 0);
