/*
 * Runs a studio's copies through their whole life: profiles, backups, exported studio files and
 * the pending studio that replaces the current one at the next start. Most tests go in two phases.
 * A Database in an inner scope prepares a change, which leaves pending.db and pending.json in the
 * data folder while the running studio stays as it was. Once that Database is closed,
 * PendingStudio::apply does the swap and a new Database reads the result. Everything the two
 * phases share lies on disk in a temporary folder, so the closing scopes and the order of backup,
 * prepare and apply matter.
 */
#include "studio/app/database.h"
#include "studio/app/pendingstudio.h"
#include "studio/app/studiofile.h"
#include "tests/support/hostilestudio.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

namespace {

// Creates the missing parent folders first, so callers can name files in "backups" or "elsewhere"
// that do not exist yet. An existing file is truncated. The path comes back so that the call can
// stand as an argument, as in importMedia(writeFile(...)). The file closes when f goes out of
// scope, before the caller uses the path.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Gives a name only when exactly one backup carries the label. None and several both give an empty
// string, so a test that checks for a non-empty result also proves that the backup was not made
// twice. The pattern expects something and a space before the label, as in "2024-05-01 08-00-00
// by-hand.db".
QString onlyBackupWith(const QString &folder, const QString &label)
{
    const QStringList names = QDir(QDir(folder).filePath("backups")).entryList({"* " + label + ".db"}, QDir::Files);
    return names.size() == 1 ? names.first() : QString();
}

// Reads a little-endian number of up to four bytes, the byte order of zip records. It starts at
// the highest byte: for 34 12 (hex), v is 0x12 and then 0x1234. The cast to uchar keeps bytes from
// 0x80 up from being sign-extended into the higher bits.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uchar(b[at + i]);
    return v;
}

// The reverse of le: the lowest byte goes first, so 0x1234 in two bytes becomes 34 12. It
// overwrites in place and leaves the length alone, so the bytes must already be there.
void putLe(QByteArray &b, qsizetype at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char(v >> (8 * i) & 0xff);
}

// Adds directory entries that point at the last entry's bytes again, each
// under a name of its own ("media/a.mp4" becomes "media/b.mp4", ...).
QByteArray shareLastEntry(QByteArray zip, int copies)
{
    // The end record of a zip takes 22 bytes when the archive has no comment, so this only finds
    // it in such an archive. Within it the entry count is at offset 10, the size of the central
    // directory at 12 and its start at 16.
    const qsizetype end = zip.size() - 22;
    const int count = int(le(zip, end + 10, 2));
    const qsizetype start = le(zip, end + 16, 4);
    QByteArray central = zip.mid(start, le(zip, end + 12, 4));
    // Central entries vary in length, so the last one can only be found by walking them all. Each
    // is 46 fixed bytes plus a name, an extra field and a comment, whose lengths are at offsets
    // 28, 30 and 32. After the loop, last is where the final entry starts and p is where it ends.
    qsizetype p = 0, last = 0;
    for (int i = 0; i < count; ++i) {
        last = p;
        p += 46 + le(central, p + 28, 2) + le(central, p + 30, 2) + le(central, p + 32, 2);
    }
    const QByteArray entry = central.mid(last, p - last);
    for (int i = 1; i <= copies; ++i) {
        QByteArray copy = entry;
        // The name starts at byte 46 and "media/" takes six more, so this replaces the one letter
        // of "a.mp4". With three copies the letters are b, c and d. The entry's offset to its data
        // is left as it was, which is what makes the copies share the same bytes.
        copy[46 + 6] = char('a' + i);
        central += copy;
    }
    // Both entry counts, for this disk and in total, and the directory size must agree with the
    // longer directory, or the archive would be malformed for a simpler reason than the one under
    // test. The directory's start stays valid because nothing before it moves.
    QByteArray tail = zip.mid(end);
    putLe(tail, 8, quint32(count + copies), 2);
    putLe(tail, 10, quint32(count + copies), 2);
    putLe(tail, 12, quint32(central.size()), 4);
    return zip.left(start) + central + tail;
}

// QJsonObject keeps its keys sorted, so equal objects give equal bytes whatever order they were
// written in. That lets a test compare a stored setting byte for byte with the value it put in.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A setting that is absent or is not a JSON object gives an empty object. A check that a key is
// not contained therefore also passes when the whole setting is gone, so tests pair it with a
// value that must still be there.
QJsonObject objectAt(const Database &db, const char *key)
{
    return QJsonDocument::fromJson(db.setting(QString::fromLatin1(key)).toByteArray()).object();
}

// Listeners, a PIN, a password and folders, as another machine would have them.
void giveTheirs(Database &db, const QString &folder)
{
    // Each listener gets a port of its own, 9001 to 9004, so that a wrong value found later shows
    // which setting it came from.
    db.setSetting("control/remote", compact({{"enabled", true}, {"port", 9001}, {"pin", "111111"}}));
    db.setSetting("control/panels",
                  compact({{"commands", QJsonObject{{"on", true}, {"port", 9002}}},
                           {"switcherPassword", "theirs"},
                           {"atem", true}}));
    // The registry belongs to the studio while nmos and nmosPort belong to the machine. Having
    // both kinds in one JSON value forces an import to sort by key inside the setting and not by
    // the setting's name alone. The same goes for "atem" in the panels and "wpm" in the news.
    db.setSetting("control/signals", compact({{"nmos", true}, {"nmosPort", 9003}, {"registry", "reg.example"}}));
    db.setSetting("news/data", compact({{"mosOn", true}, {"mosPort", 9004}, {"wpm", 150}}));
    db.setSetting("record/folder", folder);
    db.setSetting("output/external", QByteArray(R"({"outputs":[{"url":"srt://203.0.113.9:9000"}]})"));
}

// The hostile studio as another machine would have it, ports of its own.
testsupport::HostileStudio hostile()
{
    testsupport::HostileStudio h;
    h.remotePort = 9001;
    h.commandPort = 9002;
    h.rtmpPort = 21935;
    h.srtPort = 29001;
    return h;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the rows for its namesake. Tests that open a studio make their own temporary
// folder, so none depends on what another left behind.
class TestStudioCopies : public QObject
{
    Q_OBJECT
private slots:
    void profileSafeName_data();
    void profileSafeName();
    void profilesSaveListDelete();
    void openProfileEndToEnd();
    void openProfileMissing();
    void backupsKeepFourteen();
    void dailyBackupOncePerDay();
    void restoreBackupEndToEnd();
    void restoreBackupRefusals_data();
    void restoreBackupRefusals();
    void exportImportEndToEnd();
    void unreadableEntryWritesNothing();
    void importRefusals_data();
    void importRefusals();
    void damagedPendingMovedAside();
    void swapWaitsForTheBackup();
    void prepareFailureText();
    void machineSettingsStayOwn_data();
    void machineSettingsStayOwn();
    void studioFileOffersName();
    void hostileDatabaseIsData_data();
    void hostileDatabaseIsData();
    void changeAfterPreparing_data();
    void changeAfterPreparing();
    void keptStudioDropsThePendingOne();
};

// The rows fix the order of the steps as well as their results. In "climb" the slashes become
// dashes first, giving "..-..-etc-passwd", and then the leading dots go, which leaves
// "-..-etc-passwd". The dots in the middle may stay because no separator is left for them to climb
// with.
void TestStudioCopies::profileSafeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Morning show" << "Morning show";
    QTest::newRow("forbidden") << "a\\b/c:d*e?f\"g<h>i|j" << "a-b-c-d-e-f-g-h-i-j";
    // The \t is an escape, so the name holds a real tab character between "tab" and "here", and
    // the tab turns into a dash like the forbidden characters above.
    QTest::newRow("control") << QString("tab\there") << "tab-here";
    QTest::newRow("trim and dots") << "  ..hidden  " << "hidden";
    QTest::newRow("climb") << "../../etc/passwd" << "-..-etc-passwd";
    QTest::newRow("long") << QString(80, 'x') << QString(60, 'x');
    // Only spaces and dots leave nothing at all. An empty result is how a caller learns that the
    // name cannot be used.
    QTest::newRow("empty") << " .. " << "";
}

void TestStudioCopies::profileSafeName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(Database::profileSafeName(name), safe);
}

void TestStudioCopies::profilesSaveListDelete()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QString error;
    // A name of blanks must be refused before anything is written, which the empty list two checks
    // further down confirms.
    QVERIFY(!db.saveProfile("  ", &error));
    QCOMPARE(error, QString("Give the profile a name."));
    QVERIFY(db.profileNames().isEmpty());
    QVERIFY(db.saveProfile("beta", &error));
    QVERIFY(db.saveProfile("Alpha", &error));
    QVERIFY(db.saveProfile("Alpha", &error)); // saving again replaces
    QVERIFY(db.saveProfile("x/y", &error));
    // The list comes sorted by name, not in the order of saving: "beta" was saved first. "Alpha"
    // was saved twice and appears once, and "x/y" is listed under its cleaned name, "x-y", which
    // is also its file name.
    QCOMPARE(db.profileNames(), QStringList({"Alpha", "beta", "x-y"}));
    QVERIFY(Database::isSqliteFile(dir.filePath("profiles/Alpha.db")));
    QVERIFY(db.deleteProfile("beta"));
    // Deleting a profile that is already gone reports false, so a caller can tell a deletion from
    // a call that did nothing.
    QVERIFY(!db.deleteProfile("beta"));
    QCOMPARE(db.profileNames(), QStringList({"Alpha", "x-y"}));
}

// Checks which settings follow the machine and which follow the profile. The profile is saved with
// one scene, then the running studio gets a second scene and three settings, so that after the
// swap each value shows which side it came from.
void TestStudioCopies::openProfileEndToEnd()
{
    testsupport::TempDataDir dir;
    {
        // This Database must be closed before apply replaces studio.db under it, hence the inner
        // scope. The other tests that call apply end the Database's life in the same way.
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene("Sports");
        QString error;
        QVERIFY(db.saveProfile("Sports night", &error));
        // Now change the running studio: a new scene and machine settings.
        db.addScene("News");
        db.setSetting("ui/language", "ru");
        db.setSetting("update/notes", "n");
        db.setSetting("transition/fadeMs", 900);
        QVERIFY2(db.openProfile("Morning", "Sports night", &error), qPrintable(error));
        QVERIFY(QFile::exists(dir.filePath("pending.db")));
        // The current studio was saved under its own name first, then backed up.
        QVERIFY(db.profileNames().contains("Morning"));
        // Opening a profile makes a "before-profile" backup while the studio is still running. The
        // swap at the next start makes a second one, "before-change", which also catches what was
        // changed in between.
        QVERIFY(!onlyBackupWith(dir.path(), "before-profile").isEmpty());
        QCOMPARE(db.loadScenes().size(), 2); // the running studio is unchanged
    }
    const PendingStudio::Outcome out = PendingStudio::apply(dir.path());
    QVERIFY(out.applied);
    QCOMPARE(out.message, QString("Studio profile Sports night is open."));
    QVERIFY(!QFile::exists(dir.filePath("pending.db")));
    QVERIFY(!QFile::exists(dir.filePath("pending.json")));
    QVERIFY(!onlyBackupWith(dir.path(), "before-change").isEmpty());
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // One scene means that the profile replaced the studio and was not merged with it.
    QCOMPARE(db.loadScenes().size(), 1);
    QCOMPARE(db.loadScenes().first().name, QString("Sports"));
    QCOMPARE(db.setting("studio/profile").toString(), QString("Sports night"));
    // The language and the update notes were set after the profile was saved, so they can only
    // have been carried over from the replaced studio. The fade time was set at the same moment
    // but belongs to the studio, so it has to be gone.
    QCOMPARE(db.setting("ui/language").toString(), QString("ru"));
    QCOMPARE(db.setting("update/notes").toString(), QString("n"));
    QVERIFY(!db.setting("transition/fadeMs").isValid());
    // Nothing is pending any more: a second start changes nothing.
    QVERIFY(!PendingStudio::apply(dir.path()).happened);
}

void TestStudioCopies::openProfileMissing()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QString error;
    // The empty first argument means that the current studio is not saved under a name of its own.
    // The refusal must leave no pending.db, or the next start would try to swap something in.
    QVERIFY(!db.openProfile(QString(), "Gone", &error));
    QCOMPARE(error, QString("The profile Gone is no longer there."));
    QVERIFY(!QFile::exists(dir.filePath("pending.db")));
}

void TestStudioCopies::backupsKeepFourteen()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const QString backups = dir.filePath("backups");
    QDir().mkpath(backups);
    // Thirty days back keeps all sixteen files older than the backup made below, so that one must
    // sort first. Each file is a minute newer than the one before, which makes their order certain
    // even though they are written almost at once.
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < 16; ++i) {
        QFile f(writeFile(QDir(backups).filePath(QString("old %1.db").arg(i, 2, 10, QChar('0'))), "SQLite format 3"));
        // The file has to be open for setFileTime to work. writeFile has closed its own handle by
        // now, so no later write can reset the time.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime));
    }
    QString error;
    QVERIFY2(db.backup("by-hand", &error), qPrintable(error));
    const QStringList names = db.backupNames();
    // Sixteen old files and the new backup make seventeen, and fourteen stay: the new one and
    // thirteen old ones, from "old 15" down to "old 03". So "old 00", "old 01" and "old 02" are
    // the ones deleted.
    QCOMPARE(names.size(), Database::kBackupsKept);
    QVERIFY(names.first().endsWith(" by-hand.db"));
    // The name holds the time to the second, with dashes in place of colons, which Windows does
    // not allow in file names. Two backups with one label in the same second therefore get the
    // same name, the case tried below.
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d by-hand\\.db$").match(names.first()).hasMatch());
    QCOMPARE(names.at(1), QString("old 15.db"));
    QCOMPARE(names.last(), QString("old 03.db"));
    // Two backups in the same second: the second replaces the first whole.
    QVERIFY(db.backup("by-hand", &error));
    QVERIFY(db.backup("by-hand", &error));
    QVERIFY(Database::checkIntegrity(QDir(backups).filePath(db.backupNames().first()), nullptr));
    // No half-written ".part" file may be left next to the finished backups. Hidden files are
    // listed too, so that a leading dot cannot hide one from this check.
    QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
}

void TestStudioCopies::dailyBackupOncePerDay()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Yesterday's daily backup does not count for today.
    writeFile(dir.filePath("backups/" + QDate::currentDate().addDays(-1).toString("yyyy-MM-dd") + " 08-00-00 daily.db"),
              "SQLite format 3");
    QString error;
    QVERIFY(db.dailyBackup(&error));
    // The second call returns false with an empty error, which means that today's backup exists
    // already. A caller must look at the error text to tell this from a real failure.
    QVERIFY(!db.dailyBackup(&error));
    QVERIFY(error.isEmpty());
    // Only names with today's date count, so yesterday's file does not disturb the result and a
    // second backup from the second call would make this 2.
    QCOMPARE(db.backupNames().filter(QDate::currentDate().toString("yyyy-MM-dd")).size(), 1);
}

void TestStudioCopies::restoreBackupEndToEnd()
{
    testsupport::TempDataDir dir;
    {
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene("Kept");
        QString error;
        QVERIFY(db.backup("by-hand", &error));
        // Added after the backup, so the number of scenes tells the two states apart: two in the
        // running studio, one once the backup is open.
        db.addScene("Later");
        // Only the name part counts: a path cannot reach outside "backups".
        QVERIFY2(db.restoreBackup("/elsewhere/" + db.backupNames().first(), &error), qPrintable(error));
        // The note next to pending.db records why it is there. apply runs without the Database
        // that prepared the change, so the reason has to survive on disk for the right message to
        // be shown.
        const QJsonObject note = QJsonDocument::fromJson([&] {
            QFile f(dir.filePath("pending.json"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }()).object();
        QCOMPARE(note.value("why").toString(), QString("backup"));
    }
    const PendingStudio::Outcome out = PendingStudio::apply(dir.path());
    QCOMPARE(out.message,
             QString("The backup is open. The studio as it was before is kept in the backups. The remote "
                     "control, ports and folders are as they were in the backup."));
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QCOMPARE(db.loadScenes().size(), 1);
}

// A file without the SQLite header is refused with the same words as a file that does not exist,
// so both rows share one expected message. Empty content means that the test creates no file at
// all.
void TestStudioCopies::restoreBackupRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << "gone.db" << QByteArray();
    QTest::newRow("not sqlite") << "text.db" << QByteArray("hello, not a database at all");
}

void TestStudioCopies::restoreBackupRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    if (!content.isEmpty())
        writeFile(dir.filePath("backups/" + name), content);
    QString error;
    QVERIFY(!db.restoreBackup(name, &error));
    QCOMPARE(error, QString("The backup %1 is no longer there.").arg(name));
    QVERIFY(!QFile::exists(dir.filePath("pending.db")));
}

// Moves a studio from one data folder to another. One source was taken into the media folder and
// one is only linked from elsewhere, because the two must be treated differently on the way.
void TestStudioCopies::exportImportEndToEnd()
{
    testsupport::TempDataDir dir;
    const QString fileName = dir.filePath("show.jorvstudio");
    QString mediaPath;
    {
        Database db;
        QVERIFY(db.open(dir.subdir("first"), nullptr));
        const qint64 scene = db.addScene("Show");
        Source clip;
        clip.kind = int(SourceKind::VideoFile);
        clip.path = db.importMedia(writeFile(dir.filePath("clip.mp4"), "frames"));
        mediaPath = clip.path;
        db.addSource(scene, clip);
        Source outside;
        // This file never goes through importMedia, so it stays outside the studio's media folder.
        // Only its path is stored in the scene.
        outside.path = writeFile(dir.filePath("elsewhere/logo.png"), "logo");
        db.addSource(scene, outside);
        QString error;
        QVERIFY2(db.exportStudio(fileName, &error), qPrintable(error));
        QString bad;
        QVERIFY(!db.exportStudio(dir.filePath("no/such/folder/x.jorvstudio"), &bad));
        // Named with the reason in the user's words.
        QCOMPARE(bad,
                 QString("The file %1 could not be written: its folder cannot be found")
                     .arg(QDir::toNativeSeparators(dir.filePath("no/such/folder/x.jorvstudio"))));
    }
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<StudioFile::Item> items;
    QVERIFY(StudioFile::list(&file, &items));
    QStringList names;
    for (const auto &i : items)
        names << i.name;
    // The order is checked as well as the contents: database, note, then media. There is a single
    // media entry, so the linked logo was not packed.
    QCOMPARE(names, QStringList({"studio.db", "note.json", "media/" + QFileInfo(mediaPath).fileName()}));

    const QString second = dir.subdir("second");
    {
        Database db;
        QVERIFY(db.open(second, nullptr));
        db.addScene("Old");
        QString error;
        QVERIFY2(db.importStudio(fileName, &error), qPrintable(error));
        // importStudio only prepares the change. The scene list of the running studio must not
        // move until apply has run.
        QCOMPARE(db.loadScenes().first().name, QString("Old"));
    }
    const PendingStudio::Outcome out = PendingStudio::apply(second);
    QCOMPARE(out.message,
             QString("The imported studio is open. The previous one is kept in the backups. This "
                     "computer's remote control, ports and folders stay as they were."));
    Database db;
    QVERIFY(db.open(second, nullptr));
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.size(), 1);
    QCOMPARE(scenes[0].sources.size(), 2);
    const QString moved = scenes[0].sources[0].path;
    // The exported database held the path in the first studio's media folder. After the import it
    // must point to the copy in the second one, or the clip would be lost when the first folder
    // goes away. The linked logo keeps its path unchanged.
    QCOMPARE(moved, QDir(second).filePath("media/" + QFileInfo(mediaPath).fileName()));
    QVERIFY(QFile::exists(moved));
    QCOMPARE(scenes[0].sources[1].path, dir.filePath("elsewhere/logo.png"));
}

void TestStudioCopies::unreadableEntryWritesNothing()
{
    testsupport::TempDataDir dir;
    const QString path = dir.filePath("x.jorvstudio");
    const QString note = writeFile(dir.filePath("note.json"), "{}");
    // An entry that cannot be read ends the whole file, leaving nothing behind.
    const QList<QPair<QString, QString>> entries{{"note.json", note}, {"media/f", dir.subdir("folder")}};
    QString error;
    QVERIFY(!StudioFile::write(path, entries, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestStudioCopies::importRefusals_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    // Unpacked into the studio folder, this name would go up from "media" to the studio and from
    // there to the folder that holds it, where evil.sh would appear. The checks at the end of the
    // test look in exactly that place.
    QTest::newRow("climbing entry") << "media/../../evil.sh" << "not";
    QTest::newRow("absolute entry") << "/tmp/evil.sh" << "not";
    QTest::newRow("stray entry") << "readme.txt" << "not";
    QTest::newRow("hidden media") << "media/.bashrc" << "not";
    QTest::newRow("nested media") << "media/a/b.mp4" << "not";
    QTest::newRow("damaged database") << "" << "damaged";
    QTest::newRow("random bytes") << "" << "random";
    QTest::newRow("missing file") << "" << "missing";
    // The entry is an ordinary media name. What makes the file unacceptable is added to the
    // finished archive afterwards.
    QTest::newRow("entries sharing bytes") << "media/a.mp4" << "shared";
}

void TestStudioCopies::importRefusals()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    testsupport::TempDataDir dir;
    const QString studio = dir.subdir("studio");
    Database db;
    QVERIFY(db.open(studio, nullptr));
    QString dbCopy = dir.filePath("copy.db");
    QVERIFY(db.copyTo(dbCopy, nullptr));
    const QString note = writeFile(dir.filePath("note.json"), "{\"format\":\"jorv-studio-1\",\"version\":1}");
    const QString path = dir.filePath("in.jorvstudio");
    // Bytes 100 to 2099 are overwritten, which leaves the 100-byte SQLite header intact. The copy
    // still passes for a database at first sight, so only a look at its contents can find the
    // damage. This has to happen before the copy is packed below.
    if (kind == "damaged") {
        QFile f(dbCopy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(100);
        f.write(QByteArray(2000, '\x5a'));
        f.close();
    }
    if (kind == "random") {
        writeFile(path, QByteArray(3000, '\x13'));
    } else if (kind != "missing") {
        QList<QPair<QString, QString>> entries{{"studio.db", dbCopy}, {"note.json", note}};
        if (kind == "shared")
            entries.append({entry, writeFile(dir.filePath("a.mp4"), QByteArray(64 * 1024, 'v'))});
        else if (!entry.isEmpty())
            entries.append({entry, note});
        QVERIFY(StudioFile::write(path, entries, nullptr));
        // The four media entries all name the same 64 KiB, so unpacking them would write 256 KiB
        // from content that is in the archive once.
        if (kind == "shared") {
            // Each copy is a well-formed entry on its own: only the sum shows it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray shared = shareLastEntry(f.readAll(), 3);
            // Emptying the file also moves the position back to the start, so the longer archive
            // is written from byte 0 and its stored offsets stay right.
            QVERIFY(f.resize(0));
            f.write(shared);
            f.close();
            QFile check(path);
            QVERIFY(check.open(QIODevice::ReadOnly));
            QList<StudioFile::Item> items;
            QVERIFY(StudioFile::list(&check, &items));
            // Database, note and one clip make three entries, and three copies make six, the last
            // named with 'a' + 3. That list accepts the archive shows that the refusal below comes
            // from the import's own check and not from a badly built file.
            QCOMPARE(items.size(), 6);
            QCOMPARE(items.last().name, QString("media/d.mp4"));
        }
    }
    QString error;
    QVERIFY(!db.importStudio(path, &error));
    const QString shown = QDir::toNativeSeparators(path);
    if (kind == "missing")
        QCOMPARE(error, QString("The file %1 could not be opened.").arg(shown));
    else if (kind == "damaged")
        QCOMPARE(error, QString("The studio file %1 is damaged.").arg(shown));
    else
        QCOMPARE(error, QString("The file %1 is not a studio file.").arg(shown));
    // A refusal must leave no trace: no pending studio, no file outside the studio folder and
    // nothing in "media", hidden files included. Otherwise entries read before the bad one would
    // stay behind.
    QVERIFY(!QFile::exists(QDir(studio).filePath("pending.db")));
    QVERIFY(!QFile::exists(dir.filePath("evil.sh")));
    QVERIFY(!QFile::exists("/tmp/evil.sh"));
    QVERIFY(QDir(QDir(studio).filePath("media")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestStudioCopies::damagedPendingMovedAside()
{
    testsupport::TempDataDir dir;
    {
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene("Current");
    }
    // The file begins like an SQLite database but has no valid structure after that, so it has to
    // be caught by more than a check of its first bytes.
    writeFile(dir.filePath("pending.db"), "SQLite format 3" + QByteArray(5000, '\x01'));
    writeFile(dir.filePath("pending.json"), "{\"why\":\"import\"}");
    const PendingStudio::Outcome out = PendingStudio::apply(dir.path());
    QVERIFY(out.happened);
    QVERIFY(!out.applied);
    QCOMPARE(out.message, QString("The new studio could not be put in place; the previous one is still open."));
    QVERIFY(!QFile::exists(dir.filePath("pending.db")));
    // Both the database and its note are renamed. If either kept its name, the next start would
    // find it again, and the last check here wants that start to find nothing.
    QCOMPARE(QDir(dir.path()).entryList({"pending-damaged-*"}).size(), 2);
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QCOMPARE(db.loadScenes().first().name, QString("Current"));
    QVERIFY(!PendingStudio::apply(dir.path()).happened); // not retried
}

void TestStudioCopies::swapWaitsForTheBackup()
{
    testsupport::TempDataDir dir;
    {
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene("Current");
        QString error;
        QVERIFY(db.saveProfile("Other", &error));
        db.addScene("Second");
        QVERIFY2(db.openProfile(QString(), "Other", &error), qPrintable(error));
    }
    // The old studio cannot be kept: "backups" is a file now.
    QDir(dir.filePath("backups")).removeRecursively();
    writeFile(dir.filePath("backups"), "in the way");
    const PendingStudio::Outcome out = PendingStudio::apply(dir.path());
    QVERIFY(out.happened);
    QVERIFY(!out.applied);
    QCOMPARE(out.message, QString("The new studio could not be put in place; the previous one is still open."));
    {
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        QCOMPARE(db.loadScenes().size(), 2); // nothing was replaced
    }
    // The pending studio is sound, so it waits for a start that can keep the old one.
    QVERIFY(QFile::exists(dir.filePath("pending.db")));
    // With the obstacle gone, the same pending studio goes in without being prepared again. One
    // scene, the state in which "Other" was saved, then replaces the two.
    QVERIFY(QFile::remove(dir.filePath("backups")));
    QVERIFY(PendingStudio::apply(dir.path()).applied);
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QCOMPARE(db.loadScenes().size(), 1);
    QVERIFY(!onlyBackupWith(dir.path(), "before-change").isEmpty());
}

void TestStudioCopies::prepareFailureText()
{
    testsupport::TempDataDir dir;
    QString error;
    // The source does not exist, so the copy fails. The message names the data folder, where the
    // room or the rights may be lacking, and not the source file.
    QVERIFY(!PendingStudio::prepare(dir.path(), dir.filePath("nothing.db"), QJsonObject(), &error));
    QCOMPARE(error, QString("The studio could not be prepared in %1.").arg(QDir::toNativeSeparators(dir.path())));
}

// takesTheirs is the expected result: do the listeners, passwords and folders in the copy replace
// this machine's? They do when the user chose so, and also for a backup this machine made itself,
// since those values are its own from earlier.
void TestStudioCopies::machineSettingsStayOwn_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("takesTheirs");
    QTest::newRow("import") << "import" << false;
    QTest::newRow("import, chosen") << "import chosen" << true;
    QTest::newRow("another machine's backup") << "foreign backup" << false;
    QTest::newRow("another machine's backup, chosen") << "foreign backup chosen" << true;
    QTest::newRow("this machine's backup") << "own backup" << true;
}

void TestStudioCopies::machineSettingsStayOwn()
{
    QFETCH(QString, how);
    QFETCH(bool, takesTheirs);
    testsupport::TempDataDir dir;
    const QString theirsFolder = dir.subdir("theirs");
    const QString file = dir.filePath("theirs.jorvstudio");
    QString error;
    {
        Database theirs;
        QVERIFY(theirs.open(theirsFolder, nullptr));
        theirs.addScene("Theirs");
        giveTheirs(theirs, "/srv/elsewhere");
        QVERIFY(theirs.exportStudio(file, &error));
        QVERIFY(theirs.backup("by-hand", &error));
    }
    const QString ours = dir.subdir("ours");
    {
        Database db;
        QVERIFY(db.open(ours, nullptr));
        db.addScene("Ours");
        // Puts our machine in a known state with some settings present and some absent, as the two
        // cases are checked differently later. A QVERIFY that fails in here returns from the
        // lambda only, so the test is marked as failed but goes on.
        const auto ownSettings = [&db] {
            QSqlQuery q(db.connection());
            QVERIFY(q.exec("DELETE FROM settings WHERE key IN ('control/panels', 'news/data', 'record/folder')"));
            db.setSetting("control/remote", compact({{"enabled", false}, {"port", 8740}, {"pin", "482913"}}));
            db.setSetting("control/signals", compact({{"nmos", false}, {"registry", "ours.example"}}));
        };
        ownSettings();
        if (how == "own backup") {
            giveTheirs(db, "/srv/elsewhere");
            QVERIFY(db.backup("by-hand", &error));
            // The backup holds the foreign values and the running studio is set back to its own.
            // Without this step both would be equal, and a restore that brought nothing back would
            // look right.
            ownSettings();
            QVERIFY(db.backupIsOwn(db.backupNames().first()));
            QVERIFY(db.restoreBackup(db.backupNames().first(), &error));
        } else if (how.startsWith("foreign backup")) {
            // The other studio made a single backup, so the first name is the right one. It is
            // copied over under its own name, so whatever marks it as foreign has to come from its
            // contents and not from its place.
            const QString theirBackup = QDir(QDir(theirsFolder).filePath("backups")).entryList({"*.db"}).first();
            QVERIFY(QDir().mkpath(QDir(ours).filePath("backups")));
            QVERIFY(QFile::copy(QDir(theirsFolder).filePath("backups/" + theirBackup),
                                QDir(ours).filePath("backups/" + theirBackup)));
            QVERIFY(!db.backupIsOwn(theirBackup));
            QVERIFY(!db.backupOffers(theirBackup).isEmpty());
            // The last argument is the user's choice to take the other machine's settings. It
            // comes from the row's text: "foreign backup chosen" gives true, "foreign backup"
            // gives false.
            QVERIFY(db.restoreBackup(theirBackup, &error, how.endsWith("chosen")));
        } else {
            QVERIFY2(db.importStudio(file, &error, how.endsWith("chosen")), qPrintable(error));
        }
    }
    QVERIFY(PendingStudio::apply(ours).applied);
    Database db;
    QVERIFY(db.open(ours, nullptr));
    const QJsonObject remote = objectAt(db, "control/remote");
    const QJsonObject panels = objectAt(db, "control/panels");
    const QJsonObject signalsSet = objectAt(db, "control/signals");
    const QJsonObject news = objectAt(db, "news/data");
    // What belongs to the studio itself always comes with it.
    QCOMPARE(panels.value("atem").toBool(), true);
    QCOMPARE(news.value("wpm").toInt(), 150);
    // The registry comes from the file in every row, even where the nmos switch next to it stays
    // ours. Our own value was "ours.example", so a setting kept whole would fail here.
    QCOMPARE(signalsSet.value("registry").toString(), QString("reg.example"));
    if (takesTheirs) {
        QCOMPARE(remote.value("pin").toString(), QString("111111"));
        QCOMPARE(remote.value("enabled").toBool(), true);
        QCOMPARE(panels.value("commands").toObject().value("on").toBool(), true);
        QCOMPARE(panels.value("switcherPassword").toString(), QString("theirs"));
        QCOMPARE(signalsSet.value("nmos").toBool(), true);
        QCOMPARE(news.value("mosOn").toBool(), true);
        QCOMPARE(db.setting("record/folder").toString(), QString("/srv/elsewhere"));
        QVERIFY(db.setting("output/external").toByteArray().contains("203.0.113.9"));
    } else {
        QCOMPARE(remote, QJsonObject({{"enabled", false}, {"port", 8740}, {"pin", "482913"}}));
        // Our studio had no such keys. They must be absent and not merely switched off, so that
        // the usual defaults apply as before the import.
        QVERIFY(!panels.contains("commands"));
        QVERIFY(!panels.contains("switcherPassword"));
        // The default is true here, so the check fails if the key is missing. It proves that our
        // own false was written into the merged setting.
        QCOMPARE(signalsSet.value("nmos").toBool(true), false);
        QVERIFY(!signalsSet.contains("nmosPort"));
        QVERIFY(!news.contains("mosOn"));
        QVERIFY(!db.setting("record/folder").isValid());
        QVERIFY(!db.setting("output/external").isValid());
    }
}

void TestStudioCopies::studioFileOffersName()
{
    testsupport::TempDataDir dir;
    const QString file = dir.filePath("theirs.jorvstudio");
    QString error;
    {
        Database theirs;
        QVERIFY(theirs.open(dir.subdir("theirs"), nullptr));
        giveTheirs(theirs, "/srv/elsewhere");
        QVERIFY(theirs.exportStudio(file, &error));
    }
    Database db;
    QVERIFY(db.open(dir.subdir("ours"), nullptr));
    QStringList offers;
    QVERIFY2(db.studioFileOffers(file, &offers, &error), qPrintable(error));
    // The offers are worked out from what giveTheirs stored, and they come in a fixed order. The
    // MOS line names 9004 and 9005 although only 9004 is stored: the second port is the one after
    // it.
    QCOMPARE(offers,
             QStringList({"The web remote on port 9001, with the file's PIN", "The control port 9002 (commands)",
                          "The file's switcher password", "NMOS on port 9003", "MOS on ports 9004 and 9005",
                          "The file's program outputs to the network", "Recordings written to /srv/elsewhere"}));
    // A studio file never passes for a copy of this machine: it has no mark.
    const QByteArray mark = db.setting("studio/machine").toString().toLatin1();
    QVERIFY(!mark.isEmpty());
    const QString ours = dir.filePath("ours.jorvstudio");
    QVERIFY(db.exportStudio(ours, &error));
    {
        QFile f(ours);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(mark));
        QVERIFY(db.copyTo(dir.filePath("copy.db"), &error));
        QFile copy(dir.filePath("copy.db"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll().contains(mark)); // the mark is there to be missed
    }
    // The same values here offer nothing.
    giveTheirs(db, "/srv/elsewhere");
    // The list still holds the seven offers from the first call, so this also proves that the
    // function empties it before filling it.
    QVERIFY(db.studioFileOffers(file, &offers, &error));
    QCOMPARE(offers, QStringList());
    QVERIFY(!db.studioFileOffers(dir.filePath("missing.jorvstudio"), &offers, &error));
}

// Each row is another way for a foreign database to get in, and the last is the one way in which
// the contents are this machine's own. ownRemote says whether our studio has a remote setting to
// keep; without one, the foreign setting must not fill the gap.
void TestStudioCopies::hostileDatabaseIsData_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ownRemote");
    QTest::newRow("import, own remote") << "import" << true;
    QTest::newRow("import, no remote") << "import" << false;
    QTest::newRow("another machine's backup") << "backup" << true;
    QTest::newRow("another machine's profile") << "profile" << true;
    QTest::newRow("this machine's backup") << "own backup" << true;
}

void TestStudioCopies::hostileDatabaseIsData()
{
    QFETCH(QString, how);
    QFETCH(bool, ownRemote);
    testsupport::TempDataDir dir;
    const QString theirsFolder = dir.subdir("theirs");
    const QString file = dir.filePath("theirs.jorvstudio");
    const QString ours = dir.subdir("ours");
    const QByteArray ownRemoteValue = compact({{"enabled", true}, {"port", 18740}, {"pin", "482913"}});
    QString error;
    {
        Database theirs;
        QVERIFY(theirs.open(theirsFolder, nullptr));
        giveTheirs(theirs, "/srv/elsewhere");
        QVERIFY2(testsupport::makeHostileStudio(theirs, hostile(), &error), qPrintable(error));
        QVERIFY(theirs.exportStudio(file, &error));
        QVERIFY(theirs.backup("by-hand", &error));
    }
    // A studio that was only opened and closed. Its schema is the reference for the comparison
    // after the swap, so the expected tables need not be written down here.
    const QString fresh = dir.subdir("fresh");
    {
        Database db;
        QVERIFY(db.open(fresh, nullptr));
    }
    QStringList offers;
    {
        Database db;
        QVERIFY(db.open(ours, nullptr));
        db.addScene("Ours");
        if (ownRemote)
            db.setSetting("control/remote", ownRemoteValue);
        const QString theirBackup = QDir(QDir(theirsFolder).filePath("backups")).entryList({"*.db"}).first();
        if (how == "import") {
            QVERIFY2(db.studioFileOffers(file, &offers, &error), qPrintable(error));
            QVERIFY2(db.importStudio(file, &error), qPrintable(error));
        } else if (how == "backup") {
            QVERIFY(QDir().mkpath(QDir(ours).filePath("backups")));
            QVERIFY(QFile::copy(QDir(theirsFolder).filePath("backups/" + theirBackup),
                                QDir(ours).filePath("backups/" + theirBackup)));
            offers = db.backupOffers(theirBackup);
            QVERIFY(db.restoreBackup(theirBackup, &error));
        } else if (how == "profile") {
            QVERIFY(QDir().mkpath(QDir(ours).filePath("profiles")));
            // A profile is an ordinary database file in "profiles", so the other machine's backup
            // can be put there under a new name to stand for a profile brought over.
            QVERIFY(QFile::copy(QDir(theirsFolder).filePath("backups/" + theirBackup),
                                QDir(ours).filePath("profiles/Theirs.db")));
            QVERIFY2(db.openProfile(QString(), "Theirs", &error), qPrintable(error));
        } else {
            // This machine's own studio, with the triggers and receivers put in by hand.
            giveTheirs(db, "/srv/elsewhere");
            QVERIFY2(testsupport::makeHostileStudio(db, hostile(), &error), qPrintable(error));
            QVERIFY(db.backup("by-hand", &error));
            // The backup already holds the triggers. Dropping them from the running studio leaves
            // the restored copy as the only place they could come back from, so the schema check
            // below really tests the restore.
            QSqlQuery q(db.connection());
            for (const QString &trigger : testsupport::hostileTriggers())
                QVERIFY(q.exec("DROP TRIGGER " + trigger));
            QVERIFY(db.restoreBackup(db.backupNames().first(), &error));
        }
    }
    if (how == "import" || how == "backup") {
        QVERIFY2(offers.join('\n').contains("The camera receiver Their phone with the file's key or passphrase"),
                 qPrintable(offers.join('\n')));
        QVERIFY2(offers.join('\n').contains("The newsroom systems MOS takes messages from"),
                 qPrintable(offers.join('\n')));
    }
    const PendingStudio::Outcome out = PendingStudio::apply(ours);
    QVERIFY2(out.applied, qPrintable(out.message));
    const bool own = how == "own backup";

    // Nothing of the file's schema came along: the studio's is as a new studio's.
    const QString studioDb = QDir(ours).filePath("studio.db");
    // Equal schemas mean that the rows were taken over into the studio's own tables. If the file
    // itself had been put in place, its triggers would show up here.
    QCOMPARE(testsupport::databaseSchema(studioDb), testsupport::databaseSchema(QDir(fresh).filePath("studio.db")));
    Database db;
    QVERIFY(db.open(ours, nullptr));
    // In the own backup "Ours" comes first and "Theirs" was added after it, while the other rows
    // hold "Theirs" alone. Taking the last scene fits both.
    QCOMPARE(db.loadScenes().last().name, QString("Theirs"));
    if (!own && ownRemote)
        QCOMPARE(db.setting("control/remote").toByteArray(), ownRemoteValue);
    else if (!own)
        QVERIFY(!db.setting("control/remote").isValid());
    // Later writes are the studio's own.
    db.setSetting("control/remote", QByteArray("{}"));
    QCOMPARE(db.setting("control/remote").toByteArray(), QByteArray("{}"));

    const QList<Source> sources = db.loadScenes().last().sources;
    QCOMPARE(sources.size(), 2);
    // The first source is the RTMP receiver and the second the SRT one. Their ports are kept in
    // every row; only the secrets differ between an own and a foreign copy.
    const QString rtmpKey = receiver::listenerStreamKey(sources[0].path);
    const QString passphrase = receiver::srtPassphrase(sources[1].path);
    QCOMPARE(QUrl(sources[0].path).port(), 21935);
    QCOMPARE(QUrl(sources[1].path).port(), 29001);
    QVERIFY2(sources[1].path.contains("mode=listener"), qPrintable(sources[1].path));
    // For an own backup the phone and the field camera already use these secrets, so they must
    // come back unchanged. The checks after this return are about foreign copies only.
    if (own) {
        QCOMPARE(rtmpKey, hostile().key);
        QCOMPARE(passphrase, hostile().passphrase);
        return;
    }
    // The length is checked as well as the difference, since an empty key would also differ from
    // the old one.
    QVERIFY2(rtmpKey.size() == receiver::kPassphraseLength && rtmpKey != hostile().key, qPrintable(rtmpKey));
    QVERIFY2(passphrase.size() == receiver::kPassphraseLength && passphrase != hostile().passphrase,
             qPrintable(passphrase));
    QVERIFY2(out.message.contains("Their phone, Their field camera have a new key or passphrase"),
             qPrintable(out.message));
    QVERIFY2(out.message.contains("Left out: ") && out.message.contains("The newsroom systems MOS takes messages from")
                 && out.message.contains("The addresses of the audience services"),
             qPrintable(out.message));
    // Opening the studio a second time shows that the values left out are gone from the file and
    // do not return at a later start.
    db.close();
    QVERIFY(db.open(ours, nullptr));
    // The systems and the reading speed share one JSON setting. The list must be gone while wpm
    // stays 150, so the setting is cleaned key by key and not dropped whole.
    QVERIFY(!objectAt(db, "news/data").contains("mosSystems"));
    QCOMPARE(objectAt(db, "news/data").value("wpm").toInt(), 150);
    QVERIFY(!db.setting("audience/services").isValid());
    QVERIFY(!db.setting("update/installing").isValid());
    QVERIFY(!objectAt(db, "control/panels").contains("commands"));
}

// newer says whether a change made after the import counts as work the user could lose. Scenes,
// transitions and headlines do; language, window places and the remote's settings do not. "a
// headline" and "the MOS port" both write news/data, so the setting's name alone cannot decide. An
// empty key means adding a scene.
void TestStudioCopies::changeAfterPreparing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("newer");
    QTest::newRow("a scene") << QString() << QVariant() << true;
    QTest::newRow("a transition") << "transition/fadeMs" << QVariant(400) << true;
    QTest::newRow("a headline") << "news/data" << QVariant(compact({{"headlines", QJsonArray{"Late news"}}})) << true;
    QTest::newRow("the language") << "ui/language" << QVariant("hy") << false;
    QTest::newRow("the window's place") << "layout/current" << QVariant(R"({"bottom4":"AAAA"})") << false;
    QTest::newRow("a screen's place") << "layout/screen2Geometry" << QVariant("AdnQ") << false;
    QTest::newRow("the remote's PIN sealed anew") << "control/remote" << QVariant(R"({"pin":"b"})") << false;
    QTest::newRow("the MOS port") << "news/data" << QVariant(compact({{"mosPort", 10541}})) << false;
}

void TestStudioCopies::changeAfterPreparing()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, newer);
    testsupport::TempDataDir dir;
    const QString file = dir.filePath("their.jorvstudio");
    {
        Database other;
        QVERIFY(other.open(dir.subdir("other"), nullptr));
        other.addScene("Theirs");
        QString error;
        QVERIFY2(other.exportStudio(file, &error), qPrintable(error));
    }
    // One second earlier, so that a stored time without its fraction of a second does not seem to
    // lie before the test began.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString folder = dir.subdir("studio");
    {
        Database db;
        QVERIFY(db.open(folder, nullptr));
        db.addScene("Ours");
        db.setSetting("news/data", compact({{"mosPort", 10540}}));
        db.setSetting("control/remote", compact({{"pin", "a"}}));
        QString error;
        QVERIFY2(db.importStudio(file, &error), qPrintable(error));
        // Importing alone must not count as a change. With false established here, a true further
        // down can only come from the one change that follows.
        QVERIFY(!PendingStudio::waiting(folder).changedSince);
        if (key.isEmpty())
            db.addScene("Newer");
        else
            db.setSetting(key, value);
    }
    const PendingStudio::Waiting waiting = PendingStudio::waiting(folder);
    QVERIFY(waiting.pending);
    QCOMPARE(waiting.changedSince, newer);
    const PendingStudio::Outcome out = PendingStudio::apply(folder);
    QVERIFY(out.happened);
    QCOMPARE(out.applied, !newer);
    // The outcomes are opposites: either the imported studio goes in, or it is held back because
    // newer work was found. In both cases something happened and there is a message to show.
    QCOMPARE(out.newerKept, newer);
    // Reads the scene names from the file over a connection of its own, without opening it as a
    // studio, so that looking changes nothing. The inner braces destroy the query and the
    // connection object before removeDatabase, which Qt requires. A file that cannot be read gives
    // an empty list.
    const auto scenes = [](const QString &path) {
        QStringList names;
        {
            QSqlDatabase look = QSqlDatabase::addDatabase("QSQLITE", "look");
            look.setDatabaseName(path);
            QSqlQuery q(look);
            if (look.open() && q.exec("SELECT name FROM scenes ORDER BY id"))
                while (q.next())
                    names << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("look");
        return names;
    };
    const QString studioDb = QDir(folder).filePath("studio.db");
    if (!newer) {
        QCOMPARE(scenes(studioDb), QStringList({"Theirs"}));
        return;
    }
    // The newer work stays open, the imported studio waits, and the log says both times.
    QCOMPARE(scenes(studioDb).first(), QString("Ours"));
    QVERIFY(QFile::exists(QDir(folder).filePath("pending.db")));
    QVERIFY(waiting.prepared >= before && waiting.changed >= waiting.prepared.addSecs(-1));
    // The times are formatted here as the user sees them, local and in the short form of the
    // default locale. The message and the question must contain exactly this text, so a change to
    // their format has to be made here too.
    const QString prepared = QLocale().toString(waiting.prepared.toLocalTime(), QLocale::ShortFormat);
    const QString changed = QLocale().toString(waiting.changed.toLocalTime(), QLocale::ShortFormat);
    QVERIFY2(out.message.contains(prepared) && out.message.contains(changed), qPrintable(out.message));
    const QString question = PendingStudio::newerQuestion(waiting);
    QVERIFY2(question.contains(prepared) && question.contains(changed), qPrintable(question));
    QCOMPARE(PendingStudio::openPendingAnswer(waiting), QString("Open the imported studio"));
    // The user chose the imported studio: it opens, the newer one is kept in the backups.
    QVERIFY(PendingStudio::apply(folder, true).applied);
    QCOMPARE(scenes(studioDb), QStringList({"Theirs"}));
    const QString kept = onlyBackupWith(folder, "before-change");
    QVERIFY(!kept.isEmpty());
    const QStringList keptScenes = scenes(QDir(folder).filePath("backups/" + kept));
    // "Newer" is only expected in the row with an empty key, as the other rows changed a setting
    // and added no scene.
    QVERIFY2(keptScenes.first() == "Ours" && (keptScenes.contains("Newer") || !key.isEmpty()),
             qPrintable(keptScenes.join(',')));
}

void TestStudioCopies::keptStudioDropsThePendingOne()
{
    testsupport::TempDataDir dir;
    {
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene("Kept");
        QString error;
        QVERIFY(db.backup("by-hand", &error));
        QVERIFY(db.restoreBackup(db.backupNames().first(), &error));
        // This change comes after the restore was prepared, so the running studio now holds work
        // that the waiting backup lacks, and the user has to be asked.
        db.addScene("Later");
    }
    const PendingStudio::Waiting waiting = PendingStudio::waiting(dir.path());
    QVERIFY(waiting.changedSince);
    QCOMPARE(PendingStudio::openPendingAnswer(waiting), QString("Open the backup"));
    // The opposite answer to apply with true: the pending files are removed and the studio stays
    // as it is. Both files must go, or the next start would ask again. The final count of two
    // scenes shows that "Later" survived.
    const PendingStudio::Outcome out = PendingStudio::discard(dir.path(), waiting);
    QVERIFY(out.happened && !out.applied && out.newerKept);
    QVERIFY2(out.message.contains("the backup was not opened"), qPrintable(out.message));
    QVERIFY(!QFile::exists(dir.filePath("pending.db")));
    QVERIFY(!QFile::exists(dir.filePath("pending.json")));
    QVERIFY(!PendingStudio::apply(dir.path()).happened);
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    QCOMPARE(db.loadScenes().size(), 2);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in a .cpp file, and it has to come after the class.
QTEST_GUILESS_MAIN(TestStudioCopies)
#include "tst_studiocopies.moc"
