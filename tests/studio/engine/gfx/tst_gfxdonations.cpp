/*
 * Tests the donation alerts at three levels: the texts prepared for display, the place of the
 * finished picture on a 1920 by 1080 frame, and the timing of the shine and flicker. The text and
 * shine tests call their helpers directly, while the others go through the full renderer. Drawing
 * on a transparent image lets the bounds of the opaque pixels stand for the alert itself.
 */
#include "studio/engine/gfx/gfxdonations.h"

#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kFirstDonation = 2000;

QImage draw(const GfxItem &item, double timeMs, double top, double exitMs = -1)
{
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(0, 0, kW, kH), timeMs, exitMs, top, 0.93);
    painter.end();
    return picture;
}

} // namespace

class TestGfxDonations : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void sitsAtTheTop_data();
    void sitsAtTheTop();
    void shineCrossesInTurn_data();
    void shineCrossesInTurn();
    void neonFlickerRepeats();
};

void TestGfxDonations::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownMessage");
    const QString exact(160, QLatin1Char('m'));
    // This is 160 characters, and the row below adds an e to make 161. The cut keeps 157 and adds
    // three dots, so the result is again 160; the differing tail letters reveal a cut in the wrong
    // place.
    const QString over = QString(157, QLatin1Char('a')) + QStringLiteral("bcd");
    QTest::newRow("160 shown whole") << "Ann" << exact << "Ann" << exact;
    QTest::newRow("161 cut") << "Ann" << over + QLatin1Char('e') << "Ann"
                             << QString(157, QLatin1Char('a')) + QStringLiteral("...");
    // With its padding the message has 164 characters, so counting before trimming would wrongly
    // shorten it.
    QTest::newRow("trimmed before counting") << "  Bo  "
                                             << "  " + exact + "  "
                                             << "Bo" << exact;
    QTest::newRow("no name") << "   "
                             << ""
                             << "Someone"
                             << "";
}

void TestGfxDonations::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    GfxItem item = GfxItem::defaults(kFirstDonation);
    item.text1 = name;
    item.text2 = QStringLiteral(" $5.00 ");
    item.text3 = message;
    GfxPaintContext c;
    // The context holds a pointer to the item, so the item must outlive it.
    c.item = &item;
    const DonationTexts d = donationTexts(c);
    QTEST(d.name, "shownName");
    QTEST(d.message, "shownMessage");
    QCOMPARE(d.amount, QStringLiteral("$5.00"));
    QCOMPARE(d.label, QStringLiteral("DONATION"));
}

void TestGfxDonations::sitsAtTheTop_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("edge"); // fraction of the height
    // What may stand above it: the Badge's turning ring, the Neon's sparks drifting outwards.
    QTest::addColumn<double>("reach");
    for (int design = 0; design < 4; ++design) {
        // The designs' type numbers start five apart: 2000, 2005, 2010 and 2015.
        const int type = kFirstDonation + 5 * design;
        const double reach = design == 3 ? 0.1 : design == 2 ? 0.03 : 0.01;
        // A top of 0.02 is too close to the frame's edge, so the alert is expected at 0.06, about
        // row 65; a top of 0.2 is used as it is, at row 216.
        QTest::addRow("design %d below the floor", design) << type << 0.02 << 0.06 << reach;
        QTest::addRow("design %d at the band", design) << type << 0.2 << 0.2 << reach;
    }
}

void TestGfxDonations::sitsAtTheTop()
{
    QFETCH(int, type);
    QFETCH(double, top);
    QFETCH(double, edge);
    QFETCH(double, reach);
    GfxItem item = GfxItem::defaults(type);
    const QImage picture = draw(item, 3000, top);
    const QRect b = opaqueBounds(picture);
    QVERIFY(!b.isEmpty());
    // The upper edge may lie 0.01 H below the expected line or reach above it. For the last design
    // at 0.2 that allows rows 108 to 226.
    QVERIFY2(b.top() <= edge * kH + 0.01 * kH && b.top() >= (edge - reach) * kH, qPrintable(QString::number(b.top())));
    QVERIFY(std::abs(b.center().x() - kW / 2) <= 0.05 * kW);
    // With an exit time of 500 passed in, nothing opaque may remain.
    QVERIFY(opaqueBounds(draw(item, 3000, top, 500)).isEmpty());
}

void TestGfxDonations::shineCrossesInTurn_data()
{
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<bool>("lit");
    // The two lit samples are 2600 ms apart, at the same point of successive crossings, and 2500
    // ms falls in the pause between them.
    QTest::newRow("before 700 ms") << 650.0 << false;
    QTest::newRow("first crossing") << 1285.0 << true;
    QTest::newRow("gap after it") << 2500.0 << false;
    QTest::newRow("second crossing") << 3885.0 << true;
}

void TestGfxDonations::shineCrossesInTurn()
{
    QFETCH(double, timeMs);
    QImage picture(200, 50, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    paintShineSweep(painter, QRectF(0, 0, 200, 50), timeMs, Qt::white);
    painter.end();
    // Half way through a crossing the band is centred on the rectangle.
    QTEST(qRed(picture.pixel(100, 25)) > 60, "lit");
}

void TestGfxDonations::neonFlickerRepeats()
{
    GfxItem item = GfxItem::defaults(kFirstDonation + 15);
    const QImage a = draw(item, 420, 0.05);
    QCOMPARE(draw(item, 420, 0.05), a);
    // Drawing another moment in between would expose any flicker state carried from one frame to
    // the next.
    draw(item, 900, 0.05);
    QCOMPARE(draw(item, 420, 0.05), a);
}

QTEST_MAIN(TestGfxDonations)
#include "tst_gfxdonations.moc"
