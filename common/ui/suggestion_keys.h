#pragma once

class QLineEdit;
class QListWidget;

// The keys of a search edit over its suggestion list (the directory search, the ranking search):
// Up first moves the edit's cursor one place right, then moves the selection one item up unless
// it is on the first item (with no selection nothing gets selected); Down moves it one item down
// (from no selection to the first item) unless it is on the last; moving does not choose. Returns
// true for Enter or Return with an item selected: the caller then chooses that item.
bool navigateSuggestions(QLineEdit *edit, QListWidget *suggestions, int key);
