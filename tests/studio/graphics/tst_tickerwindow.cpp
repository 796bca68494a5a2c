/*
 * Loads a ticker Source into a TickerWindow, edits it through the setters, and checks the Source
 * it gives back and how often tickerChanged fires. The look travels as JSON in Source::path and is
 * decoded again with TickerLook::fromJson. Loading emits nothing, so a signal count after
 * setFromSource covers the edits alone.
 */
#include "studio/engine/compositorticker.h"
#include "studio/graphics/tickerwindow.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// applyDesignKeepsTheRest expects this label, speed, entrance and text back unchanged, so alter
// them together.
Source ticker(const QRectF &rect)
{
    Source s;
    s.id = -1;
    s.kind = int(SourceKind::Ticker);
    s.rect = rect;
    s.visible = false;
    s.text = QStringLiteral("The news");
    s.color = QColor(20, 20, 20);
    s.fontPct = 5;
    TickerLook look;
    look.label = QStringLiteral("NEWS");
    look.speed = 240;
    look.entrance = 2;
    s.path = look.toJson();
    return s;
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

class TestTickerWindow : public QObject
{
    Q_OBJECT

private slots:
    void placementRoundTrip_data();
    void placementRoundTrip();
    void emitsOnChange();
    void applyDesignKeepsTheRest();
};

void TestTickerWindow::placementRoundTrip_data()
{
    QTest::addColumn<QRectF>("stored");
    QTest::addColumn<QRectF>("written");
    QTest::newRow("above the bottom") << QRectF(0, 0.88, 1, 0.09) << QRectF(0, 0.88, 1, 0.09);
    // A band close to an edge snaps onto it: top 0.005 becomes 0. At the foot 0.906 + 0.09 =
    // 0.996, which becomes 1 - 0.09 = 0.91.
    QTest::newRow("on the top") << QRectF(0, 0.005, 1, 0.09) << QRectF(0, 0, 1, 0.09);
    QTest::newRow("on the bottom") << QRectF(0, 0.906, 1, 0.09) << QRectF(0, 0.91, 1, 0.09);
}

void TestTickerWindow::placementRoundTrip()
{
    QFETCH(QRectF, stored);
    QFETCH(QRectF, written);
    TickerWindow w;
    w.setFromSource(ticker(stored));
    // The rect is read after an edit, so the check covers what the window writes and not just what
    // was loaded.
    w.setText(QStringLiteral("The news again"));
    const QRectF r = w.source().rect;
    QVERIFY2(near(r.top(), written.top()) && near(r.height(), written.height()),
             qPrintable(QStringLiteral("%1 %2").arg(r.top()).arg(r.height())));
    QCOMPARE(w.source().text, QStringLiteral("The news again"));
    QCOMPARE(w.source().id, qint64(-1));
}

void TestTickerWindow::emitsOnChange()
{
    TickerWindow w;
    QSignalSpy changed(&w, &TickerWindow::tickerChanged);
    w.setFromSource(ticker(QRectF(0, 0.88, 1, 0.09)));
    QCOMPARE(changed.count(), 0);
    w.setOnAir(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(w.source().visible);
    w.setText(QStringLiteral("x"));
    QCOMPARE(changed.count(), 2);
    // This over-long text is cut but still counts as the third change; showPlacement below then
    // adds none.
    w.setText(QString(5000, QLatin1Char('y')));
    QCOMPARE(w.source().text.size(), TickerWindow::kMaxRunningText);
    QSignalSpy placement(&w, &TickerWindow::placementRequested);
    w.showPlacement(true);
    QCOMPARE(changed.count(), 3);
}

void TestTickerWindow::applyDesignKeepsTheRest()
{
    TickerWindow w;
    w.setFromSource(ticker(QRectF(0, 0.88, 1, 0.09)));
    QSignalSpy changed(&w, &TickerWindow::tickerChanged);
    w.applyDesign(9);
    QCOMPARE(changed.count(), 1);
    const TickerLook look = TickerLook::fromJson(w.source().path);
    QCOMPARE(look.design, 9);
    QVERIFY(look.shine);
    QCOMPARE(look.labelColor, QColor(212, 175, 55));
    QCOMPARE(w.source().color, QColor(245, 235, 205));
    QCOMPARE(look.label, QStringLiteral("NEWS"));
    QCOMPARE(look.speed, 240);
    QCOMPARE(look.entrance, 2);
    QCOMPARE(w.source().text, QStringLiteral("The news"));
    // Designs 10 and -1 are ignored without a signal, not clamped to a neighbour.
    w.applyDesign(10);
    w.applyDesign(-1);
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestTickerWindow)
#include "tst_tickerwindow.moc"
