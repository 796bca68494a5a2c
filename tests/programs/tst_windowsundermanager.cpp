// The studio and the editor under a real window manager (openbox) on a
// private 1280x800 screen, in each language: every window they open stands
// whole on the screen with its title bar, each tool window at its first
// opening and at its second, and the editor's main window after its layouts
// in every order, at the size it opened at; the editor's docks show their
// words whole. The studio program runs its own timed commands; the editor's
// window is made here, on the same screen.
#include "common/look.h"
#include "common/qtdialogs.h"
#include "common/translator.h"
#include "editor/app/languagechoice.h"
#include "editor/startup/shellwindow.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/colour/scopespanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/shell/barsarea.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/team/teamarea.h"
#include "editor/team/team.h"
#include "editor/model/project.h"
#include "editor/render/mediareader.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "studio/ui/workspace/settingsdialog.h"
#include "tests/editor/ui/mixerstrips.h"
#include "tests/editor/ui/monitorrows.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/wordreader.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/settled.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/soundcheck.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"
#include "tests/support/xvfbserver.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTabBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QMenu>
#include <QTimer>
#include <QFileInfo>
#include <QImage>
#include <QHash>
#include <optional>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace editor;

namespace {

constexpr QSize kScreen(1280, 800);
// A window's state counts once it has stood this many looks in a row: a
// layout passes through sizes the manager answers moments later.
constexpr int kSettledLooks = 4;
constexpr int kLookMs = 100;
// The studio opens each tool window for this long.
constexpr int kToolWindowMs = 1000;
// More than the studio has tool windows.
constexpr int kMostToolWindows = 34;

testsupport::XvfbServer *g_screen = nullptr;

QByteArray display()
{
    return g_screen ? g_screen->display() : QByteArray();
}

void addLanguages()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the manager shows of the windows over time: each viewable window's
// frame once it has stood still, by title.
class Watch
{
public:
    explicit Watch(std::function<bool(const testsupport::ManagedWindow &)> mine)
        : m_mine(std::move(mine))
    {
    }

    void look()
    {
        QMap<quint32, QRect> now;
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display()))
            if (w.viewable && !w.minimised && m_mine(w)) {
                now.insert(w.id, w.outer());
                m_names.insert(w.id, w.name);
            }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            Seen &s = m_seen[it.key()];
            s.looks = s.outer == it.value() ? s.looks + 1 : 1;
            s.outer = it.value();
            if (s.looks == kSettledLooks)
                settle(m_names.value(it.key()), s.outer);
        }
        for (auto it = m_seen.begin(); it != m_seen.end();)
            it = now.contains(it.key()) ? std::next(it) : m_seen.erase(it);
    }

    // Each window's settled frames that leave the screen, and every frame seen, by title.
    QStringList outside;
    QMap<QString, QStringList> frames;

private:
    struct Seen
    {
        QRect outer;
        int looks = 0;
    };
    void settle(const QString &name, const QRect &outer)
    {
        const QRect screen = testsupport::screenRect(display());
        QStringList &list = frames[name];
        if (!list.contains(rectText(outer)))
            list << rectText(outer);
        if (!screen.contains(outer))
            outside << QStringLiteral("%1: frame %2 on a %3x%4 screen")
                           .arg(name, rectText(outer))
                           .arg(screen.width())
                           .arg(screen.height());
    }

    std::function<bool(const testsupport::ManagedWindow &)> m_mine;
    QMap<quint32, Seen> m_seen;
    QMap<quint32, QString> m_names;
};

void logFrames(const QString &language, const QMap<QString, QStringList> &frames)
{
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        qInfo().noquote() << language << it.key() << it.value().join(QStringLiteral(", "));
}

struct Language
{
    Translator translator;
    explicit Language(const QString &code) { installLanguage(qApp, code, &translator); }
    ~Language() { QCoreApplication::removeTranslator(&translator); }
};

// Waits while the window manager and the window answer each other, looking at what shows.
void lookFor(Watch &watch, int ms)
{
    for (int waited = 0; waited < ms; waited += kLookMs) {
        QTest::qWait(kLookMs);
        watch.look();
    }
}

// A saved film shared with a team, opened by Aram as the window's user; the team's folder, or empty.
QString shareAsAram(editor::EditorWindow &w, const testsupport::TempDataDir &home, const QStringList &namesAndRoles)
{
    const QString film = home.filePath(QStringLiteral("film.jorvedit"));
    QFile file(film);
    if (!file.open(QIODevice::WriteOnly) || file.write(editor::Project().writeDocument()) <= 0)
        return QString();
    file.close();
    const QString folder = testsupport::writeTeam(film, namesAndRoles);
    editor::Team *team = w.teamArea()->team();
    team->setUser(QStringLiteral("Aram"));
    team->setProject(film);
    return team->isOn() ? folder : QString();
}

// The window's status line: the one widget named so that says what it paints.
QWidget *statusLine(editor::EditorWindow &w)
{
    for (QWidget *line : w.findChildren<QWidget *>(QStringLiteral("status")))
        if (line->property("shownText").isValid())
            return line;
    return nullptr;
}

} // namespace

class TstWindowsUnderManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void studioWindowsStandWhole_data() { addLanguages(); }
    void studioWindowsStandWhole();
    void editorLayoutsKeepTheWindow_data() { addLanguages(); }
    void editorLayoutsKeepTheWindow();
    void editorDocksShowTheirWords_data();
    void editorDocksShowTheirWords();
    void editorDocksOpenedInTurnShowTheirWords_data();
    void editorDocksOpenedInTurnShowTheirWords();
    void editorLockNoticeReadsWhole_data() { addLanguages(); }
    void editorLockNoticeReadsWhole();
    void editorNoticeReadsWholeAndAgain_data() { addLanguages(); }
    void editorNoticeReadsWholeAndAgain();
    void studioSettingsPagesShowWhole_data() { addLanguages(); }
    void studioSettingsPagesShowWhole();
    void editorTabShowsFocusInPlace_data();
    void editorTabShowsFocusInPlace();
    void editorQualityResultsReadWhole_data() { addLanguages(); }
    void editorQualityResultsReadWhole();
    void editorGamutVerdictInView_data() { addLanguages(); }
    void editorGamutVerdictInView();
    void questionTitlesReadWhole_data() { addLanguages(); }
    void questionTitlesReadWhole();

private:
    testsupport::WindowManager m_manager;
};

void TstWindowsUnderManager::initTestCase()
{
    if (!g_screen)
        QSKIP("Xvfb is not installed");
    QString why;
    QVERIFY2(m_manager.start(display(), &why), qPrintable(why));
    QCOMPARE(testsupport::screenRect(display()).size(), kScreen);
    setLookVariant(LookVariant::Editor);
    applyLook(qApp, false, false);
    editorStyleSheet(qApp);
}

void TstWindowsUnderManager::cleanupTestCase()
{
    m_manager.stop();
}

// The studio program opens the new virtual studio, the replay twice, the
// titles and each page of the monitoring window, and then every tool window
// in turn, twice, each closed before the next opens: each stands whole on the
// screen, at the same place each time. They show their longest content: sound
// devices of long names and an alert of many words.
void TstWindowsUnderManager::studioWindowsStandWhole()
{
    QFETCH(QString, language);
    testsupport::TempDataDir home;
    const QString picture = home.filePath(QStringLiteral("window.png"));
    // Names as long as a desk's devices are called, of this run alone.
    const QString longName = QStringLiteral("Headset_microphone_of_the_second_control_room_%1").arg(language);
    std::unique_ptr<testsupport::NullSource> longInput;
    std::unique_ptr<testsupport::NullSink> longOutput;
    if (testsupport::testSoundServer()) {
        longInput = std::make_unique<testsupport::NullSource>(longName);
        longOutput = std::make_unique<testsupport::NullSink>(longName + QStringLiteral("_speakers"), 2);
        QVERIFY(longInput->loaded() && longOutput->loaded());
    }
    const QString longAlert =
        QStringList(12, QStringLiteral("the recording folder refuses its files")).join(QStringLiteral(", "));
    // The windows that gave way first by their own commands, then all.
    const int diagnosticsFrom = 9000;
    const int diagnosticsPages = 7;
    const int toolsFrom = diagnosticsFrom + diagnosticsPages * kToolWindowMs + 1000;
    const int quitAt = toolsFrom + 2 * kMostToolWindows * kToolWindowMs + 1500;
    QStringList commands{
        QStringLiteral("studionew=Studio@1000"),
        QStringLiteral("closeall@2800"),
        QStringLiteral("replaywindow=%1@3000").arg(picture),
        QStringLiteral("closeall@4800"),
        QStringLiteral("replaywindow=%1@5000").arg(picture),
        QStringLiteral("closeall@6800"),
        QStringLiteral("titlewin=%1@7000").arg(picture),
        QStringLiteral("closeall@8800"),
        QStringLiteral("diagalert=7,%1@%2").arg(longAlert).arg(diagnosticsFrom - 100),
    };
    for (int page = 0; page < diagnosticsPages; ++page)
        commands << QStringLiteral("diagpic=%1,%2@%3").arg(page).arg(picture).arg(diagnosticsFrom + page * kToolWindowMs);
    commands << QStringLiteral("closeall@%1").arg(toolsFrom - 500)
             << QStringLiteral("toolwinall=%1@%2").arg(kToolWindowMs).arg(toolsFrom)
             << QStringLiteral("quit@%1").arg(quitAt);
    QProcessEnvironment e = testsupport::programEnvironment(home);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display()));
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
            {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--language"), language,
             QStringLiteral("--ui-test"), commands.join(QLatin1Char(';'))});
    QVERIFY(p.waitForStarted(10000));
    const qint64 pid = p.processId();
    Watch watch([pid](const testsupport::ManagedWindow &w) { return w.pid == pid; });
    const QDeadlineTimer deadline(quitAt + 90000);
    while (!p.waitForFinished(kLookMs) && !deadline.hasExpired())
        watch.look();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    logFrames(language, watch.frames);
    // The main window, the new virtual studio and most of the tool windows.
    QVERIFY2(watch.frames.size() >= 20, qPrintable(QStringList(watch.frames.keys()).join(QStringLiteral(", "))));
    QVERIFY2(watch.outside.isEmpty(), qPrintable(watch.outside.join(QLatin1Char('\n'))));
    // A window opens where it was, every time.
    QStringList moved;
    for (auto it = watch.frames.cbegin(); it != watch.frames.cend(); ++it)
        if (it.value().size() > 1)
            moved << QStringLiteral("%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
}

// The editor's main window opened as the program opens it, then each layout
// after each other (Standard, Colour, Sound and back, every order): its
// frame stays on the screen, its size is the size it opened at, and each dock
// it shows stands on the screen with no key or label cut, each monitor's
// time and total whole on one line.
void TstWindowsUnderManager::editorLayoutsKeepTheWindow()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    const qint64 pid = QCoreApplication::applicationPid();
    Watch watch([pid](const testsupport::ManagedWindow &w) { return w.pid == pid; });
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    lookFor(watch, 1500);
    const QSize opened = f.w().size();
    LayoutsArea *layouts = f.w().layoutsArea();
    const QList<std::pair<const char *, std::function<void()>>> all{
        {"Standard", [layouts] { layouts->editingLayout(); }},
        {"Colour", [layouts] { layouts->colourLayout(); }},
        {"Sound", [layouts] { layouts->soundLayout(); }},
    };
    QStringList wrong;
    // Every layout after every other one, and each after itself.
    for (const auto &[fromName, from] : all)
        for (const auto &[toName, to] : all) {
            from();
            lookFor(watch, 800);
            to();
            lookFor(watch, 2000);
            const QString step = QStringLiteral("%1 then %2").arg(QLatin1String(fromName), QLatin1String(toName));
            qInfo().noquote() << language << step << f.w().width() << "x" << f.w().height();
            if (f.w().size() != opened)
                wrong << QStringLiteral("%1: %2x%3, opened at %4x%5")
                             .arg(step)
                             .arg(f.w().width())
                             .arg(f.w().height())
                             .arg(opened.width())
                             .arg(opened.height());
            // Each dock the layout shows stands on the screen with its words whole.
            const QRect screen = testsupport::screenRect(display());
            for (QDockWidget *d : f.w().findChildren<QDockWidget *>()) {
                if (!d->isVisible() || d->visibleRegion().isEmpty() || !d->widget())
                    continue;
                const QRect seen(d->mapToGlobal(QPoint(0, 0)), d->size());
                if (!screen.contains(seen))
                    wrong << QStringLiteral("%1: %2 at %3").arg(step, d->windowTitle(), rectText(seen));
                for (const testsupport::CutText &t : testsupport::cutTexts(d->widget()))
                    wrong << QStringLiteral("%1: %2  (%3 > %4)  [%5]").arg(step, t.text).arg(t.need).arg(t.room).arg(t.where);
                // A monitor's time and total read whole on one line.
                if (auto *monitor = qobject_cast<MonitorPanel *>(d->widget()); monitor && !d->property("folded").toBool())
                    for (const QString &fault : timeRowFaults(monitor, d->objectName()))
                        wrong << QStringLiteral("%1: %2").arg(step, fault);
            }
        }
    wrong.removeDuplicates();
    logFrames(language, watch.frames);
    wrong += watch.outside;
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TstWindowsUnderManager::editorDocksShowTheirWords_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dock");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *dock : {"subtitles", "quality", "transitions", "effects", "colour", "media", "review", "mixer"})
            QTest::addRow("%s %s", code, dock) << QString::fromLatin1(code) << QString::fromLatin1(dock);
}

// A dock opened from the standard layout of the window as the program opens
// it: no key, label or column title in it is cut.
void TstWindowsUnderManager::editorDocksShowTheirWords()
{
    QFETCH(QString, language);
    QFETCH(QString, dock);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    // The review dock as a team's owner meets it: a project shared with a member of each role.
    testsupport::TempDataDir home;
    if (dock == QLatin1String("review")) {
        QVERIFY(!shareAsAram(f.w(), home,
                             {QStringLiteral("Aram"), QStringLiteral("owner"), QStringLiteral("Lilit"),
                              QStringLiteral("editor"), QStringLiteral("Ani"), QStringLiteral("reviewer"),
                              QStringLiteral("Gor"), QStringLiteral("client")})
                     .isEmpty());
    }
    f.w().panels()->showDock(dock);
    QDockWidget *d = f.w().layoutsArea()->dock(dock);
    QVERIFY(d);
    // The docks give and take their room over a few passes, and the manager answers the window's own.
    testsupport::settled([&] { return qMakePair(f.w().size(), d->geometry()); });
    // And the dock's own widgets, laid out again as a refresh changes their words.
    testsupport::settled([d] {
        QList<QRect> places;
        for (const QWidget *w : d->widget()->findChildren<QWidget *>())
            if (w->isVisible())
                places << QRect(w->mapTo(d, QPoint(0, 0)), w->size());
        return places;
    });
    QVERIFY(d->isVisible() && !d->visibleRegion().isEmpty());
    QStringList cut;
    const auto partCut = [](QWidget *part) {
        QStringList out;
        for (const testsupport::CutText &t :
             testsupport::cutTexts(part) + testsupport::cutComboTexts(part) + testsupport::cutCells(part))
            out << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
        return out + testsupport::cutColumns(part);
    };
    // Each page of the dock as a user turns to it.
    testsupport::forEachPage(d->widget(),
                             [&cut, &partCut](QWidget *part) { cut += faultsBesideScrolledStrips(part, partCut); });
    cut.removeDuplicates();
    qInfo().noquote() << language << dock << d->width() << "x" << d->height();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TstWindowsUnderManager::editorDocksOpenedInTurnShowTheirWords_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("docks");
    const QList<QStringList> turns{{QStringLiteral("transitions"), QStringLiteral("quality")},
                                   {QStringLiteral("transitions"), QStringLiteral("colour")},
                                   {QStringLiteral("media"), QStringLiteral("quality")},
                                   {QStringLiteral("media"), QStringLiteral("subtitles")}};
    for (const char *code : {"en", "ru", "hy"})
        for (const QStringList &docks : turns)
            QTest::addRow("%s %s", code, qPrintable(docks.join(u'+'))) << QString::fromLatin1(code) << docks;
}

// Docks opened one after another from the Windows menu of the window as the
// program opens it, each where it first goes: every dock shown keeps its
// keys, labels and column titles whole, none squeezed behind a scroll bar.
void TstWindowsUnderManager::editorDocksOpenedInTurnShowTheirWords()
{
    QFETCH(QString, language);
    QFETCH(QStringList, docks);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    for (const QString &name : std::as_const(docks)) {
        QDockWidget *d = f.w().layoutsArea()->dock(name);
        QVERIFY(d);
        d->toggleViewAction()->trigger();
        testsupport::settled([&] {
            QList<QRect> places{QRect(QPoint(), f.w().size())};
            for (const QDockWidget *shown : f.w().findChildren<QDockWidget *>())
                if (shown->isVisible())
                    places << shown->geometry();
            return places;
        });
    }
    QStringList cut;
    for (QDockWidget *d : f.w().findChildren<QDockWidget *>()) {
        if (!d->isVisible() || d->visibleRegion().isEmpty() || !d->widget())
            continue;
        for (const testsupport::CutText &t : testsupport::cutTexts(d->widget()) + testsupport::cutComboTexts(d->widget())
                 + testsupport::cutCells(d->widget()))
            cut << QStringLiteral("%1: %2  (%3 > %4)  [%5]").arg(d->objectName(), t.text).arg(t.need).arg(t.room).arg(t.where);
        for (const QString &column : testsupport::cutColumns(d->widget()))
            cut << QStringLiteral("%1: %2").arg(d->objectName(), column);
        qInfo().noquote() << language << d->objectName() << d->width() << "x" << d->height();
    }
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// An edit refused because another member holds the lock: the Review panel, where
// the take-over key is, reads it whole; the status line's short form has it one hover away.
void TstWindowsUnderManager::editorLockNoticeReadsWhole()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    testsupport::TempDataDir home;
    const QString film = home.filePath(QStringLiteral("film.jorvedit"));
    testsupport::writeLockOf(testsupport::teamFolderOf(film), QStringLiteral("Lilit"), 10);
    QVERIFY(!shareAsAram(f.w(), home,
                         {QStringLiteral("Aram"), QStringLiteral("editor"), QStringLiteral("Lilit"),
                          QStringLiteral("owner")})
                 .isEmpty());
    QVERIFY(!f.w().teamArea()->canEdit());
    QCoreApplication::processEvents();
    QWidget *line = statusLine(f.w());
    QVERIFY(line);
    // The status line names who holds the lock, the whole refusal one hover away.
    const QString shown = line->property("shownText").toString();
    qInfo().noquote() << language << shown << line->property("shownRoom").toInt();
    QVERIFY(line->toolTip().contains(QStringLiteral("Lilit")));
    QVERIFY(line->toolTip().size() > line->property("text").toString().size());
    QVERIFY(shown == line->property("text").toString() || shown.endsWith(QChar(0x2026)));
    // The Review panel, where the take-over key is, shows it whole in its own line.
    QDockWidget *review = f.w().layoutsArea()->dock(QStringLiteral("review"));
    QVERIFY(review);
    // As the user meets it, once the dock and what is inside it have taken their places.
    testsupport::settled([&] {
        QList<QRect> places{review->geometry()};
        for (const QWidget *w : review->widget()->findChildren<QWidget *>())
            places << QRect(w->mapTo(review, QPoint()), w->size());
        return places;
    });
    QVERIFY(review->isVisible() && !review->visibleRegion().isEmpty());
    bool read = false;
    for (const QLabel *label : review->widget()->findChildren<QLabel *>())
        read = read || (label->isVisible() && label->text().contains(QStringLiteral("Lilit")));
    QVERIFY(read);
    QStringList cut;
    for (const testsupport::CutText &t : testsupport::cutTexts(review->widget()))
        cut << QStringLiteral("%1  (%2 > %3)").arg(t.text).arg(t.need).arg(t.room);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// The words of a wrapped label that it breaks inside: each wider than its line.
QStringList brokenWords(const QLabel *label)
{
    const QFontMetrics fm(label->font());
    const int line = label->contentsRect().width() - 2 * label->margin();
    QStringList broken;
    for (const QString &word : label->text().split(u' ', Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) > line)
            broken << word;
    return broken;
}

// The window's notice of files with long names brought in, as a narrow
// timeline bar cuts it: it stands whole in its note, wrapped between words,
// inside the window; it stays longer than a short notice's time, as it takes
// longer to read; once gone, a click on the status line lists it, and
// choosing it shows it whole again.
void TstWindowsUnderManager::editorNoticeReadsWholeAndAgain()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    testsupport::TempDataDir home;
    QStringList files;
    for (const char *name : {"camera_C_close_up_of_the_guest_second_take.png", "camera_A_wide_shot_of_the_studio.png"}) {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        files << home.filePath(QString::fromLatin1(name));
        QVERIFY(picture.save(files.last()));
    }
    // As the command line brings them in.
    QVERIFY(f.w().mediaArea()->openFileArguments(files));
    QWidget *line = statusLine(f.w());
    QVERIFY(line);
    const QString notice = line->property("text").toString();
    QVERIFY2(notice.contains(QFileInfo(files.first()).fileName()), qPrintable(notice));
    auto *whole = f.w().findChild<QLabel *>(QStringLiteral("statusWhole"));
    QWidget *timeline = f.w().panels()->timeline();
    const auto readsWhole = [&](const QString &when) {
        QStringList faults;
        const QString shown = line->property("shownText").toString();
        if (shown == notice)
            return faults; // the line itself has room for it
        if (!whole || !whole->isVisible() || whole->text() != notice)
            return QStringList{QStringLiteral("%1: the line shows only \"%2\"").arg(when, shown)};
        const QRect at(whole->mapToGlobal(QPoint()), whole->size());
        if (!QRect(f.w().mapToGlobal(QPoint()), f.w().size()).contains(at))
            faults << QStringLiteral("%1: the note at %2 leaves the window").arg(when, rectText(at));
        if (whole->height() < whole->heightForWidth(whole->width()))
            faults << QStringLiteral("%1: the note's foot is cut").arg(when);
        for (const QString &word : brokenWords(whole))
            faults << QStringLiteral("%1: \"%2\" broken across lines").arg(when, word);
        // The note takes its own room: the timeline's ruler and the bar stay in view.
        const QRect ruler(timeline->mapToGlobal(QPoint()), QSize(timeline->width(), 24));
        if (at.intersects(ruler))
            faults << QStringLiteral("%1: the note at %2 covers the timeline's ruler at %3")
                          .arg(when, rectText(at), rectText(ruler));
        return faults;
    };
    QStringList faults = readsWhole(QStringLiteral("shown"));
    qInfo().noquote() << language << line->property("shownText").toString() << "|" << notice;
    if (const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES"); !folder.isEmpty())
        f.w().grab().save(QStringLiteral("%1/%2-editor-notice.png").arg(folder, language));
    // Still there after a short notice's time: it takes longer to read.
    QTest::qWait(BarsArea::kStatusMs);
    if (line->property("text").toString() != notice)
        faults << QStringLiteral("gone within %1 ms").arg(BarsArea::kStatusMs);
    QTRY_VERIFY_WITH_TIMEOUT(line->property("text").toString().isEmpty(), 30000);
    QVERIFY(!whole || !whole->isVisible());
    // Read again from the list of the last notices.
    QStringList listed;
    QTimer::singleShot(300, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            listed << a->text();
            chosen = !chosen && a->toolTip() == notice ? a : chosen;
        }
        // Each listed notice reads whole, wrapped at its words.
        for (QLabel *entry : menu->findChildren<QLabel *>(QStringLiteral("lastNotice"))) {
            if (entry->height() < entry->heightForWidth(entry->width()))
                listed << QStringLiteral("cut in the list: ") + entry->text();
            for (const QString &word : brokenWords(entry))
                listed << QStringLiteral("broken in the list: ") + word;
        }
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), 5000);
    QCOMPARE(line->property("text").toString(), notice);
    faults += readsWhole(QStringLiteral("read again"));
    for (const QString &entry : std::as_const(listed))
        if (entry.startsWith(QLatin1String("cut in the list")) || entry.startsWith(QLatin1String("broken in the list")))
            faults << entry;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n') + QStringLiteral("\nlisted: ") + listed.join(u'|')));
}

// The studio's settings dialog as it opens, with scenes of long names: its
// frame stands on the screen, its page list shows every row whole, and each
// of its pages and their tabs shows its keys, labels, lists and column titles
// whole, with every group in view without scrolling, and its units in the
// language shown.
void TstWindowsUnderManager::studioSettingsPagesShowWhole()
{
    QFETCH(QString, language);
    Language installed(language);
    const QList<Scene> scenes{{11, QStringLiteral("Morning show, studio A, presenter and two guests"), {}, {}},
                              {12, QStringLiteral("Weather"), {}, {}}};
    SettingsDialog d(BroadcastSettings{}, scenes, false);
    const qint64 pid = QCoreApplication::applicationPid();
    Watch watch([pid, &d](const testsupport::ManagedWindow &w) { return w.pid == pid && w.name == d.windowTitle(); });
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    lookFor(watch, 1500);
    QStringList faults = watch.outside;
    QVERIFY2(!watch.frames.isEmpty(), "the dialog was never framed");
    auto *list = d.findChild<QListWidget *>();
    QVERIFY(list);
    for (int row = 0; row < list->count(); ++row) {
        QFont bold = list->font();
        bold.setBold(true);
        const QRect at = list->visualItemRect(list->item(row));
        const int need = QFontMetrics(bold).horizontalAdvance(list->item(row)->text());
        if (need > list->viewport()->width() - 2 * 8 || at.right() > list->viewport()->width())
            faults << QStringLiteral("page list: %1  (%2 > %3)").arg(list->item(row)->text()).arg(need).arg(at.width());
    }
    auto *stack = d.findChild<QStackedWidget *>();
    QVERIFY(stack);
    for (int row = 0; row < list->count(); ++row) {
        d.setPage(row);
        testsupport::settled([&] { return stack->currentWidget()->size(); });
        const QString page = list->item(row)->text();
        testsupport::forEachPage(stack->currentWidget(), [&](QWidget *part) {
            for (const testsupport::CutText &t : testsupport::cutTexts(part) + testsupport::cutComboTexts(part))
                faults << QStringLiteral("%1: %2  (%3 > %4)  [%5]").arg(page, t.text).arg(t.need).arg(t.room).arg(t.where);
            for (const QString &column : testsupport::cutColumns(part))
                faults << QStringLiteral("%1: %2").arg(page, column);
            // Units are written in the language's own way.
            QStringList shown;
            for (const testsupport::ShownText &t : testsupport::shownTexts(part))
                shown << t.text;
            for (const QSpinBox *box : part->findChildren<QSpinBox *>())
                if (box->isVisible())
                    shown << box->text();
            if (language != QLatin1String("en"))
                for (const QString &text : std::as_const(shown))
                    if (text.contains(QLatin1String("kbps")))
                        faults << QStringLiteral("%1: English unit in \"%2\"").arg(page, text);
            // What a page holds stands in view: a scroll area need not scroll to show it.
            for (const QScrollArea *scroll : part->findChildren<QScrollArea *>())
                if (scroll->isVisible() && scroll->widget()
                    && scroll->widget()->height() > scroll->viewport()->height())
                    faults << QStringLiteral("%1: %2 scrolls (%3 > %4)")
                                  .arg(page, scroll->objectName())
                                  .arg(scroll->widget()->height())
                                  .arg(scroll->viewport()->height());
        });
    }
    faults.removeDuplicates();
    qInfo().noquote() << language << "settings" << d.width() << "x" << d.height();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

namespace {

// Where each shown widget of `root` stands, to wait on as a layout settles.
QList<QRect> shownPlaces(const QWidget *root)
{
    QList<QRect> places{QRect(QPoint(), root->size())};
    for (const QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible())
            places << QRect(w->mapTo(root, QPoint()), w->size());
    return places;
}

// The dock a widget of the window stands in; the window's own bars are "header".
QString dockOf(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *d = qobject_cast<const QDockWidget *>(p))
            return d->objectName();
    return QStringLiteral("header");
}

// The screen's pixels, as the X server holds them.
QImage screenPicture(QWidget &w)
{
    return w.screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of `at` (screen coordinates) differ between two pictures.
int differing(const QImage &a, const QImage &b, const QRect &at)
{
    int n = 0;
    const QRect r = at.intersected(a.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

// The window as the program opens it, with the media, the source monitor and
// the effect controls beside Program and the timeline, or in its Colour or
// Sound layout: real Tab keys sent to
// it by the X server move the focus through every control of every panel and
// back to where they began, each control shown and its focus drawn (its
// pixels differ from the picture without the focus), no panel, bar or list
// scrolled by it; Shift+Tab walks back the same way.
void TstWindowsUnderManager::editorTabShowsFocusInPlace_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("layout");
    for (const char *code : {"en", "ru", "hy"})
        for (const char *layout : {"editing", "colour", "sound"})
            QTest::addRow("%s %s", code, layout) << QString::fromLatin1(code) << QString::fromLatin1(layout);
}

void TstWindowsUnderManager::editorTabShowsFocusInPlace()
{
    QFETCH(QString, language);
    QFETCH(QString, layout);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    if (layout == QLatin1String("colour"))
        f.w().layoutsArea()->colourLayout();
    else if (layout == QLatin1String("sound"))
        f.w().layoutsArea()->soundLayout();
    else
        for (const char *name : {"media", "source", "effects"})
            f.w().panels()->showDock(QString::fromLatin1(name));
    testsupport::settled([&] { return shownPlaces(&f.w()); });
    const quint32 id = quint32(f.w().winId());
    QVERIFY(testsupport::requestActivate(display(), id));
    QTRY_VERIFY(QApplication::activeWindow() == &f.w());
    // The panels shown that have a control to use (a panel that only tells what to do first has none).
    QStringList shownDocks;
    for (const QDockWidget *d : f.w().findChildren<QDockWidget *>()) {
        if (!d->isVisible() || d->visibleRegion().isEmpty() || !d->widget())
            continue;
        const QList<QWidget *> inside = d->widget()->findChildren<QWidget *>();
        if (std::any_of(inside.cbegin(), inside.cend(), [](const QWidget *w) {
                return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
            }))
            shownDocks << d->objectName();
    }
    const auto scrollPlaces = [&] {
        QHash<QScrollBar *, int> at;
        for (QScrollBar *bar : f.w().findChildren<QScrollBar *>())
            if (bar->isVisible())
                at.insert(bar, bar->value());
        return at;
    };
    QStringList faults;
    QList<QWidget *> walked;
    QSet<QString> reached;
    const auto press = [&](quint16 modifiers) -> QWidget * {
        QWidget *from = QApplication::focusWidget();
        const QImage before = screenPicture(f.w());
        const QHash<QScrollBar *, int> placed = scrollPlaces();
        if (!testsupport::sendKey(display(), id, 0xff09, modifiers))
            return nullptr;
        QDeadlineTimer moved(3000);
        while (QApplication::focusWidget() == from && !moved.hasExpired())
            QTest::qWait(20);
        QWidget *now = QApplication::focusWidget();
        if (!now)
            return now;
        // Once the window has drawn what the focus changed.
        const QImage after = testsupport::settled([&] { return screenPicture(f.w()); }, 150);
        const QString what = QStringLiteral("%1 in %2").arg(testsupport::widgetPath(now), dockOf(now));
        const QRect seen = now->visibleRegion().boundingRect();
        const QRect onScreen(now->mapToGlobal(seen.topLeft()), seen.size());
        if (seen.isEmpty() || !testsupport::screenRect(display()).contains(onScreen))
            faults << QStringLiteral("%1: focused out of sight at %2").arg(what, rectText(onScreen));
        else if (differing(before, after, onScreen.adjusted(-2, -2, 2, 2)) < onScreen.width() + onScreen.height())
            faults << QStringLiteral("%1: no focus drawn at %2").arg(what, rectText(onScreen));
        // A panel scrolls only to bring the control the focus went to into its
        // view, from out of it: no other panel moves, nor one it showed in.
        for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
            const int by = it.key()->value() - it.value();
            if (by == 0)
                continue;
            QAbstractScrollArea *area = nullptr;
            for (QWidget *p = it.key()->parentWidget(); p && !area; p = p->parentWidget())
                area = qobject_cast<QAbstractScrollArea *>(p);
            const QString moved = QStringLiteral("%1 by %2").arg(area ? testsupport::widgetPath(area) : QString()).arg(by);
            if (!area || !area->viewport()->isAncestorOf(now)) {
                faults << QStringLiteral("%1: the focus scrolled %2, which does not hold it").arg(what, moved);
                continue;
            }
            const bool across = it.key()->orientation() == Qt::Horizontal;
            const QRect was = QRect(now->mapTo(area->viewport(), QPoint()), now->size())
                                  .translated(across ? by : 0, across ? 0 : by);
            if (was.intersects(area->viewport()->rect()))
                faults << QStringLiteral("%1: the focus scrolled %2 though it was in sight").arg(what, moved);
        }
        return now;
    };
    // Every control once round, back to the first.
    constexpr int kMostControls = 300;
    QWidget *first = press(0);
    QVERIFY2(first, "Tab gives no control the focus");
    walked << first;
    for (int i = 0; i < kMostControls && walked.size() == i + 1; ++i) {
        QWidget *now = press(0);
        QVERIFY(now);
        if (now == first)
            break;
        walked << now;
        reached << dockOf(now);
    }
    reached << dockOf(first);
    qInfo().noquote() << language << walked.size() << "controls in" << QStringList(reached.values()).join(u' ');
    QVERIFY2(walked.size() < kMostControls, "Tab never came round");
    for (const QString &dock : std::as_const(shownDocks))
        if (!reached.contains(dock))
            faults << QStringLiteral("Tab never reached the %1 panel").arg(dock);
    // Back the same way.
    for (int back = 1; back <= std::min<int>(6, walked.size() - 1); ++back) {
        QWidget *now = press(1);
        if (now != walked.at(walked.size() - back))
            faults << QStringLiteral("Shift+Tab went to %1, not back to %2")
                          .arg(now ? testsupport::widgetPath(now) : QStringLiteral("nothing"),
                               testsupport::widgetPath(walked.at(walked.size() - back)));
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// A check run on a small film made here, with a gap before it, black
// frames, a loud tone and a frozen picture: the Quality control panel shows
// its column titles whole, and each result cell wraps its words whole
// between them, within the rows' height.
void TstWindowsUnderManager::editorQualityResultsReadWhole()
{
    QFETCH(QString, language);
    Language installed(language);
    testsupport::TempDataDir home;
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 75;
    spec.withTone = true;
    spec.toneAmplitude = 1.0;
    spec.painter = [](int i) {
        QImage image(160, 90, QImage::Format_RGB32);
        image.fill(i < 25 ? QColor(0, 0, 0) : QColor(250, 250, 250));
        return image;
    };
    const QString film = home.filePath(QStringLiteral("film.mp4"));
    QVERIFY(testsupport::makeVideo(film, spec));
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    Project p;
    const int32_t media = p.addMedia(mediaFromInfo(film, openMediaFile(film)));
    testsupport::put(p, media, testsupport::V1, 25, 75);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().panels()->showDock(QStringLiteral("quality"));
    QDockWidget *d = f.w().layoutsArea()->dock(QStringLiteral("quality"));
    QVERIFY(d);
    auto *list = d->widget()->findChild<QTreeWidget *>();
    auto *run = d->widget()->findChild<QPushButton *>(QStringLiteral("primary"));
    QVERIFY(list && run);
    run->click();
    QTRY_VERIFY_WITH_TIMEOUT(list->topLevelItemCount() > 0 && run->isEnabled(), 60000);
    testsupport::settled([&] { return qMakePair(f.w().size(), d->geometry()); });
    testsupport::settled([d] { return shownPlaces(d); });
    QStringList cut;
    for (const testsupport::CutText &t : testsupport::cutTexts(d->widget()) + testsupport::cutCells(d->widget()))
        cut << QStringLiteral("%1  (%2 > %3)  [%4]").arg(t.text).arg(t.need).arg(t.room).arg(t.where);
    cut += testsupport::cutColumns(d->widget());
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(2) + QStringLiteral(": ") + list->topLevelItem(i)->text(3);
    qInfo().noquote() << language << "quality" << d->width() << "x" << d->height() << rows.join(QStringLiteral(" | "));
    QVERIFY2(list->topLevelItemCount() >= 2, qPrintable(rows.join(u'\n')));
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// The tests' own windows go to the private screen, under its window manager.
// A short question's dialog (a new name asked for) as the window manager
// frames it: its title bar writes the title whole, not cut in its middle.
void TstWindowsUnderManager::questionTitlesReadWhole()
{
    QFETCH(QString, language);
    Language installed(language);
    prepareQtDialogs(qApp);
    const QList<std::pair<const char *, const char *>> titles{{"editor::TransitionsPanel", "Rename transition"},
                                                              {"editor::SequencesArea", "Rename sequence"},
                                                              {"editor::MixerPanel", "Rename bus"}};
    QStringList faults;
    for (const auto &[context, text] : titles) {
        const QString title = QCoreApplication::translate(context, text);
        QInputDialog d;
        d.setWindowTitle(title);
        d.setLabelText(QCoreApplication::translate("editor::TransitionsPanel", "Name"));
        const qint64 pid = QCoreApplication::applicationPid();
        Watch watch([pid, &title](const testsupport::ManagedWindow &w) { return w.pid == pid && w.name == title; });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        lookFor(watch, 1200);
        const QStringList frames = watch.frames.value(title);
        if (frames.isEmpty()) {
            faults << QStringLiteral("%1: never framed").arg(title);
            continue;
        }
        std::optional<testsupport::ManagedWindow> framed;
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display()))
            if (w.pid == pid && w.name == title && w.viewable)
                framed = w;
        QVERIFY(framed);
        const QRect outer = framed->outer();
        const QRect bar(outer.left(), outer.top(), outer.width(), framed->frame.top());
        const QImage picture = screenPicture(d);
        if (const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES"); !folder.isEmpty())
            picture.copy(outer).save(QStringLiteral("%1/%2-question-%3.png").arg(folder, language, QString::fromLatin1(text).replace(u' ', u'-')));
        // Tesseract reads Latin and Cyrillic letters; the Armenian title stands on the frame's width.
        if (language != QLatin1String("hy")) {
            // Between the manager's icon at the left and its keys at the right.
            const QRect words = bar.adjusted(20, 0, -64, 0);
            const QString read = testsupport::readInk(picture, words, Qt::white,
                                                      language == QLatin1String("ru") ? QStringLiteral("rus")
                                                                                      : QStringLiteral("eng"),
                                                      120, 40);
            if (!testsupport::readsAs(read, title))
                faults << QStringLiteral("%1: the title bar reads \"%2\"").arg(title, read);
        }
        QFont bold = QApplication::font(&d);
        bold.setBold(true);
        if (outer.width() < QFontMetrics(bold).horizontalAdvance(title) + 100)
            faults << QStringLiteral("%1: %2 px wide for its title").arg(title).arg(outer.width());
        qInfo().noquote() << language << title << rectText(outer);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// The Colour layout's scopes with a picture outside the broadcast gamut: the
// verdict line stands whole in view, unscrolled, in each language.
void TstWindowsUnderManager::editorGamutVerdictInView()
{
    QFETCH(QString, language);
    Language installed(language);
    WindowFixture f;
    openMainWindow(f.w());
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    f.w().layoutsArea()->colourLayout();
    auto *scopes = f.w().findChild<editor::ScopesPanel *>();
    QVERIFY(scopes);
    QTRY_VERIFY_WITH_TIMEOUT(!scopes->visibleRegion().isEmpty(), 5000);
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    auto *verdict = scopes->findChild<QLabel *>(QStringLiteral("gamutVerdict"));
    QVERIFY(verdict);
    QTRY_VERIFY_WITH_TIMEOUT((scopes->checkBroadcastSafe(picture), !verdict->text().isEmpty()), 5000);
    QTest::qWait(300);
    if (const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES"); !folder.isEmpty())
        screenPicture(f.w()).save(QStringLiteral("%1/%2-editor-colour.png").arg(folder, language));
    const QRect seen = verdict->visibleRegion().boundingRect();
    QVERIFY2(seen == verdict->rect() && verdict->height() >= verdict->heightForWidth(verdict->width()),
             qPrintable(QStringLiteral("%1: %2 of %3 seen").arg(verdict->text(), rectText(seen), rectText(verdict->rect()))));
}

int main(int argc, char **argv)
{
    std::unique_ptr<testsupport::XvfbServer> screen;
    if (testsupport::XvfbServer::installed()) {
        screen = std::make_unique<testsupport::XvfbServer>(kScreen);
        QString why;
        if (screen->start(&why)) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("DISPLAY", screen->display());
            g_screen = screen.get();
        } else {
            qWarning().noquote() << why;
        }
    }
    if (!g_screen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstWindowsUnderManager tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int code = QTest::qExec(&tc, argc, argv);
    g_screen = nullptr;
    return code;
}

#include "tst_windowsundermanager.moc"
