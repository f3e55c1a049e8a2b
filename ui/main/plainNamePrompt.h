#pragma once

#include "settings/namePrompt.h"

class QWidget;

namespace pax {

// The name prompt of the first run until the full name dialog exists: a modal dialog with the
// proposed name selected in one line field, OK (default) and Cancel. An empty title gives the
// welcome text.
class plainNamePrompt : public namePrompt {
public:
    explicit plainNamePrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    bool askForName(QString& name, const QString& title) override;

private:
    QWidget* m_parent;
};

} // namespace pax
