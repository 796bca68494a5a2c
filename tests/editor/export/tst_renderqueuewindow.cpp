// The render queue window: rows, summary and buttons follow the queue.
#include "editor/export/renderqueue.h"
#include "editor/export/renderqueuewindow.h"

#include "editor/model/project.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/mediafixtures.h"
#include "editor/export/containerformat.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace editor;

namespace {

// The arrows are the labels of the two move buttons, and button() finds a button by its label.
const QString kUp = QStringLiteral("\u2191");
const QString kDown = QStringLiteral("\u2193");

// Leaves out attempts and the two times, which the queue accepts on load. The project is a valid
// but empty document, so the job is kept, though a render of it ends at once. Just the failed
// state, 3, gets a message.
QJsonObject storedJob(const QString &id, int state, const QString &folder)
{
    return {{"id", id},
            {"name", QString("film " + id)},
            {"format", "YouTube 720p"},
            {"project", QString::fromUtf8(Project().writeDocument())},
            {"settings", QJsonObject{{"path", QString(folder + "/" + id + ".mp4")}}},
            {"state", state},
            {"message", state == 3 ? QStringLiteral("disk full") : QString()}};
}

// Gives the labels in the order of the list below, not in the window's layout order, so expected
// lists must keep this order too. Each label has to belong to a button, since the result of
// button() is used directly.
QStringList enabledButtons(const RenderQueueWindow &w)
{
    QStringList on;
    const QStringList all{"Start rendering", "Pause after this film", "Stop this film", "Render again", "Remove",
                          kUp, kDown, "Open folder", "Add project files...", "Clear finished"};
    for (const QString &text : all)
        if (w.button(text)->isEnabled())
            on << text;
    return on;
}

} // namespace

class TestRenderQueueWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void emptyQueue();
    void rowsAndSummary();
    void buttonsFollowTheSelection_data();
    void buttonsFollowTheSelection();
    void movingKeepsTheSelection();
    void pausedFilmStillCountsAsWaiting();
    void progressChangesOnlyTheStateColumn();
    void notifySwitchIsStored();
    void addProjectFilesRunsItsAction();
    void renderAgainRendersTheFilm();

private:
    // The queue is declared last and so destroyed first, while the folder with its file and the
    // settings still exist.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<RenderQueue> m_queue;
    void makeQueue(const QJsonArray &jobs);
};

void TestRenderQueueWindow::init()
{
    // The old queue goes before its folder is replaced. Afterwards m_queue is null, so a test has
    // to call makeQueue() before it builds a window.
    m_queue.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath("editor.ini"), QSettings::IniFormat);
}

// Jobs are put in through the queue's file, which allows any state to be set up without rendering.
// The file is closed first so that the queue's constructor reads all of it.
void TestRenderQueueWindow::makeQueue(const QJsonArray &jobs)
{
    QFile f(m_dir->filePath("render-queue.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{"jobs", jobs}}).toJson());
    f.close();
    m_queue = std::make_unique<RenderQueue>(f.fileName());
}

void TestRenderQueueWindow::emptyQueue()
{
    makeQueue({});
    RenderQueueWindow w(m_queue.get(), *m_settings);
    QCOMPARE(w.windowTitle(), QStringLiteral("Render queue"));
    QCOMPARE(w.list()->topLevelItemCount(), 0);
    QCOMPARE(w.statusLabel()->text(), QStringLiteral("0 waiting, 0 ready, 0 failed. Films render one after another "
                                                     "in the background while you edit."));
    // These two buttons stay enabled with no film in the list, even though there is nothing to
    // clear.
    QCOMPARE(enabledButtons(w), QStringList({"Add project files...", "Clear finished"}));
    QCOMPARE(w.button("Start rendering")->objectName(), QStringLiteral("primary"));
    QCOMPARE(w.button(kUp)->toolTip(), QStringLiteral("Earlier"));
}

void TestRenderQueueWindow::rowsAndSummary()
{
    const QString d = m_dir->path();
    makeQueue({storedJob("a", 0, d), storedJob("b", 2, d), storedJob("c", 3, d), storedJob("e", 4, d)});
    RenderQueueWindow w(m_queue.get(), *m_settings);
    QCOMPARE(w.list()->topLevelItemCount(), 4);
    // Row 2 is the third stored job, c, as rows follow the queue's order.
    const QTreeWidgetItem *failed = w.list()->topLevelItem(2);
    QCOMPARE(failed->text(0), QStringLiteral("film c"));
    QCOMPARE(failed->text(1), QStringLiteral("YouTube 720p"));
    QCOMPARE(failed->text(2), d + "/c.mp4");
    QCOMPARE(failed->text(3), QStringLiteral("Failed: disk full"));
    // The id sits in the first column's user data, which ties a row to its job even after rows
    // have moved.
    QCOMPARE(failed->data(0, Qt::UserRole).toString(), QStringLiteral("c"));
    QCOMPARE(failed->foreground(3).color(), QColor(230, 110, 90));
    QCOMPARE(w.list()->topLevelItem(1)->foreground(3).color(), QColor(140, 200, 120));
    // Four films are listed but the counts add up to three, because a stopped film belongs to none
    // of them.
    QVERIFY(w.statusLabel()->text().startsWith("1 waiting, 1 ready, 1 failed. "));
    m_queue->clearFinished();
    // The window follows the queue's signal directly; the ready film's row is gone without the
    // event loop running.
    QCOMPARE(w.list()->topLevelItemCount(), 3);
}

void TestRenderQueueWindow::buttonsFollowTheSelection_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("enabled");
    // Appended last because these two labels also come last in the list that enabledButtons()
    // walks through.
    const QStringList always{"Add project files...", "Clear finished"};
    // A waiting film enables "Start rendering" but not "Render again"; ready and stopped films do
    // the reverse. Both arrows are enabled even though the list has a single row.
    QTest::newRow("waiting") << 0
                             << QStringList{"Start rendering", "Remove", kUp, kDown, "Open folder"} + always;
    QTest::newRow("ready") << 2
                           << QStringList{"Render again", "Remove", kUp, kDown, "Open folder"} + always;
    QTest::newRow("stopped") << 4
                             << QStringList{"Render again", "Remove", kUp, kDown, "Open folder"} + always;
}

void TestRenderQueueWindow::buttonsFollowTheSelection()
{
    QFETCH(int, state);
    QFETCH(QStringList, enabled);
    makeQueue({storedJob("a", state, m_dir->path())});
    RenderQueueWindow w(m_queue.get(), *m_settings);
    w.selectJob("a");
    QCOMPARE(w.selectedId(), QStringLiteral("a"));
    QCOMPARE(enabledButtons(w), enabled);
}

// The button moves the selected film, so a selection lost after the first click would leave c at
// row 1. The order goes from abc to acb to cab, and the third click finds c at the top and changes
// nothing.
void TestRenderQueueWindow::movingKeepsTheSelection()
{
    const QString d = m_dir->path();
    makeQueue({storedJob("a", 2, d), storedJob("b", 2, d), storedJob("c", 2, d)});
    RenderQueueWindow w(m_queue.get(), *m_settings);
    w.selectJob("c");
    w.button(kUp)->click();
    QCOMPARE(w.list()->topLevelItem(1)->data(0, Qt::UserRole).toString(), QStringLiteral("c"));
    QCOMPARE(w.selectedId(), QStringLiteral("c"));
    w.button(kUp)->click();
    w.button(kUp)->click();
    QCOMPARE(w.list()->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("c"));
    QCOMPARE(w.selectedId(), QStringLiteral("c"));
}

// Both films have an empty project, so a render ends quickly, but not before the event loop gets a
// turn. The button checks up to the wait therefore see a as the film being rendered.
void TestRenderQueueWindow::pausedFilmStillCountsAsWaiting()
{
    const QString d = m_dir->path();
    makeQueue({storedJob("a", 0, d), storedJob("b", 0, d)});
    RenderQueueWindow w(m_queue.get(), *m_settings);
    w.button("Start rendering")->click();
    // The first film renders; it can be neither removed nor put back.
    w.selectJob("a");
    QVERIFY(!w.button("Render again")->isEnabled());
    QVERIFY(!w.button("Remove")->isEnabled());
    QVERIFY(w.button(kUp)->isEnabled());
    QVERIFY(w.statusLabel()->text().endsWith(" The queue is running."));
    w.button("Pause after this film")->click();
    QVERIFY(!w.button("Pause after this film")->isEnabled());
    // Pausing lets the current film finish, so it can still be stopped, and starting is possible
    // again straight away.
    QVERIFY(w.button("Start rendering")->isEnabled());
    QVERIFY(w.button("Stop this film")->isEnabled());
    // The film ends (this project has nothing to render) and nothing new starts.
    QTRY_VERIFY(m_queue->currentId().isEmpty());
    // Lets a queued start of the next film take place, if there were one, before b is checked to
    // be still waiting.
    QCoreApplication::processEvents();
    QCOMPARE(m_queue->job("b")->state, RenderState::Waiting);
    QVERIFY(!w.button("Stop this film")->isEnabled());
}

void TestRenderQueueWindow::progressChangesOnlyTheStateColumn()
{
    // A real film, so the exporter reports real progress while it renders.
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 50;
    QVERIFY(testsupport::makeVideo(m_dir->filePath("clip.mkv"), spec));
    const Project project = testsupport::filmProject(m_dir->filePath("clip.mkv"), QSize(160, 90), 50, false);
    makeQueue({});
    RenderJob job;
    job.name = QStringLiteral("film");
    job.project = project.writeDocument();
    // Takes the settings from the output's file name and the project, without going through a
    // preset.
    job.settings = settingsForFormat(m_dir->filePath("film.mp4"), project);
    const QString id = m_queue->addJob(job);
    RenderQueueWindow w(m_queue.get(), *m_settings);
    m_queue->start();
    // Read after start(), so it already contains the text for a running queue and should stay the
    // same until the film ends.
    const QString summary = w.statusLabel()->text();
    QStringList shown;
    bool summaryKept = true;
    // Connected after the window, so it sees the row as the window left it.
    connect(m_queue.get(), &RenderQueue::progress, this, [&](const QString &, qint64 done, qint64 total) {
        // Steps with nothing done or no known total say nothing about a percentage and are passed
        // over.
        if (done <= 0 || total <= 0)
            return;
        const QString expected = RenderQueue::stateText(*m_queue->job(id));
        // The row's text must already equal the queue's own text when the signal arrives; a row
        // that lags behind leaves a "stale" entry, which is looked for after the render.
        shown << (w.list()->topLevelItem(0)->text(3) == expected ? expected : QStringLiteral("stale"));
        summaryKept = summaryKept && w.statusLabel()->text() == summary;
    });
    QTRY_VERIFY_WITH_TIMEOUT(!m_queue->isRunning(), 60000);
    // Makes sure that at least one real step was compared.
    QVERIFY(!shown.isEmpty());
    QVERIFY2(!shown.contains(QStringLiteral("stale")), qPrintable(shown.join(", ")));
    // The last text must have moved on from 0 %, which shows that the numbers reach the row and
    // not just the word.
    QVERIFY2(shown.last() != QStringLiteral("Rendering 0 %"), qPrintable(shown.join(", ")));
    QVERIFY(summaryKept);
}

void TestRenderQueueWindow::notifySwitchIsStored()
{
    makeQueue({});
    {
        RenderQueueWindow w(m_queue.get(), *m_settings);
        // With no stored value the box starts out checked.
        QVERIFY(w.notifyBox()->isChecked());
        w.notifyBox()->click();
        QCOMPARE(m_settings->value("render/notify").toBool(), false);
    }
    RenderQueueWindow again(m_queue.get(), *m_settings);
    // A missing value would give a checked box again, so an unchecked one shows that the click was
    // stored and is read back by a new window.
    QVERIFY(!again.notifyBox()->isChecked());
}

void TestRenderQueueWindow::addProjectFilesRunsItsAction()
{
    makeQueue({});
    RenderQueueWindow w(m_queue.get(), *m_settings);
    // The action is not set yet, and a click then must do nothing. The counter starts after it, so
    // the 1 below belongs to the second click alone.
    w.button("Add project files...")->click();
    int runs = 0;
    w.addProjectFiles = [&runs] { ++runs; };
    w.button("Add project files...")->click();
    QCOMPARE(runs, 1);
}

void TestRenderQueueWindow::renderAgainRendersTheFilm()
{
    // A film rendered before, its file since gone, and the queue off.
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 25;
    QVERIFY(testsupport::makeVideo(m_dir->filePath("clip.mkv"), spec));
    const Project project = testsupport::filmProject(m_dir->filePath("clip.mkv"), QSize(160, 90), 25, false);
    // Starts from a stored ready film and replaces the empty project and bare path with ones that
    // can be rendered.
    QJsonObject stored = storedJob("a", 2, m_dir->path());
    stored.insert("project", QString::fromUtf8(project.writeDocument()));
    stored.insert("settings", settingsForFormat(m_dir->filePath("a.mp4"), project).toJson());
    makeQueue({stored});
    RenderQueueWindow w(m_queue.get(), *m_settings);
    QVERIFY(!m_queue->isRunning());
    w.selectJob("a");
    // One click has to do two things: put the film back to waiting and start the queue, which was
    // off.
    w.button("Render again")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_queue->job("a")->state, RenderState::Ready, 60000);
    // Nothing was at this path before the click, so the file must come from the new render.
    QVERIFY(QFile::exists(m_dir->filePath("a.mp4")));
    const QJsonObject format = testsupport::probe(m_dir->filePath("a.mp4")).value("format").toObject();
    // The probe gives the duration as text, in seconds. The 25 frames must last longer than 0.9 of
    // them, so a film cut short does not pass.
    QVERIFY2(format.value("duration").toString().toDouble() > 0.9, qPrintable(format.value("duration").toString()));
}

// Widgets need a QApplication, which this macro creates when Qt Widgets is in use.
QTEST_MAIN(TestRenderQueueWindow)
#include "tst_renderqueuewindow.moc"
