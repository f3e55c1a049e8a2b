#pragma once

#include "settings/namePrompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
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

// The dialog itself. OK is enabled only while the field holds more than spaces and no ";" or
// "|" (they separate names in the lists peers exchange), which the field also refuses as typed.
class plainNameDialog : public QDialog {
public:
    // An empty title: the welcome mode, titled "Welcome" with the welcome text.
    plainNameDialog(const QString& name, const QString& title, QWidget* parent = nullptr);

    // The field's text without leading and trailing spaces.
    QString enteredName() const;

    QLineEdit* nameField() const { return m_name; }
    QLabel* welcomeText() const { return m_welcome; } // hidden in rename mode
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void enableOk();

    QLabel* m_welcome = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace pax
