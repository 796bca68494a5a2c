/*
 * Reports are filled in by hand, turned into HTML by writeQualityReport, and searched for exact
 * fragments, so no media is opened and no check is run. Each test that writes a report starts from
 * the same finished report without findings and changes just the fields it is about. Because the
 * fragments are literal, a change to the markup or wording of the page has to be made here too.
 */
#include "editor/quality/qualityreport.h"

#include <QtTest>

using namespace editor;

namespace {

// The thumbnail stays null, which the table shows as an empty last cell. The default text serves
// tests that do not look at it.
QcFinding finding(int kind, int severity, qint64 start, qint64 end, const QString &text = QStringLiteral("x"))
{
    QcFinding f;
    f.kind = kind;
    f.severity = severity;
    f.start = start;
    f.end = end;
    f.text = text;
    return f;
}

// Loudness, peak, playback and colour spaces keep their defaults, and facts() relies on these for
// the rows that must be missing or read "not measured".
QcReport base()
{
    QcReport r;
    r.name = QStringLiteral("Evening news");
    r.startedAt = QDateTime(QDate(2026, 3, 4), QTime(18, 5));
    r.size = QSize(1920, 1080);
    r.fps = 25;
    // One minute, one second and three frames: 1528 frames, printed as 00:01:01:03.
    r.frames = 25 * 61 + 3;
    r.complete = true;
    return r;
}

} // namespace

class TestQualityReport : public QObject
{
    Q_OBJECT
private slots:
    void verdict_data();
    void verdict();
    void facts();
    void findingsTable();
    void escaping();
    void countsSayOneAndMany_data();
    void countsSayOneAndMany();
};

void TestQualityReport::countsSayOneAndMany_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QString>("notes");
    // The casts are needed because Qt Test checks at run time that each value has the type of its
    // column, and a plain 0 would be an int.
    QTest::newRow("none") << qint64(0) << "0 errors"
                          << "0 warnings"
                          << "0 notes";
    QTest::newRow("one") << qint64(1) << "1 error"
                         << "1 warning"
                         << "1 note";
    QTest::newRow("seven") << qint64(7) << "7 errors"
                           << "7 warnings"
                           << "7 notes";
}

void TestQualityReport::countsSayOneAndMany()
{
    QFETCH(qint64, n);
    QFETCH(QString, errors);
    QFETCH(QString, warnings);
    QFETCH(QString, notes);
    QCOMPARE(qualityErrorsText(n), errors);
    QCOMPARE(qualityWarningsText(n), warnings);
    QCOMPARE(qualityNotesText(n), notes);
}

// Each badge begins in the middle of the style attribute, at the colour, and verdict() puts the
// opening of the div in front. Colour and word are thus tested together.
void TestQualityReport::verdict_data()
{
    QTest::addColumn<QList<int>>("severities");
    QTest::addColumn<QString>("badge");
    QTest::newRow("nothing") << QList<int>{} << QStringLiteral("#2e9d5b\">PASSED</div>");
    QTest::newRow("notes only") << QList<int>{0, 0} << QStringLiteral("#2e9d5b\">PASSED</div>");
    QTest::newRow("a warning") << QList<int>{0, 1} << QStringLiteral("#e09a1f\">PASSED WITH WARNINGS</div>");
    // The worst severity decides, wherever it stands in the list: the 2 lies between a warning and
    // a note and still gives FAILED.
    QTest::newRow("an error") << QList<int>{1, 2, 0} << QStringLiteral("#d8343f\">FAILED</div>");
}

void TestQualityReport::verdict()
{
    QFETCH(QList<int>, severities);
    QFETCH(QString, badge);
    QcReport r = base();
    for (int s : severities)
        r.findings << finding(4, s, 10, 20);
    const QString html = writeQualityReport(r);
    QVERIFY(html.contains(QStringLiteral("<div class=\"verdict\" style=\"background:") + badge));
    // The placeholder row must be there exactly when the list is empty; notes alone are enough to
    // remove it.
    QCOMPARE(html.contains(QStringLiteral("<tr><td colspan=\"6\">Nothing was found.</td></tr>")), severities.isEmpty());
}

void TestQualityReport::facts()
{
    QcReport r = base();
    QString html = writeQualityReport(r);
    QVERIFY(html.startsWith(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Quality "
                                           "control report - Evening news</title><style>body{font-family:Segoe "
                                           "UI,Arial,sans-serif;margin:32px;")));
    QVERIFY(html.contains(QStringLiteral("padding:6px 14px;border-radius:4px;")));
    QVERIFY(html.contains(QStringLiteral(".facts td{border:none;padding:2px 12px 2px 0}.foot{margin-top:24px;color:"
                                         "#888;font-size:12px}</style></head><body><h1>Quality control report</h1>")));
    QVERIFY(html.contains(QStringLiteral("<div class=\"sub\">Evening news &middot; 2026-03-04 18:05</div>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td><b>Format</b></td><td>1920\u00D71080, 25 fps</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td><b>Duration</b></td><td>00:01:01:03</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td><b>Loudness</b></td><td>not measured</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td><b>Found</b></td><td>0 errors, 0 warnings, 0 notes</td></tr>")));
    // Rows without data are left out altogether instead of being shown empty.
    QVERIFY(!html.contains(QStringLiteral("Last playback")));
    QVERIFY(!html.contains(QStringLiteral("<b>Note</b>")));
    QVERIFY(html.endsWith(QStringLiteral("colour spaces of the sources.</div></body></html>")));

    // Both figures are rounded to one decimal: -22.96 becomes -23.0 and -1.04 becomes -1.0.
    r.loudness = -22.96;
    r.truePeak = -1.04;
    // The total in the row is the sum of both numbers, 95 + 5 = 100.
    r.playbackShown = 95;
    r.playbackDropped = 5;
    r.colourSpaces = {QStringLiteral("a.mov: BT.709, yuv420p"), QStringLiteral("b.mov: BT.601, yuv420p")};
    r.complete = false;
    html = writeQualityReport(r);
    QVERIFY(html.contains(QStringLiteral("<td>-23.0 LUFS, -1.0 dBTP</td>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td><b>Last playback</b></td><td>5 frames dropped of 100</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td><b>Colour space</b></td><td>a.mov: BT.709, yuv420p</td></tr><tr><td>"
                                         "<b>Colour space</b></td><td>b.mov: BT.601, yuv420p</td></tr>")));
    QVERIFY(html.contains(
        QStringLiteral("<tr><td><b>Note</b></td><td>The check was stopped before the end.</td></tr></table>")));
    // With no frame shown the row disappears, even though 5 dropped frames are still recorded.
    r.playbackShown = 0;
    QVERIFY(!writeQualityReport(r).contains(QStringLiteral("Last playback")));
    // -70 marks loudness that was not measured, and the whole cell says so although a true peak is
    // still set.
    r.loudness = -70;
    QVERIFY(writeQualityReport(r).contains(QStringLiteral("not measured")));
}

void TestQualityReport::findingsTable()
{
    QcReport r = base();
    // At 25 fps frame 50 is 00:00:02:00 and frame 90 is 3 s and 15 frames, 00:00:03:15. The second
    // finding starts and ends on the same frame, so its Out cell must be empty. The third lies
    // just past one hour, which tests the hours field.
    r.findings << finding(7, 2, 50, 75, QStringLiteral("Nothing on the picture tracks for 1.0 s: black on air"))
               << finding(9, 0, 90, 90, QStringLiteral("a.mov is 29.97 fps"))
               << finding(0, 1, 3600 * 25 + 1, 3600 * 25 + 14);
    QImage thumb(16, 9, QImage::Format_ARGB32);
    thumb.fill(Qt::red);
    r.findings[2].thumbnail = thumb;
    const QString html = writeQualityReport(r);
    QVERIFY(html.contains(QStringLiteral("<table><tr><th></th><th>In</th><th>Out</th><th>Check</th><th>Found</th><th>"
                                         "</th></tr><tr><td class=\"e\">Error</td><td>00:00:02:00</td><td>00:00:03:00"
                                         "</td><td>Gap in the picture</td><td>Nothing on the picture tracks for 1.0 s: "
                                         "black on air</td><td></td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td class=\"i\">Note</td><td>00:00:03:15</td><td></td><td>Frame rate"
                                         "</td><td>a.mov is 29.97 fps</td><td></td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td class=\"w\">Warning</td><td>01:00:00:01</td><td>01:00:00:14</td>"
                                         "<td>Black frames</td>")));
    // The picture is embedded in the page as base64. Decoding it again and checking size and
    // colour shows that the data is a usable PNG and not just text of the right shape.
    static const QRegularExpression img(QStringLiteral("<img src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\">"));
    const auto m = img.match(html);
    QVERIFY(m.hasMatch());
    QImage back;
    QVERIFY(back.loadFromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG"));
    QCOMPARE(back.size(), QSize(16, 9));
    QCOMPARE(back.pixelColor(3, 3), QColor(Qt::red));
    QVERIFY(!html.contains(QStringLiteral("Nothing was found.")));
    // No picture may be fetched over the network, so the page can be passed on as a single file.
    QVERIFY(!html.contains(QStringLiteral("src=\"http")));
}

void TestQualityReport::escaping()
{
    QcReport r = base();
    // The name holds an ampersand, quotes and angle brackets, and it is printed twice, in the
    // title and in the subheading, so both places are checked.
    r.name = QStringLiteral("Tom & \"Jerry\" <live>");
    r.findings << finding(8, 2, 0, 0, QStringLiteral("<b>x.mov</b> & co"));
    const QString html = writeQualityReport(r);
    const QString escaped = QStringLiteral("Tom &amp; &quot;Jerry&quot; &lt;live&gt;");
    QVERIFY(html.contains(QStringLiteral("<title>Quality control report - ") + escaped + QStringLiteral("</title>")));
    QVERIFY(html.contains(QStringLiteral("<div class=\"sub\">") + escaped + QStringLiteral(" &middot; ")));
    QVERIFY(html.contains(QStringLiteral("<td>&lt;b&gt;x.mov&lt;/b&gt; &amp; co</td>")));
    // Finding the escaped form does not rule out a raw copy elsewhere in the page, so the raw
    // forms are searched for as well.
    QVERIFY(!html.contains(QStringLiteral("<live>")));
    QVERIFY(!html.contains(QStringLiteral("\"Jerry\"")));
    QVERIFY(!html.contains(QStringLiteral("<b>x.mov")));
}

QTEST_GUILESS_MAIN(TestQualityReport)
#include "tst_qualityreport.moc"
