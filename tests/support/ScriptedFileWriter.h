#pragma once

#include "platform/AtomicFileWriter.h"

#include <QByteArrayList>

#include <functional>

namespace pax {

// A file writer that writes for real, but can fail a chosen write and can act in the middle of
// each write (while a store is saving), so tests reach the paths a slow disk would open.
class ScriptedFileWriter : public FileWriter {
public:
    bool replaceFile(const QString& path, const QByteArray& bytes,
                     const FileType& typeIfNew) override {
        ++writes;
        if (duringWrite) {
            duringWrite(writes);
        }
        handed.append(bytes);
        if (writes == failingWrite) {
            return false;
        }
        return m_real.replaceFile(path, bytes, typeIfNew);
    }

    // Runs at the start of each write, given the write's number (from 1).
    std::function<void(int write)> duringWrite;
    int failingWrite = 0; // the number of the write that fails and leaves the file as it was
    int writes = 0;
    QByteArrayList handed; // the bytes of every write, failed ones included

private:
    AtomicFileWriter m_real;
};

} // namespace pax
