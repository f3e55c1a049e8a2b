/*
 * Builds a small modal dialog at fixed pixel positions, then reuses it for each failure. The
 * constructor places the controls once; init changes only the message and blocks in a nested event
 * loop. Either button hides the dialog, which ends that loop, and Quit also calls the function
 * given at construction.
 */
#include "app/windowTQinternalError.h"

#include "controls/systemFont.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace pax {

// quitProgram must hold a callable: quit_but_Action calls it without testing for an empty
// function.
windowTQinternalError::windowTQinternalError(std::function<void(int)> quitProgram,
                                             std::shared_ptr<const QImage> logo, QWidget* parent)
    : QDialog(parent), m_quitProgram(std::move(quitProgram)) {
    setWindowTitle(QStringLiteral("Internal Error"));
    // A title without a close box: the user answers with one of the two buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    // The size must enclose the fixed geometries in placeControls; the error text, for one,
    // reaches x = 20 + 263 = 283 of 296.
    setFixedSize(296, 123);
    placeControls(logo);
}

void windowTQinternalError::placeControls(const std::shared_ptr<const QImage>& logo) {
    auto* canvas = new QLabel(this);
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setGeometry(10, 8, 32, 32);
    canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (logo && !logo->isNull()) {
        // The pixmap is not scaled, so of a logo larger than 32 by 32 only the top left part
        // shows.
        canvas->setPixmap(QPixmap::fromImage(*logo));
    }
    staticText(QStringLiteral("StaticText1"), QStringLiteral("An internal error has occurred."),
               QRect(54, 13, 220, 21));
    m_errorText =
        staticText(QStringLiteral("error_txt"), QStringLiteral("Error: "), QRect(20, 52, 263, 20));
    // Created in tab order: Continue before Quit.
    QPushButton* continueButton = pushButton(QStringLiteral("continue_but"),
                                             QStringLiteral("Continue"), QRect(198, 83, 78, 20));
    continueButton->setDefault(true);
    continueButton->setFocus();
    m_quitButton =
        pushButton(QStringLiteral("quit_but"), QStringLiteral("Quit"), QRect(108, 83, 78, 20));
    connect(continueButton, &QPushButton::clicked, this,
            &windowTQinternalError::continue_but_Action);
    connect(m_quitButton, &QPushButton::clicked, this, &windowTQinternalError::quit_but_Action);
}

QLabel* windowTQinternalError::staticText(const QString& name, const QString& text,
                                          const QRect& geometry) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    // Keeps Qt from reading markup in a text, so a kind containing angle brackets shows literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFontAt(12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    label->setGeometry(geometry);
    return label;
}

QPushButton* windowTQinternalError::pushButton(const QString& name, const QString& caption,
                                               const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setFont(systemFontAt(12));
    button->setGeometry(geometry);
    return button;
}

void windowTQinternalError::init(const QString& kind) {
    m_errorText->setText(QStringLiteral("Internal Error: ") + kind);
    // The result is dropped, so the caller can't learn from init which button was pressed.
    exec();
}

void windowTQinternalError::keyPressEvent(QKeyEvent* event) {
    // Quit is the cancel button, so Escape answers as Quit does.
    if (event->matches(QKeySequence::Cancel)) {
        // Clicking the button takes the same connected path as the mouse; the base class would
        // send Escape to reject, which does nothing.
        m_quitButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog also routes a close request here; as the dialog stays visible, the close is ignored.
void windowTQinternalError::reject() {}

void windowTQinternalError::continue_but_Action() {
    hide(); // ends the modal display; init returns to its caller
}

void windowTQinternalError::quit_but_Action() {
    // Hiding only asks the nested loop to end; exec returns after this handler does, so
    // m_quitProgram runs before init returns.
    hide();
    // The program ends here, without the orderly shutdown: no goodbye to the peers.
    m_quitProgram(0);
}

} // namespace pax
