#pragma once

#include <QString>

#include <memory>

namespace pax {

// The Mac file type and creator codes a new file is given, four characters each.
struct FileType {
    QString type;
    QString creator;
    bool operator==(const FileType&) const = default;

    // "????" / "????": any file, no particular application.
    static FileType any() { return FileType{QStringLiteral("????"), QStringLiteral("????")}; }
};

// Gives a file its Mac type and creator (kept by the file-metadata layer beside the file).
class FileTagger {
public:
    virtual ~FileTagger() = default;
    virtual void tagNewFile(const QString& path, const FileType& type) = 0;
};

// The process-wide hook that gives a newly created file its type and creator.
namespace FileTypes {

// The application installs its tagger at start-up; without one, tagging does nothing. Tests
// reset it with nullptr.
void setTagger(std::shared_ptr<FileTagger> tagger);

// Tags a file that was just created; called only for new files, so a rewritten file keeps its
// type and creator.
void tagNewFile(const QString& path, const FileType& type);

} // namespace FileTypes
} // namespace pax
