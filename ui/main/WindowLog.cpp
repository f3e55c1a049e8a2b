#include "ui/main/WindowLog.h"

#include "ui/main/designedPlace.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace pax {

namespace {

// The logger's view of log_txt. Lines end with a carriage return in the log; the text field
// keeps paragraphs, so text() gives them back with the same line end.
class plainTextLogField : public LogField {
public:
    explicit plainTextLogField(QPlainTextEdit& edit) : m_edit(edit) {}

    QString text() const override {
        return m_edit.toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }
    void setText(const QString& text) override { m_edit.setPlainText(text); }
    void appendText(const QString& text) override {
        QTextCursor cursor = m_edit.textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        m_edit.setTextCursor(cursor); // the newest line comes into view
    }

private:
    QPlainTextEdit& m_edit;
};

} // namespace

WindowLog::WindowLog(std::shared_ptr<preferences> winStates,
                     std::shared_ptr<const screenSet> screens, QWidget* parent)
    : winStateWindow(std::move(screens), parent) {
    setWindowTitle(QStringLiteral("Log"));
    setMinimumSize(400, 150);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("log_txt"));
    m_log->setReadOnly(true);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_field = std::make_unique<plainTextLogField>(*m_log);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_log);

    setGeometry(designedPlace(this->screens(), QSize(468, 220)));
    initializeWinState(std::move(winStates), stateName);
}

WindowLog::~WindowLog() = default;

} // namespace pax
