/*
 * Moves bytes from a device to an attachment stream one bounded piece at a time: a length of 70000
 * goes as 32000, 32000 and 6000.
 */
#include "messenger/copyStreamData.h"

#include "messenger/attachmentStream.h"
#include "net/TQtransferProgress.h"

#include <QIODevice>

#include <algorithm>

namespace pax::attachmentsStuff {

qint64 copyStreamData(QIODevice& source, attachmentStream& destination, qint64 length,
                      const QString& progressID, TQtransferProgress* progress) {
    qint64 copied = 0;
    while (copied < length) {
        const QByteArray piece = source.read(std::min(copyChunk, length - copied));
        // An empty read means the end or a read error; without this exit the loop would spin.
        if (piece.isEmpty()) {
            break;
        }
        destination.write(piece);
        copied += piece.size();
        if (progress) {
            progress->increaseSent(progressID, piece.size());
        }
    }
    return copied;
}

} // namespace pax::attachmentsStuff
