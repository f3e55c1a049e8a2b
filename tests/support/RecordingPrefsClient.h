#pragma once

#include "storage/prefsClient.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace pax {

// Records every prefChanged it receives; onChange runs inside the call, so a test can act as a
// receiver would (set other keys, register, fail).
class RecordingPrefsClient : public prefsClient {
public:
    struct Call {
        QString key;
        Variant newValue;
        Variant oldValue;
        bool operator==(const Call&) const = default;
    };

    // journal, when given, collects "name:key" of every call of every client that shares it.
    explicit RecordingPrefsClient(QString name = QString(), QStringList* journal = nullptr)
        : m_name(std::move(name)), m_journal(journal) {}

    void prefChanged(const QString& key, const Variant& newValue,
                     const Variant& oldValue) override {
        calls.push_back({key, newValue, oldValue});
        if (m_journal) {
            m_journal->append(m_name + u':' + key);
        }
        if (onChange) {
            onChange(key);
        }
    }

    std::vector<Call> calls;
    std::function<void(const QString& key)> onChange;

private:
    QString m_name;
    QStringList* m_journal;
};

} // namespace pax
