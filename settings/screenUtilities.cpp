#include "settings/screenUtilities.h"

namespace pax::screenUtilities {

bool RectInSomeScreen(qint32 top, qint32 left, qint32 /*height*/, qint32 /*width*/,
                      const screenSet& screens) {
    for (int i = 0; i < screens.screenCount(); ++i) {
        const QRect bounds = screens.screenBounds(i);
        // The far edges count as on the screen: bottom and right are top + height and
        // left + width here, one beyond QRect's own.
        const qint64 bottom = qint64(bounds.top()) + bounds.height();
        const qint64 right = qint64(bounds.left()) + bounds.width();
        if (bounds.top() <= top && top <= bottom && bounds.left() <= left && left <= right) {
            return true;
        }
    }
    return false;
}

QRect mainAvailableBounds(const screenSet& screens) {
    return screens.screenCount() > 0 ? screens.availableBounds(0) : QRect();
}

} // namespace pax::screenUtilities
