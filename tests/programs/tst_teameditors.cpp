// Two real editors of two members on one team project in a shared folder, on
// a private screen under a window manager, driven with their keys: a member
// without the editing lock never writes over the holder's saved work, by any
// way of saving; a save of another's that a window never read is loaded
// before it edits again, its own work kept in a file of its own; the clocks
// of the members decide nothing about who may edit;
// an editor the system ends keeps its unsaved work for the next start; and a
// film a member's save names outside the team's folder is never opened.
#include "editor/model/document.h"
#include "tests/support/editorondisplay.h"
#include "tests/support/fileopens.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <QJsonDocument>
#include <QTimer>

#include <memory>
#include <optional>

using namespace testsupport;

namespace {

constexpr quint32 kKeyF9 = 0xffc6;
constexpr quint32 kKeyN = 'n';
constexpr int kTakeSeconds = 120;

const QRegularExpression kTakeOver(QStringLiteral("^Take over editing$"));
const QRegularExpression kSaveDialog(QStringLiteral("^Save project$"));
const QRegularExpression kLoadSaved(QStringLiteral("^Load the saved project$"));

// One member: a home and data folder of its own, the marker on F8 and the
// Review panel's Edit on F9.
struct Member
{
    QString name;
    TempDataDir home;
    std::unique_ptr<Editor> editor;

    explicit Member(const QString &login)
        : name(login)
    {
        QSettings ini(data() + QStringLiteral("/editor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("keyboard/marker"), QStringLiteral("F8"));
        ini.setValue(QStringLiteral("keyboard/teamEdit"), QStringLiteral("F9"));
    }
    QString data() const { return home.subdir(QStringLiteral("data")); }
    Editor &start(const QByteArray &display, const QString &film, int autosaveMs = 3600000)
    {
        editor = std::make_unique<Editor>(home, display, QStringList{film}, autosaveMs, name);
        return *editor;
    }
    // The main window's title says whether work is unsaved.
    bool unsaved()
    {
        for (const ManagedWindow &w : managedWindows(display))
            if (w.id == editor->main())
                return w.name.startsWith(QStringLiteral("film *"));
        return false;
    }
    // What the window shows, its status line among it.
    QString says() { return editor->words(editor->main(), QRect()); }
    QByteArray display;
};

struct Shared
{
    TempDataDir dir;
    QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    QString folder;
    Shared()
    {
        QString why;
        editor::writeProjectFile(film, editor::Project(), why);
        folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("editor"), QStringLiteral("Lilit"),
                                  QStringLiteral("editor")});
    }
    QString lockUser() const
    {
        QFile file(folder + QStringLiteral("/lock.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.read(64 * 1024)).object().value(QStringLiteral("user")).toString();
    }
};

// Aram opens the project and takes the lock, with a marker of his unsaved
// when he edits; Lilit takes over from him, and saves two markers.
void takeOverAndSave(const QByteArray &display, const Shared &shared, Member &aram, Member &lilit, bool aramEdits)
{
    aram.display = lilit.display = display;
    Editor &a = aram.start(display, shared.film);
    QVERIFY2(a.main(), "Aram's window did not show");
    QVERIFY(waitFor([&] { return shared.lockUser() == QLatin1String("Aram"); }));
    if (aramEdits) {
        QVERIFY(a.press(kKeyF8));
        QVERIFY(waitFor([&] { return aram.unsaved(); }));
    }
    Editor &l = lilit.start(display, shared.film);
    QVERIFY2(l.main(), "Lilit's window did not show");
    QVERIFY(l.press(kKeyF9));
    std::optional<ManagedWindow> ask;
    QVERIFY2(waitFor([&] { return (ask = l.window(kTakeOver, l.main())).has_value(); }), "no take-over question");
    QVERIFY(l.answer(*ask, kKeyY));
    QVERIFY(waitFor([&] { return shared.lockUser() == QLatin1String("Lilit"); }));
    // Aram learns of it at once, not at a beat: his own work stays unsaved here.
    QVERIFY2(waitFor([&] { return aram.says().contains(QStringLiteral("took over editing")); }, 20000),
             qPrintable(aram.says()));
    QCOMPARE(aram.unsaved(), aramEdits);
    QVERIFY(l.press(kKeyF8));
    QVERIFY(l.press(kKeyF8));
    QVERIFY(l.press(kKeyS, kControl));
    QVERIFY(waitFor([&] { return markersIn(shared.film) == 2; }));
    QVERIFY(waitFor([&] { return !lilit.unsaved(); }));
}

} // namespace

class TstTeamEditors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noSaveWritesOverTheHolder_data();
    void noSaveWritesOverTheHolder();
    void aSaveNeverReadIsLoadedFirst_data();
    void aSaveNeverReadIsLoadedFirst();
    void theLockByThisEditorsClock_data();
    void theLockByThisEditorsClock();
    void anEndedEditorKeepsItsWork_data();
    void anEndedEditorKeepsItsWork();
    void aMembersFilmsStayInTheFolder_data();
    void aMembersFilmsStayInTheFolder();

private:
    std::optional<ManagedScreen> m_screen;
};

void TstTeamEditors::initTestCase()
{
    if (!ManagedScreen::installed())
        QSKIP("Xvfb and openbox are needed");
    m_screen.emplace(QSize(1600, 1000));
    QString why;
    QVERIFY2(m_screen->start(&why), qPrintable(why));
}

void TstTeamEditors::cleanupTestCase()
{
    m_screen.reset();
}

void TstTeamEditors::noSaveWritesOverTheHolder_data()
{
    // Aram edits without saving; Lilit takes over, edits and saves; then the
    // lock is Lilit's, nobody's (she let go) or Aram's again, and Aram writes
    // the project file one way or another.
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("holder");
    for (const char *way : {"save", "save as over the file"})
        for (const char *holder : {"Lilit", "nobody"})
            QTest::addRow("%s, %s holding", way, holder) << QString::fromLatin1(way) << QString::fromLatin1(holder);
    // A file of his own stays open to him.
    QTest::newRow("save as another file, Lilit holding") << "save as another file"
                                                         << "Lilit";
}

void TstTeamEditors::noSaveWritesOverTheHolder()
{
    QFETCH(QString, way);
    QFETCH(QString, holder);
    const QByteArray display = m_screen->display();
    Shared shared;
    const QString mine = shared.dir.filePath(QStringLiteral("aram.jorvedit"));
    Member aram(QStringLiteral("Aram"));
    Member lilit(QStringLiteral("Lilit"));
    takeOverAndSave(display, shared, aram, lilit, true);
    if (QTest::currentTestFailed())
        return;
    Editor &a = *aram.editor;
    Editor &l = *lilit.editor;
    // Aram's window tells of her save and keeps his work.
    QVERIFY2(waitFor([&] { return aram.says().contains(QStringLiteral("Lilit saved the project")); }, 20000),
             qPrintable(aram.says()));
    QVERIFY(aram.unsaved());

    if (holder != QLatin1String("Lilit")) {
        QVERIFY(l.press(kKeyF9));
        QVERIFY(waitFor([&] { return shared.lockUser().isEmpty(); }));
    }

    if (way == QLatin1String("save")) {
        QVERIFY(a.press(kKeyS, kControl));
    } else {
        QVERIFY(a.press(kKeyS, kControl | kShift));
        std::optional<ManagedWindow> dialog;
        QVERIFY2(waitFor([&] { return (dialog = a.window(kSaveDialog)).has_value(); }), "Save as showed no dialog");
        QVERIFY(a.activate(dialog->id));
        QVERIFY(a.type(dialog->id, way == QLatin1String("save as another file") ? mine : shared.film));
        QVERIFY(sendKey(display, dialog->id, kReturn));
        // The file dialog asks before replacing a file.
        if (way != QLatin1String("save as another file")) {
            std::optional<ManagedWindow> replace;
            QVERIFY2(waitFor([&] { return (replace = a.window(kSaveDialog, dialog->id)).has_value(); }),
                     "no question before replacing the file");
            QVERIFY(a.answer(*replace, kKeyY));
        }
        QVERIFY(waitFor([&] { return !a.window(kSaveDialog); }));
    }
    if (way == QLatin1String("save as another file")) {
        QVERIFY(waitFor([&] { return markersIn(mine) == 1; }));
        QCOMPARE(markersIn(shared.film), 2);
        QCOMPARE(shared.lockUser(), QStringLiteral("Lilit"));
        return;
    }

    // Refused, with the word why; the file keeps Lilit's edit and Aram his unsaved work.
    const QString why = holder == QLatin1String("Lilit") ? QStringLiteral("Lilit holds the editing lock")
                                                        : QStringLiteral("saved by someone else");
    QVERIFY2(waitFor([&] { return aram.says().contains(why); }, 20000), qPrintable(aram.says()));
    QCOMPARE(markersIn(shared.film), 2);
    QVERIFY(aram.unsaved());
    QVERIFY(!lilit.unsaved());
    QCOMPARE(shared.lockUser(), holder == QLatin1String("Lilit") ? QStringLiteral("Lilit") : QString());
}

void TstTeamEditors::aSaveNeverReadIsLoadedFirst_data()
{
    // Lilit takes over, saves two markers, then quits, keeps the lock or lets
    // go; Aram, with or without an unsaved marker of his, presses Edit and
    // saves a marker: the file keeps hers and his.
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("she quits") << "quits" << true;
    QTest::newRow("she keeps the lock, he takes it by force") << "keeps" << true;
    QTest::newRow("she lets go") << "lets go" << true;
    QTest::newRow("she lets go, nothing unsaved here") << "lets go" << false;
}

void TstTeamEditors::aSaveNeverReadIsLoadedFirst()
{
    QFETCH(QString, then);
    QFETCH(bool, unsaved);
    const QByteArray display = m_screen->display();
    Shared shared;
    Member aram(QStringLiteral("Aram"));
    Member lilit(QStringLiteral("Lilit"));
    takeOverAndSave(display, shared, aram, lilit, unsaved);
    if (QTest::currentTestFailed())
        return;
    Editor &a = *aram.editor;
    Editor &l = *lilit.editor;
    std::optional<ManagedWindow> ask;
    // Aram's window tells of her save: with nothing unsaved it shows it by itself.
    const QString told = unsaved ? QStringLiteral("Lilit saved the project; your unsaved")
                                 : QStringLiteral("Lilit saved the project; you see the new edit");
    QVERIFY2(waitFor([&] { return aram.says().contains(told); }, 20000), qPrintable(aram.says()));
    if (then == QLatin1String("quits")) {
        QVERIFY(l.terminate());
        QVERIFY(waitFor([&] { return shared.lockUser().isEmpty(); }));
    } else if (then == QLatin1String("lets go")) {
        QVERIFY(l.press(kKeyF9));
        QVERIFY(waitFor([&] { return shared.lockUser().isEmpty(); }));
    }
    QVERIFY(a.press(kKeyF9));
    if (then == QLatin1String("keeps")) {
        QVERIFY2(waitFor([&] { return (ask = a.window(kTakeOver, a.main())).has_value(); }), "no take-over question");
        QVERIFY(a.answer(*ask, kKeyY));
    }
    if (unsaved) {
        // Her save is loaded before he edits; his marker is kept in a file of its own.
        std::optional<ManagedWindow> load;
        QVERIFY2(waitFor([&] { return (load = a.window(kLoadSaved, a.main())).has_value(); }),
                 "no question before editing over her save");
        QVERIFY(a.answer(*load, kKeyY));
    }
    QVERIFY(waitFor([&] { return shared.lockUser() == QLatin1String("Aram"); }));
    QVERIFY(waitFor([&] { return !aram.unsaved(); }));
    const QStringList kept = QDir(shared.dir.path()).entryList({QStringLiteral("film (Aram *).jorvedit")}, QDir::Files);
    QCOMPARE(kept.size(), unsaved ? 1 : 0);
    if (unsaved)
        QCOMPARE(markersIn(shared.dir.filePath(kept.first())), 1);
    QCOMPARE(markersIn(shared.film), 2);
    QVERIFY(a.press(kKeyF8));
    QVERIFY(waitFor([&] { return aram.unsaved(); }));
    QVERIFY(a.press(kKeyS, kControl));
    QVERIFY(waitFor([&] { return markersIn(shared.film) == 3; }));
    QVERIFY(waitFor([&] { return !aram.unsaved(); }));
}

void TstTeamEditors::theLockByThisEditorsClock_data()
{
    // Boris's lock as his editor writes it: its beat by his clock, rewritten
    // every two seconds while he works, or left when his editor stopped
    // (the file last written that long ago).
    // The file's time is this machine's, or stamped by Boris's clock as his own file system does.
    QTest::addColumn<int>("clockAhead");
    QTest::addColumn<int>("stoppedAgo"); // -1: still beating
    QTest::addColumn<bool>("fileByHisClock");
    QTest::addColumn<QString>("question");
    QTest::newRow("a clock 5 minutes slow") << -300 << -1 << false << "Boris is editing now";
    QTest::newRow("a clock 5 minutes fast") << 300 << -1 << false << "Boris is editing now";
    QTest::newRow("a clock 5 minutes slow, the file's time by it") << -300 << -1 << true << "Boris is editing now";
    QTest::newRow("a clock 5 minutes fast, the file's time by it") << 300 << -1 << true << "Boris is editing now";
    QTest::newRow("stopped, a clock 5 minutes fast") << 300 << 70 << false << "Boris has not been heard from";
    QTest::newRow("stopped, a clock 5 minutes slow") << -300 << 70 << false << "Boris has not been heard from";
    QTest::newRow("stopped, a clock 5 minutes slow, the file's time by it")
        << -300 << 70 << true << "Boris has not been heard from";
}

void TstTeamEditors::theLockByThisEditorsClock()
{
    QFETCH(int, clockAhead);
    QFETCH(int, stoppedAgo);
    QFETCH(bool, fileByHisClock);
    QFETCH(QString, question);
    const QByteArray display = m_screen->display();
    Shared shared;
    writeTeam(shared.film, {QStringLiteral("Boris"), QStringLiteral("editor"), QStringLiteral("Lilit"),
                            QStringLiteral("editor")});
    const QString lockFile = shared.folder + QStringLiteral("/lock.json");
    const auto beat = [&](qint64 writtenAgo) {
        writeAged(lockFile,
                  QJsonObject{{QStringLiteral("user"), QStringLiteral("Boris")},
                              {QStringLiteral("machine"), QStringLiteral("elsewhere")},
                              {QStringLiteral("session"), QStringLiteral("boris-session")},
                              {QStringLiteral("pid"), 1},
                              {QStringLiteral("beat"), QDateTime::currentDateTimeUtc()
                                                           .addSecs(clockAhead - writtenAgo)
                                                           .toString(Qt::ISODate)}},
                  fileByHisClock ? writtenAgo - clockAhead : writtenAgo);
    };
    QTimer beats;
    beats.setInterval(2000);
    connect(&beats, &QTimer::timeout, [&] { beat(0); });
    beat(std::max(0, stoppedAgo));
    if (stoppedAgo < 0)
        beats.start();

    Member lilit(QStringLiteral("Lilit"));
    lilit.display = display;
    Editor &l = lilit.start(display, shared.film);
    QVERIFY2(l.main(), "Lilit's window did not show");
    QVERIFY2(waitFor([&] { return !l.window(QRegularExpression(QStringLiteral("^JORV Editor$"))); }),
             "the splash screen stayed");
    // She may not edit: Edit asks whether to take over, in words that say how Boris stands.
    QVERIFY(l.press(kKeyF9));
    std::optional<ManagedWindow> ask;
    QVERIFY2(waitFor([&] { return (ask = l.window(kTakeOver, l.main())).has_value(); }), "no take-over question");
    const QString words = l.words(ask->id, QRect());
    QVERIFY2(words.contains(question), qPrintable(words));
    QVERIFY(l.answer(*ask, kKeyN));
    QVERIFY(waitFor([&] { return !l.window(kTakeOver); }));
    QCOMPARE(shared.lockUser(), QStringLiteral("Boris"));
    if (stoppedAgo < 0) {
        // Past the time a beat's age would free it, Boris still holds it.
        QTest::qWait(5000);
        QVERIFY(l.press(kKeyF9));
        QVERIFY2(waitFor([&] { return (ask = l.window(kTakeOver, l.main())).has_value(); }), "the lock was free");
        QVERIFY(l.answer(*ask, kKeyN));
        beats.stop();
        return;
    }
    // Unheard for 120 s by her editor's clock, the lock is free: Edit takes it at once.
    QTest::qWait((kTakeSeconds - stoppedAgo + 3) * 1000);
    QVERIFY(l.press(kKeyF9));
    QVERIFY(waitFor([&] { return shared.lockUser() == QLatin1String("Lilit"); }));
    QVERIFY(!l.window(kTakeOver));
}

void TstTeamEditors::anEndedEditorKeepsItsWork_data()
{
    QTest::addColumn<bool>("team");
    QTest::addColumn<bool>("asking");
    QTest::newRow("editing") << false << false;
    QTest::newRow("asking whether to save") << false << true;
    QTest::newRow("editing a team project") << true << false;
}

void TstTeamEditors::anEndedEditorKeepsItsWork()
{
    QFETCH(bool, team);
    QFETCH(bool, asking);
    const QByteArray display = m_screen->display();
    Shared shared;
    if (!team)
        QDir(shared.folder).removeRecursively();
    Member aram(QStringLiteral("Aram"));
    aram.display = display;
    {
        Editor &a = aram.start(display, shared.film);
        QVERIFY2(a.main(), "the window did not show");
        if (team)
            QVERIFY(waitFor([&] { return shared.lockUser() == QLatin1String("Aram"); }));
        QVERIFY(a.press(kKeyF8));
        QVERIFY(waitFor([&] { return aram.unsaved(); }));
        if (asking) {
            QVERIFY(requestClose(display, a.main()));
            QVERIFY2(waitFor([&] { return a.question().has_value(); }), "closing asked nothing");
        }
        QVERIFY2(a.terminate(), "the editor did not end on SIGTERM");
    }
    QCOMPARE(markersIn(shared.film), 0);
    QCOMPARE(markersIn(aram.data() + QStringLiteral("/autosave.jorvedit")), 1);
    if (team)
        QVERIFY(shared.lockUser().isEmpty());
    // The next start offers the work, which is then saved.
    Editor &next = aram.start(display, shared.film);
    QVERIFY(next.main());
    QVERIFY2(waitFor([&] { return next.question().has_value(); }), "no recovery was offered");
    QVERIFY(next.answer(*next.question(), kKeyY));
    QVERIFY(waitFor([&] { return !next.question(); }));
    QVERIFY(next.press(kKeyS, kControl));
    QVERIFY(waitFor([&] { return markersIn(shared.film) == 1; }));
}

void TstTeamEditors::aMembersFilmsStayInTheFolder_data()
{
    // The second film a member's save names beside the team's own, as the
    // project is opened from the command line.
    QTest::addColumn<QString>("named");
    QTest::newRow("an absolute path outside") << "<outside>/secret.mp4";
    QTest::newRow("../ out of the folder") << "../<outside name>/secret.mp4";
    QTest::newRow("a link leading out") << "<shared>/link.mp4";
}

void TstTeamEditors::aMembersFilmsStayInTheFolder()
{
    QFETCH(QString, named);
    const QByteArray display = m_screen->display();
    Shared shared;
    TempDataDir outside;
    const QString good = shared.dir.filePath(QStringLiteral("good.mp4"));
    const QString secret = outside.filePath(QStringLiteral("secret.mp4"));
    VideoSpec spec;
    QString why;
    QVERIFY2(makeVideo(good, spec, &why), qPrintable(why));
    QVERIFY(QFile::copy(good, secret));
    QVERIFY(QFile::link(secret, shared.dir.filePath(QStringLiteral("link.mp4"))));
    editor::Project p = filmProject(good, QSize(320, 240), 25, false);
    editor::Media second = p.media.first();
    second.path = QString(named)
                      .replace(QStringLiteral("<outside name>"), QFileInfo(outside.path()).fileName())
                      .replace(QStringLiteral("<outside>"), outside.path())
                      .replace(QStringLiteral("<shared>"), shared.dir.path());
    put(p, p.addMedia(second), V2, 0, 25);
    QVERIFY2(editor::writeProjectFile(shared.film, p, why), qPrintable(why));

    FileOpens team(good);
    FileOpens out(secret);
    QVERIFY(team.isWatching() && out.isWatching());
    Member aram(QStringLiteral("Aram"));
    aram.display = display;
    Editor &a = aram.start(display, shared.film);
    QVERIFY2(a.main(), "the window did not show");
    // The team's film is read for the picture; by then the other would have been too.
    QVERIFY2(waitFor([&] { return team.count() > 0; }, boundUnderLoad(kAppearMs)), "the team's film was never read");
    QVERIFY2(waitFor([&] { return aram.says().contains(QStringLiteral("outside the shared media folder")); }, 20000),
             qPrintable(aram.says()));
    QCOMPARE(out.count(), 0);
}

QTEST_MAIN(TstTeamEditors)
#include "tst_teameditors.moc"
