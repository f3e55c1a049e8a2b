#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace pax {

// The program's top-level windows front to back, as they were last activated; Qt keeps no such
// list. Windows never activated follow the others in Qt's order. Watches the whole application
// from construction on.
class windowOrder : public QObject {
public:
    windowOrder();
    QList<QWidget*> frontToBack() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mutable QList<QPointer<QWidget>> m_order;
};

namespace windowDeclares {

// Minimizes the window.
void SetWindowCollapsed(QWidget& window);
// Back to the user's size when the window is maximized or covers mainScreen (the main screen's
// available size when empty), else maximized.
void setCarbonWindowZoomed(QWidget& window, QSize mainScreen = QSize());
// Brings the visible, inactive windows forward keeping their order: walks a copy of the list
// from its back, raising each over the ones before. Hidden and active windows stay as they are.
void bringVisibleCarbonWindowsForward(const QList<QWidget*>& frontToBack);

} // namespace windowDeclares
} // namespace pax
