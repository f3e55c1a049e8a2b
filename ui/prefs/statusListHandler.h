#pragma once

#include "ui/prefs/preferencesOrderedHandler.h"

namespace pax {

class statusEditorContext;

// The ordered-list editor's adapter for the status choices: a row is a choice's name with its
// colour as column 0's tag, painted in that colour; New and Edit go through the Edit Status
// dialog. OK tells the clients of "choicesList" and rebuilds the Status menus. A name of the
// stored order without a choice (a damaged file) is shown in black and kept.
class statusListHandler : public preferencesOrderedHandler {
public:
    explicit statusListHandler(statusEditorContext& context) : m_context(context) {}

    void finished() override;
    preferencesOrdered& thePrefs() override;
    QString title() override { return QStringLiteral("Status Options"); }
    QString winStateKey() override { return QStringLiteral("statusList"); }
    bool cellTextPaint(QPainter& painter, orderedListTable& list, qsizetype row,
                       int column) override;
    void init(WindowPreferencesOrdered&) override {}
    void newItem(orderedListTable& list, WindowPreferencesOrdered& window) override;
    void setCell(const hash& table, orderedListTable& list, qsizetype row,
                 const QString& key) override;
    void edit(orderedListTable& list, WindowPreferencesOrdered& window) override;
    QString duplicateNameText() override;
    // The window's deletion clears the application's hold on it.
    void cancelled() override {}

private:
    statusEditorContext& m_context;
};

} // namespace pax
