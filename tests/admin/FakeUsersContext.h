#pragma once

#include "node/TQdestinationList.h"
#include "ui/admin/windowUsersContext.h"

#include <QDialog>
#include <QStringList>

#include <functional>

namespace pax::testing {

// The program as the Users sheet sees it: a directory, scripted keys and roles, and a messenger
// and alerts that write into a shared log, each own update with the own "np" and "p" it carries.
class FakeUsersContext : public windowUsersContext {
public:
    explicit FakeUsersContext(QStringList& events) : m_events(events) {}

    TQdestinationList* directory() const override { return users; }
    QString myname() const override { return name; }
    bool sortByLastName() const override { return sortLast; }
    bool optionKeyDown() const override { return altKey; }
    bool amServer() const override { return server; }
    void sendControlMailToAllDeleteName(const QStringList& names) override {
        m_events.append(QStringLiteral("delName ") + names.join(u','));
    }
    void sendOwnSettings() override {
        const auto own = users->destination(name);
        m_events.append(QStringLiteral("update np=") + own->getData(QStringLiteral("np")) +
                        QStringLiteral(" p=") + own->getData(QStringLiteral("p")));
    }
    void showAlert(qint32 type, const QString& message) override {
        alerts.append(QString::number(type) + u' ' + message);
    }
    void runModal(QDialog& dialog) override {
        ++runs;
        if (onRun) {
            onRun(dialog);
        }
    }

    TQdestinationList* users = nullptr; // null: the node has none
    QString name = QStringLiteral("Oli");
    bool sortLast = false;
    bool altKey = false;
    bool server = false;
    QStringList alerts;
    int runs = 0;
    std::function<void(QDialog&)> onRun;

private:
    QStringList& m_events;
};

} // namespace pax::testing
