/*
 * Turns Variants into one-line typed text, a letter for the kind followed by a payload, and back.
 * Writing runs from serializeToString through variantToTypedString to writeTyped; reading runs
 * from unserializeFromString through readTypedLine and typedStringToVariant to readTyped. Reading
 * an object also needs the process-wide registry, so its factory must be registered before its
 * text is read. Typed-string conversion and the registry's look-up and registration run inside
 * reportFailures.
 */
#include "core/SerializableStuff.h"

#include "core/CRLFstuff.h"
#include "core/Exceptions.h"
#include "core/TextCompare.h"
#include "core/assertionStuff.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"

#include <QHash>

#include <algorithm>

namespace pax::SerializableStuff {

namespace {

using Registry = QHash<QString, std::shared_ptr<serializableFactory>>; // folded tag -> factory

// The one registry of the process; it exists from the first registration on.
std::unique_ptr<Registry> g_factories;

// Colour components out of range are brought into it, so a stored colour is always valid.
int colorComponent(int value) {
    return std::clamp(value, 0, 255);
}

// Components are clamped on writing as well as on reading: red 300, green -5, blue 10 gives
// "255.0.10".
QString colorPayload(Color color) {
    return QString::number(colorComponent(color.red)) + u'.' +
           QString::number(colorComponent(color.green)) + u'.' +
           QString::number(colorComponent(color.blue));
}

// Bad payloads give a colour, not a failure: without exactly three parts the result is black, and
// a part with no leading number counts as 0. "12.x.300" becomes 12, 0, 255.
Color colorFromPayload(QStringView payload) {
    const QList<QStringView> parts = payload.split(u'.');
    if (parts.size() != 3) {
        return Color{};
    }
    const auto component = [&](int i) {
        return colorComponent(Variant(parts[i].toString()).toInteger());
    };
    return Color{component(0), component(1), component(2)};
}

bool objectToTypedString(const Variant& value, QString& typed) {
    const auto object = value.objectAs<Serializable>();
    if (!object) {
        return false;
    }
    // The reader takes the first dot as the end of the tag, so a dot inside type() would cut the
    // tag short.
    typed = u'o' + object->type() + u'.';
    CRLFstuff::appendEncoded(typed, object->serialize());
    return true;
}

bool writeTyped(const Variant& value, QString& typed) {
    switch (value.kind()) {
    case Variant::Kind::Text:
        typed = QStringLiteral("s");
        CRLFstuff::appendEncoded(typed, value.toText());
        return true;
    case Variant::Kind::Integer:
        typed = u'i' + stringUtilities::integerToString(value.toInteger());
        return true;
    case Variant::Kind::Boolean:
        typed = value.toBoolean() ? QStringLiteral("bt") : QStringLiteral("bf");
        return true;
    case Variant::Kind::Number:
        typed = u'f' + stringUtilities::doubleToString(value.toNumber());
        return true;
    case Variant::Kind::Color:
        typed = u'c' + colorPayload(value.toColor());
        return true;
    case Variant::Kind::Object:
        return objectToTypedString(value, typed);
    // Nil has no typed form, and neither has an object that is not Serializable.
    case Variant::Kind::Nil:
        break;
    }
    return false;
}

// "o": type tag, ".", the escaped text of the object's serialize.
bool readObject(QStringView payload, Variant& value) {
    // Cleared first, so every way out except a successful unserialize leaves nil. A payload
    // without a dot counts as read, with nil as its value.
    value = Variant();
    const qsizetype dot = payload.indexOf(u'.');
    if (dot < 0) {
        return true;
    }
    const auto object = NewSerializableObject(payload.first(dot).toString());
    if (!object) {
        return false;
    }
    // Dots after the first belong to the object's own text: the payload "Note.a.b" passes "a.b" to
    // the decoder for type Note. With nothing after the dot, sliced gets the payload's full
    // length, which it accepts.
    if (object->unserialize(CRLFstuff::CRLFdecoder(payload.sliced(dot + 1)))) {
        value = Variant(object);
    }
    return true;
}

bool readTyped(QStringView typed, Variant& value) {
    if (typed.isEmpty()) {
        return false;
    }
    const QStringView payload = typed.sliced(1);
    switch (typed.front().toCaseFolded().unicode()) {
    case u's':
        value = CRLFstuff::CRLFdecoder(payload);
        return true;
    case u'i':
        // The text conversion of Variant does the parsing, so this never fails: "i12abc" gives 12,
        // "iabc" gives 0, and a number beyond 32 bits stops at the nearest limit.
        value = Variant(payload.toString()).toInteger();
        return true;
    case u'b':
        // A payload other than "t" or "T" reads as false, the empty one included.
        value = textEquals(payload.toString(), QStringLiteral("t"));
        return true;
    case u'f':
        value = Variant(payload.toString()).toNumber();
        return true;
    case u'c':
        value = colorFromPayload(payload);
        return true;
    case u'o':
        return readObject(payload, value);
    default:
        return false;
    }
}

} // namespace

bool variantToTypedString(const Variant& value, QString& typed) {
    return reportFailures(QStringLiteral("SerializableStuff.variantToTypedString"), false, [&] {
        // Written to a local first, because objectToTypedString puts down the tag before it calls
        // serialize. If that throws, the caller's typed is still unchanged.
        QString written;
        if (!writeTyped(value, written)) {
            return false;
        }
        typed = written;
        return true;
    });
}

bool typedStringToVariant(QStringView typed, Variant& value) {
    return reportFailures(QStringLiteral("SerializableStuff.typedStringToVariant"), false,
                          [&] { return readTyped(typed, value); });
}

QString serializeToString(const Variant& value) {
    QString typed;
    if (!variantToTypedString(value, typed)) {
        assertionStuff::assertTrue(false, QStringLiteral("Unable to serialize variant of type '") +
                                              QString::number(int(value.kind())) + u'\'');
        // The bare line end still holds the value's place in a sequence of lines. Read back, it is
        // an empty typed string: value stays as it was and the reader moves on by 2.
        return QStringLiteral("\r\n");
    }
    return typed + QStringLiteral("\r\n");
}

qsizetype readTypedLine(QStringView text, Variant& value) {
    const qsizetype lineEnd = text.indexOf(u"\r\n");
    if (lineEnd < 0) {
        return 0;
    }
    const QStringView line = text.first(lineEnd);
    if (!typedStringToVariant(line, value)) {
        assertionStuff::assertTrue(false, QStringLiteral("Unable to unserialize typed string: ") +
                                              line.toString());
    }
    // The length does not depend on whether the line could be decoded, so a caller can step past a
    // bad line. For "i5" and its CR LF, lineEnd is 2 and the result 4.
    return lineEnd + 2;
}

qsizetype unserializeFromString(QString& text, Variant& value, bool consume) {
    const qsizetype lineLength = readTypedLine(text, value);
    // The line may be cut only after decoding, since readTypedLine works on a view into this same
    // text.
    if (lineLength > 0 && consume) {
        text.remove(0, lineLength);
    }
    return lineLength;
}

std::shared_ptr<Serializable> NewSerializableObject(const QString& typeTag) {
    return reportFailures(
        QStringLiteral("SerializableStuff.NewSerializableObject"), nullptr,
        [&]() -> std::shared_ptr<Serializable> {
            assertionStuff::assertNotNil(g_factories.get(),
                                         QStringLiteral("Nil Serializable Factories!"));
            // Keeps the dereference below from being reached with no registry, even if the
            // assertion returns.
            if (!g_factories) {
                throw NilObjectException("no serializable factory is registered");
            }
            const auto found = g_factories->constFind(foldedKey(typeTag));
            if (found == g_factories->cend()) {
                assertionStuff::assertTrue(false,
                                           QStringLiteral("Unknown serializable type: ") + typeTag);
                return nullptr;
            }
            // Registration stores whatever pointer it is given, so a tag can be present with a
            // null factory.
            if (!*found) {
                throw NilObjectException("the factory registered for the type is nil");
            }
            // The factory receives the tag in the caller's spelling, not the folded form used for
            // the look-up.
            return (*found)->serializableFactoryNew(typeTag);
        });
}

// The tag is folded before it is filed, so "Note" and "NOTE" share one entry and the later
// registration wins. The first call creates the registry.
void RegisterSerializableFactory(const QString& typeTag,
                                 std::shared_ptr<serializableFactory> factory) {
    reportFailures(QStringLiteral("SerializableStuff.registerSerializableFactory"), [&] {
        if (!g_factories) {
            g_factories = std::make_unique<Registry>();
        }
        g_factories->insert(foldedKey(typeTag), std::move(factory));
    });
}

// Afterwards a look-up fails for want of a registry, not as an unknown type, until the next
// registration creates one.
void resetSerializableFactories() {
    g_factories.reset();
}

} // namespace pax::SerializableStuff
