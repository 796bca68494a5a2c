#include "editor/app/shellwindow.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

class TstShellWindow : public QObject
{
    Q_OBJECT
private slots:
    void splashDrawsTheBrandMark_data();
    void splashDrawsTheBrandMark();
};

void TstShellWindow::splashDrawsTheBrandMark_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1x") << qreal(1);
    QTest::newRow("2x") << qreal(2);
}

void TstShellWindow::splashDrawsTheBrandMark()
{
    QFETCH(qreal, ratio);
    const QPixmap pm = editor::splashPixmap(ratio);
    QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(600, 340));
    const QImage image = pm.toImage();
    auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    // The brand picture at (44, 64), 112 wide: its centre line runs down x 100.
    const QColor centre = at(100, 120);
    QVERIFY2(centre.red() > 230 && centre.green() > 210 && centre.blue() > 170, qPrintable(centre.name()));
    // Its film strips are gold, its tile dark.
    const QColor strip = at(44 + 112 * 20 / 64, 64 + 112 * 45 / 64);
    QVERIFY2(strip.red() > 180 && strip.blue() < 120, qPrintable(strip.name()));
    // The brass rule 70 pixels above the foot (a 1-pixel line, so half
    // covered at ratio 1).
    const QColor rule = at(300, 270);
    QVERIFY2(rule.red() > 120 && rule.red() > rule.green() && rule.green() > rule.blue() + 30, qPrintable(rule.name()));
}

QTEST_MAIN(TstShellWindow)
#include "tst_shellwindow.moc"
