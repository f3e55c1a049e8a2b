/*
 * Builds a new sidecar around a fork whose length is unknown until the end. open() reserves the
 * head, the inherited write() appends the fork after it, and close() goes back to fill in the head
 * and adds the comment before the base class commits.
 */
#include "platform/macfile/ResourceForkWriter.h"

#include "platform/macfile/MacResult.h"
#include "platform/macfile/Sidecar.h"

#include <QFile>

#include <cerrno>

namespace pax {

ResourceForkWriter::ResourceForkWriter(const QString& filePath)
    : ForkWriter(sidecar::pathFor(filePath)), m_filePath(filePath) {}

qint32 ResourceForkWriter::open() {
    const qint32 result = ForkWriter::open();
    if (result != macResult::noErr) {
        return result;
    }
    // Room for the entry table, which is only known once the fork's length is.
    const QByteArray room(appleDouble::resourceForkOffset, '\0');
    // Written straight to m_file, so m_written counts fork bytes alone.
    return m_file.write(room) == room.size() ? macResult::noErr : macResult::fromErrno(errno);
}

qint32 ResourceForkWriter::close() {
    if (m_closed || m_failure != macResult::noErr) {
        return ForkWriter::close(); // reports the failure and discards the copy
    }
    AppleDoubleContents contents;
    sidecar::load(m_filePath, &contents);
    contents.resourceOffset = appleDouble::resourceForkOffset;
    contents.resourceLength = m_written;
    qint64 fsCreation = 0;
    qint64 fsModification = 0;
    sidecar::fileSystemDates(m_filePath, &fsCreation, &fsModification);
    // An empty fork with no other metadata needs no sidecar. The copy is dropped, and save() can
    // take a null source because the length is 0.
    if (appleDouble::holdsNothing(contents, fsCreation, fsModification)) {
        m_closed = true;
        m_file.cancelWriting();
        return sidecar::save(m_filePath, contents, nullptr); // removes the old sidecar
    }
    const QByteArray head = appleDouble::layoutHead(contents, m_written);
    // The comment goes right behind the fork: with a head of 122 bytes and a fork of 300, at
    // offset 422.
    const bool placed = m_file.seek(0) && m_file.write(head) == head.size() &&
                        m_file.seek(head.size() + m_written) &&
                        m_file.write(contents.comment) == contents.comment.size();
    if (!placed) {
        m_closed = true;
        m_file.cancelWriting();
        return macResult::fromErrno(errno);
    }
    return ForkWriter::close();
}

} // namespace pax
