// What is typed or changed just before the studio stops is in the database
// afterwards, for every store and every clean stop: the window closed, and
// the end of a run (a signal or the end of an unattended run).
#include "studio/app/database.h"
#include "studio/audience/audiencewindow.h"
#include "studio/captions/captionswindow.h"
#include "studio/ui/control/custompanels.h"
#include "studio/control/macro.h"
#include "studio/ui/automation/macroswindow.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/shutdownarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The text that most changes leave behind and the default mark to look for. It is plain letters,
// so it reads the same inside JSON, a path or an address, and QTest can type it key by key.
const QString kTyped = QStringLiteral("TypedLast");

// A change of one store made in the running studio, and where it is stored.
struct Store
{
    // Runs on the shown window. A QVERIFY that fails in here returns from this function only, so
    // the caller has to ask QTest whether the change failed.
    std::function<void(MainWindow &w, const QString &folder)> change;
    // Runs after the window is gone, on a second Database opened on the same folder, so it can
    // only find what reached the disk. The folder is passed too because one store is a file beside
    // the database.
    std::function<QString(Database &db, const QString &folder)> stored; // the stored text the change shows in
    // Replaced where the change is not typed text, as with a grid or a camera shot.
    QString mark = kTyped;                                              // what the change puts there
};

// Pairs a change with the place to look for it. The names must match those listed in the data
// function; the test takes the pair apart again, running the change before the stop and the lookup
// after it.
Store storeNamed(const QString &name)
{
    if (name == QLatin1String("newsroom"))
        return {[](MainWindow &w, const QString &) {
                    Newsroom *news = w.newsroomLink()->newsroom();
                    News::Rundown *show = news->addRundown(QStringLiteral("Evening"), {}, QTime(19, 0), 1800);
                    news->addStory(show, -1, QStringLiteral("fire"), QStringLiteral("Ann"));
                    NewsroomWindow *window = w.newsroomLink()->newsroomWindow();
                    // The rundown and its story were added to the newsroom object and not through
                    // the window, so the window is refreshed before a story is opened by its
                    // position.
                    window->refreshAll();
                    window->openStoryAt(0);
                    QTest::keyClicks(window->findChild<QPlainTextEdit *>(QStringLiteral("storyScript")), kTyped);
                    QVERIFY(news->savePending());
                },
                [](Database &db, const QString &) { return db.setting(QStringLiteral("news/data")).toString(); }};
    if (name == QLatin1String("settings"))
        return {[](MainWindow &w, const QString &folder) {
                    BroadcastSettings settings = w.settingsArea()->settings();
                    // The mark becomes the last part of a path inside the test's own data folder,
                    // so the stored folder contains it whatever the temporary folder is called.
                    settings.recordFolder = QDir(folder).filePath(kTyped);
                    w.settingsArea()->setSettings(settings);
                    QVERIFY(w.settingsArea()->savePending());
                },
                [](Database &db, const QString &) { return db.setting(QStringLiteral("record/folder")).toString(); }};
    if (name == QLatin1String("workspaces"))
        return {[](MainWindow &w, const QString &) {
                    WorkspaceWindow *workspace = w.workspace()->workspaceWindow();
                    QVERIFY(workspace);
                    workspace->setGrid(QStringLiteral("3|3|3"));
                },
                [](Database &, const QString &folder) {
                    QFile file(QDir(folder).filePath(QStringLiteral("workspaces.json")));
                    // A file that is missing or can't be opened gives an empty text, which does
                    // not contain the mark, so the row fails at the final check with nothing to
                    // show.
                    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
                },
                QStringLiteral("\"grid\": \"3|3|3\"")};
    if (name == QLatin1String("key panels"))
        return {[](MainWindow &w, const QString &) {
                    w.macros()->customPanels()->addPanel(kTyped, 4, {QStringLiteral("cut")});
                },
                [](Database &db, const QString &) { return db.setting(QStringLiteral("ui/panels")).toString(); }};
    if (name == QLatin1String("macros"))
        return {[](MainWindow &w, const QString &) {
                    MacrosWindow *macros = w.macros()->macrosWindow();
                    macros->addMacro(Macro{});
                    // An empty macro is added first so that there is a name to type. The field is
                    // found by its object name, so renaming it in the window breaks this row.
                    QTest::keyClicks(macros->findChild<QLineEdit *>(QStringLiteral("macroName")), kTyped);
                },
                [](Database &db, const QString &) { return db.setting(QStringLiteral("macros")).toString(); }};
    if (name == QLatin1String("rundown"))
        return {[](MainWindow &w, const QString &folder) {
                    // No clip is created here: the path alone carries the mark, and the rundown is
                    // searched for that path as text.
                    w.playoutWindow()->addClips({QDir(folder).filePath(kTyped + QStringLiteral(".mp4"))}, -1);
                },
                [](Database &db, const QString &) { return db.setting(QStringLiteral("playout/rundown")).toString(); }};
    if (name == QLatin1String("audience"))
        return {[](MainWindow &w, const QString &) {
                    auto *audience =
                        qobject_cast<AudienceWindow *>(w.toolWindows()->window(QStringLiteral("audience")));
                    // The cast gives null for a missing window or one of another type. Stopping
                    // here keeps the next lines from using a null pointer.
                    QVERIFY(audience);
                    audience->addSource();
                    // Stored when the field is left, which a stop does not do.
                    QTest::keyClicks(audience->findChild<QLineEdit *>(QStringLiteral("sourceAddress")),
                                     QStringLiteral("https://example.invalid/") + kTyped);
                },
                [](Database &db, const QString &) { return db.setting(QStringLiteral("data/sources")).toString(); }};
    if (name == QLatin1String("captions"))
        return {[](MainWindow &w, const QString &) {
                    auto *captions =
                        qobject_cast<CaptionsWindow *>(w.toolWindows()->window(QStringLiteral("captions")));
                    QVERIFY(captions);
                    auto *address = captions->findChild<QLineEdit *>(QStringLiteral("captionsAddress"));
                    // Whatever the field held at the start is removed, so that the typed address
                    // stands alone.
                    address->clear();
                    // The mark comes last in the address. If only part of the typing were stored,
                    // say up to "Typed", the text would not contain "TypedLast" and the row would
                    // fail.
                    QTest::keyClicks(address, QStringLiteral("http://127.0.0.1:1/") + kTyped);
                },
                [](Database &db, const QString &) {
                    return db.setting(QStringLiteral("captions/settings")).toString();
                }};
    if (name == QLatin1String("virtual camera"))
        return {[](MainWindow &w, const QString &) {
                    auto *camera =
                        qobject_cast<VirtualCameraWindow *>(w.toolWindows()->madeWindow(QStringLiteral("vcam")));
                    QVERIFY(camera);
                    camera->goToShot(2); // its views are stored a moment after the camera last moved
                },
                [](Database &db, const QString &) { return db.setting(QStringLiteral("vcam/scenes")).toString(); },
                QStringLiteral("2.3")};
    // An unknown name gives a Store with empty functions; the test checks for that before calling
    // them.
    return {};
}

} // namespace

// Each data row joins one store with one way of stopping: nine stores and two stops make eighteen
// rows. Every row starts with a fresh data folder, so no row can pass on what another one stored.
class TestMainWindowSavesAtStop : public QObject
{
    Q_OBJECT
private slots:
    void typedJustBeforeTheStop_data();
    void typedJustBeforeTheStop();
};

void TestMainWindowSavesAtStop::typedJustBeforeTheStop_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("closeWindow"); // else the end of a run
    for (const char *store : {"newsroom", "settings", "workspaces", "key panels", "macros", "rundown", "audience",
                              "captions", "virtual camera"}) {
        // The row name joins both values, for example "macros, window closed", so a failure tells
        // the store and the stop at once.
        QTest::newRow(qPrintable(QStringLiteral("%1, window closed").arg(QLatin1String(store))))
            << QString::fromLatin1(store) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, end of the run").arg(QLatin1String(store))))
            << QString::fromLatin1(store) << false;
    }
}

// Works in two halves. The inner block runs a studio, makes the change and stops it; then a second
// Database reads the folder again. Nothing in memory is carried from one to the other except the
// folder and the Store.
void TestMainWindowSavesAtStop::typedJustBeforeTheStop()
{
    QFETCH(QString, store);
    QFETCH(bool, closeWindow);
    // Declared outside the inner block because the folder must outlast the first database and
    // still be there for the second.
    testsupport::TempDataDir dir;
    const Store s = storeNamed(store);
    // Catches a name in the data that has no Store; calling an empty std::function would throw
    // instead.
    QVERIFY(s.change);
    {
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene(QStringLiteral("A"));
        // Held by pointer so that the window can be destroyed at a chosen point, while the
        // database it was given still exists.
        auto w = std::make_unique<MainWindow>(&db);
        // Answers each question the close may ask with Yes. A real message box would wait for a
        // user and hold up the run.
        w->shutdown()->setCloseAnswers([](const QString &, const QString &) { return int(QMessageBox::Yes); });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        s.change(*w, dir.path());
        // A failed QVERIFY inside the change has only left the lambda. Without this check the test
        // would go on to stop the studio and report a second, misleading failure.
        if (QTest::currentTestFailed())
            return;
        // Within every delay: the stop comes at once.
        if (closeWindow)
            QVERIFY(w->close());
        else
            w->closeWithoutQuestions(); // what a signal and the end of a run do before the window goes
        // The window goes before the database does at the end of the block, since it uses that
        // database through a plain pointer.
        w.reset();
    }
    // A new object on the same folder, opened after the first one has been destroyed, so values
    // held by the first can't hide a missing write.
    Database again;
    QVERIFY(again.open(dir.path(), nullptr));
    const QString stored = s.stored(again, dir.path());
    // On failure the first 400 characters of what was stored are printed, which shows whether the
    // store was empty or held an older value.
    QVERIFY2(stored.contains(s.mark), qPrintable(stored.left(400)));
}

QTEST_MAIN(TestMainWindowSavesAtStop)
#include "tst_mainwindowsavesatstop.moc"
