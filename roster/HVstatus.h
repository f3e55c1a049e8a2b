#pragma once

#include "core/Serializable.h"
#include "core/Variant.h"

#include <QString>

namespace pax {

class myFactory;

// One status choice: the colour in which the roster shows the users who have that status. The
// choice's name is the key under which the list holds it. Stored and sent as an object of type
// "status" whose payload is the colour's typed line ("c0.255.0" CR LF for green).
class HVstatus : public Serializable {
public:
    // Black: the choice a stored record is read into.
    HVstatus() = default;
    explicit HVstatus(Color color) : theColor(color) {}

    // Makes the application's type factory revive "status" records as choices.
    static void registerCreator(myFactory& factory);

    QString type() const override { return QStringLiteral("status"); }
    QString serialize() const override;
    // Takes the colour from the first typed line; a text without a line end or without a colour
    // there leaves the colour as it was. Always true.
    bool unserialize(const QString& text) override;

    Color theColor;
};

} // namespace pax
