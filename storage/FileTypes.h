#pragma once

#include <QString>

#include <memory>

namespace pax {

class FileTagger;

// The Mac file type and creator codes a new file is given, four characters each.
struct FileType {
    QString type;
    QString creator;
    bool operator==(const FileType&) const = default;
};

// The application's table of file types by name, and the process-wide hook that gives a newly
// created file its type and creator.
namespace FileTypes {

// "prefs", "special/any", "destlist" and "mailastext" (names compare without letter case); any
// other name gives "????" / "????".
FileType byName(const QString& name);

// The application installs its tagger at start-up; without one, tagging does nothing. Tests
// reset it with nullptr.
void setTagger(std::shared_ptr<FileTagger> tagger);

// Tags a file that was just created; called only for new files, so a rewritten file keeps its
// type and creator.
void tagNewFile(const QString& path, const FileType& type);

} // namespace FileTypes
} // namespace pax
