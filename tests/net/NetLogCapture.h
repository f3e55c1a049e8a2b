#pragma once

#include "core/SerializableStuff.h"
#include "core/logger.h"
#include "net/TQstuff.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingLogField.h"
#include "tests/support/RecordingSystemLog.h"

#include <functional>
#include <memory>

namespace pax::testing {

// Starts the messaging layer with a logger that keeps its lines in memory, and puts the module
// values and the type registry back when the test ends. A test of a higher layer starts it with
// that layer's start-up step, the one the program calls.
class NetLogCapture {
public:
    using Step = std::function<std::shared_ptr<TQserializableFactory>(logger*)>;

    explicit NetLogCapture(qint32 level = 6, const Step& step = TQNinitializeNetworking)
        : m_log(&m_systemLog, &m_clock) {
        m_log.logLevel = level;
        m_showing = m_log.attachEditField(&m_field);
        factory = step(&m_log);
    }
    // Runs a higher layer's start-up step with this log: factory is then its record factory.
    void restart(const Step& step) { factory = step(&m_log); }
    ~NetLogCapture() {
        TQNresetNetworking();
        SerializableStuff::resetSerializableFactories();
    }
    NetLogCapture(const NetLogCapture&) = delete;
    NetLogCapture& operator=(const NetLogCapture&) = delete;

    void setLevel(qint32 level) { m_log.logLevel = level; }
    QString text() const { return m_field.text(); }
    // Whether an entry with this source and text was written (at a level the logger let through).
    bool has(const QString& source, const QString& entryText) const {
        return m_field.text().contains(u'\t' + source + u'\t' + entryText + u'\r');
    }
    bool hasAnyFrom(const QString& source) const {
        return m_field.text().contains(u'\t' + source + u'\t');
    }

    std::shared_ptr<TQserializableFactory> factory;

private:
    FakeClock m_clock;
    RecordingSystemLog m_systemLog;
    RecordingLogField m_field;
    logger m_log;
    Registration m_showing;
};

} // namespace pax::testing
