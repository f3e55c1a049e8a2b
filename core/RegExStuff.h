#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace pax::RegExStuff {

// The first match of a search: group 0 is the whole match, then each parenthesised group in the
// order of its opening parenthesis.
struct RegExMatch {
    struct Group {
        QString text;             // empty for a group that took no part in the match
        qsizetype byteStart = -1; // 0-based offset in the UTF-8 form of the text; -1: no part
    };
    std::vector<Group> groups;

    // Throws std::out_of_range for a group the pattern does not have.
    const Group& group(qsizetype index) const { return groups.at(size_t(index)); }
};

// The first match of pattern in text, the dot matching line ends too; nothing when there is
// none. A pattern that does not compile throws RegExException.
std::optional<RegExMatch> REsearch(const QString& text, const QString& pattern);

// Replaces the first match of pattern in text (default options: the dot stops at line ends).
// In replacement "\1" to "\9" stand for the text of that group, "\0" for the whole match;
// everything else is literal. A pattern that does not compile throws RegExException.
void REreplace(QString& text, const QString& pattern, const QString& replacement);

} // namespace pax::RegExStuff
