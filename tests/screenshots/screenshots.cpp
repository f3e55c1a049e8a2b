// Shows every window the program has so far, each with sample content, and saves a picture of
// each as <folder>/<name>.png, so a person can look at them as a desktop user would. Run it
// through scripts/screenshots.sh, which gives it a virtual X display.

#include "app/WindowQuickTimeFails.h"
#include "app/windowTQinternalError.h"
#include "controls/SystemAlerts.h"
#include "core/logger.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "settings/widgets/winStateWindow.h"
#include "storage/preferences.h"
#include "tests/net/FakeNode.h"
#include "ui/main/WindowLog.h"
#include "ui/main/plainNamePrompt.h"
#include "ui/main/windowMain.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace pax;

// The window that remembers where it stood, as every document window of the program builds on.
std::unique_ptr<QWidget> stateWindowWithText(const std::shared_ptr<preferences>& states) {
    auto window = std::make_unique<winStateWindow>(states, QStringLiteral("sample"));
    window->setWindowTitle(QStringLiteral("Paxtell"));
    auto* edit = new QTextEdit(window.get());
    edit->setPlainText(QStringLiteral("Ann\tIn\tback at three\nBen\tOut\tat the dentist\n"
                                      "Cal\tVacation\tuntil Monday"));
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(edit);
    window->resize(420, 180);
    return window;
}

// Keeps the system log out of the pictures' runs.
class SilentSystemLog : public SystemLog {
public:
    void write(const QString&) override {}
};

// A directory of three users in a temporary folder, two of them available.
class SampleDirectory {
public:
    SampleDirectory(logger& log, const QString& folder) {
        TQdestination::registerCreator(*TQNinitializeNetworking(&log));
        node.name = QStringLiteral("Oli Baker");
        const QDir in(folder);
        directory = std::make_unique<TQdestinationList>(
            in.filePath(QStringLiteral("users")), in.filePath(QStringLiteral("deleted names")),
            in.filePath(QStringLiteral("notes")), &node);
        const std::pair<QString, bool> users[] = {{QStringLiteral("Ann Smith"), true},
                                                  {QStringLiteral("Ben Jones"), false},
                                                  {QStringLiteral("Cal Miller"), true}};
        int host = 2;
        for (const auto& [name, available] : users) {
            directory->addTCPIP(name, QStringLiteral("127.0.0.%1").arg(host++), available,
                                QString(), QStringLiteral("2.0.1"), QString(), true);
        }
    }

    testing::FakeNode node;
    std::unique_ptr<TQdestinationList> directory;
};

std::unique_ptr<QWidget> logWindowWithLines(const std::shared_ptr<preferences>& states,
                                            logger& log) {
    auto window = std::make_unique<WindowLog>(states);
    const Registration attached = log.attachEditField(&window->logField());
    log.log(4, QString(), QStringLiteral("Paxtell starting up"));
    log.log(4, QStringLiteral("TQserver"), QStringLiteral("listening on port 23142"));
    log.log(4, QStringLiteral("UDPnotifier"), QStringLiteral("hello from Ann Smith"));
    log.log(3, QStringLiteral("TQsendConn"), QStringLiteral("Ben Jones: connection refused"));
    return window;
}

// The program's small logo from the source tree's resources, when it is there yet.
std::shared_ptr<const QImage> sourcePicture(const QString& file) {
    QImageReader reader(QStringLiteral(PAXTELL_SOURCE_DIR "/resources/") + file);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image.isNull() ? nullptr : std::make_shared<const QImage>(image);
}

std::shared_ptr<const QImage> sourceLogoSmall() {
    return sourcePicture(QStringLiteral("logoSmall.pct"));
}

std::unique_ptr<QWidget> internalErrorWindow() {
    auto window = std::make_unique<windowTQinternalError>([](int) {}, sourceLogoSmall());
    // What init shows, without its modal wait.
    window->findChild<QLabel*>(QStringLiteral("error_txt"))
        ->setText(QStringLiteral("Internal Error: NilObjectException"));
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    QTemporaryDir home;
    auto states = std::make_shared<preferences>(
        home.path(), nullptr, QStringLiteral("window states"), QStringLiteral("prefs"), QString());

    SilentSystemLog systemLog;
    logger log(&systemLog);
    log.logLevel = 6;
    SampleDirectory sample(log, home.path());

    const std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {QStringLiteral("winStateWindow"), [&] { return stateWindowWithText(states); }},
        {QStringLiteral("namePrompt"),
         [] { return std::make_unique<plainNameDialog>(QStringLiteral("Oli Baker"), QString()); }},
        {QStringLiteral("windowMain"),
         [&] {
             auto window = std::make_unique<windowMain>(states, sample.directory.get());
             window->setScanning(true);
             return window;
         }},
        {QStringLiteral("WindowLog"), [&] { return logWindowWithLines(states, log); }},
        {QStringLiteral("noteAlert"),
         [] {
             return SystemAlerts::buildAlert(
                 SystemAlerts::kNote, QStringLiteral("That name is already in use."),
                 QStringLiteral("Please choose a different name."), SystemAlerts::alertButtons::ok);
         }},
        {QStringLiteral("cautionAlert"),
         [] {
             return SystemAlerts::buildAlert(
                 SystemAlerts::kCaution, QStringLiteral("Your firewall is disabling Paxtell!"),
                 QStringLiteral("Please change your Firewall settings by going to the \"Sharing\" "
                                "panel of your System Preferences and adding an entry to allow "
                                "communication on port 23142"),
                 SystemAlerts::alertButtons::ok);
         }},
        {QStringLiteral("questionAlert"),
         [] {
             return SystemAlerts::buildAlert(
                 SystemAlerts::kNote,
                 QStringLiteral(
                     "Would you like to import your Paxtell 1 settings and preferences?"),
                 QString(), SystemAlerts::alertButtons::yesNo);
         }},
        {QStringLiteral("windowTQinternalError"), internalErrorWindow},
        {QStringLiteral("WindowQuickTimeFails"),
         [] {
             auto window = std::make_unique<WindowQuickTimeFails>(
                 sourcePicture(QStringLiteral("logoBig.pct")), QString(), nullptr);
             window->setAttribute(Qt::WA_DeleteOnClose, false);
             return window;
         }},
    };
    int failures = 0;
    for (const auto& [name, make] : windows) {
        const auto window = make();
        window->show();
        // Let it be drawn. exit, not quit: quit first asks every window to close, and a window that
        // only its own buttons may end (a question, the internal-error window) refuses.
        QTimer::singleShot(300, &application, [] { QCoreApplication::exit(0); });
        application.exec();
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (window->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not save %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
