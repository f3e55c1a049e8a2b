#pragma once

#include "platform/FileTagger.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace pax {

// Records the files the stores tag. install() makes it the process's tagger until the returned
// guard goes.
class RecordingFileTagger : public FileTagger {
public:
    void tagNewFile(const QString& path, const FileType& type) override {
        paths.append(path);
        types.push_back(type);
    }

    QStringList paths;
    std::vector<FileType> types;

    struct Installed {
        std::shared_ptr<RecordingFileTagger> tagger = std::make_shared<RecordingFileTagger>();
        Installed() { FileTypes::setTagger(tagger); }
        ~Installed() { FileTypes::setTagger(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };
};

} // namespace pax
