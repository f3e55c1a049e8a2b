// Reads arbitrary text as an envelope record and as a delivery record, as the envelope store
// holds them. An accepted record writes a text that reads back and writes the same again; a
// refused one changes nothing. A short text is also split by the record's pattern itself, which
// the one-pass split must agree with. Every input starts from an empty table of envelope icons:
// the table is bounded, so what one input stores must not change how another reads.

#include "core/RegExStuff.h"
#include "messenger/TQdeliveryRecordParts.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeFactory.h"
#include "messenger/TQmessengerStuff.h"
#include "net/TQstuff.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace pax;

template <class Record>
void readWriteRead(const QString& text) {
    Record first;
    const QString untouched = first.serialize();
    if (!first.unserialize(text)) {
        if (first.serialize() != untouched) {
            std::abort();
        }
        return;
    }
    const QString written = first.serialize();
    Record second;
    if (!second.unserialize(written) || second.serialize() != written) {
        std::abort();
    }
}

void agreeWithPattern(const QString& text) {
    static const QString pattern =
        QStringLiteral("(.*)%\\|%(.*)\\t(.*)\\t(.*)\\t([0-9]+)\\t([0-9]+)");
    const auto match = RegExStuff::REsearch(text, pattern);
    const auto parts = TQdeliveryRecordParts::split(text);
    if (match.has_value() != parts.has_value()) {
        std::abort();
    }
    if (parts &&
        (parts->envelope != match->group(1).text || parts->returnDate != match->group(2).text ||
         parts->state != match->group(3).text || parts->delivery != match->group(4).text ||
         parts->folderAfterSend != match->group(5).text || parts->delay != match->group(6).text)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto factory = TQNinitializeNetworking(nullptr);
    static const auto envelopes = TQenvelopeFactory::registerFactory();
    TQmessengerStuff::TQMresetPictureStore();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    readWriteRead<TQenvelope>(text);
    readWriteRead<TQenvelopeDelivery>(text);
    // The pattern backtracks heavily on long texts with many TABs; short ones are enough.
    if (text.size() <= 64) {
        agreeWithPattern(text);
    }
    return 0;
}
