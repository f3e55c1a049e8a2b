/*
 * Keeps one shared owner of the installed tagger, so it lives at least until replaced, and
 * forwards new files to it.
 */
#include "platform/FileTagger.h"

namespace pax::FileTypes {

namespace {

std::shared_ptr<FileTagger> g_tagger;

} // namespace

void setTagger(std::shared_ptr<FileTagger> tagger) {
    g_tagger = std::move(tagger);
}

void tagNewFile(const QString& path, const FileType& type) {
    if (g_tagger) {
        g_tagger->tagNewFile(path, type);
    }
}

} // namespace pax::FileTypes
