#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QImage;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace pax {

// "Internal Error": names the kind of a runtime failure that reached the event loop and lets the
// user continue or quit. The kind only is shown, never the failure's own text.
class windowTQinternalError : public QDialog {
public:
    // quitProgram ends the program at once with its code; logo may be null.
    windowTQinternalError(std::function<void(int)> quitProgram, std::shared_ptr<const QImage> logo,
                          QWidget* parent = nullptr);

    // Shows "Internal Error: <kind>" modally and returns once a button was pressed.
    void init(const QString& kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Only the two buttons end the dialog.
    void reject() override;

private:
    void placeControls(const std::shared_ptr<const QImage>& logo);
    QLabel* staticText(const QString& name, const QString& text, const QRect& geometry);
    QPushButton* pushButton(const QString& name, const QString& caption, const QRect& geometry);
    void continue_but_Action();
    void quit_but_Action();

    std::function<void(int)> m_quitProgram;
    QLabel* m_errorText = nullptr;
    QPushButton* m_quitButton = nullptr;
};

} // namespace pax
