#pragma once

#include "core/logger.h"

#include <stdexcept>

namespace pax {

// An on-screen log in memory; it can be told to fail so tests see how failures are reported.
class RecordingLogField : public LogField {
public:
    QString text() const override {
        failIfAsked();
        return m_text;
    }
    void setText(const QString& text) override {
        failIfAsked();
        m_text = text;
    }
    void appendText(const QString& text) override {
        failIfAsked();
        m_text += text;
    }

    bool failing = false;

private:
    void failIfAsked() const {
        if (failing) {
            throw std::runtime_error("log field failed");
        }
    }

    QString m_text;
};

} // namespace pax
