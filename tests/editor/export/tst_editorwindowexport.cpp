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
