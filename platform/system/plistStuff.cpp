/*
 * Turns property-list bytes into a tree of Variants in one forward pass. The reader's root method
 * checks the outer elements, element picks a conversion by tag name, and dictionary and array call
 * element again for their children. They share one stream position, so each must stop on the end
 * element of what it took, or the next sibling would be missed. Malformed input leaves through
 * fail, whose exception discards the partial tree.
 */
#include "platform/system/plistStuff.h"

#include "core/Exceptions.h"
#include "core/dictionaryObject.h"
#include "core/list.h"

#include <QXmlStreamReader>

#include <limits>

namespace pax::plistStuff {

namespace {

class propertyListReader {
public:
    explicit propertyListReader(const QByteArray& xml) : m_xml(xml) {}

    Variant root() {
        if (!m_xml.readNextStartElement() || m_xml.name() != u"plist" ||
            !m_xml.readNextStartElement()) {
            fail();
        }
        const Variant value = element(0);
        if (m_xml.readNextStartElement() || m_xml.hasError()) {
            fail(); // a second root value or broken XML after the first
        }
        return value;
    }

private:
    [[noreturn]] static void fail() {
        throw NilObjectException("not a readable XML property list");
    }

    QString text() {
        // A child element inside a plain value raises a reader error here, so the check below
        // refuses it along with broken XML.
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) {
            fail();
        }
        return text;
    }

    // The reader stands on the value's start element; it ends on the value's end element.
    Variant element(int depth) {
        const QStringView name = m_xml.name();
        if (name == u"string") {
            return text();
        }
        if (name == u"integer") {
            return integer(text().trimmed());
        }
        if (name == u"real") {
            return real(text().trimmed());
        }
        if (name == u"true" || name == u"false") {
            const bool value = name == u"true";
            // Called for its effect on the reader: it moves to the end element, as element
            // promises.
            text();
            return value;
        }
        if (name == u"date" || name == u"data") {
            text();
            return Variant();
        }
        // Plain values have returned by now, so the limit counts containers only and bounds the
        // recursion. The root has depth 0, so 256 nested containers are read and the 257th fails.
        if (depth >= maxDepth) {
            fail();
        }
        if (name == u"dict") {
            return dictionary(depth + 1);
        }
        if (name == u"array") {
            return array(depth + 1);
        }
        fail();
    }

    Variant dictionary(int depth) {
        auto entries = std::make_shared<dictionaryObject>();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"key") {
                fail();
            }
            const QString key = text();
            if (!m_xml.readNextStartElement()) {
                fail();
            }
            entries->setValue(key, element(depth));
        }
        // The loop ends in the same way at the closing tag and at broken XML; only hasError tells
        // them apart.
        if (m_xml.hasError()) {
            fail();
        }
        return entries;
    }

    Variant array(int depth) {
        auto elements = std::make_shared<list>();
        while (m_xml.readNextStartElement()) {
            elements->append(element(depth));
        }
        if (m_xml.hasError()) {
            fail();
        }
        return elements;
    }

    static Variant integer(const QString& digits) {
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok, 10);
        if (!ok) {
            fail();
        }
        // 2147483647 stays a 32-bit integer and 2147483648 becomes a double. Text beyond the
        // 64-bit range has already failed in toLongLong.
        if (value < std::numeric_limits<qint32>::min() ||
            value > std::numeric_limits<qint32>::max()) {
            return double(value);
        }
        return qint32(value);
    }

    static Variant real(const QString& digits) {
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (!ok) {
            fail();
        }
        return value;
    }

    QXmlStreamReader m_xml;
};

} // namespace

Variant readPropertyList(const QByteArray& xml) {
    return propertyListReader(xml).root();
}

} // namespace pax::plistStuff
