/*
 * Drives the roster export from doExport to the written file, with the file dialog answered in
 * code. saveDialogSeam receives the dialog, keeps the proposed path, runs duringDialog if one is
 * set, and then cancels or accepts the path in answer. exported() reads that file back for
 * comparison. The cases cover cleaned cell text and row order, an empty list, a cancel, the
 * proposed folder and name, and a write that fails.
 */
#include "roster/rosterData.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui_main/MainWindowsFixture.h"
#include "tests/ui_main/RecordingMainContext.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/listCells.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowMainContext.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>

namespace pax::testing {
namespace {

class WindowMainExport : public MainWindowsFixture {
protected:
    WindowMainExport() {
        window->setContext(&context);
        // The dialog is answered with the file named by answer (empty: cancelled); what it
        // proposed is kept.
        window->saveDialogSeam = [this](QFileDialog& dialog) {
            proposed = dialog.selectedFiles().value(0);
            if (duringDialog) {
                duringDialog();
            }
            if (answer.isEmpty()) {
                dialog.reject();
            } else {
                dialog.selectFile(answer);
                dialog.QDialog::accept(); // without the dialog's own checks
            }
        };
    }
    QString exported() const {
        QFile file(answer);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "<none>";
    }
    QString dateShown(const QString& name) const {
        // Takes the date from the list itself, as its text is a local form of the stored seconds
        // and is awkward to write out in a test.
        const lbKnownCell& list = *window->users();
        for (int row = 0; row < list.rowCount(); ++row) {
            if (listCells::text(list, row, windowMain::kColumnName) == name) {
                return listCells::text(list, row, windowMain::kColumnDate);
            }
        }
        return {};
    }

    RecordingMainContext context{clock};
    std::unique_ptr<windowMain> window =
        std::make_unique<windowMain>(states, directory.get(), screens);
    QString answer = path("roster.txt");
    QString proposed;
    std::function<void()> duringDialog;
};

TEST_F(WindowMainExport, WritesTheRowsAsShownInDisplayOrderTakenBeforeTheDialog) {
    see("Ann", "127.0.0.3");
    see("Ben", "127.0.0.4");
    // A tab inside a cell would start a new column and a line break a new row. So "Out\tside"
    // comes out as "Out side", and notes keep their first line, with "desk\t4\nsecond line"
    // becoming "desk 4".
    directory->changeData("Ann", rosterKeys::status, "Out\tside", "1700000000");
    directory->changeData("Ann", rosterKeys::notes, "back at 3\r\nask Ben", "1700000000");
    directory->changeData("Ben", rosterKeys::status, "In", "1700000100");
    directory->changeData("Ben", rosterKeys::notes, "desk\t4\nsecond line", "1700000100");
    refilled(window->destsHandler());
    window->users()->sortByColumn(windowMain::kColumnName, Qt::DescendingOrder);
    // Cal turns up while the dialog is open and must be missing from the file, as the rows were
    // taken earlier.
    duringDialog = [this] { see("Cal", "127.0.0.5"); };

    window->doExport();
    EXPECT_EQ(exported(), "Status\tName\tNotes\tDate\n"
                          "In\tBen\tdesk 4\t" +
                              dateShown("Ben") +
                              "\n"
                              "Out side\tAnn\tback at 3\t" +
                              dateShown("Ann") + "\n");
    EXPECT_FALSE(dateShown("Ann").isEmpty());
    EXPECT_TRUE(context.calls.isEmpty());
}

TEST_F(WindowMainExport, AnEmptyRosterGivesTheHeadingAloneAndCancelWritesNothing) {
    window->setDirectory(nullptr);
    window->doExport();
    EXPECT_EQ(exported(), "Status\tName\tNotes\tDate\n");

    answer = path("cancelled.txt");
    // The path is kept aside because clearing answer is what cancels the dialog.
    const QString chosen = answer;
    answer.clear();
    window->doExport();
    EXPECT_FALSE(QFile::exists(chosen));
}

// In the documents folder when the user has one, else in the home folder; never in the folder
// the program was started from.
TEST_F(WindowMainExport, ProposesATextFileWithTheDateInTheDocumentsFolderElseHome) {
    const QString home = path("home");
    ASSERT_TRUE(QDir().mkpath(home));
    ScopedEnvironment environment;
    // On Unix Qt takes the home folder from HOME and looks for the settings of the user's folders
    // under XDG_CONFIG_HOME, so a Documents setting of whoever runs the test cannot change the
    // result.
    environment.set("HOME", home.toLocal8Bit());
    environment.set("XDG_CONFIG_HOME", path("config").toLocal8Bit());
    const QString documents = QDir(home).filePath("Documents");
    // The case without the folder comes first, since the second one creates it and it then stays.
    for (const bool hasDocuments : {false, true}) {
        SCOPED_TRACE(hasDocuments);
        if (hasDocuments) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        window->doExport();
        const QFileInfo file(proposed);
        EXPECT_EQ(file.absolutePath(), hasDocuments ? documents : home);
        EXPECT_TRUE(file.fileName().startsWith("Paxtell Export ")) << qPrintable(proposed);
        EXPECT_TRUE(file.fileName().endsWith(".txt")) << qPrintable(proposed);
        EXPECT_GT(file.fileName().size(), QStringLiteral("Paxtell Export .txt").size());
    }
}

TEST_F(WindowMainExport, AFailedWriteSaysSoAndLeavesNoFile) {
    answer = path("no such folder/roster.txt");
    window->doExport();
    EXPECT_EQ(context.calls, QStringList({"alert The roster could not be exported."}));
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_TRUE(QDir(path("no such folder")).isEmpty());
}

} // namespace
} // namespace pax::testing
