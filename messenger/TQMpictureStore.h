#pragma once

#include "messenger/TQMpictureDecoder.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace pax {

// The table behind the envelopes' icon indexes: each distinct icon text is decoded once and its
// picture appended to one list that only grows, so an index once given stays valid. Icon texts
// come from peers' messages: the table keeps at most maxPictures pictures and keys texts by
// the characters the decoder reads, so a peer cannot make it grow without end.
class TQMpictureStore {
public:
    static constexpr qsizetype maxPictures = 1024;

    explicit TQMpictureStore(std::shared_ptr<TQMpictureDecoder> decoder);

    // The index of the text's picture, decoding and appending it when the text is new: 0 for the
    // first, then 1, 2, ... -1, nothing stored, for a new text once the table is full (logged
    // once at level 3).
    qint32 store(const QString& iconText);

    // The pictures by index.
    const QList<std::shared_ptr<const TQMpicture>>& pictures() const { return m_pictureList; }
    // The icon text of the picture at index; "" for an index outside the table.
    QString pictureText(qint32 index) const;

private:
    std::shared_ptr<TQMpictureDecoder> m_decoder;
    QHash<QString, qint32> m_pictureStorage; // icon text as the decoder reads it -> index
    QList<std::shared_ptr<const TQMpicture>> m_pictureList;
    bool m_reportedFull = false;
};

} // namespace pax
