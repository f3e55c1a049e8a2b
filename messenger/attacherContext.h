#pragma once

#include <memory>

namespace pax {

class Clock;
class MacFiles;
class PluginClass;
class applicationAlerts;
class attachmentIconSource;

// What an attacher needs of the platform and the application. Everything given must outlive
// the attacher.
struct attacherContext {
    MacFiles* macFiles = nullptr;          // null: this machine's files with their sidecars
    attachmentIconSource* icons = nullptr; // null: every entry shows a blank icon
    applicationAlerts* alerts = nullptr;   // null: alerts are not shown
    // The codec's "MacBinaryStream" class; null: files are written as "none".
    std::shared_ptr<const PluginClass> macBinaryCodec;
    const Clock* clock = nullptr; // null: the system clock
};

} // namespace pax
