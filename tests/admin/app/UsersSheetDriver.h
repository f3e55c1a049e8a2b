#pragma once

#include "app/app.h"
#include "controls/ListBoxSelectAllable.h"
#include "ui/admin/WindowUsers.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace pax::testing {

// Chooses Users in the program and, once the sheet runs modally, hands it to answer; true when
// it ran.
inline bool chooseUsers(app& program, const std::function<void(WindowUsers&)>& answer) {
    bool answered = false;
    program._EditUsers_Action();
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<WindowUsers*>(QApplication::activeModalWidget());
        if (sheet) {
            answer(*sheet);
        }
        answered = sheet != nullptr;
    });
    bool ended = false;
    QTimer::singleShot(0, [&] { ended = true; });
    return QTest::qWaitFor([&] { return ended; }, 5000) && answered;
}

// The sheet's row of the user.
inline int rowOf(const WindowUsers& sheet, const QString& name) {
    return sheet.users()->findItems(name, Qt::MatchFixedString).value(0)->row();
}

} // namespace pax::testing
