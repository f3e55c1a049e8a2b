// Paxtell: the application object makes and runs everything; this only reads the start options.

#include "app/Window1.h"
#include "app/app.h"
#include "app/appQApplication.h"
#include "app/boundNetworkInformation.h"
#include "app/quitSignals.h"
#include "platform/loginItems.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

// --at-login: the login item started the program. --bind-address: the one IPv4 address the node
// listens and sends from, for trials of several programs on one machine (127.0.0.x). False with a
// message for anything else.
bool readStartOptions(const QStringList& arguments, pax::appEnvironment& environment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows everyone's status in a workgroup."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption atLogin(
        pax::loginItems::atLoginArgument.mid(2),
        QStringLiteral("Started at login: start hidden when the settings say so."));
    const QCommandLineOption bind(QStringLiteral("bind-address"),
                                  QStringLiteral("Listen and send from this IPv4 address only."),
                                  QStringLiteral("address"));
    parser.addOption(atLogin);
    parser.addOption(bind);
    parser.process(arguments);
    environment.launchedAtLogin = parser.isSet(atLogin);
    if (!parser.isSet(bind)) {
        return true;
    }
    const QHostAddress address(parser.value(bind));
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        QTextStream(stderr) << "Paxtell: not an IPv4 address: " << parser.value(bind) << '\n';
        return false;
    }
    environment.bindAddress = address;
    environment.network = std::make_shared<pax::boundNetworkInformation>(address);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    pax::appQApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Paxtell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PAXTELL_VERSION_TEXT));
    // The launcher entry the program writes, which gives its windows their name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("paxtell"));
    // The program lives on with its windows closed; starting it again brings them back.
    QApplication::setQuitOnLastWindowClosed(false);

    pax::appEnvironment environment;
    if (!readStartOptions(QCoreApplication::arguments(), environment)) {
        return 2;
    }
    pax::app program(std::move(environment));
    const pax::Window1 defaultWindow;
    application.unhandledException = [&program](const std::exception& failure) {
        return program.Event_UnhandledException(failure);
    };
    // A logout or Ctrl-C quits as the menu command does, goodbyes included. One that comes while
    // a start-up dialog runs its own loop waits for the start-up: a half-made program never
    // quits under it.
    bool opened = false;
    bool signalledWhileOpening = false;
    const pax::quitSignals quitOnSignals([&] {
        if (!opened) {
            signalledWhileOpening = true;
            return;
        }
        program._FileQuit_Action();
    });
    program.Event_Open();
    opened = true;
    if (!program.quitRequested() && signalledWhileOpening) {
        program._FileQuit_Action();
    }
    if (program.quitRequested()) {
        return program.exitCode();
    }
    const int code = QApplication::exec();
    return program.quitRequested() ? program.exitCode() : code;
}
