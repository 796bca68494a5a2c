// Clip::sequenceFrameAt inverts sourceFrameAt within a frame, for every kind
// of timing, and does not clamp into the clip.
#include "editor/model/project.h"

#include <QTest>

#include <cmath>

using namespace editor;

Q_DECLARE_METATYPE(editor::Clip)

class TstSequenceFrame : public QObject
{
    Q_OBJECT
private slots:
    void inverts_data();
    void inverts();
    void unclamped();
    void forwardingNames();
};

void TstSequenceFrame::inverts_data()
{
    QTest::addColumn<Clip>("clip");
    Clip c;
    c.start = 200;
    c.length = 90;
    c.in = 40;
    QTest::newRow("normal") << c;
    Clip fast = c;
    fast.speed = 2.5;
    QTest::newRow("fast") << fast;
    Clip slow = c;
    slow.speed = 0.4;
    QTest::newRow("slow") << slow;
    Clip reversed = c;
    reversed.reverse = true;
    reversed.speed = 1.5;
    QTest::newRow("reversed fast") << reversed;
    Clip reversedSlow = c;
    reversedSlow.reverse = true;
    reversedSlow.speed = 0.5;
    QTest::newRow("reversed slow") << reversedSlow;
    Clip ramped = c;
    ramped.ramp = {QPointF(0, 0.5), QPointF(0.5, 3.0), QPointF(1, 1.0)};
    QTest::newRow("ramped") << ramped;
    Clip rampedLow = c;
    rampedLow.ramp = {QPointF(0.2, 0.25), QPointF(0.8, 0.25)};
    QTest::newRow("ramped slow") << rampedLow;
}

void TstSequenceFrame::inverts()
{
    QFETCH(Clip, clip);
    for (qint64 f = clip.start; f < clip.start + clip.length; ++f) {
        const double source = clip.sourceFrameAt(double(f));
        const qint64 back = clip.sequenceFrameAt(source);
        QVERIFY2(std::llabs(back - f) <= 1, qPrintable(QStringLiteral("frame %1 -> source %2 -> %3")
                                                          .arg(f)
                                                          .arg(source)
                                                          .arg(back)));
        // A whole source frame lands within a frame of where it is shown.
        const qint64 whole = clip.sequenceFrameAt(std::floor(source));
        QVERIFY2(std::llabs(whole - f) <= 1 || clip.speed < 1 || !clip.ramp.isEmpty(),
                 qPrintable(QStringLiteral("frame %1 -> %2").arg(f).arg(whole)));
    }
}

void TstSequenceFrame::unclamped()
{
    Clip c;
    c.start = 100;
    c.length = 50;
    c.in = 10;
    c.speed = 2.0;
    QCOMPARE(c.sequenceFrameAt(10), qint64(100));
    QCOMPARE(c.sequenceFrameAt(0), qint64(95));
    QCOMPARE(c.sequenceFrameAt(311), qint64(251)); // 100 + 301 / 2, rounded half away
    c.reverse = true;
    // Counted back from the end: the clip's last source frame is shown first.
    QCOMPARE(c.sequenceFrameAt(10 + c.sourceLength() - 1), qint64(100));
    QCOMPARE(c.sequenceFrameAt(10 + c.sourceLength() + 1), qint64(99));
    c.speed = 0; // a broken speed reads as normal speed, never a division by 0
    c.reverse = false;
    QCOMPARE(c.sequenceFrameAt(20), qint64(110));
}

void TstSequenceFrame::forwardingNames()
{
    Clip c;
    c.start = 7;
    c.length = 20;
    c.in = 3;
    c.speed = 0.5;
    QCOMPARE(c.sequenceFrameOf(5), c.sequenceFrameAt(5));
    QCOMPARE(c.frameOfSource(5), c.sequenceFrameAt(5));
    QCOMPARE(c.sequenceFrameAt(5), qint64(11));
}

QTEST_APPLESS_MAIN(TstSequenceFrame)
#include "tst_sequenceframe.moc"
