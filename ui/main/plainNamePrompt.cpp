/*
 * Asks for a user name in a modal dialog and hands it back only when it was confirmed. askForName
 * builds a plainNameDialog for each call and blocks in exec until OK or Cancel. Inside the dialog
 * every text change runs enableOk, so the OK button follows the trimmed text and the validator.
 */
#include "ui/main/plainNamePrompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pax {

// Name is both the proposal and the result: it is overwritten only on success, so after Cancel the
// caller still has its old value.
bool plainNamePrompt::askForName(QString& name, const QString& title) {
    plainNameDialog dialog(name, title, m_parent);
    if (dialog.exec() != QDialog::Accepted || dialog.enteredName().isEmpty()) {
        return false;
    }
    name = dialog.enteredName();
    return true;
}

plainNameDialog::plainNameDialog(const QString& name, const QString& title, QWidget* parent)
    : QDialog(parent) {
    const bool welcome = title.isEmpty();
    setWindowTitle(welcome ? QStringLiteral("Welcome") : title);
    setModal(true);

    m_welcome = new QLabel(QStringLiteral("Welcome to Paxtell!"), this);
    QFont larger = m_welcome->font();
    larger.setBold(true);
    m_welcome->setFont(larger);
    m_welcome->setVisible(welcome);

    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setMinimumWidth(190);
    // The pattern has to match the whole text, so one ";" or "|" anywhere makes it unacceptable.
    // It does accept an empty text, which enableOk rules out separately. The field owns the
    // validator as its parent.
    m_name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;|]*")), m_name));
    // With the proposal selected, the first key typed replaces it.
    m_name->selectAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::textChanged, this, &plainNameDialog::enableOk);
    // The proposed text was set before the connection existed, so the button's first state has to
    // be worked out here.
    enableOk();

    auto* field = new QFormLayout;
    field->addRow(QStringLiteral("User Name:"), m_name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 20, 14);
    layout->setSpacing(14);
    layout->addWidget(m_welcome);
    layout->addLayout(field);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // not resizable
}

// A field holding " Ann " gives "Ann"; one with only spaces gives an empty name, which keeps OK
// disabled.
QString plainNameDialog::enteredName() const {
    return m_name->text().trimmed();
}

void plainNameDialog::enableOk() {
    // A proposed name is put in unchecked, so it too must pass before it can be confirmed.
    m_ok->setEnabled(!enteredName().isEmpty() && m_name->hasAcceptableInput());
}

} // namespace pax
