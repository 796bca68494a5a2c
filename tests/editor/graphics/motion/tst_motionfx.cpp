// The motion effects: the catalogue, the saved form of a use, what the makers
// write, and putting effects on, re-tuning and taking them off again.

#include "editor/graphics/motion/motionfx.h"

#include "editor/model/project.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>

using namespace editor;

namespace {

// Checks motion effects on clips built in memory, comparing the catalogue, the keyframes an effect
// writes and the JSON it is saved as. A test makes a clip and a use, hands them to
// MotionFx::apply, which changes the clip's animation and records the use in motionFx, and then
// reads the result as plain key lists or as saved text. MotionFx::remove is checked the other way
// round, against the state before the effect or against a clip built afresh. The tests share no
// state, so they can run in any order. A slot ending in _data fills the table for the slot of the
// same name, and QFETCH and QTEST find its columns by their text names.
Clip clipOf(int64_t length, int64_t in = 0, double speed = 1.0)
{
    Clip c;
    c.id = 1;
    c.in = in;
    c.length = length;
    c.speed = speed;
    return c;
}

// Frame counts and slide distances in the expected values come from this project: 0.7 seconds is
// 17.5 frames at 25 fps, written as 18, and a full-strength slide covers the width of 1920.
Project project25()
{
    Project p;
    p.fps = 25;
    p.size = QSize(1920, 1080);
    return p;
}

// The defaults stand for "as the catalogue has it". With seconds 0 and ease -1, zoomIn still runs
// for its listed 0.7 seconds with its listed ease 2.
MotionFxUse use(const QString &id, double seconds = 0, double strength = 100, int ease = -1)
{
    MotionFxUse u;
    u.id = id;
    u.seconds = seconds;
    u.strength = strength;
    u.ease = ease;
    return u;
}

using Keys = QList<QList<double>>; // frame, value, ease

// Reduces a parameter to what the expected lists spell out. Values are rounded to nine places
// because lists of doubles are compared exactly. Bezier handles and the loop mode are left out, so
// tests that depend on those compare saved() instead.
Keys keysOf(const Param &p)
{
    Keys out;
    for (const Keyframe &k : p.keys)
        out.append({double(k.frame), std::round(k.value * 1e9) / 1e9, double(k.ease)}); // products like 100 × 0.3
    return out;
}

// Gives one text for the whole animation, including the recorded uses with their base and props.
// QJsonObject keeps its keys sorted, so equal animations give equal bytes and a plain compare is
// enough.
QByteArray saved(const Animation &a)
{
    return QJsonDocument(writeAnimation(a)).toJson(QJsonDocument::Compact);
}

// Lists the uses in the order they are stored, which is the order in which later effects build on
// earlier ones.
QStringList ids(const Clip &c)
{
    QStringList out;
    for (const MotionFxUse &u : c.fx->motionFx)
        out.append(u.id);
    return out;
}

} // namespace

// Qt Test finds the tests through the private slots, so a slot declared elsewhere in the class
// would not be run.
class TestMotionFx : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void catalogueShape();
    void registryMatchesTheCatalogue();
    void readingClamps_data();
    void readingClamps();
    void defaultUseWritesLittle();
    void zoomIn_data();
    void zoomIn();
    void wobbleKeys();
    void spinLoopTurns();
    void shortClips_data();
    void shortClips();
    void entranceOverUserKeys();
    void exitKeepsKeyBeyondTheClip();
    void valuesHeldInRange_data();
    void valuesHeldInRange();
    void putOnAgainUnderLaterEffect();
    void takeOffFirstOfThree();
    void flipInXSwitches3d_data();
    void flipInXSwitches3d();
    void everyEffectOnAndOff_data();
    void everyEffectOnAndOff();
    void unknownIdChangesNothing();
    void unknownUseKeptWhenEarlierOnesChange_data();
    void unknownUseKeptWhenEarlierOnesChange();
};

// The rows sample the table at both ends and at the group borders: rows 0 to 19 are group 0, 20 to
// 39 group 1 and 40 to 59 group 2. The row number is checked too, so putting a new entry in the
// middle makes the later rows fail.
void TestMotionFx::catalogue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("ease");
    QTest::addColumn<double>("seconds");
    QTest::newRow("0") << 0 << "fadeIn"
                       << "Fade in" << 0 << 2 << 0.6;
    QTest::newRow("1") << 1 << "zoomIn"
                       << "Zoom in" << 0 << 2 << 0.7;
    QTest::newRow("7") << 7 << "popIn"
                       << "Pop in" << 0 << 5 << 0.5;
    QTest::newRow("9") << 9 << "elasticIn"
                       << "Elastic in" << 0 << 7 << 1.0;
    QTest::newRow("16") << 16 << "flipInX"
                        << "Flip in (down)" << 0 << 2 << 0.8;
    QTest::newRow("18") << 18 << "whipIn"
                        << "Whip in" << 0 << 2 << 0.35;
    QTest::newRow("20") << 20 << "fadeOut"
                        << "Fade out" << 1 << 1 << 0.6;
    QTest::newRow("27") << 27 << "popOut"
                        << "Pop out" << 1 << 1 << 0.4;
    QTest::newRow("28") << 28 << "fallOut"
                        << "Fall away" << 1 << 1 << 0.8;
    QTest::newRow("39") << 39 << "spiralOut"
                        << "Spiral out" << 1 << 1 << 1.0;
    QTest::newRow("42") << 42 << "shake"
                        << "Shake" << 2 << 0 << 0.25;
    QTest::newRow("49") << 49 << "blink"
                        << "Blink" << 2 << 4 << 0.8;
    QTest::newRow("51") << 51 << "spinLoop"
                        << "Keep spinning" << 2 << 0 << 4.0;
    QTest::newRow("54") << 54 << "panLeft"
                        << "Slow pan to the left" << 2 << 0 << 1.0;
    QTest::newRow("58") << 58 << "flicker"
                        << "Glitch flicker" << 2 << 4 << 0.7;
    QTest::newRow("59") << 59 << "cameraShake"
                        << "Camera shake" << 2 << 3 << 0.4;
}

void TestMotionFx::catalogue()
{
    QFETCH(int, row);
    QFETCH(QString, id);
    const MotionFx::Entry &e = MotionFx::list().at(row);
    QCOMPARE(QString::fromLatin1(e.id), id);
    QTEST(QString::fromLatin1(e.name), "name");
    QTEST(e.group, "group");
    QTEST(e.ease, "ease");
    QTEST(e.seconds, "seconds");
    // Compares addresses, not contents: find must return the entry that sits inside list(), and
    // list() must hand out the same storage on both calls.
    QCOMPARE(MotionFx::find(id), &e);
    QTEST(MotionFx::displayName(id), "name");
}

void TestMotionFx::catalogueShape()
{
    QCOMPARE(MotionFx::list().size(), 60);
    // Counts entries by their group number. Together with the total of 60 this fixes the split at
    // 20 for each group.
    int perGroup[3] = {0, 0, 0};
    for (int i = 0; i < 60; ++i)
        ++perGroup[MotionFx::list().at(i).group];
    QCOMPARE(perGroup[0], 20);
    QCOMPARE(perGroup[1], 20);
    QCOMPARE(perGroup[2], 20);
    QCOMPARE(MotionFx::groupName(0), QStringLiteral("Coming in"));
    QCOMPARE(MotionFx::groupName(1), QStringLiteral("Going out"));
    QCOMPARE(MotionFx::groupName(2), QStringLiteral("All the time"));
    // A group number outside 0 to 2, on either side, gives an empty name instead of reading past
    // the table.
    QCOMPARE(MotionFx::groupName(3), QString());
    QCOMPARE(MotionFx::groupName(-1), QString());
    QVERIFY(!MotionFx::find(QStringLiteral("ZoomIn"))); // exact case
    // An id the catalogue doesn't know is shown as itself, so a use from elsewhere still has a
    // readable label.
    QCOMPARE(MotionFx::displayName(QStringLiteral("hyperJump")), QStringLiteral("hyperJump"));
}

void TestMotionFx::registryMatchesTheCatalogue()
{
    // Equal sizes plus the lookup below work in both directions: an entry without a maker fails
    // the lookup, and a maker without an entry fails the count, as long as the ids are distinct.
    QCOMPARE(MotionFx::makers().size(), 60);
    for (const MotionFx::Entry &e : MotionFx::list())
        QVERIFY2(MotionFx::makers().contains(QString::fromLatin1(e.id)), e.id);
}

// Seconds are held to 0 to 60 and strength to 1 to 500. A field missing from the JSON takes its
// default, so the rows about seconds expect strength 100 and the rows about strength expect
// seconds 0.
void TestMotionFx::readingClamps_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("strength");
    QTest::addColumn<QList<int32_t>>("props");
    QTest::newRow("long") << QByteArray(R"({"id":"zoomIn","seconds":100})") << 60.0 << 100.0 << QList<int32_t>{};
    QTest::newRow("negative") << QByteArray(R"({"id":"zoomIn","seconds":-3})") << 0.0 << 100.0 << QList<int32_t>{};
    QTest::newRow("weak") << QByteArray(R"({"id":"zoomIn","strength":0})") << 0.0 << 1.0 << QList<int32_t>{};
    QTest::newRow("strong") << QByteArray(R"({"id":"zoomIn","strength":1000})") << 0.0 << 500.0 << QList<int32_t>{};
    // 90 and -1 aren't parameter numbers and are dropped one by one; 3 and 6 stay in their order,
    // so one bad number doesn't cost the whole list.
    QTest::newRow("props") << QByteArray(R"({"id":"zoomIn","props":[3,90,-1,6]})") << 0.0 << 100.0
                           << QList<int32_t>{3, 6};
}

void TestMotionFx::readingClamps()
{
    QFETCH(QByteArray, json);
    const MotionFxUse u = MotionFxUse::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(u.id, QStringLiteral("zoomIn"));
    QTEST(u.seconds, "seconds");
    QTEST(u.strength, "strength");
    QTEST(u.props, "props");
    QCOMPARE(u.ease, -1);
}

void TestMotionFx::defaultUseWritesLittle()
{
    // Seconds, strength, ease and made3d are at their defaults here and must be left out. The
    // expected names are in alphabetical order because QJsonObject::keys() returns them sorted.
    const QJsonObject o = MotionFxUse::toJson(use(QStringLiteral("pulse")));
    QCOMPARE(o.keys(), (QStringList{"base", "id", "props"}));
    QCOMPARE(o.value("base").toObject(), QJsonObject());
    QCOMPARE(o.value("props").toArray(), QJsonArray());

    // What apply records survives the saved form.
    Clip c = clipOf(100);
    // Seconds, strength and ease all differ from their defaults, so each has to be written and
    // read back for the uses to compare equal.
    MotionFx::apply(c, project25(), use(QStringLiteral("flipInY"), 2, 150, 6));
    const MotionFxUse put = c.fx->motionFx.at(0);
    QCOMPARE(MotionFxUse::fromJson(MotionFxUse::toJson(put)), put);
    QCOMPARE(readAnimation(writeAnimation(c.fx)).motionFx, c.fx->motionFx);
}

// Full strength starts the scale 70 below its normal 100, and strength scales that drop: at 50 it
// is 35, giving 65. At 200 the drop would be 140 and the result -40, so it's held at the lowest
// scale, 1, and 500 ends there as well.
void TestMotionFx::zoomIn_data()
{
    QTest::addColumn<double>("strength");
    QTest::addColumn<double>("startScale");
    QTest::newRow("100") << 100.0 << 30.0;
    QTest::newRow("50") << 50.0 << 65.0;
    QTest::newRow("200") << 200.0 << 1.0;
    QTest::newRow("500") << 500.0 << 1.0;
}

void TestMotionFx::zoomIn()
{
    QFETCH(double, strength);
    QFETCH(double, startScale);
    Clip c = clipOf(100);
    MotionFx::apply(c, project25(), use(QStringLiteral("zoomIn"), 0, strength));
    const Keys scale = keysOf(c.fx->param(Scale));
    QCOMPARE(scale.size(), 2);
    QCOMPARE(scale.at(0).at(0), 0.0);
    // The start value is a product of fractions and may be off in the last digits. qFuzzyCompare
    // is usable because no row expects 0, where its relative tolerance would fail.
    QVERIFY(qFuzzyCompare(scale.at(0).at(1), startScale));
    QCOMPARE(scale.at(0).at(2), 2.0);
    // The entrance lands on the clip's own scale of 100 at frame 18. The effect's ease sits on the
    // first key, which opens the stretch, and the last key carries 0.
    QCOMPARE(scale.at(1), (QList<double>{18, 100, 0}));
    QCOMPARE(keysOf(c.fx->param(Opacity)), (Keys{{0, 0, 2}, {18, 100, 0}}));
    QCOMPARE(c.fx->motionFx.size(), 1);
    QCOMPARE(c.fx->motionFx.at(0).props, (QList<int32_t>{Scale, Opacity}));
    QVERIFY(!c.fx->motionFx.at(0).made3d);
}

// A swing takes four keys, five frames apart, so it repeats every 20 frames. Key 7, for example,
// is at frame 35 with values[3], -6. The 20 keys end at frame 95, the last step of five that fits
// in 100 frames.
void TestMotionFx::wobbleKeys()
{
    Clip c = clipOf(100);
    MotionFx::apply(c, project25(), use(QStringLiteral("wobble")));
    const Keys rot = keysOf(c.fx->param(Rotation));
    QCOMPARE(rot.size(), 20);
    const double values[] = {0, 6, 0, -6};
    for (int i = 0; i < 20; ++i)
        QCOMPARE(rot.at(i), (QList<double>{double(i * 5), values[i % 4], 3}));
}

void TestMotionFx::spinLoopTurns()
{
    Clip c = clipOf(200);
    // The clip starts out rotated, to show that the spin is added to the user's angle and doesn't
    // replace it.
    c.fx->params[Rotation].value = 10;
    MotionFx::apply(c, project25(), use(QStringLiteral("spinLoop")));
    const Keys rot = keysOf(c.fx->param(Rotation));
    QCOMPARE(rot.size(), 2);
    QCOMPARE(rot.at(0), (QList<double>{0, 10, 0}));
    QCOMPARE(rot.at(1).at(0), 199.0);
    // One turn takes 4 seconds, or 100 frames. From frame 0 to the last frame, 199, that is 1.99
    // turns, or 716.4 degrees, on top of the 10 already there.
    QVERIFY(qFuzzyCompare(rot.at(1).at(1), 10 + 716.4));
}

void TestMotionFx::shortClips_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("param");
    QTest::addColumn<Keys>("keys");
    // The listed 18 frames don't fit, so the entrance is cut to 4. The exit in the next row also
    // gets 4, from frame 5 to frame 9, so an entrance and an exit on the same 10 frames don't
    // overlap.
    QTest::newRow("entrance on 10") << "zoomIn" << qint64(10) << int(Scale) << Keys{{0, 30, 2}, {4, 100, 0}};
    QTest::newRow("exit on 10") << "fadeOut" << qint64(10) << int(Opacity) << Keys{{5, 100, 1}, {9, 0, 0}};
    QTest::newRow("entrance on 2") << "fadeIn" << qint64(2) << int(Opacity) << Keys{{0, 0, 2}, {1, 100, 0}};
    // An entrance spans at least one frame, which keeps its two keys apart. On a clip of one frame
    // the second key therefore lies at frame 1, past the only frame there is.
    QTest::newRow("one frame") << "fadeIn" << qint64(1) << int(Opacity) << Keys{{0, 0, 2}, {1, 100, 0}};
    QTest::newRow("sway on 2") << "sway" << qint64(2) << int(Rotation) << Keys{{0, -3, 3}, {1, 3, 3}};
}

void TestMotionFx::shortClips()
{
    QFETCH(QString, id);
    QFETCH(qint64, length);
    QFETCH(int, param);
    Clip c = clipOf(length);
    MotionFx::apply(c, project25(), use(id));
    QTEST(keysOf(c.fx->param(param)), "keys");
}

void TestMotionFx::entranceOverUserKeys()
{
    // The user's line rises 10 a frame: 100 at frame 10, 180 at frame 18, 500 at frame 50. The key
    // at 10 falls inside the entrance and the key at 50 after it.
    Clip c = clipOf(100);
    c.fx->params[PosX].keys = {Keyframe{10, 100}, Keyframe{50, 500}};
    const double at18 = c.fx->param(PosX).valueAt(18); // 180 on the user's line
    MotionFx::apply(c, project25(), use(QStringLiteral("slideInLeft")));
    const Keys keys = keysOf(c.fx->param(PosX));
    // The entrance takes the place of the key at 10, starts one picture width to the left at 180 -
    // 1920 = -1740, and ends on the user's own value at frame 18. The key at 50 isn't touched.
    QCOMPARE(keys, (Keys{{0, at18 - 1920, 2}, {18, at18, 0}, {50, 500, 0}}));
    // Halfway between 18 and 50 the value is 340, just what the user's line gave there (100 + 24 ×
    // 10), so the movement after the entrance is unchanged.
    QCOMPARE(c.fx->param(PosX).valueAt(34), at18 + (500 - at18) / 2);
    MotionFx::remove(c, project25(), QStringLiteral("slideInLeft"));
    // The key at 10 is no longer among the clip's keys at this point; it can come back only from
    // what the use recorded as its base.
    QCOMPARE(keysOf(c.fx->param(PosX)), (Keys{{10, 100, 0}, {50, 500, 0}}));
}

// The exit covers the last 18 frames, 81 to 99. The user's key at 90 lies inside and gives way,
// while the one at 150, past the end of the clip, must survive unchanged.
void TestMotionFx::exitKeepsKeyBeyondTheClip()
{
    Clip c = clipOf(100);
    c.fx->params[PosY].keys = {Keyframe{90, 5}, Keyframe{150, 40}};
    MotionFx::apply(c, project25(), use(QStringLiteral("slideOutBottom")));
    const Keys keys = keysOf(c.fx->param(PosY));
    QCOMPARE(keys.size(), 3);
    QCOMPARE(keys.at(0).at(0), 81.0);
    QCOMPARE(keys.at(1).at(0), 99.0);
    QCOMPARE(keys.at(2), (QList<double>{150, 40, 0}));
}

void TestMotionFx::valuesHeldInRange_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("blink 500") << "blink" << 500.0 << int(Opacity) << 0.0 << 100.0;
    // The clip's own blur is 50, so the entrance has to end there and not at 0, and its start is
    // held at 100.
    QTest::newRow("blur on 50") << "blurIn" << 100.0 << int(Blur) << 50.0 << 100.0;
    QTest::newRow("flash 500") << "flash" << 500.0 << int(Brightness) << 0.0 << 100.0;
    // Positions have far more room than percentages: five times the width, 5 × 1920 = 9600, is
    // kept in full.
    QTest::newRow("slide 500") << "slideInLeft" << 500.0 << int(PosX) << -9600.0 << 0.0;
}

void TestMotionFx::valuesHeldInRange()
{
    QFETCH(QString, id);
    QFETCH(double, strength);
    QFETCH(int, param);
    QFETCH(double, low);
    QFETCH(double, high);
    Clip c = clipOf(100);
    // Set for all rows, though it matters just to the one that looks at Blur.
    c.fx->params[Blur].value = 50;
    MotionFx::apply(c, project25(), use(id, 0, strength));
    // If the effect wrote no keys, these starting values would remain and both compares would
    // fail, so an empty list can't pass.
    double seenLow = 1e9, seenHigh = -1e9;
    for (const Keyframe &k : c.fx->param(param).keys) {
        seenLow = std::min(seenLow, k.value);
        seenHigh = std::max(seenHigh, k.value);
    }
    QCOMPARE(seenLow, low);
    QCOMPARE(seenHigh, high);
    // Saving and opening gives the same keys.
    QCOMPARE(readAnimation(writeAnimation(c.fx)).param(param), c.fx->param(param));
}

void TestMotionFx::putOnAgainUnderLaterEffect()
{
    const Project p = project25();
    Clip c = clipOf(100);
    MotionFx::apply(c, p, use(QStringLiteral("zoomIn")));
    MotionFx::apply(c, p, use(QStringLiteral("wiggle")));
    const Keys wiggleX = keysOf(c.fx->param(PosX));
    // zoomIn is already on the clip, so this re-tunes it where it stands: it keeps its place below
    // wiggle, and no second use is added. The scale then starts at 65 in place of 30.
    MotionFx::apply(c, p, use(QStringLiteral("zoomIn"), 0, 50));
    QCOMPARE(ids(c), (QStringList{"zoomIn", "wiggle"}));
    QCOMPARE(c.fx->motionFx.at(0).strength, 50.0);
    QCOMPARE(c.fx->param(Scale).keys.at(0).value, 65.0);
    QCOMPARE(keysOf(c.fx->param(PosX)), wiggleX);
    QCOMPARE(c.fx->motionFx.at(1).props, (QList<int32_t>{PosX, PosY}));

    // The same as putting them on in that order from scratch.
    Clip fresh = clipOf(100);
    MotionFx::apply(fresh, p, use(QStringLiteral("zoomIn"), 0, 50));
    MotionFx::apply(fresh, p, use(QStringLiteral("wiggle")));
    // The saved text includes what each use recorded, so the records have to match a fresh build
    // as well, not just the visible keys.
    QCOMPARE(saved(c.fx), saved(fresh.fx));
}

void TestMotionFx::takeOffFirstOfThree()
{
    const Project p = project25();
    Clip c = clipOf(100);
    c.fx->params[Scale].value = 90;
    MotionFx::apply(c, p, use(QStringLiteral("zoomIn")));
    MotionFx::apply(c, p, use(QStringLiteral("pulse")));
    MotionFx::apply(c, p, use(QStringLiteral("fadeOut")));
    // zoomIn and fadeOut both key the opacity, so fadeOut was built over keys that now go. Taking
    // off the lowest use has to make the later ones again on the user's own values, here a scale
    // of 90.
    MotionFx::remove(c, p, QStringLiteral("zoomIn"));
    QCOMPARE(ids(c), (QStringList{"pulse", "fadeOut"}));

    Clip fresh = clipOf(100);
    fresh.fx->params[Scale].value = 90;
    MotionFx::apply(fresh, p, use(QStringLiteral("pulse")));
    MotionFx::apply(fresh, p, use(QStringLiteral("fadeOut")));
    QCOMPARE(saved(c.fx), saved(fresh.fx));

    // Nothing to take off: unchanged.
    const QByteArray before = saved(c.fx);
    MotionFx::remove(c, p, QStringLiteral("zoomIn"));
    QCOMPARE(saved(c.fx), before);
}

// made3d records whether it was the effect that switched the clip to 3D. Without it, removal
// couldn't tell the two rows apart and would either leave a flat clip in 3D or flatten one the
// user had made 3D.
void TestMotionFx::flipInXSwitches3d_data()
{
    QTest::addColumn<bool>("was3d");
    QTest::newRow("flat") << false;
    QTest::newRow("already 3D") << true;
}

void TestMotionFx::flipInXSwitches3d()
{
    QFETCH(bool, was3d);
    Clip c = clipOf(100);
    c.fx->is3d = was3d;
    MotionFx::apply(c, project25(), use(QStringLiteral("flipInX")));
    QVERIFY(c.fx->is3d);
    QCOMPARE(c.fx->motionFx.at(0).made3d, !was3d);
    QCOMPARE(c.fx->motionFx.at(0).props, (QList<int32_t>{Opacity, RotX}));
    QCOMPARE(keysOf(c.fx->param(RotX)), (Keys{{0, 90, 2}, {20, 0, 0}}));
    MotionFx::remove(c, project25(), QStringLiteral("flipInX"));
    QCOMPARE(c.fx->is3d, was3d);
}

void TestMotionFx::everyEffectOnAndOff_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("ease");
    QTest::addColumn<bool>("userClip");
    // Each of the 60 entries gets three rows: as listed, with all three settings changed, and over
    // a clip full of user settings. A new effect is covered as soon as it's in the catalogue.
    for (const MotionFx::Entry &e : MotionFx::list()) {
        const QString id = QString::fromLatin1(e.id);
        QTest::addRow("%s default", e.id) << id << 0.0 << 100.0 << -1 << false;
        QTest::addRow("%s tuned", e.id) << id << 2.5 << 37.0 << 6 << false;
        QTest::addRow("%s user clip", e.id) << id << 0.0 << 100.0 << -1 << true;
    }
}

void TestMotionFx::everyEffectOnAndOff()
{
    QFETCH(QString, id);
    QFETCH(double, seconds);
    QFETCH(double, strength);
    QFETCH(int, ease);
    QFETCH(bool, userClip);
    Clip c = clipOf(120, 7, userClip ? 2.0 : 1.0);
    // These settings are hard to give back exactly: mixed eases, bezier handles, a key at 300 past
    // the end of the clip, a plain blur value and a ping-pong loop. The clip also starts 7 frames
    // in and runs at double speed.
    if (userClip) {
        for (int p : {int(PosX), int(PosY), int(Scale), int(Rotation), int(Opacity)})
            c.fx->params[p].keys = {Keyframe{3, 40, EaseIn}, Keyframe{60, 80, EaseBezier, 0.1, 0.2, 0.3, 0.9},
                                    Keyframe{300, 20}};
        c.fx->params[Blur].value = 30;
        c.fx->params[Rotation].loop = LoopPingPong;
    }
    const QByteArray before = saved(c.fx);
    MotionFx::apply(c, project25(), use(id, seconds, strength, ease));
    QCOMPARE(c.fx->motionFx.size(), 1);
    // Without at least one parameter touched, the last compare would hold for an effect that does
    // nothing.
    QVERIFY(!c.fx->motionFx.at(0).props.isEmpty());
    QVERIFY(saved(c.fx) != before);
    MotionFx::remove(c, project25(), id);
    QVERIFY(c.fx->motionFx.isEmpty());
    QCOMPARE(saved(c.fx), before);
}

// The saved text also lists the uses, so this shows that an unknown id neither changes a key nor
// leaves a record behind.
void TestMotionFx::unknownIdChangesNothing()
{
    Clip c = clipOf(100);
    const QByteArray before = saved(c.fx);
    MotionFx::apply(c, project25(), use(QStringLiteral("hyperJump")));
    QCOMPARE(saved(c.fx), before);
}

void TestMotionFx::unknownUseKeptWhenEarlierOnesChange_data()
{
    QTest::addColumn<bool>("takeOff");
    QTest::newRow("earlier put on again") << false;
    QTest::newRow("earlier taken off") << true;
}

void TestMotionFx::unknownUseKeptWhenEarlierOnesChange()
{
    QFETCH(bool, takeOff);
    const Project p = project25();
    Clip c = clipOf(100);
    MotionFx::apply(c, p, use(QStringLiteral("fadeIn")));
    // A use written by a newer build: it keyed the rotation and turned the clip 3D.
    MotionFxUse newer = use(QStringLiteral("hyperJump"), 1, 120, 2);
    Animation below;
    below.params[Rotation].value = 0;
    newer.base = writeAnimation(below);
    newer.props = {Rotation};
    newer.made3d = true;
    c.fx->params[Rotation].keys = {Keyframe{0, 45, EaseOut}, Keyframe{30, 0}};
    c.fx->is3d = true;
    c.fx->motionFx.append(newer);
    // Wobble keys the rotation too, so it lies directly on the unknown use's keys and depends on
    // them.
    MotionFx::apply(c, p, use(QStringLiteral("wobble"), 0.4));
    // Round trip through the file, as a newer project would come in.
    c.fx = readAnimation(writeAnimation(c.fx));
    // Noted before the change below, since fadeIn has no part in the rotation and the keys must
    // come out the same afterwards.
    const Keys wobbled = keysOf(c.fx->param(Rotation));

    if (takeOff)
        MotionFx::remove(c, p, QStringLiteral("fadeIn"));
    else
        MotionFx::apply(c, p, use(QStringLiteral("fadeIn"), 0.2));
    // Nothing can make hyperJump's keys again, so changing the use below it has to carry them over
    // as they are, in the same place in the order.
    QCOMPARE(ids(c), takeOff ? (QStringList{"hyperJump", "wobble"}) : (QStringList{"fadeIn", "hyperJump", "wobble"}));
    const MotionFxUse kept = c.fx->motionFx.at(takeOff ? 0 : 1);
    QCOMPARE(kept.seconds, 1.0);
    QCOMPARE(kept.strength, 120.0);
    QCOMPARE(kept.props, QList<int32_t>{Rotation});
    QVERIFY(kept.made3d);
    QVERIFY(c.fx->is3d);
    // The wobble is made again on top of the newer keys.
    QCOMPARE(keysOf(c.fx->param(Rotation)), wobbled);

    // Taking the newer use off still gives back what was under it.
    MotionFx::remove(c, p, QStringLiteral("wobble"));
    // With wobble gone, the 45 to 0 keys must reappear exactly, although they were covered while
    // the uses were rebuilt.
    QCOMPARE(keysOf(c.fx->param(Rotation)), (Keys{{0, 45, 2}, {30, 0, 0}}));
    MotionFx::remove(c, p, QStringLiteral("hyperJump"));
    QVERIFY(c.fx->param(Rotation).keys.isEmpty());
    QVERIFY(!c.fx->is3d);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the declaration.
QTEST_MAIN(TestMotionFx)
#include "tst_motionfx.moc"
