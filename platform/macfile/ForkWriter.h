#pragma once

#include "platform/macfile/OpenFork.h"

#include <QSaveFile>

namespace pax {

// A fork written into a new copy of a file that replaces the old one when close() succeeds,
// so the fork ends up holding exactly the bytes written. The copy is owner read/write only.
class ForkWriter : public OpenFork {
public:
    explicit ForkWriter(const QString& path);
    virtual qint32 open();

    qint64 size() const override { return m_written; }
    qint32 read(char* into, qint64 max, qint64* delivered) override;
    qint32 write(const char* bytes, qint64 count) override;
    qint32 flush() override;
    qint32 close() override;

protected:
    // Records the first failure and returns it.
    qint32 failed(qint32 result);

    QSaveFile m_file;
    qint64 m_written = 0;
    bool m_closed = false;
    // The first failed write or flush: the copy is then discarded at close, never committed.
    qint32 m_failure = 0;
};

} // namespace pax
