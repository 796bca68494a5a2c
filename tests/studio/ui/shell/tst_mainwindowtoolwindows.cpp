// The studio's tool windows as a window manager shows them (openbox on a
// private 1280 x 800 Xvfb): each minimises alone, never taking the main
// window with it, and each key that opens one brings it back from minimised.
#include "studio/app/database.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/loadbound.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

QByteArray g_display; // empty: offscreen, no window manager

// A key of the main window by object name, or else by its text.
QAbstractButton *findKey(MainWindow &w, const QString &key)
{
    if (auto *b = w.findChild<QAbstractButton *>(key))
        return b;
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
        if (b->text() == key && b->window() == &w)
            return b;
    return nullptr;
}

// The window a key opened: the one top-level window shown beside the main one.
QWidget *openedBy(MainWindow &w, QAbstractButton *key)
{
    QList<QWidget *> before;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible())
            before << t;
    key->click();
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t != &w && t->isVisible() && !before.contains(t) && t->parentWidget() == &w)
            return t;
    return nullptr;
}

std::optional<testsupport::ManagedWindow> managed(const QWidget *window)
{
    for (const testsupport::ManagedWindow &m : testsupport::managedWindows(g_display))
        if (m.id == window->winId())
            return m;
    return std::nullopt;
}

// Whether the manager shows the window (restored: not minimised either)
// within a bound that grows with the machine's load. Once seen counts: the
// manager maps a window again while it settles, and a wait that asks again
// after its condition first held would fail on that moment.
bool shownByManager(const QWidget *window, bool restored = false)
{
    return QTest::qWaitFor(
        [&] {
            const auto m = managed(window);
            return m && m->viewable && (!restored || !m->minimised);
        },
        testsupport::boundUnderLoad(5000));
}

// Minimises a window as its minimise key does: the request goes to the
// manager, which decides what else goes with it. The window first takes the
// focus it asked for when shown, or that late activation would bring it back.
bool minimiseByManager(QWidget *window)
{
    QTest::qWaitForWindowActive(window, 3000);
    window->showMinimized();
    QDeadlineTimer wait(10000);
    while (!wait.hasExpired()) {
        if (const auto m = managed(window); m && m->minimised)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The main window on a data folder of its own, shown, and the key under test
// with the window it opened.
struct Opened
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<MainWindow> w;
    QAbstractButton *key = nullptr;
    QWidget *window = nullptr;

    bool open(const QString &keyName)
    {
        if (!db.open(dir.subdir(QStringLiteral("data")), nullptr))
            return false;
        w = std::make_unique<MainWindow>(&db);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return false;
        key = findKey(*w, keyName);
        window = key ? openedBy(*w, key) : nullptr;
        return window && QTest::qWaitForWindowExposed(window);
    }
};

} // namespace

class TestMainWindowToolWindows : public QObject
{
    Q_OBJECT
private slots:
    void keyBringsBackAMinimisedWindow_data();
    void keyBringsBackAMinimisedWindow();
    void toolWindowMinimisesAlone_data();
    void toolWindowMinimisesAlone();
};

namespace {

void addKeys()
{
    QTest::addColumn<QString>("key");
    // The scene list's Sources key, the control panel's keys, the mixer card's corner keys.
    for (const char *key : {"sceneSources", "sceneEffects", "Titles", "Control", "Intro / Outro", "mixerToolsKey",
                            "surroundKey"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

} // namespace

void TestMainWindowToolWindows::keyBringsBackAMinimisedWindow_data()
{
    addKeys();
}

void TestMainWindowToolWindows::keyBringsBackAMinimisedWindow()
{
    QFETCH(QString, key);
    Opened o;
    QVERIFY2(o.open(key), qPrintable(key));
    QWidget *window = o.window;
    if (g_display.isEmpty()) {
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    } else {
        QVERIFY(shownByManager(window));
        QVERIFY(minimiseByManager(window));
    }
    QTRY_VERIFY(window->isMinimized());
    o.key->click();
    QTRY_VERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
    if (!g_display.isEmpty())
        QVERIFY(shownByManager(window, true));
}

void TestMainWindowToolWindows::toolWindowMinimisesAlone_data()
{
    addKeys();
}

void TestMainWindowToolWindows::toolWindowMinimisesAlone()
{
    if (g_display.isEmpty())
        QSKIP("needs Xvfb and openbox");
    QFETCH(QString, key);
    Opened o;
    QVERIFY2(o.open(key), qPrintable(key));
    MainWindow &w = *o.w;
    QVERIFY(shownByManager(&w));
    QVERIFY(shownByManager(o.window));

    QVERIFY(minimiseByManager(o.window));
    // The manager has acted on the request; the main window stays where it was.
    QTest::qWait(300);
    QVERIFY(managed(&w));
    QVERIFY2(!managed(&w)->minimised && managed(&w)->viewable, qPrintable(o.window->windowTitle()));
    QVERIFY(!w.isMinimized());
}

int main(int argc, char **argv)
{
    return testsupport::runUnderManager(
        QSize(1280, 800),
        [&] {
            QApplication app(argc, argv);
            TestMainWindowToolWindows test;
            return QTest::qExec(&test, argc, argv);
        },
        &g_display);
}

#include "tst_mainwindowtoolwindows.moc"
