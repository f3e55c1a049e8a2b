#pragma once

#include "controls/editFieldUndoableKeyChecker.h"
#include "settings/namePrompt.h"

#include <QDialog>

#include <functional>
#include <memory>

class QImage;
class QLabel;
class QPushButton;

namespace pax {

class app;

// The dialog that asks for the user's name: the welcome on the first run (logo and welcome
// text) or, given a title, the rename. It confirms only a name that the check given accepts, and
// never an empty one.
class windowName : public QDialog {
public:
    static constexpr int kWidth = 299;
    static constexpr int kHeight = 153;
    // How far the controls locked to the bottom move up in rename mode: from the logo's top to
    // the field's.
    static constexpr int kRenameLift = 78 - 7;

    // origName: the node's current name, empty while there is no node. validate: the name rule
    // with its alerts, run on OK. logo may be null.
    windowName(QString origName, std::function<bool(const QString&)> validate,
               std::shared_ptr<const QImage> logo, QWidget* parent = nullptr);

    // Runs the dialog modally with name proposed; an empty title gives the welcome mode. True
    // with the confirmed name in name when it differs from origName; else name is left alone.
    bool init(QString& name, const QString& title);
    // Shows the dialog modally and returns once it is hidden; empty: exec().
    std::function<void(windowName&)> runModal;

    // OK is enabled exactly while the field holds a character.
    void buttonEnabled();
    void ok_but_Action();
    void cancel_but_Action();

    editFieldUndoableKeyCheckerLine& name() const { return *m_name; }
    QPushButton& okButton() const { return *m_okBut; }
    QPushButton& cancelButton() const { return *m_cancelBut; }
    QLabel& welcomeText() const { return *m_welcome; }
    QLabel& logo() const { return *m_logo; }
    QLabel& nameLabel() const { return *m_nameLabel; }

protected:
    // Escape is Cancel.
    void reject() override { cancel_but_Action(); }

private:
    void name_Open();
    void enterRenameMode(const QString& title);
    void finish(bool ok);

    QString m_origName;
    std::function<bool(const QString&)> m_validate;
    bool m_ok = false;
    editFieldUndoableKeyCheckerLine* m_name = nullptr;
    QLabel* m_welcome = nullptr;
    QLabel* m_nameLabel = nullptr;
    QPushButton* m_okBut = nullptr;
    QPushButton* m_cancelBut = nullptr;
    QLabel* m_logo = nullptr;
};

// The program's name prompt: the name dialog of the application given.
class windowNamePrompt : public namePrompt {
public:
    explicit windowNamePrompt(app& owner) : m_owner(owner) {}
    bool askForName(QString& name, const QString& title) override;

private:
    app& m_owner;
};

} // namespace pax
