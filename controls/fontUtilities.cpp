#include "controls/fontUtilities.h"

#include <QComboBox>
#include <QFontDatabase>

namespace pax::fontUtilities {

void fontUtilsFillFontMenu(QComboBox* popup, const QString& name) {
    fillFontMenu(popup, name, QFontDatabase::families());
}

// The remembered index is the added row's own, so rows already in the menu do not shift it. A combo
// box selects the first row added to it by itself, which no match must leave behind.
void fillFontMenu(QComboBox* popup, const QString& name, const QStringList& families) {
    const int before = popup->currentIndex();
    int match = -1;
    for (const QString& family : families) {
        if (family.compare(name, Qt::CaseInsensitive) == 0) {
            match = popup->count();
        }
        popup->addItem(family);
    }
    popup->setCurrentIndex(match >= 0 ? match : before);
}

} // namespace pax::fontUtilities
