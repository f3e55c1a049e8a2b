#include "messenger/TQmessengerStuff.h"

#include "core/reportFailures.h"

#include <QHash>

namespace pax::TQmessengerStuff {

namespace {

struct PictureTable {
    QList<iconPicture> pictures;
    QHash<QString, qint32> indexOfText; // the picture's own text -> its index
};

PictureTable& table() {
    static PictureTable theTable;
    return theTable;
}

} // namespace

qint32 TQMpictureStore(const QString& iconText) {
    return reportFailures(QStringLiteral("TQmessengerStuff:TQMpictureStore"), qint32(-1), [&] {
        PictureTable& pictures = table();
        // Keyed by the decoded picture's own text, so a peer's long or oddly spelt texts never
        // make entries of their own.
        const iconPicture picture = iconPicture::fromText(iconText);
        const QString key = picture.toText();
        if (const auto found = pictures.indexOfText.constFind(key);
            found != pictures.indexOfText.cend()) {
            return *found;
        }
        pictures.pictures.append(picture);
        const qint32 index = qint32(pictures.pictures.size() - 1);
        pictures.indexOfText.insert(key, index);
        return index;
    });
}

const QList<iconPicture>& TQMpictureList() {
    return table().pictures;
}

QString TQMpictureText(qint32 index) {
    const QList<iconPicture>& pictures = table().pictures;
    return index >= 0 && index < pictures.size() ? pictures.at(index).toText() : QString();
}

void TQMresetPictureStore() {
    table() = PictureTable();
}

} // namespace pax::TQmessengerStuff
