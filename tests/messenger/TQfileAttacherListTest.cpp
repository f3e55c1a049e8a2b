/*
 * Checks the attacher's list before any bundling: which files a folder brings in, how items are
 * counted for the user, and how names, paths and the menu are built from the list. Two parallel
 * lists are at work, one of paths and one giving the index of each path's parent folder. Tests add
 * real files, sometimes delete them again behind the attacher's back, and compare the results.
 */
#include "messenger/TQfileAttacher.h"
#include "tests/messenger/AttacherFakes.h"
#include "tests/messenger/AttachmentFiles.h"

namespace pax {
namespace {

using testing::AttachmentFolder;

class AttachmentListTest : public AttachmentFolder {
protected:
    // Alerts, stream class and clock are null, as these tests list files and do not make a bundle.
    attacherContext context() { return {&files, &icons, nullptr, nullptr, nullptr}; }

    testing::RecordingMenu menu;
    TQfileAttacher attacher{nullptr, &menu, context()};
};

TEST_F(AttachmentListTest, AFolderListsItsContentsDepthFirstAndCountsWhatTheUserSees) {
    const QString docs = folderNamed("Docs");
    for (const char* name : {"a.txt", "b.txt", "c.txt", ".hidden", "Inner/d.txt"}) {
        file(QStringLiteral("Docs/") + name, 4);
    }
    setFinderFlags(path("Docs/c.txt"), 0x4000); // invisible in the Finder
    ASSERT_TRUE(QFile::link(path("Docs/a.txt"), path("Docs/link")));
    file("elsewhere/x", 1);
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("Docs/folderLink")));

    attacher.add(docs);
    const QStringList expected = {docs,
                                  path("Docs/.hidden"),
                                  path("Docs/Inner"),
                                  path("Docs/Inner/d.txt"),
                                  path("Docs/a.txt"),
                                  path("Docs/b.txt"),
                                  path("Docs/c.txt")};
    EXPECT_EQ(attacher.attachments(), expected) << "no links, no sidecars";
    // Each number is the position of the parent in the path list, with -1 for an item the user
    // added. Docs is at 0, and Inner is at 2, so d.txt has 2 while the other contents of Docs have
    // 0.
    EXPECT_EQ(attacher.attachmentFolderIDs(), QList<qint32>({-1, 0, 0, 2, 0, 0, 0}));
    // Dot files and files marked invisible are attached but not counted, and Inner counts once
    // however much it holds.
    EXPECT_EQ(attacher.getCount(), 3) << "a, b and the folder Inner holding d";
}

TEST_F(AttachmentListTest, EmptyFoldersAndPackagesCountOneAndAFileIsAttachedOnce) {
    struct Case {
        QString item;
        qint32 count;
        qsizetype entries;
    };
    folderNamed("Empty");
    file("Tool.app/Contents/bin", 5);
    file("Tool.app/Contents/lib", 5);
    file("Flagged/inside", 5);
    setFinderFlags(path("Flagged"), 0x2000);
    file("OnlyHidden/.x", 1);
    // Tool.app lists four entries, itself, Contents, bin and lib, but counts as one. A folder with
    // nothing visible in it still counts one, while a lone dot file is attached and counts zero.
    const QList<Case> cases = {{path("Empty"), 1, 1},
                               {path("Tool.app"), 1, 4},
                               {path("Flagged"), 1, 2},
                               {path("OnlyHidden"), 1, 2},
                               {file(".dotfile", 1), 0, 1}};
    for (const Case& each : cases) {
        TQfileAttacher one(nullptr, context());
        one.add(each.item);
        EXPECT_EQ(one.getCount(), each.count) << each.item.toStdString();
        EXPECT_EQ(one.attachments().size(), each.entries) << each.item.toStdString();
    }
    const QString a = file("a.txt", 1);
    attacher.add(a);
    // The same file spelt another way, so duplicates must be found by more than comparing the text
    // as given.
    attacher.add(path("./a.txt"));
    EXPECT_EQ(attacher.attachments().size(), 1);
    EXPECT_EQ(attacher.getCount(), 1);
}

TEST_F(AttachmentListTest, ADeletedTopLevelFileIsLeftOutOfTheNamesButStillListed) {
    const QString a = file("a.txt", 1);
    const QString b = file("b.txt", 1);
    file("F/c.txt", 1);
    attacher.add(a);
    attacher.add(path("F"));
    attacher.add(b);
    EXPECT_EQ(attacher.getText(", "), "a.txt, F, b.txt");
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QFile::remove(path("F/c.txt")));

    // Names cover top-level items that still exist. F stays because the folder is there, although
    // the file inside it is gone.
    EXPECT_EQ(attacher.getText(", "), "F, b.txt");
    attacher.buildMenu(false);
    // A separator comes first, and the missing file stays in the menu in brackets. Passing true
    // below shows full paths in place of names.
    EXPECT_EQ(menu.items, QStringList({"-", "(a.txt)", "F", "b.txt"}));
    menu.items.clear();
    attacher.buildMenu(true);
    EXPECT_EQ(menu.items, QStringList({"-", "(" + a + ")", path("F"), b}));
    // Unlike the names and the menu, this looks inside folders too, so c.txt is reported along
    // with a.txt.
    EXPECT_EQ(attacher.getMissingAttachmentPaths(), a + "\r" + path("F/c.txt"));
    EXPECT_EQ(attacher.buildString(), a + "\r" + path("F") + "\r" + b);
    EXPECT_EQ(attacher.getCount(), 3) << "the count is kept from when items were added";

    attacher.clear();
    EXPECT_EQ(attacher.getCount(), 0);
    EXPECT_EQ(attacher.getText(", "), "");
    EXPECT_EQ(attacher.getMissingAttachmentPaths(), "");
    EXPECT_EQ(attacher.buildString(), "");
    menu.items.clear();
    attacher.buildMenu(true);
    EXPECT_TRUE(menu.items.isEmpty());
    // b was attached before clear(), so this also shows that the duplicate check has forgotten it.
    attacher.add(b);
    EXPECT_EQ(attacher.getCount(), 1);
}

} // namespace
} // namespace pax
