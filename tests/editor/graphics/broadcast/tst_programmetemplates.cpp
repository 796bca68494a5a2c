// Programme templates: the table, spot fitting, the listing and the
// sequences built from them.
#include "editor/graphics/broadcast/programmetemplates.h"

#include <QTest>

using namespace editor;

namespace {

// Finds the first clip that starts exactly on the frame, or null. The pointer leads into the
// project's own clip list, so it must not be used after clips are added or removed.
const Clip *clipAt(const Project &p, int track, int64_t frame)
{
    for (const Clip &c : p.clips)
        if (c.track == track && c.start == frame)
            return &c;
    return nullptr;
}

} // namespace

class TstProgrammeTemplates : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void spotFitting_data();
    void spotFitting();
    void listing();
    void commercial();
    void bulletinGraphics();
    void magazineTitleCards();
    void rundownLeftAlone();
};

// An index outside the table is moved to the nearest end: -3 answers as template 0 and 42 as
// template 10. Template 5 is a spot, the kind whose parts are fitted to a requested length.
void TstProgrammeTemplates::table()
{
    QCOMPARE(programmeTemplateCount(), 11);
    QCOMPARE(programmeTemplateName(-3), QStringLiteral("News package"));
    QCOMPARE(programmeTemplateName(42), QStringLiteral("TV magazine"));
    QCOMPARE(programmeTemplateDescription(42), programmeTemplateDescription(10));
    QVERIFY(programmeTemplateIsSpot(5));
    QVERIFY(!programmeTemplateIsSpot(42));
    QCOMPARE(programmeTemplateParts(-3, 30).size(), 7);
    QCOMPARE(programmeTemplateParts(7, 30).size(), 9);
}

// The first and last parts take short fixed shares and the middle gets the rest: 30 s is 3 + 23 +
// 4. Below the minimum the middle still keeps one second, so a request for 3 s gives 2 + 1 + 2, 5
// s in all.
void TstProgrammeTemplates::spotFitting_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QList<int>>("parts");
    QTest::newRow("30") << 30 << QList<int>{3, 23, 4};
    QTest::newRow("10") << 10 << QList<int>{2, 6, 2};
    QTest::newRow("15") << 15 << QList<int>{3, 8, 4};
    QTest::newRow("below the minimum") << 3 << QList<int>{2, 1, 2};
}

void TstProgrammeTemplates::spotFitting()
{
    QFETCH(int, seconds);
    QList<int> got;
    for (const ProgrammeTemplate::Part &p : programmeTemplateParts(5, seconds))
        got.append(p.seconds);
    QTEST(got, "parts");
}

void TstProgrammeTemplates::listing()
{
    const QStringList package = programmeTemplateLines(0, 25, 30);
    // Seven parts and the line with the total.
    QCOMPARE(package.size(), 8);
    QCOMPARE(package.first(), QStringLiteral("0:15   Opening pictures   VO"));
    QCOMPARE(package.last(), QStringLiteral("1:30   In all"));
    const QStringList spot = programmeTemplateLines(5, 25, 30);
    // The slate is listed but runs before the spot, so its 10 s are not part of the 0:30 at the
    // end.
    QCOMPARE(spot.first(), QStringLiteral("0:10   Clock (slate) before the spot"));
    QCOMPARE(spot.last(), QStringLiteral("0:30   In all"));
}

void TstProgrammeTemplates::commercial()
{
    Project p;
    // The spaces around the name are trimmed before it is used for the sequence, the rundown and
    // the slate.
    const int id = addProgrammeFromTemplate(p, 5, QStringLiteral("  Summer sale "), 30, true);
    QCOMPARE(p.sequenceId, id);
    QCOMPARE(p.sequenceName, QStringLiteral("Summer sale"));
    QList<std::pair<int64_t, QString>> markers;
    for (const Marker &m : p.markers)
        markers.append({m.frame, m.name});
    QCOMPARE(
        markers,
        (QList<std::pair<int64_t, QString>>{{0, "Clock"}, {250, "Hook"}, {325, "Story"}, {900, "Pack shot and logo"}}));
    // The marked range leaves out the slate: 1000 - 250 = 750 frames, the 30 s that were asked
    // for.
    QCOMPARE(p.markIn, 250);
    QCOMPARE(p.markOut, 1000);
    QCOMPARE(p.rundown.target, 750);
    QCOMPARE(p.rundown.title, QStringLiteral("Summer sale"));
    // The rundown has the three parts of the spot but no item for the clock, so item 1 is the
    // story with 23 × 25 = 575 frames.
    QCOMPARE(p.rundown.items.size(), 3);
    QCOMPARE(p.rundown.items.at(1).planned, 575);
    QCOMPARE(p.rundown.items.at(1).sequence, id);
    const Clip *slate = clipAt(p, p.trackIds(0).first(), 0);
    QVERIFY(slate);
    QCOMPARE(slate->fx->overlay, 8);
    // The slate fills the time up to the in point, with no gap before the first picture.
    QCOMPARE(slate->length, 250);
    QVERIFY(slate->fx->text.contains(QStringLiteral("Title: Summer sale")));
    // The last three digits carry the length of the spot, 30 s, not the 10 s of the slate itself.
    QVERIFY(slate->fx->text.contains(QStringLiteral("JORV/0001/030")));
}

void TstProgrammeTemplates::bulletinGraphics()
{
    Project p;
    addProgrammeFromTemplate(p, 2, QString(), 30, false);
    // An empty name falls back to the name of the template.
    QCOMPARE(p.sequenceName, QStringLiteral("News bulletin"));
    // Graphics go on the second video track, above the pictures on the first.
    const int v2 = p.trackIds(0).at(1);
    const Clip *opener = clipAt(p, v2, 0);
    QVERIFY(opener);
    QCOMPARE(opener->fx->overlay, 0);
    QCOMPARE(opener->length, 150);
    // If no marker had this name, frame 0 would find the opener instead, and the check for overlay
    // 2 would fail.
    int64_t bumperAt = 0;
    for (const Marker &m : p.markers)
        if (m.name == QLatin1String("Bumper"))
            bumperAt = m.frame;
    const Clip *bumper = clipAt(p, v2, bumperAt);
    QVERIFY(bumper);
    QCOMPARE(bumper->fx->overlay, 2);
    // The graphics keep their own lengths: 150 frames for the opener and 100 for the bumper are 6
    // s and 4 s.
    QCOMPARE(bumper->length, 100);
    Project wrap;
    addProgrammeFromTemplate(wrap, 3, QString(), 30, false);
    for (const Marker &m : wrap.markers)
        if (m.name == QLatin1String("Breaking news sting")) {
            const Clip *sting = clipAt(wrap, wrap.trackIds(0).at(1), m.frame);
            QVERIFY(sting);
            QCOMPARE(sting->fx->overlay, 3);
            QCOMPARE(sting->length, 125);
        }
}

void TstProgrammeTemplates::magazineTitleCards()
{
    Project p;
    addProgrammeFromTemplate(p, 10, QString(), 30, false);
    for (const Marker &m : p.markers)
        if (m.name == QLatin1String("Story 1")) {
            const Clip *card = clipAt(p, p.trackIds(0).at(1), m.frame);
            QVERIFY(card);
            QCOMPARE(card->fx->overlay, 10);
            // The second line is the marker's name, so the card announces the story it stands in
            // front of.
            QCOMPARE(card->fx->text, QStringLiteral("NEXT\nStory 1"));
        }
}

void TstProgrammeTemplates::rundownLeftAlone()
{
    Project p;
    p.rundown.onAir = QStringLiteral("19:00:00");
    p.rundown.title = QStringLiteral("Kept");
    // The last argument decides about the rundown. With false the sequence is built and the user's
    // rundown stays; with true it is replaced as a whole, so the old on-air time is gone too and
    // the seven parts become its items.
    addProgrammeFromTemplate(p, 0, QString(), 30, false);
    QCOMPARE(p.rundown.title, QStringLiteral("Kept"));
    addProgrammeFromTemplate(p, 0, QString(), 30, true);
    QCOMPARE(p.rundown.onAir, QString());
    QCOMPARE(p.rundown.items.size(), 7);
}

// Projects are built here but not drawn, so no GUI application is needed.
QTEST_GUILESS_MAIN(TstProgrammeTemplates)
#include "tst_programmetemplates.moc"
