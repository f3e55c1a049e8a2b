/*
 * Follows users of the directory from the first sighting through saving, loading, renaming and
 * deletion, and checks what observers are told on the way. A sighting is merged in memory and
 * announced; a save then hands the changed records to the writer, and a further open() reads them
 * back from the file as a new directory with a new writer. Deletions leave a time behind, and
 * later news of that name is measured against it. Many tests empty the event list half way, so the
 * order of their steps matters.
 */
#include "core/hashStuff.h"
#include "net/helloPacket.h"
#include "tests/node/DirectoryFixture.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/fileBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace pax {
namespace {

using testing::fileBytes;
using testing::modeOf;

// Does not open the directory in advance, because some tests have to put a file in place first or
// use a list of their own.
class TQdestinationListTest : public testing::DirectoryFixture {};

TEST_F(TQdestinationListTest, AMissingFileGivesAnEmptyDirectoryAndAnEmptyFile) {
    EXPECT_EQ(open().len(), 0);
    // Opening creates the user file at once, readable and writable by its owner only. The file of
    // deleted names is not created by opening.
    EXPECT_TRUE(QFileInfo::exists(path("users")));
    EXPECT_EQ(fileBytes(path("users")), "");
    EXPECT_EQ(modeOf(path("users")), 0600u);
    EXPECT_FALSE(QFileInfo::exists(path("deleted names")));
}

TEST_F(TQdestinationListTest, TheFileHoldsEachUserAsKeyLineAndTypedRecordLine) {
    open().setDefault(true);
    EXPECT_TRUE(directory->save());
    // Each user takes two lines ending in CR LF: the key, then the letter o and the tag "TQdest."
    // in front of the record, whose fields are separated by tabs.
    EXPECT_EQ(fileBytes(path("users")), "Oli\r\noTQdest.Oli\t\t\t127.0.0.1\t0\t0\t0\t\t2.0.1\t"
                                        "1700000000\t\t\t1\t1700000000\r\n");
    // The comments are escaped in the record and the record again in its typed line: a
    // backslash is doubled twice.
    entry("Oli")->setUserComments(QStringLiteral("a\\b"));
    directory->save();
    // The one backslash of a\b becomes two in the record and four in the file; the eight written
    // here are those four in C++ notation.
    EXPECT_TRUE(fileBytes(path("users")).contains("\ta\\\\\\\\b\t"));

    open();
    ASSERT_NE(entry("Oli"), nullptr);
    EXPECT_EQ(entry("Oli")->userComments(), "a\\b");
    // Oli comes from the file this time, without setDefault, and his saved status still makes him
    // available.
    EXPECT_TRUE(directory->isAvailable(QStringLiteral("Oli")));
}

TEST_F(TQdestinationListTest, UnreadableEntriesAreDroppedAtLoad) {
    // Only Ann is whole. Ben's record has too few fields, Cal's value is plain text (letter s) and
    // not a record, and the last key contains a tab although its record is well formed. A bad
    // entry is skipped and does not end the load.
    testing::writeBytes(path("users"),
                        "Ann\r\noTQdest.Ann\t\t\t127.0.0.7\t0\t0\t0\t\t\t0\t\t\t1\t\r\n"
                        "Ben\r\noTQdest.Ben\tshort\r\n"
                        "Cal\r\nsnot a record\r\n"
                        "D\tan\r\noTQdest.Dan\t\t\t\t0\t0\t0\t\t\t0\t\t\t0\t\r\n");
    open();
    EXPECT_EQ(directory->len(), 1);
    EXPECT_EQ(entry("Ann")->TCPIPdest().ipAddr(), "127.0.0.7");
    // The tab is logged as \x09, so a refused name cannot disturb the layout of the log.
    EXPECT_TRUE(net.has("TQdestinationList", "name refused: D\\x09an"));
    // Ann's new address gives the save a changed record to write. The refused key can vanish only
    // if the file is written anew, since appending would leave the old text in it.
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.8"));
    directory->save();
    EXPECT_FALSE(fileBytes(path("users")).contains("D\tan")) << "the next save leaves it out";
}

// The keys of the pairs of a piece of settings text.
QStringList keysOf(const QByteArray& text) {
    // A list and not a hash, so the order in which the pairs were written can be checked too.
    QStringList keys;
    hashStuff::readPairs(QString::fromUtf8(text), [&keys](const QString& key, const Variant&,
                                                          QStringView) { keys.append(key); });
    return keys;
}

TEST_F(TQdestinationListTest, ASaveAppendsOnlyTheUsersThatChangedAndAllOfThemReadBack) {
    open().setDefault(true);
    for (int i = 0; i < 2000; ++i) {
        see(QStringLiteral("User %1").arg(i),
            QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
    }
    ASSERT_TRUE(directory->save());
    // One change and the keys its save should append, in order; an empty list means that nothing
    // may be written.
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList written;
    };
    const Step steps[] = {
        {"a status change",
         [&] {
             // changeData already saves, so the save that follows in the loop must find nothing
             // left to write. Otherwise this step would count two appends.
             directory->changeData(QStringLiteral("User 7"), QStringLiteral("+t"),
                                   QStringLiteral("Out"), QStringLiteral("1700000100"));
         },
         {"User 7"}},
        {"a change in place", [&] { entry("User 8")->setData("h", "1"); }, {"User 8"}},
        {"a deletion",
         [&] { directory->deleteKey(QStringLiteral("User 9"), 1700000200, true); },
         {"User 9"}},
        {"a rename",
         [&] {
             directory->changeName(QStringLiteral("User 10"), QStringLiteral("Zoe"), 1700000300);
         },
         {"User 10", "Zoe"}},
        {"a sighting that changes nothing",
         [&] { see(QStringLiteral("User 11"), QStringLiteral("127.0.0.12")); },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int appends = writer->appends;
        // Writes that are not appends are rewrites of the whole file; this number must stay the
        // same through all the steps.
        const int replaces = writer->writes - writer->appends;
        step.change();
        ASSERT_TRUE(directory->save());
        EXPECT_EQ(writer->writes - writer->appends, replaces) << "never rewritten whole";
        EXPECT_EQ(writer->appends - appends, step.written.isEmpty() ? 0 : 1);
        if (!step.written.isEmpty()) {
            EXPECT_EQ(keysOf(writer->handed.last()), step.written);
        }
    }
    // A name that is gone is appended with an empty text (the letter s and nothing after it) in
    // place of a record. Since the old record is still further up in the file, a reader has to let
    // the later entry win.
    EXPECT_TRUE(writer->handed.last().startsWith("User 10\r\ns\r\nZoe\r\n"));

    const QStringList names = directory->getAllNamesAsList(QString()).toTextList();
    open();
    EXPECT_EQ(directory->getAllNamesAsList(QString()).toTextList(), names);
    // Oli and 2000 others were there; the deletion took one away, and the rename left the number
    // as it was but moved the user to the end as Zoe.
    EXPECT_EQ(names.size(), 2000);
    EXPECT_EQ(names.last(), "Zoe");
    EXPECT_EQ(entry("User 7")->getData("+t"), "Out");
    EXPECT_EQ(entry("User 8")->getData("h"), "1");
    EXPECT_FALSE(directory->defined(QStringLiteral("User 9")));

    // A reader of plain settings files (an older program) gets the same users.
    aHash plain;
    hashStuff::unserializeHash(plain, QString::fromUtf8(fileBytes(path("users"))));
    QStringList plainNames;
    for (qsizetype i = 0; i < plain.len(); ++i) {
        // Deleted and renamed users are still keys in the plain hash, with an empty text as their
        // value. They are told apart by not holding a TQdestination.
        if (plain.nthValue(i).objectAs<TQdestination>()) {
            plainNames.append(plain.nthKey(i));
        }
    }
    // Compared as sets, because only who is there counts here, not the order.
    EXPECT_EQ(QSet<QString>(plainNames.begin(), plainNames.end()),
              QSet<QString>(names.begin(), names.end()));
}

TEST_F(TQdestinationListTest, TheSharedFileIsGroupSharedInTheMachineFolderAndNeverWorldWritable) {
    const QString machine = path("machine");
    ASSERT_TRUE(QDir().mkpath(machine));
    // Owner and group may do everything, others nothing. This is the kind of folder that is
    // accepted for the shared file.
    QFile::setPermissions(machine, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                       QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    const QString sharedFile = TQdestinationList::sharedListFile(machine);
    EXPECT_EQ(sharedFile, QDir(machine).filePath("Paxtell 2 users"));
    {
        TQdestinationList users(sharedFile, path("deleted names"), path("notes"), &node, clock);
        // The file is open to the group from its creation, unlike the 0600 of a user's own file.
        EXPECT_EQ(modeOf(sharedFile), 0660u);
        users.setDefault(true);
        users.save();
        EXPECT_EQ(modeOf(sharedFile), 0660u); // every save keeps it shared with the group
    }

    // A folder that everybody may write is not used; the user's own storage folder is.
    QFile::setPermissions(machine, QFile::permissions(machine) | QFileDevice::WriteOther |
                                       QFileDevice::ExeOther);
    ScopedEnvironment environment;
    // Set before the call, so that the fallback path lies inside the test's folder and not in the
    // storage folder of whoever runs the test.
    environment.set("XDG_DATA_HOME", path("data").toUtf8());
    EXPECT_EQ(TQdestinationList::sharedListFile(machine),
              QDir(path("data")).filePath("Paxtell 2/Paxtell 2 users"));
}

TEST_F(TQdestinationListTest, ANewUserIsAnnouncedByNameOnlyAndGetsTheColourOfItsName) {
    open();
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"), QStringLiteral("s"));
    // A user who was not known before is announced with a refresh that carries the name, not with
    // a status change.
    EXPECT_EQ(events, QStringList{"refresh Ann"});
    const auto ann = entry("Ann");
    // The colour follows from the name alone, so the same user looks the same after being deleted
    // and met again.
    EXPECT_EQ(ann->displayColor, (Color{0, 127, 127}));
    EXPECT_EQ(ann->lastTimeSeenByMe, 1700000000);
    EXPECT_EQ(ann->flags, "s");
    EXPECT_TRUE(directory->isAvailable(QStringLiteral("Ann")));
    EXPECT_EQ(writer->writes, 0); // a merge leaves saving to its caller

    directory->setDefault(true);
    EXPECT_EQ(entry("Oli")->displayColor, Color{}); // the local user stays black
}

TEST_F(TQdestinationListTest, AKnownUserComingAndGoingIsToldOnce) {
    open();
    // The third argument is the availability: Ann becomes known here, but as somebody who is not
    // there.
    directory->addTCPIP(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"), false, QString(),
                        QStringLiteral("2.0"), QString(), false);
    events.clear();
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.8"));
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.8"));
    // The number after the name is the status, 1 for available and 2 for not. The second sighting
    // changes no status and so tells nobody.
    EXPECT_EQ(events, QStringList{"changed Ann 1"});

    entry("Ann")->setData(QStringLiteral("s"), QStringLiteral("Srv"));
    clock.advanceSeconds(60);
    // The same addTCPIP also takes a packet, here with the name in its first line and the version
    // in its third. The false passed with it marks Ann as leaving.
    const helloPacket bye(QStringLiteral("Ann\r\n\r\n2.0.2\r\n\r\n"));
    directory->addTCPIP(bye, QStringLiteral("127.0.0.9"), false);
    EXPECT_EQ(events, (QStringList{"changed Ann 1", "changed Ann 2"}));
    const auto ann = entry("Ann");
    EXPECT_EQ(ann->TCPIPdest().ipAddr(), "127.0.0.9");
    // Leaving empties the via server but keeps its key, so test the value and not the presence of
    // the key.
    EXPECT_EQ(ann->getData("s"), "");
    EXPECT_TRUE(ann->data()->hasKey("s"));
    // A goodbye is a sighting too: it moves the time on by the 60 seconds, and the address and
    // version are taken from it.
    EXPECT_EQ(ann->lastTimeSeenByMe, 1700000060);
    EXPECT_EQ(ann->version, "2.0.2");
}

TEST_F(TQdestinationListTest, TheGateRefusesNewsOlderThanADeletion) {
    open();
    directory->deletedNames().addName(QStringLiteral("Ann"), 1700000000);
    // This form of the call carries no time, which counts as 0 and is therefore older than any
    // recorded deletion.
    directory->addTCPIP(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"), true, QString(),
                        QString(), QString(), false); // time 0
    EXPECT_FALSE(directory->defined(QStringLiteral("Ann")));

    std::shared_ptr<TQdestination> d;
    // One second older than the deletion is still refused, and the pointer stays null.
    EXPECT_EQ(directory->makeIfNotDefined(QStringLiteral("Ann"), d, QString(), QString(), QString(),
                                          1699999999),
              TQdestinationList::kPrevDelete);
    EXPECT_EQ(d, nullptr);
    EXPECT_TRUE(events.isEmpty());

    // News of exactly the time of the deletion passes, so the gate refuses only what is strictly
    // older. Letting the user in also removes the deletion record, whatever the letter case of the
    // name.
    EXPECT_EQ(directory->makeIfNotDefined(QStringLiteral("ann"), d, QStringLiteral("mac"),
                                          QString(), QString(), 1700000000),
              TQdestinationList::kNew);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lastTimeSeenByAnyone, 1700000000);
    EXPECT_EQ(d->platform, "mac");
    EXPECT_FALSE(directory->deletedNames().defined(QStringLiteral("Ann")));
    // Time 0 is no obstacle any more, because the deletion record has gone and the user is held
    // again.
    EXPECT_EQ(
        directory->makeIfNotDefined(QStringLiteral("ANN"), d, QString(), QString(), QString(), 0),
        TQdestinationList::kUpdated);
}

TEST_F(TQdestinationListTest, NamesThatWouldSplitARecordNeverEnter) {
    open();
    net.setLevel(3);
    // Tabs separate the fields of a record and line ends separate the records, so a name with
    // either would break the file when it is read back. The last name is one character over the
    // limit of 63.
    for (const QString& name :
         {QStringLiteral("A\tnn"), QStringLiteral("Ann\r\n"), QStringLiteral("Ann\n"),
          QStringLiteral("Ann") + QChar(0), QString(64, u'x')}) {
        see(name, QStringLiteral("127.0.0.7"));
        std::shared_ptr<TQdestination> d;
        EXPECT_EQ(directory->makeIfNotDefined(name, d, QString(), QString(), QString(), 0),
                  TQdestinationList::kBadName);
    }
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    directory->changeName(QStringLiteral("Ann"), QStringLiteral("Bo\tb"), 1700000000);
    // The refused rename must leave Ann as she was: neither removed under the old name nor added
    // under the new one.
    EXPECT_EQ(directory->getAllNamesAsList(QString()).len(), 1);
    EXPECT_TRUE(directory->defined(QStringLiteral("Ann")));
    EXPECT_TRUE(net.has("TQdestinationList", "name refused: A\\x09nn"));
    EXPECT_TRUE(net.has("TQdestinationList", "name refused: Ann\\x00"));
    EXPECT_TRUE(net.has("TQdestinationList", "name refused: Bo\\x09b"));
    std::shared_ptr<TQdestination> longest;
    EXPECT_EQ(
        directory->makeIfNotDefined(QString(63, u'x'), longest, QString(), QString(), QString(), 0),
        TQdestinationList::kNew)
        << "63 characters are a name";
}

TEST_F(TQdestinationListTest, AServerThatStopsServingIsNobodysViaServerAnyMore) {
    open();
    see(QStringLiteral("Srv"), QStringLiteral("127.0.0.2"), QStringLiteral("s"));
    for (const char* name : {"Ann", "Ben"}) {
        directory->addTCPIP(QString::fromLatin1(name), QString(), false, QString(), QString(),
                            QString(), false);
    }
    // Written in lower case on purpose for the check below: the via server is compared with the
    // server's name without regard to letter case.
    entry("Ann")->setData(QStringLiteral("s"), QStringLiteral("srv"));
    entry("Ben")->setData(QStringLiteral("s"), QStringLiteral("Other"));

    // The flags still contain s, so Srv goes on serving and Ann keeps her via server.
    see(QStringLiteral("Srv"), QStringLiteral("127.0.0.2"), QStringLiteral("sx"));
    EXPECT_EQ(entry("Ann")->getData("s"), "srv");
    EXPECT_EQ(writer->writes, 0);

    // Now the s is gone from the flags. Users reached through Srv lose their via server, those
    // with another one keep it, and all of this ends in a single write.
    directory->addTCPIP(QStringLiteral("Srv"), QStringLiteral("127.0.0.2"), true,
                        QStringLiteral("mac"), QStringLiteral("3.0"), QStringLiteral("x"), true);
    EXPECT_EQ(entry("Ann")->getData("s"), "");
    EXPECT_EQ(entry("Ben")->getData("s"), "Other");
    EXPECT_EQ(writer->writes, 1);
    EXPECT_EQ(entry("Srv")->flags, "x");
    EXPECT_EQ(entry("Srv")->version, "3.0");
    EXPECT_EQ(entry("Srv")->platform, ""); // a known user's platform never changes
}

TEST_F(TQdestinationListTest, AnEmptyAddressLeavesAUserUnreachable) {
    open();
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    see(QStringLiteral("Ann"), QString());
    EXPECT_EQ(entry("Ann")->TCPIPdest().ipAddr(), "");
    // The availability flag alone is not enough: isAvailable also wants an address.
    EXPECT_TRUE(entry("Ann")->TCPIPdest().available());
    EXPECT_FALSE(directory->isAvailable(QStringLiteral("Ann")));
}

TEST_F(TQdestinationListTest, SetUnavailableSavesAndTellsOnlyOfUsersThatWereAvailable) {
    open();
    directory->setUnavailable(QStringLiteral("Nobody"));
    // An unknown name causes neither a user nor a write.
    EXPECT_EQ(writer->writes, 0);

    directory->addTCPIP(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"), true, QString(),
                        QString(), QString(), false); // flag set, never seen
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.8"));
    events.clear();
    // Ann has the flag and an address but was never seen by this node, so she did not count as
    // available and nobody is told. Her status is still set to 2 and saved.
    directory->setUnavailable(QStringLiteral("Ann"));
    directory->setUnavailable(QStringLiteral("ben"));
    EXPECT_EQ(events, QStringList{"changed ben 2"});
    EXPECT_EQ(writer->writes, 2);
    EXPECT_EQ(entry("Ann")->getStatus(), "2");
}

TEST_F(TQdestinationListTest, SightingsAreSavedOnceWhenTheLoopTurnsAndOnlyWhenARecordChanged) {
    open();
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    directory->saveSoon();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.8"));
    directory->saveSoon();
    // saveSoon only marks the save as due. Nothing is written until the event loop turns, so two
    // requests end in one write.
    EXPECT_EQ(writer->writes, 0);
    // Turns the event loop until the condition holds; the 30 seconds are only an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([this] { return writer->writes > 0; }, 30000));
    EXPECT_EQ(writer->writes, 1);
    EXPECT_TRUE(fileBytes(path("users")).contains("Ben\r\n"));

    // Seen again in the same second at the same address: no record changed, nothing is due.
    see(QStringLiteral("ann"), QStringLiteral("127.0.0.7"));
    directory->saveSoon();
    QCoreApplication::processEvents();
    EXPECT_EQ(writer->writes, 1);
    // One second is enough to change the time of the last sighting, and with it the record, so
    // this time a save is due.
    clock.advanceSeconds(1);
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.8"));
    directory->saveSoon();
    ASSERT_TRUE(QTest::qWaitFor([this] { return writer->writes > 1; }, 30000));
    open();
    EXPECT_EQ(entry("Ben")->lastTimeSeenByMe, 1700000001);

    // A save still due when the directory goes is done then.
    see(QStringLiteral("Cal"), QStringLiteral("127.0.0.9"));
    directory->saveSoon();
    // The latest open() brought a new writer that counts from zero, so the single write below is
    // the one made while the directory is closing.
    const auto closingWriter = writer;
    directory.reset();
    EXPECT_EQ(closingWriter->writes, 1);
    open();
    EXPECT_NE(entry("Cal"), nullptr);
}

TEST_F(TQdestinationListTest, ResetMakesEverybodyUnavailableInMemoryOnly) {
    open().setDefault(true);
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    // Saved first, so that the comparison at the end shows whether reset itself touched the file.
    directory->save();
    const QByteArray saved = fileBytes(path("users"));
    events.clear();
    directory->reset();
    // A refresh with an empty name concerns the whole list; it is told once and not for each user.
    EXPECT_EQ(events, QStringList{"refresh "});
    EXPECT_EQ(entry("Oli")->getStatus(), "2");
    EXPECT_EQ(entry("Ann")->getStatus(), "2");
    EXPECT_EQ(fileBytes(path("users")), saved);
}

TEST_F(TQdestinationListTest, DeletionRecordsTheTimeDropsTheNoteAndRefreshesOnlyForHeldNames) {
    open();
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    directory->privateNotes().writeNote(QStringLiteral("Ann"), QStringLiteral("nice"));
    // Zed has a note but is not in the directory, which separates the two effects of a deletion:
    // the bookkeeping and the refresh.
    directory->privateNotes().writeNote(QStringLiteral("Zed"), QStringLiteral("gone"));
    events.clear();

    directory->deleteKey(QStringLiteral("Zed"), 1700000100, true);
    EXPECT_TRUE(events.isEmpty());
    // The time is recorded even for a name that is not held, so that older news of it from
    // elsewhere is refused later.
    EXPECT_EQ(directory->deletedNames().deletionTime(QStringLiteral("Zed")), 1700000100);
    EXPECT_FALSE(directory->privateNotes().defined(QStringLiteral("Zed")));

    directory->deleteKey(QStringLiteral("ann"), 1700000200, true);
    EXPECT_EQ(events, QStringList{"refresh "});
    EXPECT_FALSE(directory->defined(QStringLiteral("Ann")));
    EXPECT_FALSE(directory->privateNotes().defined(QStringLiteral("Ann")));
    EXPECT_EQ(writer->writes, 0); // the node saves after a deletion
}

TEST_F(TQdestinationListTest, RenamingReplacesTheTargetAndRenamesTheViaServers) {
    open();
    see(QStringLiteral("Srv"), QStringLiteral("127.0.0.2"), QStringLiteral("s"));
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    see(QStringLiteral("Bob"), QStringLiteral("127.0.0.8"));
    entry("Ann")->setData(QStringLiteral("s"), QStringLiteral("Srv"));
    directory->privateNotes().writeNote(QStringLiteral("Srv"), QStringLiteral("note"));
    // An old deletion record of the new name, which the rename has to clear; left in place, it
    // could make the gate refuse news of the renamed user.
    directory->deletedNames().addName(QStringLiteral("BOB"), 1600000000);
    events.clear();

    directory->changeName(QStringLiteral("Srv"), QStringLiteral("BOB"), 1700000300);
    EXPECT_EQ(events, QStringList{"refresh "});
    // Three users less the replaced Bob. The renamed one goes to the end, behind Ann, which is why
    // key 1 is BOB.
    EXPECT_EQ(directory->getAllNamesAsList(QString()).len(), 2);
    EXPECT_EQ(entry("bob")->TCPIPdest().ipAddr(), "127.0.0.2");
    EXPECT_EQ(entry("bob")->name, "BOB");
    EXPECT_EQ(directory->nthKey(1), "BOB");
    EXPECT_EQ(entry("Ann")->getData("s"), "BOB");
    // The note is dropped and not carried over to the new name.
    EXPECT_FALSE(directory->privateNotes().defined(QStringLiteral("Srv")));
    EXPECT_FALSE(directory->privateNotes().defined(QStringLiteral("BOB")));
    // The old name is treated as deleted at the time of the rename, so older news cannot bring it
    // back.
    EXPECT_EQ(directory->deletedNames().deletionTime(QStringLiteral("Srv")), 1700000300);
    EXPECT_FALSE(directory->deletedNames().defined(QStringLiteral("BOB")));

    events.clear();
    directory->changeName(QStringLiteral("Nobody"), QStringLiteral("Other"), 1700000400);
    EXPECT_TRUE(events.isEmpty());
    // Even when nobody was there to rename, the old name is recorded as deleted, though without an
    // event.
    EXPECT_TRUE(directory->deletedNames().defined(QStringLiteral("Nobody")));
}

TEST_F(TQdestinationListTest, TheRenamedUsersProgramSpeakingUnderItsOldNameIsTheRenamedUser) {
    open();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    directory->changeName(QStringLiteral("Ben"), QStringLiteral("Bert"),
                          double(clock.utcSeconds()));
    EXPECT_EQ(directory->renamedTo(QStringLiteral("BEN")), "Bert");
    // Now the news is newer than the deletion time of the old name, so the gate alone would let a
    // second Ben in. Only the remembered rename and the matching address prevent that.
    clock.advanceSeconds(5);

    // His mail sent before the rename reached him, from where he is.
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(entry("Ben"), nullptr) << "no second user of the old name";
    EXPECT_EQ(entry("Bert")->lastTimeSeenByMe, double(clock.utcSeconds()));

    // Somebody else, elsewhere, who takes the old name is a user of his own.
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.5"));
    ASSERT_NE(entry("Ben"), nullptr);
    // Once somebody else holds the old name, it no longer leads to Bert, and deleting that second
    // Ben does not bring the link back.
    EXPECT_EQ(directory->renamedTo(QStringLiteral("Ben")), "");

    directory->deleteKey(QStringLiteral("Ben"), double(clock.utcSeconds()), true);
    EXPECT_EQ(directory->renamedTo(QStringLiteral("Ben")), "");

    // Renamed once more, each old name leads to the latest.
    see(QStringLiteral("Cal"), QStringLiteral("127.0.0.3"));
    directory->changeName(QStringLiteral("Cal"), QStringLiteral("Carl"), 0);
    directory->changeName(QStringLiteral("Carl"), QStringLiteral("Carlo"), 0);
    // The first rename is carried forward by the second: Cal leads straight to Carlo, not to Carl.
    // The name in use leads nowhere and gives an empty text.
    EXPECT_EQ(directory->renamedTo(QStringLiteral("Cal")), "Carlo");
    EXPECT_EQ(directory->renamedTo(QStringLiteral("Carl")), "Carlo");
    EXPECT_EQ(directory->renamedTo(QStringLiteral("Carlo")), "");
}

TEST_F(TQdestinationListTest, ClearListKeepsOnlyTheLocalUser) {
    open().setDefault(true);
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.8"));
    events.clear();
    directory->clearList();
    EXPECT_EQ(directory->len(), 1);
    EXPECT_TRUE(directory->defined(QStringLiteral("Oli")));
    // Each cleared user is recorded as deleted at the current time, but the observers get only one
    // refresh for all of them.
    EXPECT_EQ(directory->deletedNames().deletionTime(QStringLiteral("Ben")), 1700000000);
    EXPECT_EQ(events, QStringList{"refresh "});
}

TEST_F(TQdestinationListTest, RecentAddressesListUnreachableUsersOnce) {
    open();
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    struct Known {
        const char* name;
        const char* address;
    };
    // Cal has no address, and Eve shares Ben's, so these four add only two addresses. Ann is
    // available and is left out.
    for (const Known& known :
         {Known{"Ben", "127.0.0.8"}, {"Cal", ""}, {"Dan", "127.0.0.9"}, {"Eve", "127.0.0.8"}}) {
        directory->addTCPIP(QString::fromLatin1(known.name), QString::fromLatin1(known.address),
                            false, QString(), QString(), QString(), false);
    }
    Dictionary addresses;
    addresses.setValue(QStringLiteral("127.0.0.1"), qint32(0));
    directory->getRecentIPList(addresses);
    EXPECT_EQ(addresses.keys(), (QStringList{"127.0.0.1", "127.0.0.8", "127.0.0.9"}));
    // The value is the position of the address in the dictionary. The entry put in beforehand has
    // 0, so the third key gets 2.
    EXPECT_EQ(addresses.value("127.0.0.9").toInteger(), 2);

    list available;
    directory->getAvailableList(available);
    ASSERT_EQ(available.len(), 1);
    // The list holds the directory's own entry and not a copy.
    EXPECT_EQ(available.get(0).objectAs<TQdestination>(), entry("Ann"));
}

TEST_F(TQdestinationListTest, AServerOnTheListIsAnyUserWithTheServerFlag) {
    open();
    EXPECT_TRUE(directory->noServerOnList());
    directory->setDefault(true);
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    EXPECT_TRUE(directory->noServerOnList());
    // The own user counts as a server as well, and the flag is looked up at each call, so setting
    // it directly on the entry is enough.
    entry("Oli")->flags = QStringLiteral("s");
    EXPECT_FALSE(directory->noServerOnList());
    const list others = directory->getAllNamesAsList(QStringLiteral("oli"));
    ASSERT_EQ(others.len(), 1);
    EXPECT_EQ(others.get(0).toText(), "Ann");
}

TEST_F(TQdestinationListTest, AnObserverThatGoesWithItsRegistrationIsNeverToldAgain) {
    open();
    auto window = std::make_unique<testing::RecordingStatusClient>(events, QStringLiteral("w:"));
    Registration windowHears = directory->registerDestinationStatusClientScoped(window.get());
    testing::RecordingStatusClient last(events, QStringLiteral("3:"));
    const Registration lastHears = directory->registerDestinationStatusClientScoped(&last);
    directory->refreshStatusClients(QString());
    // The fixture's own observer was registered first and writes without a prefix.
    EXPECT_EQ(events, (QStringList{"refresh ", "w:refresh ", "3:refresh "}));

    // The window forgot to unregister; its registration went with it.
    windowHears = Registration();
    // The client is destroyed only after its registration has ended. The other way round, the
    // directory would hold a pointer to a destroyed object in between.
    window.reset();
    events.clear();
    directory->refreshStatusClients(QString());
    EXPECT_EQ(events, (QStringList{"refresh ", "3:refresh "})) << "the others keep their order";

    Registration outliving = directory->registerDestinationStatusClientScoped(&last);
    // The fixture's own registration is ended before the directory goes. The one held in lastHears
    // outlives it, as outliving does.
    observing.reset();
    directory.reset();
    outliving.reset(); // its directory is gone: nothing to do
    EXPECT_FALSE(outliving.isActive());
}

TEST_F(TQdestinationListTest, ObserversHearInRegistrationOrderAndLeaveWhenTheyAsk) {
    open();
    testing::RecordingStatusClient second(events, QStringLiteral("2:"));
    testing::RecordingStatusClient third(events, QStringLiteral("3:"));
    directory->registerDestinationStatusClient(&second);
    directory->registerDestinationStatusClient(&third);
    // The first to hear closes the third one's window.
    observer.onEvent = [&] { directory->unregisterDestinationStatusClient(&third); };
    directory->refreshStatusClients(QString());
    // The third observer leaves in the middle of a round and is not told in that same round.
    // Whoever changes the loop that tells them must allow for observers disappearing during a
    // call.
    EXPECT_EQ(events, (QStringList{"refresh ", "2:refresh "}));

    observer.onEvent = nullptr;
    directory->unregisterDestinationStatusClient(&third); // not registered: ignored
    // Registering the same client again is not filtered out: it is told once for each
    // registration.
    directory->registerDestinationStatusClient(&second);
    events.clear();
    see(QStringLiteral("Ann"), QStringLiteral("127.0.0.7"));
    EXPECT_EQ(events, (QStringList{"refresh Ann", "2:refresh Ann", "2:refresh Ann"}));
    // One call for each of the two registrations; after them the client hears nothing more.
    directory->unregisterDestinationStatusClient(&second);
    directory->unregisterDestinationStatusClient(&second);
    events.clear();
    directory->notifyStatusClients(QStringLiteral("Ann"));
    // A name the directory does not hold has no status to tell, so no event follows.
    directory->notifyStatusClients(QStringLiteral("Nobody"));
    EXPECT_EQ(events, QStringList{"changed Ann 1"});
}

} // namespace
} // namespace pax
