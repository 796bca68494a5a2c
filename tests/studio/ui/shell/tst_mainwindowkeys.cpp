// Every key and menu entry of the studio's main window and of each tool
// window, on every page, pressed as a user would: each shows something (a
// window, a state, a message), or it is greyed.
#include "common/look.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/titleswindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/app/updater.h"
#include "studio/ui/workspace/shutdownarea.h"
#include "studio/ui/workspace/updatesarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include "tests/support/keywalk.h"
#include "tests/support/studiolayers.h"
#include "tests/support/studiowindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestMainWindowKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyKeyDoesSomething_data();
    void everyKeyDoesSomething();
    void endsWithWhatTheKeysLeftOpen();
    void subtitlesKeyOpensTheTitlesWindow();
};

namespace {

// Keys the walk leaves alone, and why.
bool skipped(const QString &where, const QString &text)
{
    // The brand mark is a picture in a key's frame, with no click action.
    if (where.contains(QLatin1String("header/brandMark")))
        return true;
    // Ending the studio ends the walk; the quit keys have tests of their own.
    static const QStringList ending{QStringLiteral("Quit"), QStringLiteral("Restart now"),
                                    QStringLiteral("Restart the studio")};
    return ending.contains(text);
}

// Stands in for the desktop's browser and file window: what a key asks it to
// open is that key's effect.
class DesktopCatcher : public QObject
{
    Q_OBJECT
public:
    explicit DesktopCatcher(testsupport::KeyWalk *walk)
        : m_walk(walk)
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopCatcher() override
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url)
    {
        opened << url;
        m_walk->noteOpenedOutside(url.toString());
    }

private:
    testsupport::KeyWalk *m_walk;
};

// Each tool window in its own window, walked: the main window's placement
// entries have taken some onto Screen 3, where they are pages of its window.
void walkToolWindows(MainWindow *window, testsupport::KeyWalk *walk, bool leaveOpen = false)
{
    for (const ToolWindowInfo *info : ToolWindows::all()) {
        if (window->workspace()->sectionPlace(info->name) == WorkspaceArea::SectionPlace::Screen3)
            window->workspace()->placeSection(info->name, WorkspaceArea::SectionPlace::Home, false);
        if (QWidget *tool = window->toolWindows()->window(info->name); tool && tool->isWindow()) {
            walk->walk(tool);
            if (!leaveOpen)
                tool->hide();
        }
    }
}

} // namespace

void TestMainWindowKeys::initTestCase()
{
    setLookVariant(LookVariant::Studio);
    applyLook(qobject_cast<QApplication *>(qApp), false, false);
}

void TestMainWindowKeys::everyKeyDoesSomething_data()
{
    QTest::addColumn<int>("scenes");
    QTest::newRow("a fresh studio") << 0;
    QTest::newRow("three scenes") << 3;
}

void TestMainWindowKeys::everyKeyDoesSomething()
{
    QFETCH(int, scenes);
    testsupport::StudioWindow s;
    QVERIFY(s.window);
    if (scenes > 0) {
        // Made before the window reads them: a window of its own on the same folder.
        s.window.reset();
        for (int i = 0; i < scenes; ++i)
            s.db.addSource(s.db.addScene(QStringLiteral("Scene %1").arg(i + 1)),
                           testsupport::solidLayer(QColor::fromHsv(120 * i, 200, 200)));
        s.window = std::make_unique<MainWindow>(&s.db, &s.context);
    }
    s.window->resize(1600, 900);
    // An updater with no feed, as the studio always has one: the version key asks it.
    s.window->updates()->attachUpdater(new Updater(QString(), s.dir.subdir(QStringLiteral("updates")), s.window.get()),
                                       60);
    // Shown, then its screens and places restored, as the studio starts.
    s.window->show();
    s.window->restoreWorkspaceWindows();
    testsupport::KeyWalk walk(skipped);
    DesktopCatcher desktop(&walk);
    walk.walk(s.window.get());
    walkToolWindows(s.window.get(), &walk);
    QVERIFY(!desktop.opened.isEmpty());
    qInfo("%d keys and entries pressed; %lld windows and dialogs opened", walk.pressed(),
          qlonglong(walk.opened().size()));
    const QStringList silent = walk.silentKeys();
    const QStringList paths = walk.silent();
    for (int i = 0; i < silent.size(); ++i)
        qInfo().noquote() << "changes nothing:" << silent[i] << "   at" << paths[i];
    QVERIFY2(silent.isEmpty(),
             qPrintable(QStringLiteral("%1 keys change nothing: %2")
                            .arg(silent.size())
                            .arg(silent.join(QStringLiteral("; ")))));
}

// Every window and dialog the keys open left open, the studio closes as its
// window's close key does and goes: nothing reaches what is already gone.
void TestMainWindowKeys::endsWithWhatTheKeysLeftOpen()
{
    auto s = std::make_unique<testsupport::StudioWindow>();
    QVERIFY(s->window);
    s->window->resize(1600, 900);
    {
        testsupport::KeyWalk walk(skipped);
        DesktopCatcher desktop(&walk); // no browser or file window opens on the machine
        walk.setLeaveOpen(true);
        walk.walk(s->window.get());
        walkToolWindows(s->window.get(), &walk, true);
        int open = 0;
        for (const QWidget *top : QApplication::topLevelWidgets())
            open += top->isVisible();
        qInfo("%d windows and dialogs open at the end", open);
        QVERIFY(open > 10);
    }
    // On air or recording by now: the question is answered as an operator who quits does.
    s->window->shutdown()->setCloseAnswers([](const QString &, const QString &) { return int(QMessageBox::Yes); });
    QVERIFY(s->window->close());
    s.reset();
}

// A subtitles layer's key in the sources window opens the titles window on its subtitles page.
void TestMainWindowKeys::subtitlesKeyOpensTheTitlesWindow()
{
    testsupport::StudioWindow s;
    s.window.reset();
    Source layer;
    layer.kind = int(SourceKind::Subtitles);
    layer.name = QStringLiteral("Subtitles");
    s.db.addSource(s.db.addScene(QStringLiteral("Talk")), layer);
    s.window = std::make_unique<MainWindow>(&s.db, &s.context);
    s.window->show();
    SourcesWindow *sources = s.window->sourcesWindow();
    s.window->openToolWindow(sources);
    sources->selectLayer(0);
    QPushButton *key = nullptr;
    for (QPushButton *b : sources->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Subtitles...") && b->isVisible())
            key = b;
    QVERIFY(key);
    TitlesWindow *titles = s.window->graphics()->titlesWindow();
    QVERIFY(titles && !titles->isVisible());
    key->click();
    QTRY_VERIFY(titles->isVisible());
    QVERIFY(titles->subtitlesPanel()->isVisible());
}

QTEST_MAIN(TestMainWindowKeys)
#include "tst_mainwindowkeys.moc"
