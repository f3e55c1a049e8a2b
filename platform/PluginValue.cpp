/*
 * Builds tagged values: each factory starts from an empty value, sets the kind and fills the one
 * field that kind uses, so the getters of the other fields return their defaults.
 */
#include "platform/PluginValue.h"

namespace pax {

PluginValue PluginValue::integer(qint64 value) {
    PluginValue v;
    v.m_kind = Kind::Integer;
    v.m_integer = value;
    return v;
}

PluginValue PluginValue::boolean(bool value) {
    PluginValue v;
    v.m_kind = Kind::Boolean;
    // Booleans share the integer's field, so toInteger on a true value gives 1.
    v.m_integer = value ? 1 : 0;
    return v;
}

PluginValue PluginValue::string(const QByteArray& bytes) {
    PluginValue v;
    v.m_kind = Kind::String;
    v.m_bytes = bytes;
    return v;
}

PluginValue PluginValue::folderItem(const QString& path) {
    PluginValue v;
    v.m_kind = Kind::FolderItem;
    v.m_path = path;
    return v;
}

PluginValue::Kind PluginValue::kindNamed(const QString& typeName) {
    // Type names are exact, like the signature texts they come from.
    if (typeName == QLatin1String("Integer")) {
        return Kind::Integer;
    }
    if (typeName == QLatin1String("Boolean")) {
        return Kind::Boolean;
    }
    if (typeName == QLatin1String("String")) {
        return Kind::String;
    }
    if (typeName == QLatin1String("FolderItem")) {
        return Kind::FolderItem;
    }
    // A text in other letter case, such as "integer", ends here too.
    return Kind::None;
}

} // namespace pax
