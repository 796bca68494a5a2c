/*
 * Drives a ColorWheel through its disc, level bar, number boxes, reset button and setters, and
 * compares the three channels after each step. setValue changes them silently, whereas a box edit
 * or a reset emits changed only if something really moved. The arrays are compared exactly, so the
 * channels have to come out rounded to three decimals. Disc and bar are looked up by their pixel
 * size, so a new size for either must be carried over here.
 */
#include "common/colorwheel.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

class TstColorWheel : public QObject
{
    Q_OBJECT
private slots:
    void startsNeutral_data();
    void startsNeutral();
    void rimAtRedDirection();
    void outsideDiscClampsToRim();
    void levelKeepsTint();
    void resetEmitsOnlyOnChange();
    void setValueIsSilent();
    void boxesEditChannels();
    void wheelNotch();
    void discPaintsHueAroundShade();
};

void TstColorWheel::startsNeutral_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("neutral");
    QTest::newRow("lift") << 0 << 0.0;
    QTest::newRow("gamma") << 1 << 0.0;
    QTest::newRow("gain") << 2 << 1.0;
}

void TstColorWheel::startsNeutral()
{
    QFETCH(int, mode);
    QFETCH(double, neutral);
    ColorWheel w(QStringLiteral("W"), mode);
    QCOMPARE(w.value, (std::array<double, 3>{neutral, neutral, neutral}));
    auto *box = w.findChild<QDoubleSpinBox *>(QStringLiteral("wheelG"));
    QVERIFY(box);
    QCOMPARE(box->value(), neutral);
    // The upper end of the boxes depends on the mode too: 3.0 for mode 2, 1.0 for the others.
    QCOMPARE(box->maximum(), mode == 2 ? 3.0 : 1.0);
}

void TstColorWheel::rimAtRedDirection()
{
    ColorWheel w(QStringLiteral("Lift"), ColorWheel::Lift);
    const double a = 104.0 * M_PI / 180.0;
    // A point on the rim in the direction of red, 104 degrees. Green and blue lie 120 degrees to
    // either side and get cos 120 = -0.5 times the red push: 0.204 against -0.102, which sums to
    // zero.
    w.setFromDisc(QPointF(std::cos(a), std::sin(a)));
    QCOMPARE(w.value, (std::array<double, 3>{0.204, -0.102, -0.102}));
}

void TstColorWheel::outsideDiscClampsToRim()
{
    ColorWheel w(QStringLiteral("Lift"), ColorWheel::Lift);
    w.resize(w.sizeHint());
    w.show();
    QWidget *disc = nullptr;
    for (QWidget *child : w.findChildren<QWidget *>()) {
        if (child->size() == QSize(150, 150))
            disc = child;
    }
    QVERIFY(disc);
    // Far to the right of the centre: the rim at 0 degrees.
    QTest::mousePress(disc, Qt::LeftButton, {}, QPoint(149, 75));
    // A second wheel set straight to the rim gives the expected value, so the test does not depend
    // on the strength of the push.
    ColorWheel ref(QStringLiteral("Ref"), ColorWheel::Lift);
    ref.setFromDisc(QPointF(1, 0));
    QCOMPARE(w.value, ref.value);
}

void TstColorWheel::levelKeepsTint()
{
    ColorWheel w(QStringLiteral("Lift"), ColorWheel::Lift);
    w.setValue(0.1, 0, 0);
    // The level is the mean of the channels. It goes from 0.0333 to 0.5, so 0.4667 is added to
    // each and the difference of 0.1 between red and the others stays.
    w.setLevel(0.5);
    QCOMPARE(w.value, (std::array<double, 3>{0.567, 0.467, 0.467}));
}

void TstColorWheel::resetEmitsOnlyOnChange()
{
    ColorWheel w(QStringLiteral("Gain"), ColorWheel::Gain);
    QSignalSpy spy(&w, &ColorWheel::changed);
    auto *reset = w.findChild<QToolButton *>(QStringLiteral("wheelReset"));
    QVERIFY(reset);
    reset->click();
    // The wheel is already neutral, so the click changes nothing. The spy is never cleared, and
    // the counts below are totals.
    QCOMPARE(spy.count(), 0);
    w.setValue(1.2, 1, 1);
    QCOMPARE(spy.count(), 0);
    reset->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.value, (std::array<double, 3>{1, 1, 1}));
}

void TstColorWheel::setValueIsSilent()
{
    ColorWheel w(QStringLiteral("Gamma"), ColorWheel::Gamma);
    QSignalSpy spy(&w, &ColorWheel::changed);
    w.setValue(0.3, 0.2, 0.1);
    QCOMPARE(spy.count(), 0);
    // Silent towards listeners, yet the boxes still follow the new value.
    QCOMPARE(w.findChild<QDoubleSpinBox *>(QStringLiteral("wheelB"))->value(), 0.1);
}

void TstColorWheel::boxesEditChannels()
{
    ColorWheel w(QStringLiteral("Gain"), ColorWheel::Gain);
    QSignalSpy spy(&w, &ColorWheel::changed);
    auto *red = w.findChild<QDoubleSpinBox *>(QStringLiteral("wheelR"));
    red->setValue(1.0); // what it already shows
    QCOMPARE(spy.count(), 0);
    // Within the Gain range of 3.0; in the other modes the box would stop at 1.0.
    red->setValue(2.5);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.value[0], 2.5);
}

void TstColorWheel::wheelNotch()
{
    ColorWheel w(QStringLiteral("Gain"), ColorWheel::Gain);
    QWidget *bar = nullptr;
    for (QWidget *child : w.findChildren<QWidget *>()) {
        // The wheel is neither shown nor resized here, so the bar must have this size from
        // construction on.
        if (child->size() == QSize(22, 150))
            bar = child;
    }
    QVERIFY(bar);
    auto notch = [bar](QPoint delta) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the value can be compared right after, and the event may
        // live on the stack.
        QCoreApplication::sendEvent(bar, &e);
    };
    // 120 is one notch of a common mouse wheel; it moves all three channels by 0.02.
    notch(QPoint(0, 120));
    QCOMPARE(w.value, (std::array<double, 3>{1.02, 1.02, 1.02}));
    notch(QPoint(120, 0)); // purely horizontal counts as down
    QCOMPARE(w.value, (std::array<double, 3>{1.0, 1.0, 1.0}));
}

void TstColorWheel::discPaintsHueAroundShade()
{
    ColorWheel w(QStringLiteral("Lift"), ColorWheel::Lift);
    w.resize(w.sizeHint());
    QWidget *disc = nullptr;
    for (QWidget *child : w.findChildren<QWidget *>()) {
        if (child->size() == QSize(150, 150))
            disc = child;
    }
    QVERIFY(disc);
    // grab paints the widget into a picture without showing it.
    const QImage picture = disc->grab().toImage();
    // The spread between the strongest and weakest channel: 0 for any grey, up to 255 for a pure
    // hue.
    const auto saturated = [](QRgb p) {
        return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 150;
    };
    // The hue fills the whole inset square, corners included.
    QVERIFY(saturated(picture.pixel(5, 5)));
    QVERIFY(saturated(picture.pixel(144, 144)));
    // Red lies at 104 degrees, just outside the shaded circle.
    const double a = 104.0 * M_PI / 180.0;
    // Sine is subtracted because picture rows count downwards while the angle turns upwards from
    // the right. This samples pixel (59, 10).
    const QRgb red = picture.pixel(qRound(75 + std::cos(a) * 67), qRound(75 - std::sin(a) * 67));
    QVERIFY2(qRed(red) > 200 && qGreen(red) < 90 && qBlue(red) < 90, qPrintable(QString::number(red, 16)));
    // The middle is the dark shade with the point on it.
    const QRgb middle = picture.pixel(60, 40);
    // Pixel (60, 40) lies about 38 pixels from the centre at (75, 75), well inside the ring
    // sampled above.
    QVERIFY(qRed(middle) < 60 && qGreen(middle) < 60 && qBlue(middle) < 60);
}

QTEST_MAIN(TstColorWheel)
#include "tst_colorwheel.moc"
