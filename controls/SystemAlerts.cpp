#include "controls/SystemAlerts.h"

#include "controls/ProcessWindows.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace pax::SystemAlerts {

namespace {

// About how many characters an explanation's line holds before it wraps.
constexpr int kExplanationLine = 55;

// A message box that only its buttons answer: Esc and closing the window do nothing, where a
// plain box would take them for its "Cancel" or "No" button.
class buttonsOnlyBox : public QMessageBox {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QMessageBox::Icon iconOf(qint32 type) {
    switch (type) {
    case 0:
        return QMessageBox::Critical;
    case kNote:
        return QMessageBox::Information;
    case kCaution:
        return QMessageBox::Warning;
    default:
        return QMessageBox::NoIcon;
    }
}

// Names from peers reach the alerts, so no text of theirs may be read as markup. The box has no
// setting for its explanation's format, hence the labels themselves.
void showAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        label->setTextFormat(Qt::PlainText);
    }
}

// The error stands out above its explanation, and the explanation gets lines of a readable
// length: the box alone would wrap it at the width of a short error.
void setTextLook(QMessageBox& box) {
    if (auto* error = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = error->font();
        bold.setBold(true);
        error->setFont(bold);
    }
    if (auto* explanation = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        const QFontMetrics metrics(explanation->font());
        explanation->setMinimumWidth(std::min(metrics.horizontalAdvance(explanation->text()),
                                              metrics.averageCharWidth() * kExplanationLine));
    }
}

void addButtons(QMessageBox& box, alertButtons buttons) {
    if (buttons == alertButtons::ok) {
        box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        return;
    }
    const bool okCancel = buttons == alertButtons::okCancel;
    QPushButton* first = box.addButton(okCancel ? QStringLiteral("OK") : QStringLiteral("Yes"),
                                       okCancel ? QMessageBox::AcceptRole : QMessageBox::YesRole);
    box.addButton(okCancel ? QStringLiteral("Cancel") : QStringLiteral("No"),
                  okCancel ? QMessageBox::RejectRole : QMessageBox::NoRole);
    box.setDefaultButton(first);
}

// Waits in the alert; true when its default button was the one pressed.
bool run(QMessageBox& box) {
    ProcessDeclares::ProcessBringAppToFront();
    box.exec();
    return box.clickedButton() != nullptr && box.clickedButton() == box.defaultButton();
}

} // namespace

std::unique_ptr<QMessageBox> buildAlert(qint32 type, const QString& error,
                                        const QString& explanation, alertButtons buttons) {
    std::unique_ptr<QMessageBox> box = buttons == alertButtons::ok
                                           ? std::make_unique<QMessageBox>()
                                           : std::make_unique<buttonsOnlyBox>();
    box->setIcon(iconOf(type));
    box->setWindowModality(Qt::ApplicationModal);
    box->setText(error);
    box->setInformativeText(explanation);
    showAsPlainText(*box);
    setTextLook(*box);
    addButtons(*box, buttons);
    return box;
}

void SystemAlert(const QString& message) {
    SystemAlert(kNote, message, QString());
}

void SystemAlert(qint32 type, const QString& message) {
    SystemAlert(type, message, QString());
}

void SystemAlert(qint32 type, const QString& error, const QString& explanation) {
    const auto box = buildAlert(type, error, explanation, alertButtons::ok);
    run(*box);
}

bool SystemAlert(qint32 type, const QString& error, const QString& explanation, bool okCancel) {
    const auto box = buildAlert(type, error, explanation,
                                okCancel ? alertButtons::okCancel : alertButtons::yesNo);
    return run(*box);
}

} // namespace pax::SystemAlerts
