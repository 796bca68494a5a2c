/*
 * Drives the knob, the EQ curve, the fader scale and the pan pad with made-up mouse and wheel
 * events, then checks their values, signals and painted pixels. Each test builds its own widgets
 * and never shows them; grab() paints them into an image. The look colours are the one state the
 * tests share, and they are filled in before the first test runs. The signal spies separate two
 * ways of setting a value: user input reports a change, while the show methods stay silent.
 */
#include "common/look.h"
#include "editor/ui/sound/consoleknob.h"
#include "editor/ui/sound/eqcurve.h"
#include "editor/ui/sound/faderscale.h"
#include "editor/ui/sound/panpad.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace editor;

namespace {

// A positive dy drags upwards, since y grows downwards. The move event is built by hand so that it
// carries the held left button and the modifiers, which the Shift test depends on.
void drag(QWidget &w, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mousePress(&w, Qt::LeftButton, mods, QPoint(20, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 100 - dy), w.mapToGlobal(QPointF(20, 100 - dy)), Qt::NoButton,
                     Qt::LeftButton, mods);
    QCoreApplication::sendEvent(&w, &move);
    QTest::mouseRelease(&w, Qt::LeftButton, mods, QPoint(20, 100 - dy));
}

// Qt counts 120 units of angle for one notch of a common wheel. Positive notches turn the wheel
// up.
void wheel(QWidget &w, int notches)
{
    QWheelEvent e(QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

// grab() renders the widget even though it is not on screen.
QColor pixelAt(QWidget &w, QPoint at)
{
    return w.grab().toImage().pixelColor(at);
}

} // namespace

class TstConsoleWidgets : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before all tests. The colours are static and the widgets paint with
    // them, so the pixel tests count on these values: none of them passes as red in
    // knobPainting().
    void initTestCase()
    {
        LookColors::deep = QColor(6, 7, 8);
        LookColors::panel = QColor(21, 22, 26);
        LookColors::raised = QColor(31, 32, 37);
        LookColors::line = QColor(42, 44, 50);
        LookColors::text = QColor(236, 237, 240);
        LookColors::muted = QColor(141, 145, 155);
    }

    void knobDrag()
    {
        ConsoleKnob k(QStringLiteral("GAIN"), -24, 24, 0, QColor(245, 166, 35));
        QCOMPARE(k.size(), QSize(42, 44));
        QCOMPARE(k.accessibleName(), QStringLiteral("GAIN"));
        QSignalSpy spy(&k, &ConsoleKnob::changed);
        // The drag up by 80 takes the knob from 0 to its top of 24, and a second one has to stay
        // there.
        drag(k, 80);
        QCOMPARE(k.value(), 24);
        drag(k, 80); // cannot pass the top
        QCOMPARE(k.value(), 24);
        k.setValue(0);
        // Shift makes the drag finer: the same 80 pixels now give 6.
        drag(k, 80, Qt::ShiftModifier);
        QCOMPARE(k.value(), 6);
        // The drags and setValue() come before this, so the spy is emptied to count the double
        // click alone. That click returns the knob to its default of 0 with one signal.
        spy.clear();
        QTest::mouseDClick(&k, Qt::LeftButton);
        QCOMPARE(k.value(), 0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
    }

    void knobWheel_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        // The notch grows with the range: 2 for a span of 100, 1 for a span of 24.
        QTest::newRow("0..100") << 0 << 100 << 2;
        QTest::newRow("-12..12") << -12 << 12 << 1;
    }

    void knobWheel()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, step);
        ConsoleKnob k(QStringLiteral("K"), minimum, maximum, 0, Qt::red);
        wheel(k, 1);
        QCOMPARE(k.value(), step);
        wheel(k, -2);
        // Two notches down from step end at -step, unless the minimum stops them: 2 - 4 = -2
        // becomes 0 on the first row, 1 - 2 = -1 stands on the second.
        QCOMPARE(k.value(), std::max(minimum, -step));
    }

    void knobShowAndFormat()
    {
        ConsoleKnob k(QStringLiteral("HPF"), 0, 100, 10, Qt::red);
        QSignalSpy spy(&k, &ConsoleKnob::changed);
        // showValue() clamps to the range, 500 to 100 and -5 to 0, and sends no signal, so showing
        // a value does not come back as an edit.
        k.showValue(500);
        QCOMPARE(k.value(), 100);
        k.showValue(-5);
        QCOMPARE(k.value(), 0);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(k.valueText(), QStringLiteral("0"));
        k.format = [](int v) { return QStringLiteral("%1 %").arg(v); };
        QCOMPARE(k.valueText(), QStringLiteral("0 %"));
        // The value is already 0, and setting the same value again must not signal a change.
        k.setValue(0);
        QCOMPARE(spy.count(), 0);
    }

    void knobPainting()
    {
        // At the default: no value arc, the label muted; off it: the accent arc.
        const QColor accent(255, 0, 0);
        ConsoleKnob k(QStringLiteral("X"), -12, 12, 0, accent);
        // Counts pixels close to the pure red accent. The limits leave room for blended edges, yet
        // greys and white fail them because their green and blue are as high as their red.
        const auto redPixels = [&k] {
            const QImage img = k.grab().toImage();
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                }
            return n;
        };
        QCOMPARE(redPixels(), 0);
        k.setValue(6);
        QVERIFY(redPixels() > 20);
    }

    void knobLabelWhole_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("short") << QStringLiteral("GAIN");
        QTest::newRow("armenian gain") << QStringLiteral("Ուժեղացում");
        QTest::newRow("armenian echo") << QStringLiteral("Արձագանք");
        QTest::newRow("russian") << QStringLiteral("УСИЛЕНИЕ");
    }

    void knobLabelWhole()
    {
        // The label's ink, against the same knob without one, lies inside the knob: no letter cut at either side.
        QFETCH(QString, label);
        ConsoleKnob bare(QString(), -12, 12, 0, Qt::red);
        ConsoleKnob k(label, -12, 12, 0, Qt::red);
        const QImage without = bare.grab().toImage(), with = k.grab().toImage();
        // The pixel by pixel comparison needs both images to be the same size, so a label must not
        // widen the knob.
        QCOMPARE(with.size(), without.size());
        // Left starts past the last column and right before the first, so the first differing
        // pixel sets both.
        int ink = 0, left = with.width(), right = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++ink;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(ink > 10, "the label is drawn");
        // Ink in the first or last column would suggest a letter running over the edge, so both
        // columns must be free of it.
        QVERIFY2(left > 0 && right < with.width() - 1,
                 qPrintable(QStringLiteral("ink from %1 to %2 of %3").arg(left).arg(right).arg(with.width())));
    }

    void eqResponse()
    {
        EqCurve eq;
        QCOMPARE(eq.gainAt(1000), 0.0);
        eq.setBands(12, 0, 0, false, true);
        // The low band of 12 falls off as 12 / (1 + (f / 120)²). At 20 that is 12 / 1.0278, about
        // 11.68, which the looser check below accepts too.
        QVERIFY(std::fabs(eq.gainAt(20) - 12 / (1 + (20.0 / 120) * (20.0 / 120))) < 1e-9);
        QVERIFY(std::fabs(eq.gainAt(20) - 11.67) < 0.01);
        eq.setBands(0, 0, 0, true, true);
        // All three bands are 0 here, so the drop to about -24.1 at 20 comes from the fourth
        // argument alone.
        QVERIFY(std::fabs(eq.gainAt(20) + 24.1) < 0.05);
        eq.setBands(0, 6, 0, false, true);
        QCOMPARE(eq.gainAt(1000), 6.0);
        // The middle band is a bell over octaves from 1000, 6 * exp(-o² / 1.62). At o =
        // sqrt(1.62), about 1.27 octaves up or near 2416, the exponent is -1 and 6 / e is left.
        QVERIFY(std::fabs(eq.gainAt(1000 * std::pow(2, std::sqrt(1.62))) - 6 / M_E) < 1e-9);
        QCOMPARE(eq.minimumSize(), QSize(96, 26));
        eq.resize(200, 40);
        QVERIFY(!eq.grab().isNull());
    }

    void faderScale()
    {
        FaderScale plain(false), meter(true);
        QCOMPARE(plain.width(), 22);
        QCOMPARE(meter.width(), 30);
        QCOMPARE(meter.sizeHint(), QSize(30, 120));
        // At a height of 138 the full bar is 120 high. Level -30 fills half of it, 3 fills it
        // whole and -65 leaves it empty, so levels beyond either end are clamped.
        meter.resize(30, 138);
        QCOMPARE(meter.level(), -100.0);
        QCOMPARE(meter.barHeight(), 0.0);
        meter.setLevel(-65);
        QCOMPARE(meter.barHeight(), 0.0);
        // A change of 0.03 is too small to be taken over, so the level stays at exactly -65.
        meter.setLevel(-65.03); // within the dead band
        QCOMPARE(meter.level(), -65.0);
        meter.setLevel(3);
        QCOMPARE(meter.barHeight(), 120.0);
        meter.setLevel(-30);
        QCOMPARE(meter.barHeight(), 60.0);
        QVERIFY(!meter.grab().isNull());
    }

    void panInput()
    {
        PanPad pad;
        pad.resize(116, 44);
        QSignalSpy spy(&pad, &PanPad::changed);
        // At a width of 116 the centre is x = 58, and 50 pixels to its left is already full left,
        // -100.
        QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(8, 20));
        QCOMPARE(pad.pan(), -100);
        QCOMPARE(pad.toolTip(), QStringLiteral("Pan: 100 left"));
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(8, 20));
        QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(58, 20));
        QCOMPARE(pad.pan(), 0);
        QCOMPARE(pad.toolTip(), QStringLiteral("Pan: centre"));
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(58, 20));
        // A press far beyond the right edge is clamped to 100.
        QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(300, 20));
        QCOMPARE(pad.pan(), 100);
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(300, 20));
        // The pan went from 0 to -100, 0 and 100, one signal per press. The releases add none.
        QCOMPARE(spy.count(), 3);
        pad.showPan(0);
        spy.clear();
        // The pan is already at the centre, so neither the press nor the reset of a double click
        // changes it, and no signal may follow.
        QTest::mouseDClick(&pad, Qt::LeftButton, {}, QPoint(58, 20));
        QCOMPARE(spy.count(), 0);
        pad.showPan(250);
        QCOMPARE(pad.pan(), 100);
        QCOMPARE(spy.count(), 0);
    }

    void panDot_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("radius");
        // The dot grows with the level between two fixed sizes. The second row of each pair goes
        // further out and must give the same radius.
        QTest::newRow("quiet") << -49.2 << 3.875;
        QTest::newRow("quieter") << -80.0 << 3.875;
        QTest::newRow("loud") << 12.0 << 6.0;
        QTest::newRow("louder") << 20.0 << 6.0;
    }

    void panDot()
    {
        QFETCH(double, level);
        QFETCH(double, radius);
        PanPad pad;
        pad.setLevel(level);
        QVERIFY(std::fabs(pad.dotRadius() - radius) < 1e-3);
        pad.resize(96, 44);
        // Full left puts the dot at a known place, where one pixel can be tested. Its red must
        // pass 150, which the panel colour and the muted grey, with a red of 141, do not reach.
        pad.showPan(-100);
        // The brass dot sits at the arc's left end.
        const QColor c = pixelAt(pad, QPoint(9, 35));
        QVERIFY2(c.red() > 150 && c.green() > 80, qPrintable(c.name()));
    }
};

QTEST_MAIN(TstConsoleWidgets)
#include "tst_consolewidgets.moc"
