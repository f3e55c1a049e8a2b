// Reads arbitrary bytes as the text of each settings record, with the record types registered as
// the program registers them. Whatever one reading keeps must write and read back to the same
// text.

#include "app/settingsTypes.h"
#include "settings/TextAttributes.h"
#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"
#include "settings/windowState.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <class Record>
void roundTrip(const QString& text) {
    Record first;
    first.unserialize(text);
    const QString written = first.serialize();
    Record second;
    second.unserialize(written);
    if (second.serialize() != written) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto types = pax::registerSettingsTypes();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    roundTrip<pax::TextAttributes>(text);
    roundTrip<pax::notifyParams>(text);
    roundTrip<pax::startupItemsState>(text);
    roundTrip<pax::windowState>(text);
    return 0;
}
