#pragma once

#include <QToolButton>

#include <functional>

class QMenu;

namespace pax {

// The main window's status button: a caption and a menu of plain-text rows, one of them the
// selected one. Rows and caption may hold any text a peer chose: "&" never makes a mnemonic.
class statusButton : public QToolButton {
public:
    explicit statusButton(QWidget* parent = nullptr);

    void DeleteAllRows();
    void AddRow(const QString& text);
    void AddSeparator();
    // The text of the row at position (counted from 0; the empty text for a separator or none).
    QString List(qsizetype row) const;
    qsizetype rowCount() const;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // The selected row: the last chosen, or as set; -1 none.
    qint32 MenuValue() const { return m_menuValue; }
    void setMenuValue(qint32 row);

    // Runs after a row was chosen, with MenuValue already the chosen row.
    std::function<void()> Action;

    QMenu* rows() const { return m_rows; }

private:
    void choose(qint32 row);

    QMenu* m_rows;
    QString m_caption;
    qint32 m_menuValue = -1;
};

} // namespace pax
