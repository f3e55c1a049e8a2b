/*
 * Edits one scan range in a modal dialog that works on its own copies of the values. init fills
 * the controls through showRange, runs the dialog, and copies the answer back through store only
 * if m_ok was set. ok_but_Action sets it once the address, range and port checks have passed in
 * that order; it also keeps the prefix and start number handed back by the range check, and store
 * takes them from there. A shared editor serves one init call and is then dropped, while any other
 * editor is left to its owner.
 */
#include "ui/admin/windowIPscanning.h"

#include "controls/modalRun.h"
#include "controls/systemFont.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "settings/IPscanRange.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

namespace pax {

namespace {

// "," separates the ranges of the stored list and nothing escapes it, so a comma in a comment
// would end the comment and its tail would be read as a further range: it becomes ";".
class noCommaValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Answers Acceptable for whatever is typed and corrects it in place. One character replaces
    // one, so the cursor position needs no change.
    State validate(QString& input, int&) const override {
        input.replace(u',', u';');
        return Acceptable;
    }
    void fixup(QString& input) const override { input.replace(u',', u';'); }
};

// store uses this too, so the stored comment has no comma whichever way the text got into the
// field.
QString withoutCommas(QString text) {
    return text.replace(u',', u';');
}

// The one editor that exists; init forgets it when it closes it.
QPointer<windowIPscanning>& sharedEditor() {
    // QPointer turns null by itself when the editor is destroyed, for instance with its parent, so
    // shared then makes a new one.
    static QPointer<windowIPscanning> editor;
    return editor;
}

QLabel* label(const QString& text, Qt::Alignment alignment, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setAlignment(alignment | Qt::AlignVCenter);
    return made;
}

} // namespace

windowIPscanning::windowIPscanning(windowIPscanningSeams seams, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_seams(std::move(seams)) {
    setWindowTitle(QStringLiteral("TCP/IP Scanning Address"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setFont(systemFontAt(12));
    // The controls must exist before they are placed and before the Open handlers set their
    // allowed characters, as both use the member pointers.
    buildControls();
    placeControls();
    address_txt_Open();
    rangeEnd_txt_Open();
    port_txt_Open();
}

// seams and parent count only when a new editor is made; an existing one keeps those it was built
// with.
windowIPscanning& windowIPscanning::shared(windowIPscanningSeams seams, QWidget* parent) {
    QPointer<windowIPscanning>& existing = sharedEditor();
    if (existing.isNull()) {
        existing = new windowIPscanning(std::move(seams), parent);
    }
    return *existing;
}

void windowIPscanning::buildControls() {
    m_active = new QCheckBox(QStringLiteral("Active"), this);
    m_addressLabel = label(QStringLiteral("Address:"), Qt::AlignRight, this);
    m_address = new editFieldUndoableKeyCheckerLine(this);
    m_dash = label(QStringLiteral("-"), Qt::AlignHCenter, this);
    m_rangeEnd = new editFieldUndoableKeyCheckerLine(this);
    m_rangeEnd->setEnabled(false);
    m_range = new QCheckBox(QStringLiteral("Range"), this);
    m_commentLabel = label(QStringLiteral("Comment:"), Qt::AlignRight, this);
    m_comment = new QLineEdit(this);
    // setValidator takes no ownership; the line edit, as parent, deletes the validator.
    m_comment->setValidator(new noCommaValidator(m_comment));
    m_portLabel = label(QStringLiteral("Port:"), Qt::AlignRight, this);
    m_port = new editFieldUndoableKeyCheckerLine(this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    for (auto* field : {m_address, m_rangeEnd, m_port}) {
        if (m_seams.refusalBeep) {
            field->setBeeper(*m_seams.refusalBeep);
        }
    }
    connect(m_okButton, &QPushButton::clicked, this, &windowIPscanning::ok_but_Action);
    connect(m_cancelButton, &QPushButton::clicked, this, &windowIPscanning::cancel_but_Action);
    connect(m_range, &QCheckBox::clicked, this, &windowIPscanning::range_chk_Action);
}

void windowIPscanning::placeControls() {
    m_active->setGeometry(20, 12, 120, 20);
    m_addressLabel->setGeometry(10, 43, 70, 22);
    m_address->setGeometry(85, 43, 104, 22);
    m_dash->setGeometry(191, 43, 12, 22);
    m_rangeEnd->setGeometry(205, 43, 40, 22);
    m_range->setGeometry(257, 44, 86, 20);
    m_commentLabel->setGeometry(10, 79, 70, 22);
    m_comment->setGeometry(85, 79, 250, 22);
    m_portLabel->setGeometry(10, 123, 70, 22);
    m_port->setGeometry(85, 123, 80, 22);
    m_cancelButton->setGeometry(190, 124, 69, 20);
    m_okButton->setGeometry(269, 124, 69, 20);
    // Each call puts its second widget after its first, so the calls must stay in chain order.
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_active);
    setTabOrder(m_active, m_address);
    setTabOrder(m_address, m_range);
    setTabOrder(m_range, m_comment);
    setTabOrder(m_comment, m_rangeEnd);
    setTabOrder(m_rangeEnd, m_port);
}

void windowIPscanning::address_txt_Open() {
    m_address->init(false, QStringLiteral("0123456789."));
}

void windowIPscanning::rangeEnd_txt_Open() {
    m_rangeEnd->init(false, QStringLiteral("0123456789"));
}

void windowIPscanning::port_txt_Open() {
    m_port->init(false, QStringLiteral("0123456789"));
}

bool windowIPscanning::init(IPscanRange& range) {
    return reportFailures(QStringLiteral("init"), false, [&] {
        showRange(range);
        runModal(*this, m_seams.runModal);
        if (m_ok) {
            store(range);
        }
        // The shared editor goes once its answer is read: deleted on close, a real modal run
        // would take it away before that.
        const bool wasShared = sharedEditor() == this;
        if (wasShared) {
            sharedEditor().clear();
        }
        const bool ok = m_ok;
        close();
        if (wasShared) {
            // Deferred, because this code still runs inside the object.
            deleteLater();
        }
        return ok;
    });
}

void windowIPscanning::showRange(const IPscanRange& range) {
    using stringUtilities::integerToString;
    m_active->setChecked(range.active);
    m_address->setText(range.prefix + integerToString(range.ipstart));
    m_rangeEnd->setText(integerToString(range.ipend));
    m_range->setChecked(range.ipstart != range.ipend);
    // setChecked sends no clicked signal, so range_chk_Action does not run here and the end field
    // is set directly.
    m_rangeEnd->setEnabled(m_range->isChecked());
    m_port->setText(integerToString(range.port));
    m_comment->setText(range.userComment);
}

void windowIPscanning::store(IPscanRange& range) const {
    range.prefix = m_prefix;
    range.ipstart = m_iPstart;
    // An empty end with Range checked is one address too: an end of 0 would cover none.
    const QString end = m_rangeEnd->text();
    // With start 5, an end of "20" gives 5 to 20 when Range is checked and 5 to 5 when it is not.
    range.ipend =
        m_range->isChecked() && !end.isEmpty() ? IPutilities::decimalValue(end) : m_iPstart;
    range.port = IPutilities::decimalValue(m_port->text());
    range.active = m_active->isChecked();
    range.userComment = withoutCommas(m_comment->text());
}

void windowIPscanning::ok_but_Action() {
    using namespace IPutilities;
    if (!IPutilsValidateIPAddress(m_address->text(), true, m_seams.showAlert)) {
        refuse(*m_address);
        return;
    }
    // An end left over in the disabled field is not looked at when Range is off.
    const QString end = m_range->isChecked() ? m_rangeEnd->text() : QString();
    QString prefix;
    qint32 start = 0;
    if (!IPutilsValidateIPrange(m_address->text(), end, true, prefix, start, m_seams.showAlert)) {
        refuse(*m_rangeEnd);
        return;
    }
    // Kept before the port is checked: a refused port leaves m_ok unset, so store does not run,
    // and the next OK that gets this far sets both again.
    m_prefix = prefix;
    m_iPstart = start;
    if (!IPutilsValidatePort(decimalValue(m_port->text()), true, m_seams.showAlert)) {
        refuse(*m_port);
        return;
    }
    // Set before done, which hides the dialog and lets init's modal run return and read it.
    m_ok = true;
    done(Accepted);
}

void windowIPscanning::cancel_but_Action() {
    done(Rejected);
}

void windowIPscanning::range_chk_Action() {
    m_rangeEnd->setEnabled(m_range->isChecked());
}

void windowIPscanning::refuse(editFieldUndoableKeyCheckerLine& field) {
    field.setFocus();
    field.select(0, qint32(field.text().size()));
}

} // namespace pax
