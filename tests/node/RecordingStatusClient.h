#pragma once

#include "node/TQdestinationStatusClient.h"

#include <QStringList>

#include <functional>

namespace pax::testing {

// Writes down what the directory tells it, as "changed Ann 1", "refresh Ann" ("refresh " for
// the whole table) and "data Ann", into a log it may share with other observers to show their
// order.
class RecordingStatusClient : public TQdestinationStatusClient {
public:
    explicit RecordingStatusClient(QStringList& events, QString label = QString())
        : m_events(events), m_label(std::move(label)) {}

    void destinationStatusChanged(const QString& name, const QString& status) override {
        m_events.append(m_label + QStringLiteral("changed ") + name + u' ' + status);
        if (onEvent) {
            onEvent();
        }
    }
    void destinationStatusRefresh(TQdestinationList&, const QString& name) override {
        m_events.append(m_label + QStringLiteral("refresh ") + name);
        if (onEvent) {
            onEvent();
        }
    }

    void destinationDataChanged(TQdestinationList&, const QString& name) override {
        m_events.append(m_label + QStringLiteral("data ") + name);
        if (onEvent) {
            onEvent();
        }
    }

    std::function<void()> onEvent;

private:
    QStringList& m_events;
    QString m_label;
};

} // namespace pax::testing
