/*
 * Builds the on-air pages from sample comments and votes and compares the drawn objects with
 * positions worked out on a 1920 by 1080 picture, with margins of 96 at the sides and 64 above and
 * below. Comment pages and text wrapping come from static AudienceHub functions and need no hub.
 * The poll, the join card and the hidden comment go through a hub without settings, where setAir()
 * picks what to show and airPage() gives the page. Objects are often picked by index, so the
 * drawing order is checked too.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/englishforms.h"

#include <QGuiApplication>
#include <QNetworkInterface>
#include <QTest>

namespace {

AudienceComment comment(int platform, const QString &author, const QString &text)
{
    AudienceComment c;
    c.platform = platform;
    c.author = author;
    c.text = text;
    return c;
}

// Positions are sums of fractions such as 877.8 and 138.2, which a double cannot hold exactly, so
// a plain == could fail on the last bits.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

QList<CgObject> ofKind(const CgPage &page, CgKind kind)
{
    QList<CgObject> out;
    for (const CgObject &o : page.objects)
        if (o.kind() == kind)
            out.append(o);
    return out;
}

} // namespace

class TestAudiencePages : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    void oneClassicComment();
    void fiveAtBottomLeft();
    void placesAndEntrances_data();
    void placesAndEntrances();
    void everyLookStacks_data();
    void everyLookStacks();
    void wrapping();
    void longAuthorShrinks();
    void chatOfHiddenComments();
    void pollPanel();
    void joinCard();
};

void TestAudiencePages::oneClassicComment()
{
    // After the comments come look 0, place 1 and entrance -1, which leaves the entrance to the
    // place; here that gives 2.
    const CgPage page = AudienceHub::chatPage({comment(1, "Ann", "Hello there")}, 0, 1, -1);
    QCOMPARE(page.name, QStringLiteral("Comment"));
    QCOMPARE(page.entranceMs, 420);
    QVERIFY(!page.cascade && page.together);
    QCOMPARE(page.entrance, 2);
    QCOMPARE(page.objects.size(), 6); // panel, stripe, author, label box, label text, text
    const QRectF panel = page.objects.first().rect;
    // Centred: (1920 - 1000) / 2 = 460. The panel stands on the bottom margin, so its top is 1016
    // - 138.2 = 877.8.
    QVERIFY(near(panel.x(), 460) && near(panel.y(), 877.8) && near(panel.width(), 1000) && near(panel.height(), 138.2));
    QCOMPARE(page.objects.at(1).fill, QColor(230, 33, 23));
    QCOMPARE(page.objects.at(2).text, QStringLiteral("Ann"));
    QCOMPARE(page.objects.at(2).fill, QColor(230, 33, 23).lighter(130));
    const CgObject label = page.objects.at(3);
    QVERIFY(near(label.rect.right(), 460 + 1000 - 26));
    QVERIFY(near(label.rect.center().y(), 877.8 + 42.8));
    QVERIFY(near(label.corner, 18));
    QCOMPARE(page.objects.at(4).text, QStringLiteral("YouTube"));
    const CgObject text = page.objects.last();
    QCOMPARE(text.text, QStringLiteral("Hello there"));
    QVERIFY(near(text.rect.y(), 877.8 + 68.8) && near(text.rect.height(), 50));
    for (const CgObject &o : page.objects)
        QVERIFY(!o.grad && o.strokeW == 0 && !o.shadow);
}

void TestAudiencePages::fiveAtBottomLeft()
{
    QList<AudienceComment> five;
    for (int i = 0; i < 5; ++i)
        five.append(comment(i + 1, QStringLiteral("a%1").arg(i), QStringLiteral("message %1").arg(i)));
    const CgPage page = AudienceHub::chatPage(five, 0, 0, -1);
    QCOMPARE(page.name, QStringLiteral("Chat"));
    QCOMPARE(page.entrance, 3);
    QList<QRectF> panels;
    // A comment in this look is six objects with its panel first, so each step of six lands on a
    // panel.
    for (int i = 0; i < page.objects.size(); i += 6)
        panels.append(page.objects.at(i).rect);
    QCOMPARE(panels.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QVERIFY(near(panels[i].x(), 96) && near(panels[i].width(), 640));
        // Five comments are drawn at 0.72 of full size: 138.2 becomes 99.504. With four gaps of
        // 10.08 the stack is 537.84 high, so it starts at 478.16 to end on the margin at 1016.
        QVERIFY(near(panels[i].height(), 0.72 * 138.2));
        if (i > 0)
            QVERIFY(near(panels[i].top() - panels[i - 1].bottom(), 10.08));
    }
    QVERIFY(near(panels.last().bottom(), 1016));
    QCOMPARE(page.objects.last().text, QStringLiteral("message 4")); // the newest lowest
}

void TestAudiencePages::placesAndEntrances_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("entrance");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    // With -1 the place chooses the entrance: 3 on the left, 6 on the right. The right-hand x
    // comes from the margin: 1920 - 96 - 1000 = 824, or 1184 for a panel 640 wide.
    QTest::newRow("bottom left") << 0 << -1 << 3 << 96.0 << 1000.0;
    QTest::newRow("bottom right") << 2 << -1 << 6 << 824.0 << 1000.0;
    QTest::newRow("top left") << 3 << -1 << 3 << 96.0 << 1000.0;
    QTest::newRow("top right") << 4 << -1 << 6 << 824.0 << 1000.0;
    QTest::newRow("left side") << 5 << -1 << 3 << 96.0 << 640.0;
    QTest::newRow("right side") << 6 << -1 << 6 << 1184.0 << 640.0;
    // Zero is a real choice and does not mean automatic: at this place -1 would give 6.
    QTest::newRow("cut") << 4 << 0 << 0 << 824.0 << 1000.0;
    QTest::newRow("pop") << 1 << 8 << 8 << 460.0 << 1000.0;
}

void TestAudiencePages::placesAndEntrances()
{
    QFETCH(int, place);
    QFETCH(int, entrance);
    QFETCH(int, expected);
    QFETCH(double, x);
    QFETCH(double, width);
    const CgPage page = AudienceHub::chatPage({comment(2, "b", "hi")}, 0, place, entrance);
    QCOMPARE(page.entrance, expected);
    const QRectF panel = page.objects.first().rect;
    QVERIFY(near(panel.x(), x) && near(panel.width(), width));
    if (place == 3 || place == 4)
        QVERIFY(near(panel.y(), 64));
    if (place >= 5)
        QVERIFY(near(panel.center().y(), 540));
}

void TestAudiencePages::everyLookStacks_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("objects");
    QTest::newRow("classic") << 0 << 138.2 << 6;
    QTest::newRow("bubble") << 1 << 131.6 << 7;
    QTest::newRow("name tag") << 2 << 54 + 50 + 26 + 15.6 << 6;
    QTest::newRow("glass") << 3 << 42 + 26 + 50 + 20.8 << 6;
    QTest::newRow("slim line") << 4 << 72.0 << 5;
    QTest::newRow("card") << 5 << 58 + 50 + 20.8 + 18.2 << 6;
    // A look outside the known range falls back to the classic one, with the same height and the
    // same six objects.
    QTest::newRow("outside draws classic") << 7 << 138.2 << 6;
}

void TestAudiencePages::everyLookStacks()
{
    QFETCH(int, look);
    QFETCH(double, height);
    QFETCH(int, objects);
    const CgPage page = AudienceHub::chatPage({comment(9, "Zed", "short")}, look, 0, -1);
    QCOMPARE(page.objects.size(), objects);
    // Measured over all objects and not the panel alone, so a part that reached past its panel
    // would still have to keep to the bottom margin and the full height.
    double bottom = 0;
    for (const CgObject &o : page.objects)
        bottom = std::max(bottom, o.rect.bottom());
    QVERIFY2(near(bottom, 1016), qPrintable(QString::number(bottom)));
    double top = 2000;
    for (const CgObject &o : page.objects)
        top = std::min(top, o.rect.top());
    QVERIFY2(near(bottom - top, height), qPrintable(QString::number(bottom - top)));
}

void TestAudiencePages::wrapping()
{
    const QString words = QStringLiteral("word ").repeated(200).trimmed();
    // Size 38, width 934 and at most three lines: 200 words do not fit, so the rest is cut and the
    // last line ends in an ellipsis.
    const QString three = AudienceHub::wrapText(words, 38, 934, 3);
    const QStringList lines = three.split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.last().endsWith(QStringLiteral(" \u2026")) || lines.last().endsWith(QChar(0x2026)));
    for (const QString &line : lines)
        QVERIFY(AudienceHub::textWidth(line, 38, false) <= 934 + 0.5);
    // A word wider than the width stands alone on its line.
    const QString alone = AudienceHub::wrapText(QStringLiteral("a single longwordthatdoesnotfit"), 38, 40, 5);
    // The long word is neither split nor shortened; with five lines allowed and three used there
    // is no ellipsis.
    QCOMPARE(alone, QStringLiteral("a\nsingle\nlongwordthatdoesnotfit"));
    const CgPage slim = AudienceHub::chatPage({comment(1, "a", words)}, 4, 0, -1);
    // Look 4 keeps to a single line: a long comment is cut short there instead of wrapped.
    QVERIFY(!slim.objects.last().text.contains('\n'));
    QVERIFY(slim.objects.last().text.endsWith(QChar(0x2026)));
}

void TestAudiencePages::longAuthorShrinks()
{
    const CgPage page = AudienceHub::chatPage({comment(1, QString(40, 'W'), "x")}, 0, 1, -1);
    // The long name stays on one line and is set in smaller type, here still at least 12.
    const CgObject author = page.objects.at(2);
    QVERIFY(author.size < 31);
    QVERIFY(author.size >= 12);
    QVERIFY(!author.text.contains('\n'));
}

void TestAudiencePages::chatOfHiddenComments()
{
    AudienceHub hub(nullptr);
    hub.addComment(1, "a", "one");
    hub.setCommentHidden(hub.comments().first().id, true);
    hub.setAir(int(AirMode::Chat));
    QCOMPARE(hub.airPage().name, QStringLiteral("Chat"));
    QVERIFY(hub.airPage().objects.isEmpty());
    // With its only comment hidden, the chat page has a name but no objects and still counts as
    // showing; an empty page is not the same as Off.
    QVERIFY(hub.showing());
}

void TestAudiencePages::pollPanel()
{
    AudienceHub hub(nullptr);
    hub.setInterfaces([] { return QList<QNetworkInterface>(); });
    hub.openPoll("Which?", {"A", "B"});
    hub.setPoll({"A", "B"}, {1, 999});
    hub.stopAudiencePage();
    hub.setAir(int(AirMode::Off));
    CgPage page = hub.buildAirPage();
    QVERIFY(page.name.isEmpty());
    // Built directly: the server stays stopped, so the panel is 720 wide without a code.
    const auto build = [&hub] {
        hub.setAir(int(AirMode::Poll));
        return hub.airPage();
    };
    page = build();
    QCOMPARE(page.name, QStringLiteral("Poll"));
    QCOMPARE(page.entrance, 2);
    QCOMPARE(page.entranceMs, 450);
    QVERIFY(page.cascade && !page.together);
    const QRectF panel = page.objects.first().rect;
    // Both states of the server are handled. While it runs, the panel is 1000 wide and carries the
    // code; after stopAudiencePage(), refreshAir() builds the page anew without it.
    if (hub.isPageRunning()) {
        QCOMPARE(panel.width(), 1000.0);
        QCOMPARE(ofKind(page, CgKind::QrCode).size(), 1);
        QCOMPARE(ofKind(page, CgKind::QrCode).first().text, QStringLiteral("http://127.0.0.1:8792/"));
        hub.stopAudiencePage();
        hub.refreshAir();
        page = hub.airPage();
    }
    QCOMPARE(page.objects.first().rect.width(), 720.0);
    QCOMPARE(page.objects.first().rect.x(), 1080.0);
    QVERIFY(ofKind(page, CgKind::QrCode).isEmpty());
    QList<CgObject> bars;
    for (const CgObject &o : ofKind(page, CgKind::Box))
        if (o.fill == AudienceHub::accentColour() && o.rect.height() == 28)
            bars.append(o);
    QCOMPARE(bars.size(), 2);
    // One of 1000 votes would be 640 * 0.001 = 0.64 wide, so the bar is held at 12; the other is
    // 639.36. The percentages round the same shares, 0.1 to 0% and 99.9 to 100%.
    QCOMPARE(bars.at(0).rect.width(), 12.0);
    QVERIFY(near(bars.at(1).rect.width(), 640 * 0.999));
    QStringList percents;
    for (const CgObject &o : ofKind(page, CgKind::Text))
        if (o.text.endsWith('%'))
            percents << o.text;
    QCOMPARE(percents, (QStringList{"0%", "100%"}));
    QCOMPARE(ofKind(page, CgKind::Text).last().text, QStringLiteral("1000 votes · type the number in the chat"));

    // No votes: 0% everywhere and no filled bar.
    hub.resetVotes();
    hub.closePoll();
    hub.refreshAir();
    page = hub.airPage();
    int filled = 0;
    for (const CgObject &o : ofKind(page, CgKind::Box))
        filled += o.fill == AudienceHub::accentColour() && o.rect.height() == 28;
    // An option without votes gets no bar at all; the least width of 12 applies only once it has a
    // vote.
    QCOMPARE(filled, 0);
    QCOMPARE(ofKind(page, CgKind::Text).last().text, QStringLiteral("Poll closed · 0 votes"));
}

void TestAudiencePages::joinCard()
{
    AudienceHub hub(nullptr);
    hub.setInterfaces([] { return QList<QNetworkInterface>(); });
    hub.setAir(int(AirMode::Join));
    const CgPage page = hub.airPage();
    QCOMPARE(page.name, QStringLiteral("Join"));
    QCOMPARE(page.objects.size(), 5);
    const QList<CgObject> qr = ofKind(page, CgKind::QrCode);
    QCOMPARE(qr.size(), 1);
    QCOMPARE(qr.first().rect, QRectF(1430, 350, 340, 340));
    // The code carries the full address with its scheme and closing slash, while the line to read
    // leaves both out. Port 8792 is what a hub without settings uses.
    QCOMPARE(qr.first().text, QStringLiteral("http://127.0.0.1:8792/"));
    QCOMPARE(qr.first().fill, QColor(10, 10, 12));
    QCOMPARE(qr.first().fill2, QColor(Qt::white));
    QCOMPARE(page.objects.at(3).text, QStringLiteral("Scan to write to us"));
    QCOMPARE(page.objects.at(4).text, QStringLiteral("127.0.0.1:8792"));
    hub.stopAudiencePage();
}

QTEST_MAIN(TestAudiencePages)
#include "tst_audiencepages.moc"
