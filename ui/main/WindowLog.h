#pragma once

#include "core/logger.h"
#include "settings/widgets/winStateWindow.h"

#include <memory>

class QPlainTextEdit;

namespace pax {

class preferences;

// The log window "Log": the read-only text field "log_txt" that the logger writes to. Its place,
// size and visibility are kept in the window states under "log". Not shown when made.
class WindowLog : public winStateWindow {
public:
    static inline const QString stateName = QStringLiteral("log");

    explicit WindowLog(std::shared_ptr<preferences> winStates,
                       std::shared_ptr<const screenSet> screens = nullptr,
                       QWidget* parent = nullptr);
    ~WindowLog() override;

    QPlainTextEdit* log_txt() const { return m_log; }
    // log_txt as the logger's field; it lives as long as the window.
    LogField& logField() { return *m_field; }

private:
    QPlainTextEdit* m_log = nullptr;
    std::unique_ptr<LogField> m_field;
};

} // namespace pax
