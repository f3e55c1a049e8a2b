#pragma once

#include "controls/editFieldUndoableKeyChecker.h"
#include "core/Variant.h"

#include <QDialog>
#include <QPushButton>

namespace pax {

class WindowPreferencesOrdered;
class statusEditorContext;

// The colour of a status choice inside four corner marks, in the canvas's own pixels: the marks
// around the square (5, 5)-(20, 20), which is filled with the colour.
class colorSwatch : public QWidget {
public:
    explicit colorSwatch(QWidget* parent = nullptr);
    void setColor(Color color);
    Color color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_color;
};

// "Edit Status": the name and colour of one status choice. A new or changed name that a row of
// the editor already has (in any letter case) is refused with the editor's message; the name
// refuses ";", "|", TAB, CR and LF, which would break the stored list.
class windowEditPreferencesStatus : public QDialog {
public:
    // editor: the open status-choice editor asked for duplicates; null: no check.
    windowEditPreferencesStatus(statusEditorContext& context,
                                const WindowPreferencesOrdered* editor);

    // Shows the dialog modally with name and color; true after OK, with both set to the
    // dialog's; false after Cancel or the close box, both left unchanged.
    bool init(QString& name, Color& color);
    void buttonEnabled();

    editFieldUndoableKeyCheckerLine* name;
    QPushButton* OK_but;
    QPushButton* Cancel_but;
    QPushButton* setColor_but;
    colorSwatch* color_cnv;

private:
    void OK_but_Action();
    void setColor_but_Action();

    statusEditorContext& m_context;
    const WindowPreferencesOrdered* m_editor;
    bool m_ok = false;
    QString m_originalName;
};

} // namespace pax
