#pragma once

#include "ui/main/HVdestsListBoxHandler.h"

namespace pax {

// The main window's roster controller: its Date cells sort by their tag (the "+d" text as
// stored, compared as text) rather than by the local time shown; every other column sorts by its
// text, as the list does.
class rosterListController : public HVdestsListBoxHandler {
public:
    using HVdestsListBoxHandler::HVdestsListBoxHandler;

    // The order of two Date tags: 1 first greater, -1 first smaller, 0 equal.
    static int compareDates(const QVariant& first, const QVariant& second);

protected:
    void setRowData(const TQdestination& entry, qint32 row) override;
};

} // namespace pax
