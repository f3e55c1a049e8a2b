/*
 * Hands out one shared beeper, created on first use, that sounds the application's beep.
 */
#include "controls/beeper.h"

#include <QApplication>

namespace pax {

beeper& applicationBeeper() {
    class qtBeeper : public beeper {
    public:
        void beep() override { QApplication::beep(); }
    };
    static qtBeeper instance;
    return instance;
}

} // namespace pax
