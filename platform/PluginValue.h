#pragma once

#include <QByteArray>
#include <QString>

namespace pax {

// A value passed to or returned from a plug-in method: nothing, an integer, a boolean, a
// string of bytes or a file (by path; an empty path is nil).
class PluginValue {
public:
    enum class Kind { None, Integer, Boolean, String, FolderItem };

    PluginValue() = default;
    static PluginValue integer(qint64 value);
    static PluginValue boolean(bool value);
    static PluginValue string(const QByteArray& bytes);
    static PluginValue folderItem(const QString& path);

    Kind kind() const { return m_kind; }
    qint64 toInteger() const { return m_integer; }
    bool toBoolean() const { return m_integer != 0; }
    QByteArray toBytes() const { return m_bytes; }
    QString toPath() const { return m_path; }

    // The kind named by a signature's type text ("Integer" ...); None for an unknown text.
    static Kind kindNamed(const QString& typeName);

private:
    Kind m_kind = Kind::None;
    qint64 m_integer = 0;
    QByteArray m_bytes;
    QString m_path;
};

} // namespace pax
