#include "messenger/VKfHash.h"

#include "net/TQmessage.h"

namespace pax {

namespace {

// Only the event loop's thread uses the stores.
quint64 g_lastStamp = 0;

} // namespace

VKfHash::VKfHash(const QString& folder, const QString& creator, const QString& fileType,
                 std::shared_ptr<Files> files)
    : fHash(folder, creator, fileType, std::move(files)), m_stamp(++g_lastStamp) {}

std::shared_ptr<TQmessage> VKfHash::getM(const QString& key) const {
    return fHash::get(key).objectAs<TQmessage>();
}

void VKfHash::changed() {
    m_stamp = ++g_lastStamp;
}

// The stamp moves once the change is done, so that nothing read during it is taken as settled.
void VKfHash::set(const QString& key, const Variant& value) {
    fHash::set(key, value);
    changed();
}

bool VKfHash::put(const QString& key, const Variant& value) {
    const bool written = fHash::put(key, value);
    changed();
    return written;
}

void VKfHash::deleteKey(const QString& key) {
    fHash::deleteKey(key);
    changed();
}

void VKfHash::clear() {
    fHash::clear();
    changed();
}

} // namespace pax
