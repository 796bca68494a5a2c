/*
 * Drives the quality panel through its buttons, signals and public calls, and pins how a check
 * starts, stops, is summed up, listed, turned into markers and exported. A report reaches the
 * panel in two ways: run() checks the project its source returns and later emits finished, while
 * showReport() takes a report made by hand. Tests that need real frames place one small picture,
 * written once to a temporary folder, on a timeline as long as they want the check to be busy.
 * Widgets are found by label, type or word wrap, so a change to those in the panel has to be
 * followed here.
 */
#include "editor/ui/panels/qualitypanel.h"

#include "editor/model/editorcontext.h"
#include "editor/quality/qualityreport.h"
#include "editor/render/mediareader.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace editor;
using namespace testsupport;

namespace {

// The whole label has to match, the dots of "Export report..." included; otherwise the result is
// null.
QPushButton *button(QualityPanel &panel, const QString &text)
{
    for (QPushButton *b : panel.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The status line is recognised only by its word wrap, and the first such label wins. Another
// wrapped label placed ahead of it in the panel would be taken instead.
QLabel *status(QualityPanel &panel)
{
    for (QLabel *l : panel.findChildren<QLabel *>())
        if (l->wordWrap())
            return l;
    return nullptr;
}

// The text is made from the kind, so finding(7, ...) reads "finding 7" and a row can be traced
// back to its finding. Fields not set here, such as the thumbnail, keep their defaults.
QcFinding finding(int kind, int severity, qint64 start, qint64 end)
{
    QcFinding f;
    f.kind = kind;
    f.severity = severity;
    f.start = start;
    f.end = end;
    f.text = QStringLiteral("finding %1").arg(kind);
    return f;
}

} // namespace

class TestQualityPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void layout();
    void emptyTimeline();
    void runsOnItsThread();
    void stop();
    void droppedFrames();
    void summaries_data();
    void summaries();
    void rowsAndMarkers();
    void narrowListKeepsWhatWasFound_data();
    void narrowListKeepsWhatWasFound();
    void exportReport();
    void closingWhileChecking();

private:
    // Puts the card on V1 from frame 0 for the given number of frames. It opens the picture file,
    // so initTestCase must have written it first.
    Project cardProject(int frames) const
    {
        Project p;
        const int32_t media = p.addMedia(mediaFromInfo(m_card, openMediaFile(m_card)));
        put(p, media, V1, 0, frames);
        return p;
    }
    QTemporaryDir m_dir;
    QString m_card;
};

// Qt Test runs this before the other slots and skips them if it fails, so no test meets a missing
// card.
void TestQualityPanel::initTestCase()
{
    m_card = m_dir.filePath(QStringLiteral("card.png"));
    QImage card(64, 36, QImage::Format_RGB32);
    card.fill(QColor(120, 130, 140));
    QVERIFY(makePicture(m_card, card));
}

void TestQualityPanel::layout()
{
    QualityPanel panel;
    QVERIFY(button(panel, "Run quality check"));
    QCOMPARE(button(panel, "Run quality check")->objectName(), QStringLiteral("primary"));
    QVERIFY(!button(panel, "Stop")->isEnabled());
    QVERIFY(!button(panel, "Add as markers")->isEnabled());
    QVERIFY(!button(panel, "Export report...")->isEnabled());
    auto *targets = panel.findChild<QComboBox *>();
    QStringList items;
    // Label and stored number are joined into one string, so a target whose text and value
    // disagree shows up in a single comparison.
    for (int i = 0; i < targets->count(); ++i)
        items << QStringLiteral("%1=%2").arg(targets->itemText(i)).arg(targets->itemData(i).toDouble());
    QCOMPARE(items,
             (QStringList{"EBU R128: -23 LUFS=-23", "ATSC A/85: -24 LKFS=-24", "Streaming: -14 LUFS=-14",
                          "Podcast: -16 LUFS=-16"}));
    QCOMPARE(targets->currentIndex(), 0);
    auto *list = panel.findChild<QTreeWidget *>();
    QCOMPARE(list->headerItem()->text(3), QStringLiteral("Found"));
    QCOMPARE(list->iconSize(), QSize(64, 36));
    // Progress is counted in thousandths, so 1000 means the check reached its end.
    QCOMPARE(panel.findChild<QProgressBar *>()->maximum(), 1000);
}

void TestQualityPanel::emptyTimeline()
{
    QualityPanel panel;
    panel.run(); // no project source: nothing
    panel.setProjectSource([] { return Project(); });
    // The spy starts after the first run(), so the one message counted below belongs to the click.
    QSignalSpy messages(&panel, &QualityPanel::message);
    button(panel, "Run quality check")->click();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("The timeline is empty"));
    // An empty timeline must leave the buttons as they were, or the user could not try again.
    QVERIFY(button(panel, "Run quality check")->isEnabled());
    QVERIFY(!button(panel, "Stop")->isEnabled());
    QVERIFY(!panel.isRunning());
}

void TestQualityPanel::runsOnItsThread()
{
    QualityPanel panel;
    Project current = cardProject(30);
    current.sequenceName = QStringLiteral("Evening");
    // Captured by reference, so the panel sees the new name when it asks its source again after
    // the check.
    panel.setProjectSource([&current] { return current; });
    QSignalSpy finished(&panel, &QualityPanel::finished);
    QSignalSpy messages(&panel, &QualityPanel::message);
    panel.run();
    QVERIFY(panel.isRunning());
    QVERIFY(!button(panel, "Run quality check")->isEnabled());
    QVERIFY(button(panel, "Stop")->isEnabled());
    QCOMPARE(status(panel)->text(), QStringLiteral("Checking..."));
    panel.run(); // one check at a time
    // The second run() is ignored, not queued.
    QCOMPARE(panel.runs(), 1);
    // The name is the sequence's when the report is shown.
    current.sequenceName = QStringLiteral("Renamed");
    // The wait keeps the event loop turning, for 60 seconds at most, and returns once the signal
    // has come.
    QVERIFY(finished.wait(60000));
    QVERIFY(!panel.isRunning());
    QVERIFY(panel.report().complete);
    QCOMPARE(panel.report().name, QStringLiteral("Renamed"));
    QCOMPARE(panel.findChild<QProgressBar *>()->value(), 1000);
    // The card brings no sound, so silence is the one warning, and it is also the single row
    // checked below. Label and message carry the same words.
    QCOMPARE(status(panel)->text(), QStringLiteral("Passed with 1 warning"));
    QCOMPARE(messages.last()[0].toString(), QStringLiteral("Passed with 1 warning"));
    QVERIFY(status(panel)->styleSheet().contains(QStringLiteral("#f5a623")));
    QVERIFY(button(panel, "Run quality check")->isEnabled());
    QVERIFY(!button(panel, "Stop")->isEnabled());
    QVERIFY(button(panel, "Add as markers")->isEnabled());
    QVERIFY(button(panel, "Export report...")->isEnabled());
    QCOMPARE(panel.findChild<QTreeWidget *>()->topLevelItemCount(), 1);
    QCOMPARE(panel.findChild<QTreeWidget *>()->topLevelItem(0)->text(2), QStringLiteral("Silence"));
}

void TestQualityPanel::stop()
{
    QualityPanel panel;
    // Long enough that the check is still busy when Stop is clicked right after run().
    Project p = cardProject(20000);
    // The card covers frames 0 to 19999 and the next clip starts at 20100, which leaves 100 frames
    // empty.
    put(p, p.media.constFirst().id, V1, 20100, 10); // a gap, found before the frames
    panel.setProjectSource([p] { return p; });
    QSignalSpy finished(&panel, &QualityPanel::finished);
    panel.run();
    button(panel, "Stop")->click();
    QVERIFY(finished.wait(60000));
    QVERIFY(!panel.report().complete);
    // A stopped check still delivers a report holding what it had found, here the gap, but it is
    // not marked complete.
    QCOMPARE(panel.report().findings.size(), 1);
    QCOMPARE(panel.report().findings[0].kind, 7);
    // Only the two ends of the text are compared; anything between them is left open.
    QVERIFY(status(panel)->text().endsWith(QStringLiteral("  \u00B7  stopped before the end")));
    QVERIFY(status(panel)->text().startsWith(QStringLiteral("Failed: 1 error, 0 warnings")));
    QVERIFY(panel.findChild<QProgressBar *>()->value() < 1000);
}

void TestQualityPanel::droppedFrames()
{
    QualityPanel panel;
    panel.setProjectSource([] { return Project(); });
    // 95 shown and 5 dropped: the finding's text gives the sum, 100, as the total.
    panel.setPlaybackReport(95, 5);
    QCOMPARE(panel.dropped(), 5);
    QcReport r;
    r.complete = true;
    // The report handed in has no findings; the panel adds the dropped frames itself, as a note of
    // severity 0 that does not turn a pass into a warning.
    panel.showReport(r);
    QCOMPARE(panel.report().findings.size(), 1);
    const QcFinding &f = panel.report().findings[0];
    QCOMPARE(f.kind, 11);
    QCOMPARE(f.severity, 0);
    QCOMPARE(f.value, 5.0);
    QCOMPARE(f.text,
             QStringLiteral("The last playback dropped 5 of 100 frames (playback only; the export has "
                            "every frame)"));
    QCOMPARE(panel.report().playbackShown, 95);
    QCOMPARE(panel.report().playbackDropped, 5);
    // With nothing dropped, the next report shown gets no such finding.
    panel.setPlaybackStats(100, 0);
    panel.showReport(r);
    QVERIFY(panel.report().findings.isEmpty());
}

// Severity 0 is a note, 1 a warning and 2 an error; the worst one present picks both the wording
// and the colour. A loudness of -70 stands for nothing measured and is left out of the text, while
// -23.04 is shown as -23.0.
void TestQualityPanel::summaries_data()
{
    QTest::addColumn<QList<int>>("severities");
    QTest::addColumn<double>("loudness");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("colour");
    QTest::newRow("notes only") << QList<int>{0, 0} << -70.0 << "Passed: nothing to fix"
                                << "#5ad27a";
    QTest::newRow("nothing, measured") << QList<int>{} << -23.04
                                       << "Passed: nothing to fix  \u00B7  -23.0 LUFS, -3.5 dBTP"
                                       << "#5ad27a";
    QTest::newRow("warnings") << QList<int>{1, 0, 1} << -70.0 << "Passed with 2 warnings"
                              << "#f5a623";
    QTest::newRow("errors") << QList<int>{2, 1} << -16.0 << "Failed: 1 error, 1 warning  \u00B7  -16.0 LUFS, -3.5 dBTP"
                            << "#f05050";
}

void TestQualityPanel::summaries()
{
    QFETCH(QList<int>, severities);
    QFETCH(double, loudness);
    QFETCH(QString, summary);
    QFETCH(QString, colour);
    QualityPanel panel;
    panel.setProjectSource([] { return Project(); });
    QcReport r;
    r.complete = true;
    r.loudness = loudness;
    // Shown with one decimal, as -3.5, and only in the rows that also show a loudness.
    r.truePeak = -3.46;
    for (int s : severities)
        r.findings << finding(4, s, 0, 10);
    QSignalSpy messages(&panel, &QualityPanel::message);
    QSignalSpy markers(&panel, &QualityPanel::markersRequested);
    panel.showReport(r);
    QCOMPARE(status(panel)->text(), summary);
    QCOMPARE(status(panel)->styleSheet(), QStringLiteral("color: %1; font-weight: 600;").arg(colour));
    QCOMPARE(messages.last()[0].toString(), summary);
    // Notes alone enable the button too, although they give no markers.
    QCOMPARE(button(panel, "Add as markers")->isEnabled(), !severities.isEmpty());
    // In the row without findings the button is disabled, and Qt ignores a click on it.
    button(panel, "Add as markers")->click();
    if (!severities.isEmpty()) {
        QCOMPARE(markers.size(), 1);
        const auto list = markers[0][0].value<QList<Marker>>();
        // Notes are left out of the markers: severities 1, 0, 1 give 3 - 1 = 2, and two notes give
        // one signal with an empty list.
        QCOMPARE(list.size(), severities.size() - severities.count(0));
    }
}

void TestQualityPanel::rowsAndMarkers()
{
    QualityPanel panel;
    panel.setProjectSource([] { return Project(); });
    QcReport r;
    r.fps = 25;
    r.complete = true;
    // At 25 frames a second, frame 100 is 00:00:04:00 and its 50 frames last 0:02. Frame 30 is one
    // second and five frames, with no length to show. Frame 90002 is two frames past the hour. The
    // starts are out of order on purpose of the comparison below: rows keep the report's order.
    r.findings << finding(7, 2, 100, 150) << finding(9, 0, 30, 30) << finding(0, 1, 25 * 3600 + 2, 25 * 3600 + 27);
    r.findings[2].thumbnail = QImage(160, 90, QImage::Format_ARGB32);
    r.findings[2].thumbnail.fill(Qt::black);
    panel.showReport(r);
    auto *list = panel.findChild<QTreeWidget *>();
    QCOMPARE(list->topLevelItemCount(), 3);
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('|'));
    }
    QCOMPARE(rows,
             (QStringList{"00:00:04:00|0:02|Gap in the picture|finding 7", "00:00:01:05||Frame rate|finding 9",
                          "01:00:00:02|0:01|Black frames|finding 0"}));
    // Errors are red, notes blue and warnings orange; the red and the orange are the status line's
    // #f05050 and #f5a623.
    QCOMPARE(list->topLevelItem(0)->foreground(2).color(), QColor(240, 80, 80));
    QCOMPARE(list->topLevelItem(1)->foreground(2).color(), QColor(140, 170, 220));
    QCOMPARE(list->topLevelItem(2)->foreground(2).color(), QColor(245, 166, 35));
    QCOMPARE(list->topLevelItem(0)->toolTip(3), QStringLiteral("finding 7"));
    QVERIFY(list->topLevelItem(0)->icon(0).isNull());
    QVERIFY(!list->topLevelItem(2)->icon(0).isNull());

    QSignalSpy seeks(&panel, &QualityPanel::seekRequested);
    // The list's own signals are emitted directly, so no mouse or visible window is needed. A
    // click and an activation both seek to the start of the finding, whichever column was hit.
    emit list->itemClicked(list->topLevelItem(0), 0);
    emit list->itemActivated(list->topLevelItem(2), 1);
    QCOMPARE(seeks.size(), 2);
    QCOMPARE(seeks[0][0].toLongLong(), 100);
    QCOMPARE(seeks[1][0].toLongLong(), 25 * 3600 + 2);

    QSignalSpy markers(&panel, &QualityPanel::markersRequested);
    panel.addMarkers();
    const auto list2 = markers[0][0].value<QList<Marker>>();
    // The note at frame 30 is missing, and each marker is named after the kind of its finding, not
    // after the finding's text.
    QCOMPARE(list2, (QList<Marker>{{100, "QC: Gap in the picture"}, {25 * 3600 + 2, "QC: Black frames"}}));
}

void TestQualityPanel::narrowListKeepsWhatWasFound_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("a narrow dock") << 300;
    QTest::newRow("the first place") << 420;
    QTest::newRow("wide") << 900;
}

// However narrow the dock, the found column keeps its title whole within the list,
// and a name or finding cut short has its whole text one hover away.
void TestQualityPanel::narrowListKeepsWhatWasFound()
{
    QFETCH(int, width);
    QualityPanel panel;
    panel.setProjectSource([] { return Project(); });
    QcReport r;
    r.fps = 25;
    r.complete = true;
    r.findings << finding(7, 2, 100, 150) << finding(0, 1, 25 * 3600 + 2, 25 * 3600 + 27);
    // Far too long for the narrower widths, so the found column is under real pressure.
    r.findings[0].text = QStringLiteral("Integrated loudness far over the target the sound was meant to keep");
    panel.resize(width, 400);
    panel.show();
    // The column widths depend on the size the list really gets, so the panel has to be on screen
    // before the report is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.showReport(r);
    // Lets pending layout and resize events run before anything is measured.
    QCoreApplication::processEvents();
    auto *list = panel.findChild<QTreeWidget *>();
    QHeaderView *header = list->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics titles(header->font());
    for (int column = 2; column < 4; ++column) {
        const int at = header->sectionViewportPosition(column);
        // A column may run past the right edge, so only the part inside the header counts: in a
        // header 280 wide, a column 120 wide that starts at 230 has 50 pixels seen.
        const int seen = std::min(header->sectionSize(column), header->width() - at);
        // The title needs its own width plus the style's margin on both sides.
        QVERIFY2(titles.horizontalAdvance(list->headerItem()->text(column)) <= seen - 2 * margin,
                 qPrintable(QStringLiteral("column %1: %2 px seen").arg(column).arg(seen)));
    }
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int column = 0; column < 4; ++column) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            // Every cell carries its full text as the tip, whether or not it is cut at this width.
            QCOMPARE(item->toolTip(column), item->text(column));
        }
}

void TestQualityPanel::exportReport()
{
    auto context = std::make_shared<EditorContext>();
    QStringList asked;
    QString answer;
    // Stands in for the file dialog, so nothing blocks the test. The answer is captured by
    // reference and read at each call, which lets the steps below change it.
    context->registerSaveFileChooser(
        [&](QWidget *, const QString &caption, const QString &proposal, const QString &filter) {
            asked << caption << proposal << filter;
            return answer;
        });
    QStringList warnings;
    // Warnings come through the context too; they are recorded and answered with Ok.
    context->registerQuestionAsker([&](QWidget *, const QString &title, const QString &text, int, int) {
        warnings << title << text;
        return int(QMessageBox::Ok);
    });
    QualityPanel panel;
    panel.setContext(context);
    Project unnamed;
    // The proposed file name is the sequence's name followed by " QC.html", so with the name
    // cleared only that ending remains, its space included.
    unnamed.sequenceName.clear();
    panel.setProjectSource([unnamed] { return unnamed; });
    QcReport r;
    r.complete = true;
    panel.showReport(r);
    QSignalSpy messages(&panel, &QualityPanel::message);
    button(panel, "Export report...")->click(); // cancelled
    QCOMPARE(asked, (QStringList{"Quality control report", " QC.html", "Web page (*.html)"}));
    QCOMPARE(messages.size(), 0);

    answer = m_dir.filePath(QStringLiteral("report.html"));
    panel.exportReport();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("Report saved: %1").arg(QDir::toNativeSeparators(answer)));
    QFile f(answer);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must hold exactly what the report writer makes of the report the panel is showing.
    QCOMPARE(QString::fromUtf8(f.readAll()), writeQualityReport(panel.report()));
    QVERIFY(warnings.isEmpty());

    // The folder does not exist, so the file cannot be opened for writing.
    answer = m_dir.filePath(QStringLiteral("no/folder/report.html"));
    panel.exportReport();
    QCOMPARE(warnings, (QStringList{"Quality control report", "The report could not be written."}));
    // Still the one message from the export that worked: a failure warns and does not claim a
    // saved report.
    QCOMPARE(messages.size(), 1);
}

void TestQualityPanel::closingWhileChecking()
{
    // Made on the heap so that it can be deleted in the middle of a check.
    auto *panel = new QualityPanel;
    const Project p = cardProject(50000);
    panel->setProjectSource([p] { return p; });
    QSignalSpy finished(panel, &QualityPanel::finished);
    panel->run();
    // Waits for the first progress, so that the check is truly under way when the panel goes.
    QTRY_VERIFY(panel->findChild<QProgressBar *>()->value() > 0);
    delete panel; // stops the check at its next progress call and waits for it
    // Gives any call still queued the chance to arrive; finished must not be emitted for a panel
    // that is gone.
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 0);
}

QTEST_MAIN(TestQualityPanel)
#include "tst_qualitypanel.moc"
