/*
 * Checks how a model and a set-up together decide the number of people, where they stand, which
 * way they turn, which court is shown and whether the desk is drawn. The functions under test take
 * both structures and return plain values, so no model file or window is needed. For places and
 * turns the set-up comes first, then the model's talents, then a computed fallback. The data
 * tables hold one case per row, and the test of the same name builds the Model and Setup from it.
 */
#include "studio/graphics/studio3d/people.h"

#include <QTest>

#include <cmath>

using namespace Studio3D;

namespace {

// The yaws 10, 20 and 30 differ so that a turn shows which talent it came from. The outer places
// at x -1 and 1 are the edges from which further people are set out.
Model threePlaces()
{
    Model m;
    m.talents = {Talent{"JORV_Talent_1", {-1.0f, 0.1f, 2.0f}, 10.0}, Talent{"JORV_Talent_2", {0.0f, 0.1f, 2.0f}, 20.0},
                 Talent{"JORV_Talent_3", {1.0f, 0.1f, 2.0f}, 30.0}};
    return m;
}

} // namespace

class TestPeople : public QObject
{
    Q_OBJECT

private slots:
    void count_data();
    void count();
    void places_data();
    void places();
    void turns();
    void courts_data();
    void courts();
    void desk_data();
    void desk();
};

void TestPeople::count_data()
{
    QTest::addColumn<int>("modelPlaces");
    QTest::addColumn<int>("setupPlaces");
    QTest::addColumn<QList<qint64>>("scenes");
    QTest::addColumn<int>("count");
    QTest::newRow("nothing") << 0 << 0 << QList<qint64>{} << 0;
    QTest::newRow("model places") << 3 << 0 << QList<qint64>{} << 3;
    QTest::newRow("more set-up places") << 3 << 5 << QList<qint64>{} << 5;
    // The 12 stands at index 6, so there must be at least 7 people, which beats the 5 set-up
    // places and the 3 model places.
    QTest::newRow("a positive scene adds") << 3 << 5 << QList<qint64>{0, 0, 0, 0, 0, 0, 12} << 7;
    // Ten entries, but none above 0, so the length of the list does not count and the larger
    // number of places, 5, stands.
    QTest::newRow("nobody and automatic add none") << 3 << 5
                                                   << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0, -1} << 5;
    QTest::newRow("scene without places") << 0 << 0 << QList<qint64>{0, 4} << 2;
}

void TestPeople::count()
{
    QFETCH(int, modelPlaces);
    QFETCH(int, setupPlaces);
    QFETCH(QList<qint64>, scenes);
    QFETCH(int, count);
    Model m;
    for (int i = 0; i < modelPlaces; ++i)
        m.talents.append(Talent{QString("JORV_Talent_%1").arg(i + 1), {float(i), 0, 0}, 0.0});
    Setup s;
    s.places.resize(setupPlaces);
    s.peopleScenes = scenes;
    // Eleven sizes, and a hidden person 20 below, would give 11 or 21 people if either list were
    // counted.
    s.sizes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; // never adds people
    s.hiddenPeople = {20};
    QCOMPARE(peopleCount(m, s), count);
}

void TestPeople::places_data()
{
    QTest::addColumn<bool>("withPlaces");
    QTest::addColumn<bool>("withFloor");
    QTest::addColumn<QList<QVector3D>>("setupPlaces");
    QTest::addColumn<QList<QVector3D>>("expected"); // people 0, 1, ...

    // Without places, person 0 stands in the middle and the others go left and right in turn, 0.9
    // further out for each pair. Person 5 is the third on the left: -3 × 0.9 = -2.7. The height is
    // the model's floor.
    QTest::newRow("no places, on the floor")
        << false << true << QList<QVector3D>{}
        << QList<QVector3D>{{0, 0.25f, 0}, {-0.9f, 0.25f, 0}, {0.9f, 0.25f, 0}, {-1.8f, 0.25f, 0}, {1.8f, 0.25f, 0},
                            {-2.7f, 0.25f, 0}};
    // The test sets floorY to 0.25 here as well; without hasFloor it must be ignored and the
    // height is 0.
    QTest::newRow("no places, no floor")
        << false << false << QList<QVector3D>{} << QList<QVector3D>{{0, 0, 0}, {-0.9f, 0, 0}, {0.9f, 0, 0}};
    // Person 2 keeps the spot that index 2 has in the computed row, 0.9, and is not moved to start
    // again from the middle or beside the set-up places.
    QTest::newRow("no model places, two set-up places")
        << false << false << QList<QVector3D>{{5, 0, 5}, {6, 0, 5}}
        << QList<QVector3D>{{5, 0, 5}, {6, 0, 5}, {0.9f, 0, 0}};
    // Beyond the model's places people go on outside its edges, right side first: 1 + 0.9 = 1.9,
    // then -1 - 0.9 = -1.9, then 2.8 and -2.8. Height and depth follow the model's places.
    QTest::newRow("beside the model's places")
        << true << false << QList<QVector3D>{}
        << QList<QVector3D>{{-1, 0.1f, 2}, {0, 0.1f, 2}, {1, 0.1f, 2}, {1.9f, 0.1f, 2}, {-1.9f, 0.1f, 2},
                            {2.8f, 0.1f, 2}, {-2.8f, 0.1f, 2}};
    // The set-up list is matched by index. It ends after two entries, so person 2 falls back to
    // the third talent.
    QTest::newRow("a set-up place overrides only its own")
        << true << false << QList<QVector3D>{{-1, 0.1f, 2}, {0, 0.5f, 7}}
        << QList<QVector3D>{{-1, 0.1f, 2}, {0, 0.5f, 7}, {1, 0.1f, 2}};
}

void TestPeople::places()
{
    QFETCH(bool, withPlaces);
    QFETCH(bool, withFloor);
    QFETCH(QList<QVector3D>, setupPlaces);
    QFETCH(QList<QVector3D>, expected);
    Model m = withPlaces ? threePlaces() : Model();
    m.hasFloor = withFloor;
    m.floorY = 0.25f;
    Setup s;
    s.places = setupPlaces;
    for (int i = 0; i < expected.size(); ++i) {
        const QVector3D got = personPlace(m, s, i);
        // The places are sums of floats, so they are compared by distance and not for equality.
        QVERIFY2((got - expected.at(i)).length() < 1e-5f,
                 qPrintable(QString("person %1 at %2, %3, %4").arg(i).arg(got.x()).arg(got.y()).arg(got.z())));
    }
}

void TestPeople::turns()
{
    Model m = threePlaces();
    Setup s;
    // One real turn, one NaN and nothing for person 2 cover the three ways a turn can be given or
    // left out.
    s.turns = {45.0, std::nan("")};
    QCOMPARE(personTurn(m, s, 0), 45.0);
    QCOMPARE(personTurn(m, s, 1), 20.0); // NaN falls back to the place's yaw
    QCOMPARE(personTurn(m, s, 2), 30.0); // so does a short list
    QVERIFY(std::isnan(personTurn(m, s, 3))); // beyond the places, no camera to face

    // Person 3 stands at x 1.9, z 2 and faces a camera at x 1.9, z 12: straight along +z.
    Camera c;
    // Only the offset in x and z matters for the turn: the camera is at height 1.6 and the people
    // at 0.1, yet the expected angles leave the height out.
    c.world.translate(1.9f, 1.6f, 12.0f);
    m.cameras = {c};
    QVERIFY(std::abs(personTurn(m, s, 3)) < 1e-6);
    // Person 4 stands at x -1.9: the camera lies to its right, towards +x.
    const double expected = std::atan2(3.8, 10.0) * 180.0 / M_PI;
    QVERIFY(std::abs(personTurn(m, s, 4) - expected) < 1e-4);
}

// A court is chosen by its exact name. A name that matches none, even by letter case alone, falls
// back to the first court in the model's list, so one court is shown in each row.
void TestPeople::courts_data()
{
    QTest::addColumn<QString>("court");
    QTest::addColumn<bool>("footballShown");
    QTest::addColumn<bool>("tennisShown");
    QTest::newRow("tennis chosen") << "JORV_Court_Tennis" << false << true;
    QTest::newRow("football chosen") << "JORV_Court_Football" << true << false;
    QTest::newRow("none: the first") << "" << true << false;
    QTest::newRow("case differs: the first") << "jorv_court_tennis" << true << false;
    QTest::newRow("unknown: the first") << "JORV_Court_Golf" << true << false;
}

void TestPeople::courts()
{
    QFETCH(QString, court);
    QFETCH(bool, footballShown);
    QFETCH(bool, tennisShown);
    Model m;
    m.courts = {"JORV_Court_Football", "JORV_Court_Tennis"};
    Setup s;
    s.court = court;
    // The set-up itself says that the tennis court is shown. When football wins, partLooks must
    // turn that flag off and leave the hue of 90 as it is.
    s.parts.insert("JORV_Court_Tennis", PartLook{true, 1.0, 90.0, 1.0});
    s.parts.insert("Wall", PartLook{true, 2.0, 0.0, 1.0});
    const QHash<QString, PartLook> looks = partLooks(s, m);
    // The football court may have no entry at all; value then returns a default PartLook, whose
    // shown flag is true. A missing entry therefore means a visible part.
    QCOMPARE(looks.value("JORV_Court_Football").shown, footballShown);
    QCOMPARE(looks.value("JORV_Court_Tennis").shown, tennisShown);
    QCOMPARE(looks.value("JORV_Court_Tennis").hue, 90.0); // kept even while hidden
    QCOMPARE(looks.value("Wall").bright, 2.0);
    // The chosen court keeps what the set-up says: here nothing.
    QCOMPARE(looks.contains("JORV_Court_Football"), !footballShown);
}

void TestPeople::desk_data()
{
    QTest::addColumn<bool>("modelShows");
    QTest::addColumn<int>("desk");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("as a hidden desk") << false << -1 << false;
    QTest::newRow("as a shown desk") << true << -1 << true;
    // A negative desk value leaves the choice to the model, 0 hides the desk and a positive value
    // draws it, whatever the model says.
    QTest::newRow("any negative") << true << -7 << true;
    QTest::newRow("with") << false << 1 << true;
    QTest::newRow("without") << true << 0 << false;
}

void TestPeople::desk()
{
    QFETCH(bool, modelShows);
    QFETCH(int, desk);
    QFETCH(bool, drawn);
    Model m;
    m.deskShown = modelShows;
    Setup s;
    s.desk = desk;
    QCOMPARE(deskDrawn(m, s), drawn);
}

QTEST_GUILESS_MAIN(TestPeople)
#include "tst_people.moc"
