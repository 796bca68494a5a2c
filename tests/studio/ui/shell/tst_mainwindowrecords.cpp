// The records defined with the main window and its small helpers.
#include "studio/audience/datasource.h"
#include "studio/engine/livedestination.h"
#include "studio/graphics/cgpage.h"
#include "studio/graphics/introitem.h"
#include "studio/ui/graphics/sourcejson.h"
#include "studio/ui/scenes/cornerkeeper.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/soundtracks.h"
#include "studio/ui/widgets/wholetextlabel.h"

#include <QTest>

// Checks small records and helpers that are used with the main window: default values, file names,
// positions as text, sources as JSON, sound tracks and a label that knows whether its text fits.
// Most tests call a plain function and compare the result, without any database or main window.
// Only the corner keeper test shows a widget, because it depends on events that Qt sends to a
// visible one.
class TestMainWindowRecords : public QObject
{
    Q_OBJECT
private slots:
    void recordDefaults();
    void cornerKeeperRunsOnResizeAndShow();
    void safeFileNames_data();
    void safeFileNames();
    void positionText();
    void sourceJson();
    void soundTracks();
    void wholeTextOnly();
};

// These values are what a record holds when nothing has been set, so changing a default in a
// header has to be matched here.
void TestMainWindowRecords::recordDefaults()
{
    const BroadcastSettings b;
    QCOMPARE(int(b.destinations.size()), 8);
    for (const LiveDestination &d : b.destinations) {
        QVERIFY(!d.enabled);
        QCOMPARE(d.fx, 50);
        QCOMPARE(d.fy, 50);
        QCOMPARE(d.fz, 100);
    }
    QCOMPARE(b.recordFormat, QStringLiteral("mp4"));
    QCOMPARE(b.recordKbps, 15000);
    QVERIFY(b.recordProgram && !b.recordPreview);
    QCOMPARE(b.sceneRecSound, 1);
    const IntroItem intro;
    QCOMPARE(intro.kind, IntroItem::Kind::Intro);
    QCOMPARE(intro.ms, 6000);
    QVERIFY(!intro.hold && intro.quiet);
    QCOMPARE(intro.after, 2);
    QCOMPARE(intro.bg, QColor(0x0C, 0x14, 0x26));
    const CgPage page;
    QCOMPARE(page.entranceMs, 500);
    QVERIFY(page.cascade && !page.together);
    QCOMPARE(page.arY, 0.92);
    const DataSource data;
    QCOMPARE(data.name, QStringLiteral("News"));
    QCOMPARE(data.refresh, 60);
    QVERIFY(data.on && !data.ticker);
}

void TestMainWindowRecords::cornerKeeperRunsOnResizeAndShow()
{
    QWidget w;
    int runs = 0;
    int ownResizes = 0;
    struct Counting : QObject
    {
        int *count;
        explicit Counting(int *c)
            : count(c)
        {
        }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                ++*count;
            return false;
        }
    } counting(&ownResizes);
    w.installEventFilter(&counting);
    // Qt calls the filter installed last first, so the keeper sees each event before counting
    // does. If it swallowed a resize, ownResizes would stay at 0.
    w.installEventFilter(new CornerKeeper(&w, [&runs] { ++runs; }));
    w.resize(200, 100);
    w.resize(300, 120);
    // Runs whatever the resizes have queued, so that any further run counted after this point
    // comes from showing the widget.
    QCoreApplication::sendPostedEvents();
    const int beforeShow = runs;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(runs > beforeShow);
    // The keeper passes every event on: the other filter saw the resizes too.
    QVERIFY(ownResizes >= 1);
    QCOMPARE(w.size(), QSize(300, 120));
}

void TestMainWindowRecords::safeFileNames_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "Evening news"
                           << "Evening news";
    QTest::newRow("forbidden") << "a<b>c:d/e\\f|g?h*i\"j"
                               << "a_b_c_d_e_f_g_h_i_j";
    // The tab and the line end become underscores before the blanks are trimmed. So the two
    // leading blanks go, while the blank before the last underscore is no longer at the end and
    // stays.
    QTest::newRow("control and blanks") << "  tab\there \n"
                                        << "tab_here _";
    // Trimming leaves nothing here, and a file name must not be empty, so a single underscore
    // stands in.
    QTest::newRow("blanks only") << "   "
                                 << "_";
    QTest::newRow("forbidden only") << "???"
                                    << "___";
}

void TestMainWindowRecords::safeFileNames()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(safeFileName(in), out);
}

void TestMainWindowRecords::positionText()
{
    QCOMPARE(posText(0.5, 0.25), QStringLiteral("0.5;0.25"));
    // Six significant digits, with an exponent for large numbers: 1234567 becomes 1.23457e+06, so
    // the text does not keep every digit.
    QCOMPARE(posText(1.0 / 3, 1234567.0), QStringLiteral("0.333333;1.23457e+06"));
}

void TestMainWindowRecords::sourceJson()
{
    Source s;
    s.id = 42;
    s.kind = 24;
    s.name = QStringLiteral("QR");
    s.rect = QRectF(0.1, 0.2, 0.3, 0.4);
    s.visible = false;
    s.text = QStringLiteral("https://example.org");
    s.color = QColor(10, 20, 30, 40);
    s.path = QStringLiteral("/x.png");
    s.fontPct = 12;
    const QJsonObject o = sourceToJson(s);
    // The id belongs to the database row and is not written, so a source read back has id 0 and
    // counts as new.
    QVERIFY(!o.contains(QStringLiteral("id")));
    // Alpha comes first: 40 is 28 in hex, then 10, 20 and 30 give 0a, 14 and 1e. Without the alpha
    // part the source would come back opaque.
    QCOMPARE(o.value("color").toString(), QStringLiteral("#280a141e"));
    const Source back = sourceFromJson(o);
    QCOMPARE(back.id, 0);
    QCOMPARE(back.rect, s.rect);
    QCOMPARE(back.color, s.color);
    QCOMPARE(back.visible, false);
    // Keys that are missing from the JSON fall back to defaults: a source is visible unless the
    // JSON says otherwise, and its colour stays invalid, not black.
    const Source bare = sourceFromJson(QJsonObject{{"kind", 2}});
    QVERIFY(bare.visible);
    QCOMPARE(bare.fontPct, 0.0);
    QVERIFY(!bare.color.isValid());
}

void TestMainWindowRecords::soundTracks()
{
    auto sound = [](const QString &text) {
        Source s;
        s.kind = int(SourceKind::SoundFile);
        s.text = text;
        return s;
    };
    Source picture;
    picture.kind = int(SourceKind::Image);
    picture.text = QStringLiteral("track:0");
    // Two ask for track 1: the first gets it, the second waits and takes 0.
    const QList<Source> three{sound("track:1"), sound("track:1"), sound(QString())};
    // The result has one entry per track, holding the index of the source that plays there. Track
    // 0 gets source 1 and track 1 gets source 0; the third sound finds no free track and does not
    // appear.
    QCOMPARE(soundTrackSlots(three, 2), (QList<int>{1, 0}));
    // The picture gets no track although its text asks for one, but it still counts in the
    // indexes. Track 9 does not exist and x is no number, so both sounds take the free tracks in
    // order, and the last track stays at -1.
    QCOMPARE(soundTrackSlots({picture, sound("track:9"), sound("track:x")}, 3), (QList<int>{1, 2, -1}));
}

void TestMainWindowRecords::wholeTextOnly()
{
    WholeTextLabel label(QStringLiteral("Off air"));
    label.setObjectName(QStringLiteral("status"));
    label.resize(400, 30);
    QVERIFY(label.textFits());
    label.setText(QStringLiteral("Live on eight destinations, recording, ISO and two screens"));
    // The answer depends on the width at the moment of asking, so the label is narrowed as well as
    // given a longer text.
    label.resize(60, 30);
    QVERIFY(!label.textFits());
}

QTEST_MAIN(TestMainWindowRecords)
#include "tst_mainwindowrecords.moc"
