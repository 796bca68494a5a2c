// The donation goal on a real main window: what the donations window
// raises reaches the programme's Donation goal layer.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/audience/donationswindow.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"

#include <QDoubleSpinBox>
#include <QTest>

namespace {

const QSize kFrame(640, 360);

// How far the goal bar is filled, as a fraction of its width, read along its middle.
double filledFraction(const QImage &frame)
{
    const double d = kFrame.height();
    const double m = 0.12 * d;
    const int left = int(1.4 * m) + 2;
    const int right = kFrame.width() - int(1.4 * m) - 2;
    const int y = int((m + 0.36 * d + 0.8 * m + d - 1.8 * m) / 2);
    // The end of the fill: the percentage is written over its middle.
    int end = left;
    for (int x = left; x < right; ++x) {
        const QColor c = frame.pixelColor(x, y);
        if (c.green() > c.red() + 40)
            end = x + 1;
    }
    return double(end - left) / (right - left);
}

} // namespace

class TestDonationGoalOnAir : public QObject
{
    Q_OBJECT
private slots:
    void goalFillsInProportion();
};

void TestDonationGoalOnAir::goalFillsInProportion()
{
    UiTestStudio s([](Database &db, const testsupport::TempDataDir &) {
        Source goal;
        goal.kind = int(SourceKind::Donations);
        goal.name = QStringLiteral("Donation goal");
        goal.path = QStringLiteral("goal");
        goal.rect = QRectF(0, 0, 1, 1);
        goal.visible = true;
        goal.color = QColor(0, 200, 120);
        db.addSource(db.addScene(QStringLiteral("Goal")), goal);
        db.setSetting(QStringLiteral("donations/goalTarget"), 100.0);
    });
    auto *donations = s.main->findChild<DonationsWindow *>();
    QVERIFY(donations);
    Compositor &program = s.main->engine()->programCompositor;
    const auto drawn = [&] { return program.render(kFrame, 0); };
    QCOMPARE(filledFraction(drawn()), 0.0);
    donations->addDonation(QStringLiteral("Streamlabs"), QStringLiteral("Ann"), QStringLiteral("$25"), QString(), 25);
    QCOMPARE(program.tables()->donations.raised, 25.0);
    QCOMPARE(program.tables()->donations.goal, 100.0);
    QCOMPARE(program.tables()->donations.recent.value(0).who, QStringLiteral("Ann"));
    const double quarter = filledFraction(drawn());
    QVERIFY2(qAbs(quarter - 0.25) < 0.04, qPrintable(QString::number(quarter)));
    // A correction by hand is published as well.
    donations->findChild<QDoubleSpinBox *>(QStringLiteral("donationRaised"))->setValue(75);
    const double threeQuarters = filledFraction(drawn());
    QVERIFY2(qAbs(threeQuarters - 0.75) < 0.04, qPrintable(QString::number(threeQuarters)));
}

QTEST_MAIN(TestDonationGoalOnAir)
#include "tst_donationgoalonair.moc"
