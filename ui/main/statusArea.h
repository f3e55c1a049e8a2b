#pragma once

#include <QLabel>

#include <functional>

namespace pax {

// The main window's status area: shows the local user's status; a press on it runs pressed
// (the program opens its status pop-up there) and is left unhandled for the widgets below.
class statusArea : public QLabel {
public:
    explicit statusArea(QWidget* parent = nullptr);

    // Shown as plain text.
    void showStatus(const QString& name, const QString& status);

    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace pax
