#pragma once

#include "core/Exceptions.h"
#include "messenger/applicationAlerts.h"
#include "messenger/attacherProgressClient.h"
#include "messenger/attachmentMenu.h"

#include <QStringList>

#include <functional>

namespace pax::testing {

// Notes every call as text; throws a user's cancel at the item call numbered cancelAtItem (from 1).
class RecordingAttacherProgress : public attacherProgressClient {
public:
    void attacherProgressClientItem(const QString& caption) override {
        calls.append("item " + caption);
        if (onItem) {
            onItem();
        }
        // The count rises before it is compared, so 1 cancels at the first item and the default 0
        // cancels none. By then the call is in calls.
        if (++items == cancelAtItem) {
            throw userCancelException("cancelled");
        }
    }
    void attacherProgressClientItemLength(qint32 length) override {
        calls.append("length " + QString::number(length));
    }
    void attacherProgressClientStarting(const QString& caption) override {
        calls.append("starting " + caption);
    }
    void attacherProgressClientFinished() override { calls.append("finished"); }

    std::function<void()> onItem;
    QStringList calls;
    int items = 0;
    int cancelAtItem = 0;
};

class RecordingAlerts : public applicationAlerts {
public:
    void SystemAlert(qint32 type, const QString& message) override {
        shown.append(QString::number(type) + " " + message);
    }
    QStringList shown;
};

// Items as "text" or, dimmed, "(text)".
class RecordingMenu : public attachmentMenu {
public:
    void appendItem(const QString& text, bool enabled) override {
        items.append(enabled ? text : "(" + text + ")");
    }
    QStringList items;
};

} // namespace pax::testing
