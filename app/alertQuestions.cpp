#include "app/alertQuestions.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

namespace pax {

namespace {

// A message box that only its buttons answer: Esc and closing the window do nothing, where a
// plain box would take them for its "No" button.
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

} // namespace

bool messageBoxQuestions::askYesNo(const QString& error, const QString& explanation) {
    buttonsOnlyBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(error);
    box.setInformativeText(explanation);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // The question may come before any window of ours: bring the program forward with it.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace pax
