#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QImage;
class QLabel;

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

private:
    std::function<void(int)> m_quitProgram;
};

} // namespace pax
