#pragma once

#include <QString>

#include <memory>
#include <type_traits>
#include <variant>

namespace pax {

// Base of every object a Variant can hold. Objects are shared: copying a Variant shares the
// object, never copies it.
class PObject {
public:
    virtual ~PObject() = default;
};
using ObjectRef = std::shared_ptr<PObject>;

struct Color {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Color&) const = default;
};

// The value of a table entry, a message field or a list element: nil, text, 32-bit integer,
// number (double), boolean, colour or shared object.
class Variant {
public:
    enum class Kind { Nil, Text, Integer, Number, Boolean, Color, Object };

    Variant() = default;
    Variant(const QString& text) : m_value(text) {}
    Variant(const char* text) : m_value(QString::fromUtf8(text)) {}
    Variant(char* text) : Variant(static_cast<const char*>(text)) {}
    // Any other raw pointer would silently become a boolean: objects go in as shared pointers.
    template <class T>
    Variant(T*) = delete;
    Variant(qint32 integer) : m_value(integer) {}
    Variant(double number) : m_value(number) {}
    Variant(bool boolean) : m_value(boolean) {}
    Variant(Color color) : m_value(color) {}
    Variant(ObjectRef object);
    template <class T>
        requires std::is_base_of_v<PObject, T>
    Variant(std::shared_ptr<T> object) : Variant(ObjectRef(std::move(object))) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNil() const { return kind() == Kind::Nil; }
    bool isText() const { return kind() == Kind::Text; }
    bool isObject() const { return kind() == Kind::Object; }

    // Conversions as the application framework we replace made them: a number's text is its decimal
    // form, a text's number is its leading decimal number (0 when there is none), nil converts to
    // "" and 0.
    QString toText() const;
    qint32 toInteger() const;
    double toNumber() const;
    bool toBoolean() const;
    Color toColor() const;
    ObjectRef toObject() const;

    // The held object as T, or null when the value is no object or another class.
    template <class T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(toObject());
    }

    // Same kind and same value; objects are equal when they are the same object.
    bool operator==(const Variant& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, QString, qint32, double, bool, Color, ObjectRef> m_value;
};

} // namespace pax
