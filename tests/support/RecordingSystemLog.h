#pragma once

#include "core/logger.h"

#include <QStringList>

namespace pax {

// Keeps every line sent to the system log.
class RecordingSystemLog : public SystemLog {
public:
    void write(const QString& line) override { lines.append(line); }

    QStringList lines;
};

} // namespace pax
