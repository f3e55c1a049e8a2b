#pragma once

#include <QWidget>

class QTextEdit;

namespace pax {

// The program's default window: made once at start, before the start-up sequence, and never
// shown, asked for or closed by the program.
class Window1 : public QWidget {
public:
    explicit Window1(QWidget* parent = nullptr);

    QTextEdit* scrap() const { return m_scrap; }

private:
    QTextEdit* m_scrap; // owned by the window
};

} // namespace pax
