// Shows every window the program has so far, each with sample content, and saves a picture of
// each as <folder>/<name>.png, so a person can look at them as a desktop user would. Run it
// through scripts/screenshots.sh, which gives it a virtual X display.

#include "settings/widgets/winStateWindow.h"
#include "storage/preferences.h"

#include <QApplication>
#include <QDir>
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

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    QTemporaryDir home;
    auto states = std::make_shared<preferences>(
        home.path(), nullptr, QStringLiteral("window states"), QStringLiteral("prefs"), QString());

    const std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {QStringLiteral("winStateWindow"), [&] { return stateWindowWithText(states); }},
    };
    int failures = 0;
    for (const auto& [name, make] : windows) {
        const auto window = make();
        window->show();
        QTimer::singleShot(300, &application, &QApplication::quit); // let it be drawn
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
