// Paxtell's program. Until the application shell exists it checks that the foundation libraries
// load and says so.

#include "core/logger.h"
#include "node/nodeLayer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pax::logger log; // the system log until the application shell opens the log file
    pax::initializeNodeLayer(&log);
    QTextStream out(stdout);
    out << "Paxtell " << PAXTELL_VERSION_TEXT
        << ": the engine's lower layers are built; the desktop program is not written yet.\n";
    return 0;
}
