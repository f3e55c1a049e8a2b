#pragma once

#include "core/list.h"

#include <QString>

namespace pax::listUtilities {

// These treat a list as a list of texts: elements are compared by their text form with the
// system's text equality, which ignores letter case.

// Every element as text, separator between neighbours; a null or empty list gives "".
QString joinList(const list* items, const QString& separator);
QString joinList(const list& items, const QString& separator);

// Splits at every occurrence of separator (found without letter case). Empty fields stay, except
// that a trailing separator adds no empty last element; "" gives an empty list. An empty
// separator gives the whole text as the one element.
list splitList(const QString& text, const QString& separator);

// Index of the first element whose text equals text; -1 when none.
qsizetype findInStringList(const QString& text, const list& items);
bool inStringList(const QString& text, const list& items);

// Removes the first element whose text equals text; true when one was removed.
bool removeFromStringList(const QString& text, list& items);

// Removes the first occurrence of oldText and APPENDS newText at the end; false (list unchanged)
// when oldText is absent.
bool replaceInStringList(const QString& oldText, const QString& newText, list& items);

// Keeps the first occurrence of each text (case-blind), in order and in its first spelling;
// every element becomes a text.
void stringListRemoveDuplicates(list& items);

// Same length and every element of a found in b (duplicates not counted).
bool listsSimilar(const list& a, const list& b);

} // namespace pax::listUtilities
