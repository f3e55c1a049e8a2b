#pragma once

#include "ui/main/TQdestsListBoxHandler.h"

namespace pax {

class hash;
class rosterCountLine;

// The roster's controller: column 0 the status ("+t", its tag the status choice's colour as a
// QColor), column 1 the name (its tag the availability), column 2 the notes ("+n"), column 3
// the last change ("+d" shown in local time by a rosterDateCell, its tag the "+d" text as
// stored). After every refill and availability change it rewrites the count line, once one is
// known; a change of the local user's own data brings the Status menus in step.
class HVdestsListBoxHandler : public TQdestsListBoxHandler {
public:
    static constexpr qint32 kColumnStatus = 0;
    static constexpr qint32 kColumnName = 1;
    static constexpr qint32 kColumnNotes = 2;
    static constexpr qint32 kColumnDate = 3;

    // statusList: the status choices (null: no colours). Must outlive the controller.
    HVdestsListBoxHandler(destsListBox& list, TQdestinationList& directory, const hash* statusList,
                          bool showOnOff, bool sortByLastName, availabilityPictures pictures = {});

    // The row's tag and picture, the whole list redrawn, then the count line.
    void destinationStatusChanged(const QString& name, const QString& status) override;
    void destinationDataChanged(TQdestinationList& directory, const QString& name) override;

    // The main window, once the program holds it (null: the count line stays as it is). Writes
    // the count line at once.
    void setCountLine(rosterCountLine* countLine);
    void setUseStatusColoring(bool on) { useStatusColoring = on; }

    // "N users (M online)": M the rows whose name tag is "1", counted as the tags change.
    QString countText() const;

    bool useStatusColoring = false;

protected:
    void setRowData(const TQdestination& entry, qint32 row) override;
    void afterRefill() override { setStatusText(); }
    void setStatusText();

private:
    const hash* m_statusList;
    rosterCountLine* m_countLine = nullptr;
};

} // namespace pax
