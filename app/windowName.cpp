/*
 * Asks for the user's name in a modal dialog and decides whether a name is allowed. The
 * application builds a fresh dialog for a request and hands it validateName as its check; init
 * fills the field, runs the dialog and reads the outcome from m_ok, which the button handlers set
 * through finish. The check can also be called without the dialog, and then stay silent.
 */
#include "app/windowName.h"

#include "app/app.h"
#include "app/bundleResources.h"
#include "controls/SystemAlerts.h"
#include "controls/modalRun.h"
#include "core/betaStuff.h"
#include "core/plainName.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace pax {

namespace {

QLabel* plainLabel(QWidget* parent, const QString& text, const QRect& geometry,
                   Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

QPushButton* pushButton(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // QDialog makes its buttons auto-default, so a focused Cancel would take the Return key; with
    // this off, Return stays with OK, the default button.
    button->setAutoDefault(false);
    return button;
}

// The name rule's characters: the ASCII letters and digits, the space and , . ' - ( ).
bool isNameCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           QStringView(u" ,.'-()").contains(c);
}

// Runs work and gives its result; a failure inside it goes to the exception reporter under
// location and gives false.
template <class Work>
bool reportingFailures(const QString& location, Work&& work) {
    try {
        return work();
    } catch (const std::exception& failure) {
        // Only exceptions derived from std::exception are reported; others pass through to the
        // caller.
        betaStuff::betaException(failure, location);
        return false;
    }
}

} // namespace

// The window hints give a title bar without a close button, leaving OK, Cancel and Escape as the
// ways out. validate must be set, as OK calls it without testing it.
windowName::windowName(QString origName, std::function<bool(const QString&)> validate,
                       std::shared_ptr<const QImage> logo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_origName(std::move(origName)), m_validate(std::move(validate)) {
    setWindowTitle(QStringLiteral("Welcome"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    m_name = new editFieldUndoableKeyCheckerLine(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setGeometry(90, 78, 190, 22);
    m_welcome = plainLabel(this, QStringLiteral("Welcome to Paxtell!"), QRect(108, 29, 161, 15),
                           Qt::AlignLeft);
    // Right-aligned from -4 over a width of 89, the text ends at 85, five pixels before the field
    // at 90.
    m_nameLabel =
        plainLabel(this, QStringLiteral("User Name:"), QRect(-4, 79, 89, 20), Qt::AlignRight);
    m_okBut = pushButton(this, QStringLiteral("OK"), QRect(211, 113, 69, 20));
    m_okBut->setDefault(true);
    m_cancelBut = pushButton(this, QStringLiteral("Cancel"), QRect(130, 113, 69, 20));
    m_logo = new QLabel(this);
    m_logo->setGeometry(22, 7, 65, 64);
    if (logo) {
        m_logo->setPixmap(QPixmap::fromImage(*logo));
    }
    setTabOrder(m_name, m_okBut);
    setTabOrder(m_okBut, m_cancelBut);

    name_Open();
    connect(m_name, &QLineEdit::textChanged, this, &windowName::buttonEnabled);
    connect(m_okBut, &QPushButton::clicked, this, &windowName::ok_but_Action);
    connect(m_cancelBut, &QPushButton::clicked, this, &windowName::cancel_but_Action);
    buttonEnabled();
}

// ";" and "|" separate names in the lists peers exchange.
void windowName::name_Open() {
    m_name->init(true, QStringLiteral(";|"));
}

bool windowName::init(QString& name, const QString& title) {
    return reportingFailures(QStringLiteral("windowName:init"), [&] {
        if (!title.isEmpty()) {
            enterRenameMode(title);
        }
        // The qualified calls go to QLineEdit's own versions, bypassing any that the field's class
        // declares itself.
        m_name->QLineEdit::setText(name);
        m_name->QLineEdit::selectAll();
        m_name->setFocus();
        buttonEnabled();
        // The namespace is needed because the member runModal hides the function of that name.
        pax::runModal(*this, runModal);
        if (m_ok) {
            name = m_name->text();
        }
        // The dialog must be hidden by now, as runModal promises: closing a visible QDialog calls
        // reject, which would set m_ok back to false after name has been written.
        close();
        return m_ok;
    });
}

// May run only once per dialog, since the moves are relative and would add up. With a lift of 71
// the field goes from y 78 to 7, the buttons from 113 to 42, and the height from 153 to 82.
void windowName::enterRenameMode(const QString& title) {
    m_logo->hide();
    m_welcome->hide();
    setWindowTitle(title);
    setFixedSize(kWidth, kHeight - kRenameLift);
    for (QWidget* locked : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_nameLabel),
                            static_cast<QWidget*>(m_okBut), static_cast<QWidget*>(m_cancelBut)}) {
        locked->move(locked->x(), locked->y() - kRenameLift);
    }
}

void windowName::buttonEnabled() {
    m_okBut->setEnabled(!m_name->text().isEmpty());
}

void windowName::ok_but_Action() {
    const QString typed = m_name->text();
    // Case counts here, so changing "ann" to "Ann" goes on to the check. An unchanged name ends
    // like Cancel without being checked, as the check would find it in use by its own entry.
    if (typed.compare(m_origName, Qt::CaseSensitive) == 0) {
        finish(false); // nothing is to change
    } else if (m_validate(typed)) {
        finish(true);
    }
    // Refused: the alert has said why and the name stays as typed.
}

void windowName::cancel_but_Action() {
    finish(false);
}

void windowName::finish(bool ok) {
    // Set before done(), which hides the dialog and so ends the modal run after which init reads
    // it.
    m_ok = ok;
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool windowNamePrompt::askForName(QString& name, const QString& title) {
    return m_owner.askNameInDialog(name, title);
}

bool app::askNameInDialog(QString& name, const QString& title) {
    windowName dialog(
        m_node ? m_node->myname() : QString(),
        [this](const QString& typed) { return validateName(typed, true); },
        m_folders ? resources().logoBig() : nullptr, m_theMainWin);
    dialog.runModal = runNameDialog;
    return dialog.init(name, title);
}

// Exempts the node's own name, so that the user can change its capitals.
bool app::validateName(const QString& name, bool showAlert) {
    return validateName(name, showAlert, m_node ? m_node->myname() : QString());
}

bool app::validateName(const QString& name, bool showAlert, const QString& exempt) {
    const auto alert = [&](const QString& error, const QString& explanation) {
        if (!showAlert) {
            return;
        }
        if (m_environment.showAlert) {
            m_environment.showAlert(SystemAlerts::kNote, error, explanation);
        } else {
            SystemAlerts::SystemAlert(SystemAlerts::kNote, error, explanation);
        }
    };
    // A failure during the checks counts as a refusal. The checks stop at the first one that
    // fails, so at most one alert appears.
    return reportingFailures(QStringLiteral("validateName"), [&] {
        const auto entry = m_node ? m_node->destinationList()->destination(name) : nullptr;
        // An entry blocks the name if it is spelled exactly alike or if the name is no case
        // variant of exempt. With exempt "Ann" and the entry "Ann" found, "ann" is let through but
        // "Ann" is refused; an entry "bob" found for "Bob" blocks it. With exempt empty, any entry
        // found blocks a name that is not empty.
        const bool inUse = entry && (entry->name.compare(name, Qt::CaseSensitive) == 0 ||
                                     name.compare(exempt, Qt::CaseInsensitive) != 0);
        if (inUse) {
            alert(QStringLiteral("That name is already in use."),
                  QStringLiteral("Please choose a different name."));
            return false;
        }
        if (name.size() > kLongestName) {
            alert(QStringLiteral("That name is too long."),
                  QStringLiteral("Names may be at most %1 characters long.").arg(kLongestName));
            return false;
        }
        // True for an empty name as well; in the dialog it is the disabled OK button that keeps an
        // empty name out.
        if (!std::all_of(name.begin(), name.end(), isNameCharacter)) {
            alert(QStringLiteral("Invalid name."),
                  QStringLiteral("Names may only contain numbers, letters, and the following "
                                 "punctuation:  ,.'-( )"));
            return false;
        }
        return true;
    });
}

} // namespace pax
