/*
 * Looks a name up in a small fixed table, front to back, and turns the matching row's two codes
 * into a FileType. An unknown name is no error: it falls through to FileType::any().
 */
#include "storage/FileTypes.h"

#include "core/TextCompare.h"

#include <array>

namespace pax::FileTypes {

namespace {

struct NamedType {
    const char* name;
    const char* type;
    const char* creator;
};

constexpr std::array<NamedType, 4> kTable{{
    {"prefs", "TEXT", "R*ch"},
    {"special/any", "????", "????"},
    {"destlist", "TEXT", "R*ch"},
    {"mailastext", "TEXT", "ttxt"},
}};

} // namespace

FileType byName(const QString& name) {
    for (const NamedType& entry : kTable) {
        if (textEquals(name, QLatin1String(entry.name))) {
            return FileType{QLatin1String(entry.type), QLatin1String(entry.creator)};
        }
    }
    return FileType::any();
}

} // namespace pax::FileTypes
