#pragma once

#include "core/Serializable.h"

#include <QString>

namespace pax {

// Whether the program starts when the user logs in, and whether it then hides itself. A plain
// value kept in the main settings under "startupState".
class startupItemsState : public Serializable {
public:
    startupItemsState() = default;
    startupItemsState(bool launch, bool inBackground)
        : launch(launch), inBackground(inBackground) {}

    QString type() const override { return QStringLiteral("stus"); }
    // Two typed lines: launch, inBackground.
    QString serialize() const override;
    // Fields whose line is missing keep their value.
    bool unserialize(const QString& text) override;

    bool launch = false;
    bool inBackground = false;
};

} // namespace pax
