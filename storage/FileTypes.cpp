#include "storage/FileTypes.h"

#include "storage/FileTagger.h"
#include "storage/TextCompare.h"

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

std::shared_ptr<FileTagger> g_tagger;

} // namespace

FileType byName(const QString& name) {
    for (const NamedType& entry : kTable) {
        if (textEquals(name, QLatin1String(entry.name))) {
            return FileType{QLatin1String(entry.type), QLatin1String(entry.creator)};
        }
    }
    return FileType{QStringLiteral("????"), QStringLiteral("????")};
}

void setTagger(std::shared_ptr<FileTagger> tagger) {
    g_tagger = std::move(tagger);
}

void tagNewFile(const QString& path, const FileType& type) {
    if (g_tagger) {
        g_tagger->tagNewFile(path, type);
    }
}

} // namespace pax::FileTypes
