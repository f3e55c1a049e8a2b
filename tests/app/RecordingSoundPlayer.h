#pragma once

#include "app/sounds.h"

#include <QString>

#include <utility>
#include <vector>

namespace pax::testing {

// Remembers every file it is asked to play, with the volume, and every stop; plays nothing.
// Each play gets the next id from 1.
class RecordingSoundPlayer : public soundPlayer {
public:
    quint32 playFile(const QString& path, qint32 volume) override {
        played.emplace_back(path, volume);
        return quint32(played.size());
    }
    void stop(quint32 id) override { stopped.push_back(id); }
    std::vector<std::pair<QString, qint32>> played;
    std::vector<quint32> stopped;
};

} // namespace pax::testing
