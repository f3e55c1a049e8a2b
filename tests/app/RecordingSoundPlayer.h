#pragma once

#include "app/sounds.h"

#include <QString>

#include <utility>
#include <vector>

namespace pax::testing {

// Remembers every file it is asked to play, with the volume, and plays nothing.
class RecordingSoundPlayer : public soundPlayer {
public:
    void playFile(const QString& path, qint32 volume) override {
        played.emplace_back(path, volume);
    }
    std::vector<std::pair<QString, qint32>> played;
};

} // namespace pax::testing
