#pragma once

#include "node/TQdestinationList.h"
#include "ui/admin/windowAdminContext.h"

#include <QStringList>

#include <functional>

namespace pax::testing {

// The program as the Administration window sees it: a directory, and a messenger, name check,
// alerts, beeps and Scan Timer that write into a log. Alerts run onAlert, as a modal alert lets
// the event loop run.
class FakeAdminContext : public windowAdminContext {
public:
    TQdestinationList* directory() const override { return users; }
    bool sortByLastName() const override { return sortLast; }
    availabilityPictures pictures() const override { return shown; }
    void sendSettings(const QString& set, bool addAllowed, bool addChosen,
                      const QStringList& recipients) override {
        sent.append(QStringLiteral("settings %1 %2 %3 %4")
                        .arg(set, yesNo(addAllowed), yesNo(addChosen), recipients.join(u',')));
    }
    void sendChangeName(const QString& oldName, const QString& newName,
                        const QStringList& recipients) override {
        sent.append(
            QStringLiteral("chgName %1>%2 %3").arg(oldName, newName, recipients.join(u',')));
    }
    bool validateName(const QString& name, const QString& exempt) override {
        checked.append(name + u'/' + exempt);
        return acceptNames;
    }
    void showAlert(const QString& message) override {
        alerts.append(message);
        if (onAlert) {
            onAlert();
        }
    }
    void beep() override { ++beeps; }
    void showScanTimer() override { ++scanTimers; }
    bool quitting() const override { return quits; }
    void windowClosed() override { ++closes; }

    static QString yesNo(bool flag) {
        return flag ? QStringLiteral("true") : QStringLiteral("false");
    }

    TQdestinationList* users = nullptr;
    bool sortLast = false;
    availabilityPictures shown;
    bool acceptNames = true;
    bool quits = false;
    std::function<void()> onAlert;

    QStringList sent;
    QStringList checked;
    QStringList alerts;
    int beeps = 0;
    int scanTimers = 0;
    int closes = 0;
};

} // namespace pax::testing
