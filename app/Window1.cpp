/*
 * Builds a small window around one rich text editor, a child that Qt deletes with it.
 */
#include "app/Window1.h"

#include <QApplication>
#include <QTextEdit>

namespace pax {

Window1::Window1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_scrap(new QTextEdit(this)) {
    setFixedSize(241, 222);
    m_scrap->setObjectName(QStringLiteral("scrap"));
    // Fixed coordinates suffice as the window cannot be resized: 41 pixels stay free right and
    // below.
    m_scrap->setGeometry(20, 14, 180, 167);
    m_scrap->setAcceptRichText(true);
    m_scrap->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = QApplication::font();
    font.setPointSize(12);
    m_scrap->setFont(font);
}

} // namespace pax
