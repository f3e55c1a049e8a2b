#pragma once

#include <QString>

namespace pax {

// The menu of the attachment pop-up button, as the attacher fills it.
class attachmentMenu {
public:
    virtual ~attachmentMenu() = default;
    // Appends an item at the end; the text "-" is a separator line. A disabled item is dimmed.
    virtual void appendItem(const QString& text, bool enabled) = 0;
};

} // namespace pax
