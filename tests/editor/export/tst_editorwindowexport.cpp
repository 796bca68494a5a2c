// The editor window's Export... command: the dialog it opens, the folder it
// remembers, and what it does with queued films and finished video tools.
#include "tests/editor/ui/windowfixture.h"

#include "editor/export/renderdialog.h"
#include "editor/export/renderqueue.h"
#include "editor/export/renderqueuewindow.h"
#include "editor/export/videotools.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace editor;

class TstEditorWindowExport : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheRememberedFolder_data();
    void opensOnTheRememberedFolder();
    void queuedFilmsShowTheQueue();
    void queueStaysInReachOverTheDialog();
    void videoToolJoinsMyVideoTools();
};

namespace {

RenderDialog *openDialog(WindowFixture &f, const QString &preset)
{
    Project p;
    const int32_t m = testsupport::addFile(p, 100);
    testsupport::put(p, m, testsupport::V1, 0, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    f.w().exportArea()->openRenderDialog(preset);
    return f.w().findChild<RenderDialog *>();
}

} // namespace

void TstEditorWindowExport::opensOnTheRememberedFolder_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("tool");
    QTest::newRow("plain") << ""
                           << "Untitled.mp4" << false;
    QTest::newRow("video tool") << "vtool-webm"
                                << "Untitled.webm" << true;
    QTest::newRow("preset") << "wav16"
                            << "Untitled.wav" << false;
}

void TstEditorWindowExport::opensOnTheRememberedFolder()
{
    QFETCH(QString, preset);
    QFETCH(QString, file);
    QFETCH(bool, tool);
    WindowFixture f;
    const QString films = f.dir.filePath("films");
    f.w().editorSettings().setValue("lastExportFolder", films);
    RenderDialog *d = openDialog(f, preset);
    QVERIFY(d);
    QVERIFY(d->isModal());
    QCOMPARE(d->videoToolMode(), tool);
    QCOMPARE(QDir::fromNativeSeparators(d->fileName()), films + "/" + file);
    QVERIFY(!d->queueButton()->isHidden() || tool);

    // The folder of the file last chosen is remembered when the dialog closes.
    const QString elsewhere = f.dir.filePath("elsewhere");
    d->fileBox()->setText(QDir::toNativeSeparators(elsewhere + "/" + file));
    d->reject();
    QCOMPARE(f.w().editorSettings().value("lastExportFolder").toString(), elsewhere);
}

void TstEditorWindowExport::queuedFilmsShowTheQueue()
{
    WindowFixture f;
    f.w().editorSettings().setValue("lastExportFolder", f.dir.filePath("films"));
    RenderDialog *d = openDialog(f, QString());
    QVERIFY(d);
    QVERIFY(!f.w().exportArea()->renderQueueWindow());
    d->addToRenderQueue();
    QCOMPARE(f.w().exportArea()->renderQueue()->jobs().size(), 1);
    QVERIFY(f.w().exportArea()->renderQueueWindow());
    QVERIFY(f.w().exportArea()->renderQueueWindow()->isVisible());
    f.w().exportArea()->renderQueue()->stopCurrent();
}

void TstEditorWindowExport::queueStaysInReachOverTheDialog()
{
    WindowFixture f;
    f.w().editorSettings().setValue("lastExportFolder", f.dir.filePath("films"));
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    // A long motion graphic: it is still rendering when Stop is pressed.
    Project p;
    p.size = QSize(1920, 1080);
    Media graphic;
    graphic.generator = QStringLiteral("motion");
    graphic.hasVideo = true;
    const int32_t media = p.addMedia(graphic);
    const int32_t clip = testsupport::put(p, media, testsupport::V1, 0, 25 * 120);
    p.clip(clip)->fx->overlay = 145;
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    f.w().exportArea()->openRenderDialog(QString());
    RenderDialog *d = f.w().findChild<RenderDialog *>();
    QVERIFY(d && d->isModal());
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QTest::mouseClick(d->queueButton(), Qt::LeftButton);
    RenderQueue *queue = f.w().exportArea()->renderQueue();
    QCOMPARE(queue->jobs().size(), 1);
    QTRY_VERIFY(!queue->currentId().isEmpty());
    const QString id = queue->currentId();
    RenderQueueWindow *w = f.w().exportArea()->renderQueueWindow();
    QVERIFY(w && w->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // The queue's keys answer the mouse with the dialog still open, and Stop
    // stops the film: clicked through its window, as the window system
    // hands a click over, so a window the dialog blocks does not get it.
    QPushButton *stop = w->button("Stop this film");
    QVERIFY(stop->isEnabled());
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, stop->mapTo(w, stop->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(queue->job(id)->state, RenderState::Stopped, 60000);
    QVERIFY(!QFile::exists(queue->job(id)->settings.path));
    QVERIFY(d->isVisible());

    // The dialog closes; the queue window stays, and stays the same window.
    d->reject();
    QTRY_VERIFY(!f.w().findChild<RenderDialog *>());
    QCOMPARE(f.w().exportArea()->renderQueueWindow(), w);
    f.w().exportArea()->showRenderQueue();
    QVERIFY(w->isVisible());
    QCOMPARE(w->window()->parentWidget(), &f.w());
}

void TstEditorWindowExport::videoToolJoinsMyVideoTools()
{
    WindowFixture f;
    const QString effects = f.dir.filePath("My effects");
    f.context->setScriptEffectsFolder(effects);
    RenderDialog *d = openDialog(f, QStringLiteral("vtool-webm"));
    QVERIFY(d);
    // A file that is no video stays out, with the reason on the status line.
    const QString junk = f.dir.filePath("Broken.webm");
    QFile bad(junk);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a film");
    bad.close();
    emit d->videoToolMade(junk);
    QVERIFY(VideoTools(effects).list().isEmpty());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Broken.webm could not be read as a video."));

    const QString made = f.dir.filePath("Sparkle.mkv");
    testsupport::VideoSpec spec;
    spec.width = 64;
    spec.height = 36;
    QVERIFY(testsupport::makeVideo(made, spec));
    emit d->videoToolMade(made);
    QCOMPARE(VideoTools(effects).list(), QStringList{"Sparkle.mkv"});
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Video tool added: Sparkle"));
}

QTEST_MAIN(TstEditorWindowExport)
#include "tst_editorwindowexport.moc"
