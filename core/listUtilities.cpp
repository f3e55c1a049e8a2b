/*
 * Treats lists as lists of texts, comparing without letter case in two ways. Searching, removing
 * and replacing share findInStringList, which walks the list with textEquals and stops at the
 * first match. Removing duplicates and comparing whole lists file foldedKey texts in a QSet
 * instead, so no element is compared with every other.
 */
#include "core/listUtilities.h"

#include "core/TextCompare.h"

#include <QSet>

namespace pax::listUtilities {

QString joinList(const list* items, const QString& separator) {
    return items ? joinList(*items, separator) : QString();
}

QString joinList(const list& items, const QString& separator) {
    QString joined;
    const qsizetype count = items.len();
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += items.get(i).toText();
    }
    return joined;
}

list splitList(const QString& text, const QString& separator) {
    list parts;
    qsizetype start = 0;
    // An empty separator would never move start forward.
    if (!separator.isEmpty()) {
        // With "," the text "a,b,," gives "a", "b" and "": start is then 5, the text's size, so
        // nothing is added after the loop.
        for (qsizetype found = textIndexOf(text, separator, start); found >= 0;
             found = textIndexOf(text, separator, start)) {
            parts.append(text.sliced(start, found - start));
            start = found + separator.size();
        }
    }
    if (start < text.size()) {
        parts.append(text.sliced(start));
    }
    return parts;
}

qsizetype findInStringList(const QString& text, const list& items) {
    const qsizetype count = items.len();
    for (qsizetype i = 0; i < count; ++i) {
        if (textEquals(items.get(i).toText(), text)) {
            return i;
        }
    }
    return -1;
}

bool inStringList(const QString& text, const list& items) {
    return findInStringList(text, items) >= 0;
}

bool removeFromStringList(const QString& text, list& items) {
    const qsizetype found = findInStringList(text, items);
    if (found < 0) {
        return false;
    }
    items.remove(found);
    return true;
}

bool replaceInStringList(const QString& oldText, const QString& newText, list& items) {
    // The removal doubles as the search, so newText is added only if oldText was there. An element
    // already equal to newText stays beside it.
    if (!removeFromStringList(oldText, items)) {
        return false;
    }
    items.append(newText);
    return true;
}

void stringListRemoveDuplicates(list& items) {
    QSet<QString> seen; // folded texts, as a case-blind key table files them
    list distinct;
    const qsizetype count = items.len();
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = items.get(i).toText();
        const QString key = foldedKey(text);
        if (!seen.contains(key)) {
            seen.insert(key);
            distinct.append(text);
        }
    }
    // The result is complete before items is emptied, since the loop above still reads from items.
    items.clear();
    items.appendList(distinct);
}

bool listsSimilar(const list& a, const list& b) {
    if (a.len() != b.len()) {
        return false;
    }
    // One pass over each: the lists of a message's recipients may be long.
    QSet<QString> inB;
    for (qsizetype i = 0; i < b.len(); ++i) {
        inB.insert(foldedKey(b.get(i).toText()));
    }
    for (qsizetype i = 0; i < a.len(); ++i) {
        // Only a's elements are looked up: "x", "x" against "x", "y" gives true, but with the
        // lists swapped "y" is not found and the result is false.
        if (!inB.contains(foldedKey(a.get(i).toText()))) {
            return false;
        }
    }
    return true;
}

} // namespace pax::listUtilities
