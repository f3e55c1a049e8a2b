/*
 * Carries values across the C interface in both directions. The service functions let a plug-in
 * make strings and read its arguments; toPax builds the argument objects, and adoptResult turns a
 * result back into a PluginValue. Arguments belong to ArgumentObjects, which deletes them when it
 * is destroyed and so has to outlive the call, while a result object passes from the plug-in to
 * adoptResult.
 */
#include "platform/PluginObjects.h"

#include <QFile>

// The host's objects behind the C interface's opaque handle.
struct PaxObject {
    int32_t kind;
    QByteArray bytes; // a string's bytes, or a file's encoded path
};

namespace pax::pluginObjects {

namespace {

// Null when the room cannot be had: no exception may cross into a plug-in.
PaxObject* newStringRoom(int64_t capacity, char** bytes) noexcept {
    *bytes = nullptr;
    try {
        auto* object =
            new PaxObject{PAX_VALUE_STRING, QByteArray(qMax<int64_t>(capacity, 0), '\0')};
        *bytes = object->bytes.data();
        return object;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void setStringLength(PaxObject* string, int64_t length) {
    // The length can only shrink: after room for 10, a length of 4 keeps the first four bytes, and
    // a later 10 is ignored.
    if (length >= 0 && length <= string->bytes.size()) {
        string->bytes.truncate(length);
    }
}

const char* stringBytes(const PaxObject* string, int64_t* length) {
    *length = string->bytes.size();
    return string->bytes.constData();
}

const char* folderItemPath(const PaxObject* folderItem, int64_t* length) {
    if (folderItem == nullptr || folderItem->kind != PAX_VALUE_FOLDERITEM) {
        *length = 0;
        return nullptr;
    }
    *length = folderItem->bytes.size();
    return folderItem->bytes.constData();
}

// The order has to follow PaxHostServices; stringBytes and folderItemPath have the same type, so
// swapping them would still compile.
const PaxHostServices theServices = {sizeof(PaxHostServices), newStringRoom, setStringLength,
                                     stringBytes, folderItemPath};

int32_t paxKind(PluginValue::Kind kind) {
    switch (kind) {
    case PluginValue::Kind::Integer:
        return PAX_VALUE_INTEGER;
    case PluginValue::Kind::Boolean:
        return PAX_VALUE_BOOLEAN;
    case PluginValue::Kind::String:
        return PAX_VALUE_STRING;
    case PluginValue::Kind::FolderItem:
        return PAX_VALUE_FOLDERITEM;
    case PluginValue::Kind::None:
        break;
    }
    return PAX_VALUE_NONE;
}

} // namespace

const PaxHostServices* services() {
    return &theServices;
}

ArgumentObjects::ArgumentObjects() = default;

ArgumentObjects::~ArgumentObjects() {
    for (PaxObject* object : m_objects) {
        delete object;
    }
}

PaxValue ArgumentObjects::toPax(const PluginValue& value) {
    PaxValue pax{paxKind(value.kind()), 0, value.toInteger(), nullptr};
    if (value.kind() == PluginValue::Kind::String) {
        pax.object = new PaxObject{PAX_VALUE_STRING, value.toBytes()};
    } else if (value.kind() == PluginValue::Kind::FolderItem && !value.toPath().isEmpty()) {
        pax.object = new PaxObject{PAX_VALUE_FOLDERITEM, QFile::encodeName(value.toPath())};
    }
    // Still null for numbers and for an empty path, which reaches the plug-in as a nil file.
    if (pax.object != nullptr) {
        m_objects.push_back(pax.object);
    }
    return pax;
}

PluginValue adoptResult(PaxValue* result, PluginValue::Kind kind) {
    // Owned from here on, so each return frees it, the one for a wrong kind included.
    std::unique_ptr<PaxObject> object(result->object);
    result->object = nullptr;
    if (result->kind != paxKind(kind)) {
        return PluginValue();
    }
    switch (kind) {
    case PluginValue::Kind::Integer:
        return PluginValue::integer(result->integer);
    case PluginValue::Kind::Boolean:
        return PluginValue::boolean(result->integer != 0);
    case PluginValue::Kind::String:
        return PluginValue::string(object ? object->bytes : QByteArray());
    // The object's own kind is not looked at: the services can only make string objects, so a file
    // comes back as a string holding its encoded path.
    case PluginValue::Kind::FolderItem:
        return PluginValue::folderItem(object ? QFile::decodeName(object->bytes) : QString());
    case PluginValue::Kind::None:
        break;
    }
    return PluginValue();
}

} // namespace pax::pluginObjects
