/*
 * Runs the modal editor for one status choice's name and colour. init loads the caller's values
 * into the controls, gives the dialog to the context's modal runner, and copies the values back if
 * m_ok was set. Only OK_but_Action sets that flag, after its duplicate check, so Cancel and the
 * close box leave the caller's values alone. Each run takes a fresh dialog, since m_ok starts
 * false and stays set after OK.
 */
#include "ui/prefs/windowEditPreferencesStatus.h"

#include "core/reportFailures.h"
#include "ui/prefs/WindowPreferencesOrdered.h"
#include "ui/prefs/statusEditorContext.h"

#include <QLabel>
#include <QPainter>

namespace pax {

namespace {

// The list's separators. TAB, which splits the stored order, and line ends, which would break the
// file, are no text of a one-line field.
const QString kRefused = QStringLiteral(";|");

} // namespace

colorSwatch::colorSwatch(QWidget* parent) : QWidget(parent) {
    setFixedSize(34, 28);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void colorSwatch::setColor(Color color) {
    m_color = color;
    update();
}

void colorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawLine(4, 4, 4, 1);
    painter.drawLine(4, 4, 1, 4);
    painter.drawLine(21, 4, 21, 1);
    painter.drawLine(21, 4, 24, 4);
    painter.drawLine(4, 21, 4, 24);
    painter.drawLine(4, 21, 1, 21);
    painter.drawLine(21, 21, 21, 24);
    painter.drawLine(21, 21, 24, 21);
    // Sixteen pixels from 5 end at 20, so the square fits between the marks at 4 and 21 without
    // covering them.
    painter.fillRect(5, 5, 16, 16, QColor(m_color.red, m_color.green, m_color.blue));
}

windowEditPreferencesStatus::windowEditPreferencesStatus(statusEditorContext& context,
                                                         const WindowPreferencesOrdered* editor)
    : m_context(context), m_editor(editor) {
    setWindowTitle(QStringLiteral("Edit Status"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    QFont font = this->font();
    font.setPointSize(12);
    setFont(font);
    setMinimumSize(64, 64);
    resize(379, 98);
    OK_but = new QPushButton(QStringLiteral("OK"), this);
    Cancel_but = new QPushButton(QStringLiteral("Cancel"), this);
    auto* label = new QLabel(QStringLiteral("Name:"), this);
    name = new editFieldUndoableKeyCheckerLine(this);
    setColor_but = new QPushButton(QStringLiteral("Set Color..."), this);
    color_cnv = new colorSwatch(this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(4, 14, 58, 22);
    name->setGeometry(68, 14, 291, 22);
    setColor_but->setGeometry(68, 56, 100, 22);
    // The swatch is 34 pixels wide, so from 176 it ends at 209, just short of Cancel at 212.
    color_cnv->move(176, 53);
    Cancel_but->setGeometry(212, 56, 69, 22);
    OK_but->setGeometry(290, 56, 69, 22);
    OK_but->setDefault(true);
    name->init(true, kRefused);
    name->setBeeper(context.keyBeeper());
    connect(name, &QLineEdit::textChanged, this, [this] { buttonEnabled(); });
    // The modal run is an event loop of its own: no failure may leave these actions.
    connect(OK_but, &QPushButton::clicked, this, [this] {
        reportFailures(QStringLiteral("OK_but_Action"), [this] { OK_but_Action(); });
    });
    connect(Cancel_but, &QPushButton::clicked, this, &QDialog::reject);
    connect(setColor_but, &QPushButton::clicked, this, [this] {
        reportFailures(QStringLiteral("setColor_but_Action"), [this] { setColor_but_Action(); });
    });
}

bool windowEditPreferencesStatus::init(QString& given, Color& color) {
    return reportFailures(QStringLiteral("init"), false, [&] {
        name->setText(given);
        color_cnv->setColor(color);
        name->selectAll();
        m_originalName = given;
        // Called directly because setText emits no textChanged when the text stays the same: a new
        // choice's empty name would otherwise leave OK enabled.
        buttonEnabled();
        name->setFocus();
        m_context.runModal(*this);
        if (m_ok) {
            given = name->text();
            color = color_cnv->color();
        }
        close();
        return m_ok;
    });
}

void windowEditPreferencesStatus::buttonEnabled() {
    reportFailures(QStringLiteral("buttonEnabled"), [&] {
        // Just the empty string counts as unnamed; a name of spaces enables OK.
        const bool named = !name->text().isEmpty();
        OK_but->setEnabled(named);
        OK_but->setDefault(named);
    });
}

void windowEditPreferencesStatus::OK_but_Action() {
    const QString text = name->text();
    // The name the dialog opened with is exempt, because its own row would match: "Away" may
    // become "away" unasked, while "Busy" is looked up. A new choice starts from an empty name, so
    // whatever is typed is looked up.
    if (m_editor && text.compare(m_originalName, Qt::CaseInsensitive) != 0 &&
        m_editor->nameExists(text)) {
        m_context.cautionAlert(m_editor->handler().duplicateNameText());
        name->setFocus();
        return;
    }
    // Hiding ends the modal run without an accepted result, so init relies on this flag, which
    // must be set first.
    m_ok = true;
    hide();
}

void windowEditPreferencesStatus::setColor_but_Action() {
    // The picker works on a copy; a confirmed colour goes to the swatch and reaches the caller
    // only through OK.
    Color chosen = color_cnv->color();
    if (m_context.colors().chooseColor(this, QStringLiteral("Select a Color"), chosen)) {
        color_cnv->setColor(chosen);
    }
}

} // namespace pax
