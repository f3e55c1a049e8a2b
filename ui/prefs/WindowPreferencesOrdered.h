#pragma once

#include "settings/widgets/winStateWindow.h"
#include "ui/prefs/preferencesOrderedHandler.h"

#include <QPushButton>

#include <memory>

namespace pax {

class beeper;
class hash;
class orderedListTable;

// The editor of one ordered settings list: a row per entry in the list's order, New, Edit,
// Delete, Up, Down, Factory Defaults, and OK that saves the rows in one step. Only OK writes the
// list. Any end of the window other than OK counts as Cancel; either deletes the window once
// control returns to the event loop, then tells the handler.
class WindowPreferencesOrdered : public winStateWindow {
public:
    // Shows itself, its geometry kept in winStates under the handler's winStateKey.
    WindowPreferencesOrdered(std::unique_ptr<preferencesOrderedHandler> handler,
                             bool preventDeleteAll, bool columnSortable,
                             std::shared_ptr<preferences> winStates,
                             std::shared_ptr<const screenSet> screens = nullptr);
    ~WindowPreferencesOrdered() override;

    // Refills the rows from table in the order of its "_" (none without it).
    void setup(const hash& table);
    void buttonEnabled();
    // The handler's edit of the selected row; nothing without a selection.
    void edit();
    // Exchanges rows a and b whole; b becomes the selected row.
    void swapCell(qsizetype a, qsizetype b);
    // Whether some row's name is name, compared without regard to letter case.
    bool nameExists(const QString& name) const;
    preferencesOrderedHandler& handler() const { return *m_handler; }

    orderedListTable* QRlist() const { return m_list; }
    // Sets the columns' widths from "a,b": pixels or a percentage of the list's width.
    void setColumnWidths(const QString& widths);
    // The beep of a refused Delete; the default is applicationBeeper(). Must outlive the window.
    void setBeeper(beeper& sound) { m_beeper = &sound; }

    QPushButton* OK_but;
    QPushButton* Cancel_but;
    QPushButton* New_but;
    QPushButton* Delete_but;
    QPushButton* Edit_but;
    QPushButton* up_but;
    QPushButton* down_but;
    QPushButton* factory_but;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Event_Open();
    void placeControls();
    void applyColumnWidths();
    void OK_but_Action();
    void Cancel_but_Action();
    void Delete_but_Action();
    void up_but_Action();
    void down_but_Action();
    void factory_but_Action();
    // Closes the window; the handler is told by the caller.
    void end();

    std::unique_ptr<preferencesOrderedHandler> m_handler;
    bool m_preventDeleteAll;
    bool m_columnSortable;
    orderedListTable* m_list = nullptr;
    QString m_columnWidths = QStringLiteral("120,*");
    bool m_ended = false;
    beeper* m_beeper = nullptr;
};

} // namespace pax
