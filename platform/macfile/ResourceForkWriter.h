#pragma once

#include "platform/macfile/ForkWriter.h"

namespace pax {

// Writes a file's resource fork into a new sidecar. The other entries are taken from the
// sidecar in place when close() commits, so metadata written meanwhile is kept.
class ResourceForkWriter : public ForkWriter {
public:
    explicit ResourceForkWriter(const QString& filePath);
    qint32 open() override;
    qint32 close() override;

private:
    QString m_filePath;
};

} // namespace pax
