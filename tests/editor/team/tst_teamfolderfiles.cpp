// A member's hostile or broken files in the team folder, met by the real
// editor: every file the folder holds made a link to one of the user's own
// files, a link to a FIFO, a FIFO, a link to /dev/zero, a 1 GiB file, one
// large file under 40 names, or a file whose names climb out with "../".
// The user's own files stay as they were, the editor pictures its window in
// seconds with its peak memory near a plain run's and says what it left
// alone; then the member's own writes (history, comments, a version, a
// hand-over) keep to the folder.
#include "editor/model/project.h"
#include "editor/team/team.h"
#include "tests/support/programrun.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wordreader.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editor;
using namespace testsupport;

namespace {

// Counts KiB, so this is 409600 KiB or 400 MiB above the plain run's peak. Reading the 1 GiB file
// whole would pass it, and so would holding 40 copies of a 32 MiB history (1280 MiB).
constexpr qint64 kMemoryRoomKib = 400 * 1024;
// The window answers in seconds; the bound is generous for a busy machine.
constexpr qint64 kAnswerMs = 45000;
// 51 bytes long, which fits the 64 bytes that tree() records, so any change to the notes shows
// there. hostileFile() also looks for this exact content in the hand-over.
const QByteArray kOwnWords = "the user's own words, kept outside the team folder\n";

// secondName() swaps the "abcdef" part for six digits, so that part has to stay in the name.
const QString kComment = QStringLiteral("c-20260101-100000-Lilit-abcdef");
// The stem shared by the version's .json, its .jorvedit copy and the decision on it. secondName()
// relies on "Lilit" being in it.
const QString kVersion = QStringLiteral("v-20260101-100000-Lilit");

// Travels through the test tables as an int, since the column is declared as one, and is cast back
// before makeForm() switches on it.
enum class Form { LinkOut, LinkToFifo, Fifo, LinkToZero, Huge, HardLinks, ClimbingNames };

// A fresh set of user files, project and team folder. Each test row builds its own, so what
// makeForm() breaks in one row never reaches the next.
struct Shared
{
    // Has to stay the first member: the paths below are built from it in order of declaration.
    TempDataDir home;
    QString own = home.subdir(QStringLiteral("own"));
    QString notes = own + QStringLiteral("/notes.txt");
    QString pipe = own + QStringLiteral("/pipe");
    QString shared = home.subdir(QStringLiteral("shared"));
    QString film = shared + QStringLiteral("/film.jorvedit");
    // Empty until the constructor body has called writeTeam(); the paths of the team's files are
    // all built on it.
    QString folder;

    Shared()
    {
        QFile f(notes);
        if (f.open(QIODevice::WriteOnly))
            f.write(kOwnWords);
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        QFile project(film);
        if (project.open(QIODevice::WriteOnly))
            project.write(Project().writeDocument());
        folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("editor"), QStringLiteral("Lilit"),
                                  QStringLiteral("owner")});
        writeCommentFile(folder, kComment, QStringLiteral("Lilit"), 40, 1, QStringLiteral("Tighter here"));
        QFile copy(folder + QStringLiteral("/versions/") + kVersion + QStringLiteral(".jorvedit"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(Project().writeDocument());
        writeTeamJson(folder + QStringLiteral("/versions/") + kVersion + QStringLiteral(".json"),
                      {{"author", "Lilit"}, {"time", isoTime(600)}, {"note", "first cut"}});
        writeTeamJson(folder + QStringLiteral("/decisions/") + kVersion + QStringLiteral("-Lilit-20260101-110000.json"),
                      {{"version", kVersion}, {"status", "changes"}, {"by", "Lilit"}, {"time", isoTime(300)}});
        // Both histories are needed as separate targets: the "members" row spoils Lilit's file,
        // the "history" row spoils the one of Aram, the user the editor runs as.
        for (const char *who : {"Lilit", "Aram"})
            append(folder + QStringLiteral("/history/%1.jsonl").arg(QLatin1String(who)), historyLine(who, 120));
    }
    static QByteArray historyLine(const char *who, qint64 ago)
    {
        // Compact output keeps the object on one line, as a .jsonl file needs; indented output
        // would spread one entry over several lines.
        return QJsonDocument(QJsonObject{{"time", isoTime(ago)}, {"user", QLatin1String(who)}, {"what", "A cut"}})
                   .toJson(QJsonDocument::Compact)
            + '\n';
    }
    static void append(const QString &path, const QByteArray &bytes)
    {
        // Append mode keeps whatever lines the file already holds.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(bytes);
    }
};

// What a file of this name holds when a member's editor writes it, large
// enough that 40 names of it would weigh.
QByteArray bigContent(const QString &relative)
{
    // Adds whole lines only and stops before the one that would pass 32 MiB, so every line still
    // parses and the size is the only thing odd about the file.
    if (relative.endsWith(QLatin1String(".jsonl"))) {
        QByteArray lines;
        const QByteArray line = Shared::historyLine("Lilit", 60);
        lines.reserve(32 * 1024 * 1024);
        while (lines.size() + line.size() <= 32 * 1024 * 1024)
            lines.append(line);
        return lines;
    }
    // Valid JSON with a text of 921600 characters, so a reader gets a proper object and not a
    // parse error. Forty names of it come to about 35 MiB of file data.
    if (relative.endsWith(QLatin1String(".json")) || relative.endsWith(QLatin1String(".taking")))
        return QJsonDocument(QJsonObject{{"user", "Lilit"}, {"text", QString(900 * 1024, QLatin1Char('x'))}})
            .toJson();
    // Pictures, project copies and anything else get 8 MiB of plain "x", 320 MiB when counted
    // under 40 names.
    return QByteArray(8 * 1024 * 1024, 'x');
}

// The same file under a name the readers of its folder take too.
QString secondName(const QString &relative, int i)
{
    QString name = relative;
    // With i = 7 the comment becomes c-20260101-100000-Lilit-000007, the same length and shape as
    // the first name.
    if (relative.startsWith(QLatin1String("comments/")))
        return name.replace(QLatin1String("abcdef"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
    // replace() changes every match, so a decision's name gets the number twice: for i = 7 both
    // the version's part and the member's part read "Lilit7".
    if (relative.startsWith(QLatin1String("versions/")) || relative.startsWith(QLatin1String("decisions/")))
        return name.replace(QLatin1String("Lilit"), QStringLiteral("Lilit%1").arg(i));
    if (relative.startsWith(QLatin1String("history/")))
        return QStringLiteral("history/Member%1.jsonl").arg(i);
    // Files at the top of the folder get a suffix, such as "team.json.7".
    return relative + QStringLiteral(".%1").arg(i);
}

// The file's fields that name other files or people, climbing out.
QByteArray climbingContent(const QString &relative)
{
    // Two steps up from the team folder is the home directory, so the path reaches the user's real
    // notes. From a subfolder such as comments/ it ends in shared/own instead, which is why the
    // tree around the team folder is compared too.
    const QString out = QStringLiteral("../../own/notes.txt");
    // Only the owner's name climbs. Aram stays a proper member, because the editor runs under that
    // name.
    if (relative == QLatin1String("team.json"))
        return QJsonDocument(QJsonObject{{"members", QJsonArray{QJsonObject{{"name", out}, {"role", "owner"}},
                                                                QJsonObject{{"name", "Aram"}, {"role", "editor"}}}},
                                         {"mediaRoot", QStringLiteral("../../own")}})
            .toJson();
    if (relative.endsWith(QLatin1String(".jsonl")))
        return QJsonDocument(QJsonObject{{"time", isoTime(5)}, {"user", out}, {"what", out}}).toJson(QJsonDocument::Compact)
            + '\n';
    // One object holds the naming fields of the lock, comments, versions and decisions together,
    // so the same content serves each of these files.
    if (relative.endsWith(QLatin1String(".json")))
        return QJsonDocument(QJsonObject{{"user", out},
                                         {"beat", isoTime(5)},
                                         {"id", out},
                                         {"comment", out},
                                         {"author", out},
                                         {"version", out},
                                         {"by", out},
                                         {"time", isoTime(5)}})
            .toJson();
    // Files that aren't JSON by their ending, lock.json.taking among them, hold just the path as
    // text.
    return out.toUtf8();
}

// True only if every byte was accepted. Empty bytes are fine too and leave an empty file, which
// Form::Huge starts from.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool makeForm(const Shared &s, const QString &relative, Form form)
{
    const QString path = s.folder + QLatin1Char('/') + relative;
    // The result is ignored because some targets, such as lock.json.taking, need not exist yet. An
    // existing one has to go first: link and mkfifo calls fail on a taken name, and writing
    // through an old link would change its target.
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    switch (form) {
    case Form::LinkOut:
        // QFile::link makes a symbolic link here; the hard links further down need the system's
        // own ::link.
        return QFile::link(s.notes, path);
    case Form::LinkToFifo:
        return QFile::link(s.pipe, path);
    case Form::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Form::LinkToZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Form::Huge:
        // Extending an empty file leaves a hole that reads as zeros, so it reports 1073741824
        // bytes without that much being written.
        return writeBytes(path, {}) && ::truncate(name.constData(), 1LL << 30) == 0;
    case Form::HardLinks:
        if (!writeBytes(path, bigContent(relative)))
            return false;
        // Runs from 1 to 39, which with the first name makes 40. The data is on disk once, but a
        // reader that goes by names meets its full size each time.
        for (int i = 1; i < 40; ++i) {
            const QString other = s.folder + QLatin1Char('/') + secondName(relative, i);
            if (::link(name.constData(), QFile::encodeName(other).constData()) != 0)
                return false;
        }
        return true;
    case Form::ClimbingNames:
        return writeBytes(path, climbingContent(relative));
    }
    return false;
}

// Every entry below root with what it is, its size and its first bytes.
QStringList tree(const QString &root, const QStringList &skip = {})
{
    QStringList entries;
    // QDir::System is what makes FIFOs and dangling links appear in the listing. Links to
    // directories aren't followed, so the walk stays below root.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // A match by prefix: skipping "film.jorvteam" also leaves out everything inside that
        // folder.
        if (std::any_of(skip.cbegin(), skip.cend(), [&](const QString &s) { return relative.startsWith(s); }))
            continue;
        // lstat describes a link itself and not its target, so a file replaced by a link to the
        // same content still changes the entry.
        struct stat st = {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        // The mode is printed in octal with its type bits: a regular file of mode 0600 reads
        // 100600, a FIFO 10600.
        QString entry = relative + QStringLiteral(" mode %1 size %2").arg(st.st_mode, 0, 8).arg(st.st_size);
        // Only regular files are opened, since opening a FIFO for reading would block until a
        // writer came.
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                entry += QLatin1Char(' ') + QString::fromLatin1(f.read(64).toHex());
        }
        entries.append(entry);
    }
    // The iterator promises no order, and callers compare two lists entry by entry.
    entries.sort();
    return entries;
}

// Runs the editor as Aram on the shared film until it ends, leaving the window's image at the
// given path. The grab size has to match the one statusWords() cuts its band for.
ProgramRun grab(const Shared &s, const QString &picture)
{
    QProcess p;
    QProcessEnvironment e = programEnvironment(s.home);
    e.insert(QStringLiteral("USERNAME"), QStringLiteral("Aram"));
    e.insert(QStringLiteral("JORV_GRAB_SIZE"), QStringLiteral("1280x760"));
    p.setProcessEnvironment(e);
    return runToEndMeasured(p, QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                            {QStringLiteral("--data-dir"), s.home.subdir(QStringLiteral("data")),
                             QStringLiteral("--language"), QStringLiteral("en"), QStringLiteral("--grab"), picture,
                             s.film},
                            120000);
}

// The band of a 1280 x 760 window where the timeline's bar shows the status
// in its grey, read back.
QString statusWords(const QImage &window)
{
    // At 1280 pixels wide this is x 640 to 1150 and y 440 to 540. simplified() turns line breaks
    // into single spaces, so a phrase that wraps can still be found.
    return readInk(window, QRect(window.width() / 2, 440, window.width() / 2 - 130, 100), QColor(131, 135, 144),
                   QStringLiteral("eng"), 300, 45)
        .simplified();
}

} // namespace

class TstTeamFolderFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostileFile_data();
    void hostileFile();
    void lockSwappedWhileEditing_data();
    void lockSwappedWhileEditing();

private:
    // In KiB, and -1 until initTestCase() has measured it.
    qint64 m_plainPeakKib = -1;
};

// Qt Test calls this before the first test function. It measures the editor on an untouched team
// folder, the baseline hostileFile() subtracts.
void TstTeamFolderFiles::initTestCase()
{
    Shared s;
    const ProgramRun plain = grab(s, s.home.filePath(QStringLiteral("plain.png")));
    QCOMPARE(plain.code, 0);
    QVERIFY(plain.peakKib > 0);
    m_plainPeakKib = plain.peakKib;
}

void TstTeamFolderFiles::hostileFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("told"); // whether the window says what it left alone
    // Second names of these are taken by their folder's readers; of the others only the one name is read.
    const QStringList listed = {QStringLiteral("members"), QStringLiteral("comments"), QStringLiteral("history"),
                                QStringLiteral("decisions")};
    // The first part is both the row's name and the key looked up in the list above, so a renamed
    // row has to be renamed there as well.
    const QList<QPair<const char *, QString>> files = {
        {"team", QStringLiteral("team.json")},
        {"lock", QStringLiteral("lock.json")},
        {"guard", QStringLiteral("lock.json.taking")},
        {"members", QStringLiteral("history/Lilit.jsonl")},
        {"comments", QStringLiteral("comments/") + kComment + QStringLiteral(".json")},
        {"picture", QStringLiteral("comments/") + kComment + QStringLiteral(".jpg")},
        {"versions", QStringLiteral("versions/") + kVersion + QStringLiteral(".json")},
        {"version copy", QStringLiteral("versions/") + kVersion + QStringLiteral(".jorvedit")},
        {"history", QStringLiteral("history/Aram.jsonl")},
        {"decisions", QStringLiteral("decisions/") + kVersion + QStringLiteral("-Lilit-20260101-110000.json")},
    };
    const QList<QPair<const char *, Form>> forms = {
        {"link out", Form::LinkOut},      {"link to a FIFO", Form::LinkToFifo}, {"FIFO", Form::Fifo},
        {"link to /dev/zero", Form::LinkToZero}, {"1 GiB", Form::Huge},     {"40 hard links", Form::HardLinks},
        {"../ names", Form::ClimbingNames},
    };
    // Ten files by seven forms make 70 rows. For hard links the list decides: "members" expects a
    // message, "team" doesn't. Climbing names never expect one, and the other five forms always
    // do.
    for (const auto &file : files)
        for (const auto &form : forms)
            QTest::addRow("%s, %s", file.first, form.first)
                << file.second << int(form.second)
                << (form.second == Form::HardLinks ? listed.contains(QLatin1String(file.first))
                                                   : form.second != Form::ClimbingNames);
}

void TstTeamFolderFiles::hostileFile()
{
    QFETCH(QString, file);
    QFETCH(int, form);
    QFETCH(bool, told);
    Shared s;
    QVERIFY(makeForm(s, file, Form(form)));
    // Both snapshots come after makeForm() and before the editor starts, so any difference later
    // was made by the editor or by the Team calls below.
    const QStringList ownBefore = tree(s.own);
    const QStringList sharedBefore = tree(s.shared, {QStringLiteral("film.jorvteam")});

    const QString picture = s.home.filePath(QStringLiteral("window.png"));
    QElapsedTimer answered;
    answered.start();
    const ProgramRun run = grab(s, picture);
    const qint64 ms = answered.elapsed();
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1 after %2 ms: %3").arg(run.code).arg(ms).arg(run.err.right(1500))));
    QVERIFY2(ms < kAnswerMs, qPrintable(QString::number(ms)));
    const QImage window(picture);
    QVERIFY(!window.isNull());
    qInfo("%lld ms, peak %lld KiB, %lld KiB over the plain run", ms, run.peakKib, run.peakKib - m_plainPeakKib);
    QVERIFY2(run.peakKib - m_plainPeakKib < kMemoryRoomKib,
             qPrintable(QStringLiteral("%1 KiB above the plain run").arg(run.peakKib - m_plainPeakKib)));

    // What the editor refused it says in its status line.
    if (told) {
        const QString words = statusWords(window);
        QVERIFY2(words.contains(QLatin1String("Left alone")), qPrintable(words));
    }

    // The member's own writes keep to the folder too.
    {
        // The inner scope destroys this Team before the trees are compared, so anything it does at
        // its end is covered too.
        Team aram;
        aram.setUser(QStringLiteral("Aram"));
        aram.setProject(s.film);
        aram.log(QStringLiteral("Trimmed the opening"));
        const QString id = aram.addComment(40, 1, QStringLiteral("Agreed"), kComment, QImage());
        aram.resolveComment(kComment, true);
        aram.saveVersion(Project(), QStringLiteral("second cut"));
        // An empty id means that no comment was added, which leaves nothing to delete.
        if (!id.isEmpty())
            aram.deleteComment(id);
        QString written;
        QString why;
        QVERIFY2(aram.handOver(Project(), s.home.filePath(QStringLiteral("handed")), QStringLiteral("Nora"),
                               QString(), false, &written, &why),
                 qPrintable(why));
    }
    QCOMPARE(tree(s.own), ownBefore);
    QCOMPARE(tree(s.shared, {QStringLiteral("film.jorvteam")}), sharedBefore);
    // The hand-over carries plain files of the folder only, none of the user's own.
    qint64 carried = 0;
    // Without NoDotAndDotDot the iterator also returns "." and "..", which the loop drops by name.
    QDirIterator handed(s.home.filePath(QStringLiteral("handed")), QDir::AllEntries | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (handed.hasNext()) {
        const QFileInfo entry(handed.next());
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        // The link check is needed beside the others because isDir() and isFile() follow links: a
        // link to the user's notes would count as a file.
        QVERIFY2(!entry.isSymLink() && (entry.isDir() || entry.isFile()), qPrintable(entry.filePath()));
        carried += entry.isFile() ? entry.size() : 0;
        // Equal content needs equal size, so comparing sizes first spares reading the large files.
        if (entry.isFile() && entry.size() == kOwnWords.size()) {
            QFile f(entry.filePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() != kOwnWords, qPrintable(entry.filePath()));
        }
    }
    // 128 MiB leaves room for one 32 MiB history, but not for the 1 GiB file or for 40 copies of
    // an 8 MiB one.
    QVERIFY2(carried < 128LL * 1024 * 1024, qPrintable(QString::number(carried)));
}

void TstTeamFolderFiles::lockSwappedWhileEditing_data()
{
    // In all three forms the path is a link or no regular file, so the planted lock can't itself
    // satisfy the wait in the test.
    QTest::addColumn<int>("form");
    QTest::newRow("FIFO") << int(Form::Fifo);
    QTest::newRow("link to a FIFO") << int(Form::LinkToFifo);
    QTest::newRow("link out") << int(Form::LinkOut);
}

// A member swaps the lock while this editor edits: its next beat puts its own
// lock back as a file of the folder, the user's files stay, and the editor
// still ends when the system ends it.
void TstTeamFolderFiles::lockSwappedWhileEditing()
{
    QFETCH(int, form);
    Shared s;
    QProcess editor;
    QProcessEnvironment e = programEnvironment(s.home);
    e.insert(QStringLiteral("USERNAME"), QStringLiteral("Aram"));
    editor.setProcessEnvironment(e);
    // Started without --grab, so it stays open and keeps beating while the test works on the
    // folder.
    editor.start(QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                 {QStringLiteral("--data-dir"), s.home.subdir(QStringLiteral("data")), QStringLiteral("--language"),
                  QStringLiteral("en"), s.film});
    const QString lock = s.folder + QStringLiteral("/lock.json");
    const auto holder = [&lock] { return Team::readJsonFile(lock).value(QStringLiteral("user")).toString(); };
    // The swap has to wait until the editor holds the lock; done earlier, it would test the taking
    // of a lock and not the next beat.
    QTRY_COMPARE_WITH_TIMEOUT(holder(), QStringLiteral("Aram"), 60000);
    const QStringList ownBefore = tree(s.own);
    QVERIFY(makeForm(s, QStringLiteral("lock.json"), Form(form)));
    // The order of the checks matters: holder() opens the file, so it's asked only once the path
    // is a plain file and can't block on the FIFO. Three beats are allowed for the lock to return.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo(lock).isSymLink() && QFileInfo(lock).isFile() && holder() == QLatin1String("Aram"),
                             Team::kBeatMs * 3);
    QCOMPARE(tree(s.own), ownBefore);
    QCOMPARE(editor.state(), QProcess::Running);
    ::kill(pid_t(editor.processId()), SIGTERM);
    QVERIFY(editor.waitForFinished(30000));
    // QProcess reports a process killed by a signal as CrashExit, so NormalExit shows that the
    // editor handled SIGTERM and left by itself.
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
}

QTEST_MAIN(TstTeamFolderFiles)
#include "tst_teamfolderfiles.moc"
