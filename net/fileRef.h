#pragma once

#include "core/Variant.h"

#include <QString>

namespace pax {

// A file named by its absolute path, as a message value (an attachment bundle). The file need not
// exist.
class fileRef : public PObject {
public:
    explicit fileRef(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    bool exists() const;
    // The length in bytes; 0 for a file that does not exist.
    qint64 length() const;
    // Removes the file; false when it could not (it is then left as it is).
    bool remove() const;

private:
    QString m_path;
};

} // namespace pax
