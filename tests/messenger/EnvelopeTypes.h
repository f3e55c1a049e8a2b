#pragma once

#include "messenger/TQenvelopeFactory.h"
#include "messenger/TQmessengerStuff.h"
#include "net/TQmessage.h"
#include "tests/net/NetLogCapture.h"

#include <initializer_list>
#include <utility>

namespace pax::testing {

// The engine's record types and the envelope types registered, the log captured, and the icon
// table empty; all put back when the test ends.
class EnvelopeTypes : public NetLogCapture {
public:
    EnvelopeTypes() {
        TQmessengerStuff::TQMresetPictureStore();
        TQenvelopeFactory::registerFactory();
    }
    ~EnvelopeTypes() { TQmessengerStuff::TQMresetPictureStore(); }
};

inline TQmessage messageWith(std::initializer_list<std::pair<const char*, Variant>> pairs) {
    TQmessage message;
    for (const auto& [key, value] : pairs) {
        message.set(QString::fromUtf8(key), value);
    }
    return message;
}

// An icon text whose pixels all differ, in upper case as the table writes it.
inline QString sampleIconText() {
    QString text;
    for (int pixel = 0; pixel < 256; ++pixel) {
        text += QStringLiteral("%1%2%3")
                    .arg(pixel, 2, 16, QLatin1Char('0'))
                    .arg(255 - pixel, 2, 16, QLatin1Char('0'))
                    .arg(pixel / 2, 2, 16, QLatin1Char('0'))
                    .toUpper();
    }
    return text;
}

} // namespace pax::testing
