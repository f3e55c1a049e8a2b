/*
 * Keeps one picture store for the whole process behind free functions. It is made on first use
 * with the engine's own decoder, or by TQMsetPictureDecoder with the given one; after a reset the
 * next call makes a new, empty store.
 */
#include "messenger/TQmessengerStuff.h"

#include "core/processWideState.h"
#include "core/reportFailures.h"

namespace pax::TQmessengerStuff {

namespace {

// The class needs its pax:: prefix, since this namespace has a function of the same name.
std::unique_ptr<pax::TQMpictureStore>& theStore() {
    static std::unique_ptr<pax::TQMpictureStore> store;
    return store;
}

void makeStore(std::shared_ptr<TQMpictureDecoder> decoder) {
    // The assignment destroys the former store, so a list reference taken from it must not be used
    // afterwards.
    theStore() = std::make_unique<pax::TQMpictureStore>(std::move(decoder));
    processWideState::registerReset(QStringLiteral("envelope pictures"), TQMresetPictureStore);
}

pax::TQMpictureStore& pictures() {
    std::unique_ptr<pax::TQMpictureStore>& store = theStore();
    if (!store) {
        makeStore(makePixelIconDecoder());
    }
    return *store;
}

} // namespace

qint32 TQMpictureStore(const QString& iconText) {
    return reportFailures(QStringLiteral("TQmessengerStuff:TQMpictureStore"), qint32(-1),
                          [&] { return pictures().store(iconText); });
}

const QList<std::shared_ptr<const TQMpicture>>& TQMpictureList() {
    return pictures().pictures();
}

QString TQMpictureText(qint32 index) {
    return pictures().pictureText(index);
}

void TQMsetPictureDecoder(std::shared_ptr<TQMpictureDecoder> decoder) {
    makeStore(std::move(decoder));
}

void TQMresetPictureStore() {
    theStore().reset();
}

} // namespace pax::TQmessengerStuff
