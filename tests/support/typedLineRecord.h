#pragma once

// A persistent record made of typed lines, with its factory: enough of a Serializable class to
// drive the type registry, nesting and the readers in tests and fuzz targets. Header-only so the
// fuzz targets, which link only the storage library, can use it too.

#include "core/SerializableStuff.h"
#include "core/serializableFactory.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace pax::testing {

class typedLineRecord : public Serializable {
public:
    explicit typedLineRecord(QString tag = QStringLiteral("rec")) : m_tag(std::move(tag)) {}

    QList<Variant> fields;
    bool refuseText = false; // unserialize answers false
    bool throwOnUse = false; // serialize and unserialize raise a runtime failure

    QString serialize() const override {
        if (throwOnUse) {
            throw std::out_of_range("typedLineRecord.serialize");
        }
        QString text;
        for (const Variant& field : fields) {
            text += SerializableStuff::serializeToString(field);
        }
        return text;
    }

    bool unserialize(const QString& text) override {
        if (throwOnUse) {
            throw std::out_of_range("typedLineRecord.unserialize");
        }
        fields.clear();
        QString rest = text;
        Variant field;
        while (SerializableStuff::unserializeFromString(rest, field, true) > 0) {
            fields.append(field);
            field = Variant();
        }
        return !refuseText;
    }

    QString type() const override { return m_tag; }

private:
    QString m_tag;
};

// Makes a typedLineRecord for any tag it was told about; the made records take their switches
// from the factory's.
class typedLineRecordFactory : public serializableFactory {
public:
    bool refuseText = false;
    bool throwOnUse = false;
    int made = 0;

    std::shared_ptr<Serializable> serializableFactoryNew(const QString& typeTag) override {
        ++made;
        auto record = std::make_shared<typedLineRecord>(typeTag);
        record->refuseText = refuseText;
        record->throwOnUse = throwOnUse;
        return record;
    }
};

// Registers one new factory for each tag and returns it.
inline std::shared_ptr<typedLineRecordFactory>
registerTypedLineRecords(std::initializer_list<const char*> tags) {
    auto factory = std::make_shared<typedLineRecordFactory>();
    for (const char* tag : tags) {
        SerializableStuff::RegisterSerializableFactory(QString::fromUtf8(tag), factory);
    }
    return factory;
}

} // namespace pax::testing
