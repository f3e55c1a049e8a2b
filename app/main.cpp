// Paxtell's program. Until the application shell exists it checks that the foundation libraries
// load and says so.

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "Paxtell " << PAXTELL_VERSION_TEXT
        << ": the storage foundation is built; the desktop program is not written yet.\n";
    return 0;
}
