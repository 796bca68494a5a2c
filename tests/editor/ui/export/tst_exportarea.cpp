// Films out of the editor on their own: the undo and files areas with stub
// host callbacks stand in for the window.
#include "editor/export/renderqueue.h"
#include "editor/ui/export/exportarea.h"
#include "tests/editor/ui/areastubs.h"

#include <QTest>

using namespace editor;

namespace {

// The base class is built first, so the window, settings, undo and files areas exist when their
// addresses go to the area. The text and the counter stand before the area because its callbacks
// write to them. Those callbacks hold this, so the struct must not be copied or moved.
struct Stubs : AreaStubs
{
    QString tip;
    int stops = 0;
    ExportArea area{ExportArea::Services{&window, context, &settings, &undo, &files, dir.path()},
                    ExportArea::Host{{},
                                     [this](const QString &text) { notices.append(text); },
                                     [this](const QString &text) { tip = text; },
                                     [this] { ++stops; },
                                     [] { return QSet<int32_t>(); },
                                     [](const QString &) {}}};
};

} // namespace

class TstExportArea : public QObject
{
    Q_OBJECT
private slots:
    void renderNoticesFollowTheSwitch();
    void emptyTimelineExportsNothing();
};

void TstExportArea::renderNoticesFollowTheSwitch()
{
    Stubs s;
    s.area.renderQueueDone(2, 1);
    QCOMPARE(s.area.lastNotice(), QStringLiteral("Render queue finished\n2 ready, 1 failed"));

    s.area.restoreRenderQueue();
    QVERIFY(s.area.renderQueue());
    // The signal is emitted by hand with an id that no job has. The film's name is therefore
    // empty, which leaves nothing after "Render failed: " and nothing before the line break in the
    // tip.
    emit s.area.renderQueue()->jobFinished(QStringLiteral("none"), false, QStringLiteral("disk full"));
    QCOMPARE(s.notices.last(), QStringLiteral("Render failed: "));
    QCOMPARE(s.tip, QStringLiteral("\ndisk full"));

    // With the switch off, neither a direct notice nor a finished job gets through, so both
    // records below still hold what came before.
    s.settings.setValue(QStringLiteral("render/notify"), false);
    s.area.notify(QStringLiteral("Ready"), QStringLiteral("film.mp4"), false);
    emit s.area.renderQueue()->jobFinished(QStringLiteral("none"), true, QString());
    QCOMPARE(s.area.lastNotice(), QStringLiteral("Render queue finished\n2 ready, 1 failed"));
    QCOMPARE(s.notices.size(), 1);
}

void TstExportArea::emptyTimelineExportsNothing()
{
    Stubs s;
    s.area.openRenderDialog(QString());
    s.area.openExportDialog();
    s.area.makeGif();
    s.area.makeReviewCopy(QStringLiteral("v1"));
    // One notice from each of the four entries. The check for an empty timeline comes before any
    // dialog or queue is made and before the host's stop callback.
    QCOMPARE(s.notices, QStringList(4, QStringLiteral("The timeline is empty")));
    QCOMPARE(s.stops, 0);
    QVERIFY(!s.area.renderQueue());
    QVERIFY(!s.area.exportDialog());
    QVERIFY(!s.area.gifDialog());
    QVERIFY(!s.area.makingReviewCopy());
    QCOMPARE(s.area.projectBaseName(), QStringLiteral("Untitled"));
}

QTEST_MAIN(TstExportArea)
#include "tst_exportarea.moc"
