/*
 * Loads JSON documents into a TitlesWindow and checks the title, strap and QR sources it yields,
 * together with the document it writes back. People are taken on air by index, and a change of
 * person goes through a timed gap, so those cases run the event loop and measure real time. A
 * later load into the same window keeps strap and QR settings that the new document leaves empty.
 * The last case goes further: it renders the QR source through a Compositor and has zbarimg read
 * the picture.
 */
#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/graphics/titles/newsstrap.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/graphics/titleswindow.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Adds the people to the members passed in, so a row can set one member and still have indexes 0
// to 2 valid. Clara has no title, which covers an absent member.
QJsonObject threePeople(QJsonObject o = {})
{
    o.insert("people", QJsonArray{QJsonObject{{"name", "Anna"}, {"title", "Host"}},
                                  QJsonObject{{"name", "Boris"}, {"title", "Guest"}},
                                  QJsonObject{{"name", "Clara"}}});
    return o;
}

// The expected rects are decimal results of sums and products such as 0.92 - 0.169, so they are
// compared with a tolerance and not bit for bit.
bool sameRect(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 && std::abs(a.width() - b.width()) < 1e-9
        && std::abs(a.height() - b.height()) < 1e-9;
}

} // namespace

class TestTitlesWindow : public QObject
{
    Q_OBJECT

private slots:
    void leavesByItself();
    void staysWithoutHideAfter();
    void switchingPassesThroughOffAir();
    void offCancelsTheDelayedTake();
    void takingTheSamePersonKeepsItOnAir();
    void setPersonMatchesLoosely();
    void titlePlacement_data();
    void titlePlacement();
    void documentClamps_data();
    void documentClamps();
    void documentRoundTrip();
    void qrPlacement();
    void strapEdits();
    void qrFrameReadsAsItsLink();
};

void TestTitlesWindow::leavesByItself()
{
    TitlesWindow w;
    w.load(threePeople({{"hideAfter", 1}}));
    w.setTitleOnAir(true);
    QVERIFY(w.titleSource().visible);
    // The count is one more than hideAfter: 1 gives 2 here, and 8 gives 9 in
    // takingTheSamePersonKeepsItOnAir.
    QCOMPARE(w.leavesInSeconds(), 2);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!w.titleSource().visible, 4000);
    // The bound lies 100 ms under the two seconds, since a coarse Qt timer may fire up to 5
    // percent early.
    QVERIFY(clock.elapsed() >= 1900);
    // With nothing due to leave, the count is -1, not 0; hideAfter 0 gives the same while the
    // title is on air.
    QCOMPARE(w.leavesInSeconds(), -1);
}

void TestTitlesWindow::staysWithoutHideAfter()
{
    TitlesWindow w;
    w.load(threePeople({{"hideAfter", 0}}));
    w.setTitleOnAir(true);
    QCOMPARE(w.leavesInSeconds(), -1);
    QTest::qWait(300);
    QVERIFY(w.titleSource().visible);
}

void TestTitlesWindow::switchingPassesThroughOffAir()
{
    TitlesWindow w;
    w.load(threePeople());
    w.takePerson(0);
    QVERIFY(w.titleSource().visible);
    QSignalSpy changed(&w, &TitlesWindow::titleChanged);
    QElapsedTimer clock;
    clock.start();
    // With Anna on air, the take first removes her, at once and with a single signal. The index
    // stays 0 during the gap and becomes 1 only when Boris appears, so current() names the person
    // last shown, not the one waiting.
    w.takePerson(1);
    QVERIFY(!w.titleSource().visible);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w.current(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(w.titleSource().visible, 2000);
    // Allows the timer to be 30 ms early.
    QVERIFY(clock.elapsed() >= TitlesWindow::kSwitchMs - 30);
    QCOMPARE(w.current(), 1);
    QVERIFY(w.titleSource().text.startsWith(QLatin1String("Boris")));
}

void TestTitlesWindow::offCancelsTheDelayedTake()
{
    TitlesWindow w;
    w.load(threePeople());
    w.takePerson(0);
    w.takePerson(1);
    // Going off air during the gap drops the waiting take. The wait below outlasts kSwitchMs by
    // 200 ms, so a take that was still pending would have shown up, and the index would no longer
    // be 0.
    w.setTitleOnAir(false);
    QTest::qWait(TitlesWindow::kSwitchMs + 200);
    QVERIFY(!w.titleSource().visible);
    QCOMPARE(w.current(), 0);
    // A newer take wins over a pending one.
    w.takePerson(0);
    w.takePerson(1);
    w.takePerson(2);
    QTest::qWait(TitlesWindow::kSwitchMs + 200);
    QTRY_VERIFY(w.titleSource().visible);
    QCOMPARE(w.current(), 2);
}

void TestTitlesWindow::takingTheSamePersonKeepsItOnAir()
{
    TitlesWindow w;
    w.load(threePeople({{"hideAfter", 8}}));
    w.takePerson(0);
    QSignalSpy changed(&w, &TitlesWindow::titleChanged);
    w.takePerson(0);
    QVERIFY(w.titleSource().visible);
    // Taking the person already on air skips the gap: the title stays visible and the full count
    // of 8 + 1 seconds applies.
    QCOMPARE(w.leavesInSeconds(), 9);
    QVERIFY(changed.count() >= 1);
    w.takePerson(7); // outside the list
    QCOMPARE(w.current(), 0);
}

void TestTitlesWindow::setPersonMatchesLoosely()
{
    TitlesWindow w;
    w.load(threePeople());
    // setPerson trims the name and ignores case, so this selects the existing Boris, and the empty
    // title leaves "Guest" in place. indexOfPerson is strict: "boris" is not found, "Boris" is.
    w.setPerson(QStringLiteral("  boris "), QString());
    QCOMPARE(w.current(), 1);
    QCOMPARE(w.people().at(1).title, QStringLiteral("Guest"));
    QCOMPARE(w.indexOfPerson(QStringLiteral("boris")), -1);
    QCOMPARE(w.indexOfPerson(QStringLiteral("Boris")), 1);
    // A blank name is ignored, so the list stays at three. An unknown name such as Dora is
    // appended and becomes current at index 3, with its title trimmed.
    w.setPerson(QStringLiteral("  "), QStringLiteral("x"));
    QCOMPARE(w.names().size(), 3);
    w.setPerson(QStringLiteral("Dora"), QStringLiteral(" Reporter "));
    QCOMPARE(w.current(), 3);
    QCOMPARE(w.titleSource().text, QStringLiteral("Dora\nReporter"));
}

void TestTitlesWindow::titlePlacement_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QRectF>("rect");
    // Height 13 means 0.13 of the picture, and a tag makes it 1.3 times as tall: 0.169. The bottom
    // edge stays at 0.92, so the top moves up from 0.79 to 0.751. Above the ticker the bottom edge
    // is 0.80, giving 0.631.
    QTest::newRow("bottom with tag") << 0 << "LIVE" << QRectF(0.05, 0.751, 0.9, 0.169);
    QTest::newRow("above ticker with tag") << 1 << "LIVE" << QRectF(0.05, 0.631, 0.9, 0.169);
    QTest::newRow("top") << 2 << "" << QRectF(0.05, 0.06, 0.9, 0.13);
    QTest::newRow("bottom") << 0 << "" << QRectF(0.05, 0.79, 0.9, 0.13);
}

void TestTitlesWindow::titlePlacement()
{
    QFETCH(int, position);
    QFETCH(QString, tag);
    QFETCH(QRectF, rect);
    TitlesWindow w;
    QJsonObject doc{{"position", position}, {"height", 13}};
    doc.insert("people", QJsonArray{QJsonObject{{"name", "Anna"}, {"tag", tag}}});
    w.load(doc);
    QVERIFY2(sameRect(w.titleSource().rect, rect), qPrintable(QStringLiteral("%1 %2").arg(w.titleSource().rect.y())
                                                                  .arg(w.titleSource().rect.height())));
    // The tag is read back by decoding the source's own path, text and colour, so it has to
    // survive being packed into them.
    const TitleLook look = TitleLook::make(w.titleSource().path, w.titleSource().text, w.titleSource().color);
    QCOMPARE(look.tag, tag);
    QCOMPARE(w.titleSource().id, TitlesWindow::kTitleSourceId);
}

void TestTitlesWindow::documentClamps_data()
{
    QTest::addColumn<QJsonObject>("doc");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QJsonValue>("expected");
    // An index past the end becomes the last person, 2 of 0 to 2; with no people it becomes 0.
    QTest::newRow("current high") << threePeople({{"current", 7}}) << "current" << QJsonValue(2);
    QTest::newRow("current low") << threePeople({{"current", -4}}) << "current" << QJsonValue(0);
    QTest::newRow("no people") << QJsonObject{{"people", QJsonArray()}, {"current", 3}} << "current" << QJsonValue(0);
    QTest::newRow("style high") << threePeople({{"style", 25}}) << "style" << QJsonValue(19);
    QTest::newRow("style low") << threePeople({{"style", -1}}) << "style" << QJsonValue(0);
    // Position falls back to 0 when out of range, unlike style and height, which stop at the
    // nearest limit.
    QTest::newRow("position") << threePeople({{"position", 5}}) << "position" << QJsonValue(0);
    QTest::newRow("height") << threePeople({{"height", 50}}) << "height" << QJsonValue(30.0);
    QTest::newRow("hide after") << threePeople({{"hideAfter", 900}}) << "hideAfter" << QJsonValue(600);
    // Each short digit is doubled, 1 to 11, and the written form puts the alpha first. An
    // unreadable name gives the default accent instead.
    QTest::newRow("short colour") << threePeople({{"accent", "#123"}}) << "accent" << QJsonValue("#ff112233");
    QTest::newRow("bad colour") << threePeople({{"accent", "nocolour"}}) << "accent" << QJsonValue("#ffd61f2c");
    // The text "5" is not converted to a number; the member takes its default of 8.
    QTest::newRow("wrong type") << threePeople({{"hideAfter", "5"}}) << "hideAfter" << QJsonValue(8);
}

void TestTitlesWindow::documentClamps()
{
    QFETCH(QJsonObject, doc);
    QFETCH(QString, member);
    QFETCH(QJsonValue, expected);
    TitlesWindow w;
    w.load(doc);
    QCOMPARE(w.toJson().value(member), expected);
}

void TestTitlesWindow::documentRoundTrip()
{
    TitlesWindow a;
    QJsonObject doc = threePeople({{"style", 7}, {"position", 1}, {"height", 15.5}, {"hideAfter", 20}, {"current", 1}});
    // The link's outer spaces are trimmed on loading, and size 3 is raised to 8.
    doc.insert("qr", QJsonObject{{"link", " https://example.org "}, {"caption", "Scan"}, {"corner", 1}, {"size", 3}});
    doc.insert("subtitles", QJsonObject{{"text", "kept"}});
    a.load(doc);
    a.setStrap(QStringLiteral("URGENT"), {QStringLiteral("One"), QStringLiteral("Two")}, QStringLiteral("Run"));
    // Design 12 reads back as 7, just as -3 reads back as 0 in strapEdits.
    a.setStrapDesign(12);
    const QJsonObject written = a.toJson();
    QCOMPARE(written.value("qr").toObject().value("size").toInt(), 8);
    QCOMPARE(written.value("qr").toObject().value("corner").toInt(), 1);
    QCOMPARE(written.value("subtitles").toObject().value("text").toString(), QStringLiteral("kept"));
    QCOMPARE(NewsStrap::fromJson(a.strapSource().path, QColor()).design, 7);
    TitlesWindow b;
    b.load(written);
    // The values were already bounded when the first window wrote them, so loading and writing
    // once more must give an identical document.
    QCOMPARE(b.toJson(), written);
    QCOMPARE(b.strapSource().path, a.strapSource().path);
    QCOMPARE(b.qrSource().text, QStringLiteral("https://example.org"));
    // Empty strap and QR members leave those pages as they are.
    QJsonObject bare = threePeople();
    bare.insert("strap", QJsonObject());
    bare.insert("qr", QJsonObject());
    b.load(bare);
    QCOMPARE(b.strapSource().path, a.strapSource().path);
    QCOMPARE(b.toJson().value("qr"), written.value("qr"));
}

void TestTitlesWindow::qrPlacement()
{
    TitlesWindow w;
    // The code is 0.22 of the picture height; on a 16:9 picture a square is then 0.22 * 9 / 16 =
    // 0.12375 wide. The margin of 0.05 becomes 0.028125 across in the same way.
    QVERIFY(sameRect(w.qrSource().rect, QRectF(0.848125, 0.73, 0.12375, 0.22)));
    w.load(QJsonObject{{"qr", QJsonObject{{"caption", "Subscribe"}}}});
    // A caption adds a fifth to the height, 0.22 * 1.2 = 0.264. The bottom edge stays at 0.95, so
    // the top rises to 0.686.
    QVERIFY(sameRect(w.qrSource().rect, QRectF(0.848125, 0.686, 0.12375, 0.264)));
    w.load(QJsonObject{{"qr", QJsonObject{{"link", "   "}, {"corner", 0}, {"size", 60}}}});
    QCOMPARE(w.qrSource().rect.topLeft(), QPointF(0.028125, 0.05));
    // A link of spaces counts as none, and the source then stays hidden even when put on air.
    w.setQrOnAir(true);
    QVERIFY(!w.qrSource().visible);
}

void TestTitlesWindow::strapEdits()
{
    TitlesWindow w;
    QSignalSpy changed(&w, &TitlesWindow::titleChanged);
    // Lines are trimmed and empty ones dropped, and the whole edit gives one signal. The blank
    // label reads back as "BREAKING NEWS".
    w.setStrapText(QStringLiteral("   "), {QStringLiteral("a"), QString(), QStringLiteral("  b ")});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w.headlines(), QStringList({"a", "b"}));
    NewsStrap s = NewsStrap::fromJson(w.strapSource().path, QColor());
    QCOMPARE(s.label, QStringLiteral("BREAKING NEWS"));
    QCOMPARE(s.lines, QStringList({"a", "b"}));
    // Unlike setStrapText, setStrap accepts an empty label as empty. Runs of spaces and the line
    // break in the ticker text each become one space.
    w.setStrap(QString(), {}, QStringLiteral("  one   two\nthree "));
    s = NewsStrap::fromJson(w.strapSource().path, QColor());
    QCOMPARE(s.ticker, QStringLiteral("one two three"));
    QCOMPARE(s.label, QString());
    QVERIFY(w.headlines().isEmpty());
    w.setStrapDesign(-3);
    QCOMPARE(NewsStrap::fromJson(w.strapSource().path, QColor()).design, 0);
    w.setStrapDate(true);
    QVERIFY(NewsStrap::fromJson(w.strapSource().path, QColor()).date);
    w.setStrapOnAir(true);
    QVERIFY(w.strapSource().visible);
    QCOMPARE(w.strapSource().id, TitlesWindow::kStrapSourceId);
}

void TestTitlesWindow::qrFrameReadsAsItsLink()
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        QSKIP("zbarimg is not installed");
    // Comes before the compositor draws, so that it knows the solid colour and QR kinds.
    registerBuiltinSourceKinds();
    const QString link = QStringLiteral("https://example.org/watch?v=jorv&t=42");
    TitlesWindow w;
    w.load(QJsonObject{{"qr", QJsonObject{{"link", link}, {"caption", "Scan me"}, {"size", 30}}}});
    w.setQrOnAir(true);
    QVERIFY(w.qrSource().visible);
    Source red;
    red.id = 1;
    red.kind = int(SourceKind::SolidColor);
    red.color = Qt::red;
    Scene scene;
    scene.id = 1;
    // Red comes first in the list and lies under the code, so the code has to be readable on a
    // background that is not white.
    scene.sources = {red, w.qrSource()};
    Compositor c(nullptr);
    c.setScene(scene);
    c.render(QSize(1920, 1080), 0);
    // Only the frame at 1000 is read. The one at 0 lets the compositor meet the scene first, so a
    // full second passes for it between the two.
    const QImage frame = c.render(QSize(1920, 1080), 1000);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(frame.save(file));
    QProcess zbarimg;
    // --raw prints the content without its type prefix and -q leaves out the statistics, so just
    // the link and a line end remain, which trimmed() removes.
    zbarimg.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    QVERIFY(zbarimg.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(zbarimg.readAllStandardOutput()).trimmed(), link);
}

QTEST_MAIN(TestTitlesWindow)
#include "tst_titleswindow.moc"
