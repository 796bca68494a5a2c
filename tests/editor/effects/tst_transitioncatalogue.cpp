/*
 * Checks the catalogue of transitions as its users meet it: the kinds there are, the words for
 * them and their directions, the grouping of entries and the ids that find them. Table-driven
 * checks come in pairs: a slot ending in _data adds named rows, and Qt Test runs its partner once
 * per row. The expected numbers depend on one another, so a new entry changes the total, its
 * group's count and perhaps the boundary of the last 38 entries. The final test installs a
 * translator to prove that texts are translated when asked for, not when the list is built.
 */
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/transitionkinds.h"

#include <QSet>
#include <QTranslator>
#include <QtTest>

using namespace editor;

// The tests need no order among themselves: each one asks Transitions afresh, and the one that
// installs a translator takes it out again before it ends.
class TestTransitionCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void kindList();
    void kindNames_data();
    void kindNames();
    void directionWords_data();
    void directionWords();
    void displayNames_data();
    void displayNames();
    void catalogueShape();
    void groupCounts_data();
    void groupCounts();
    void entries_data();
    void entries();
    void findMisses();
    void namesTranslatedWhenShown();
};

namespace {

// A middle dot with a space on each side, which stands between the parts of a shown name. Expected
// texts have to use the same separator, since names are compared character by character.
const QString dot = QStringLiteral(" \u00b7 ");

// Builds an expected name from its parts: {"Wipe", "down"} becomes the two words with the dot
// between them. A single part comes back without any separator.
QString joined(std::initializer_list<const char *> parts)
{
    QStringList out;
    for (const char *p : parts)
        out.append(QString::fromUtf8(p));
    return out.join(dot);
}

// Answers every text of the transitions context with a marked copy.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that this translator has no answer, so texts of other contexts
        // fall through to the next translator or to their source text.
        if (QByteArray(context) != "editor::Transitions")
            return {};
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }
    // A translator with no file loaded counts as empty by default. This one computes its answers,
    // so it has to say that it has content.
    bool isEmpty() const override { return false; }
};

} // namespace

void TestTransitionCatalogue::kindList()
{
    const QStringList kinds = Transitions::kinds();
    QCOMPARE(kinds.size(), 94);
    QCOMPARE(kinds.first(), QStringLiteral("dissolve"));
    // Pins a position in the middle as well as both ends: 27 kinds come before "luma", so an
    // insertion ahead of it is noticed even if the total were kept.
    QCOMPARE(kinds.at(27), QStringLiteral("luma"));
    QCOMPARE(kinds.last(), QStringLiteral("portal"));
    // A set drops repeated values, so an equal count of 94 proves that no kind is listed twice.
    QCOMPARE(QSet<QString>(kinds.cbegin(), kinds.cend()).size(), 94);
}

void TestTransitionCatalogue::kindNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("portal") << "portal" << "Through the window";
    QTest::newRow("matrix") << "matrix" << "Snake";
    QTest::newRow("hexagons") << "hexagons" << "Honeycomb";
    QTest::newRow("luma") << "luma" << "Picture wipe (custom)";
    QTest::newRow("kosmosWarp") << "kosmosWarp" << "Hyperspace";
    // Kinds are matched with their case: "Portal" is not the kind "portal", so it comes back
    // unchanged instead of as "Through the window". An unknown or empty kind is returned as it is
    // too.
    QTest::newRow("other case") << "Portal" << "Portal";
    QTest::newRow("no kind") << "sparkle" << "sparkle";
    QTest::newRow("empty") << "" << "";
}

void TestTransitionCatalogue::kindNames()
{
    QFETCH(QString, kind);
    // QTEST looks up the named column by the exact type of its first argument, so the column must
    // have been added as a QString.
    QTEST(Transitions::kindNames(kind), "name");
}

void TestTransitionCatalogue::directionWords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("kosmosStairs") << "kosmosStairs"
                                  << QStringList {"up and left", "up and right", "down and left", "down and right"};
    // The place in the list is the direction number, so the order matters as much as the words.
    // Here 0 to 3 are the plain directions and 4 to 7 the same four with "thin" added; 5 is
    // "right" with "thin".
    QTest::newRow("slices") << "slices"
                            << QStringList {"left", "right", "up", "down", "left" + dot + "thin", "right" + dot + "thin",
                                            "up" + dot + "thin", "down" + dot + "thin"};
    QTest::newRow("louvre") << "louvre"
                            << QStringList {"sideways", "upright", "sideways" + dot + "thin", "upright" + dot + "thin"};
    // Directions 0 and 1 go in and 2 and 3 come out, the odd ones turning. The entry
    // "portal-3-10g" in entries_data() relies on this order for its words.
    QTest::newRow("portal") << "portal"
                            << QStringList {"into the window", "into the window, turning", "out of the window",
                                            "out of the window, turning"};
    QTest::newRow("cube") << "cube" << QStringList {"left", "right", "up", "down"};
    QTest::newRow("tileFlip") << "tileFlip"
                              << QStringList {"from the left", "from the right", "from the top", "from the bottom",
                                              "from the centre", "at random"};
    // An empty list means that the kind has no direction to name. An unknown kind gives the same
    // answer, not an error.
    QTest::newRow("dissolve") << "dissolve" << QStringList();
    QTest::newRow("luma") << "luma" << QStringList();
    QTest::newRow("unknown") << "zap" << QStringList();
}

void TestTransitionCatalogue::directionWords()
{
    QFETCH(QString, kind);
    QTEST(Transitions::directionWords(kind), "words");
}

void TestTransitionCatalogue::displayNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("wipe 5") << "wipe" << 5 << "" << joined({"Wipe", "up and right"});
    // A number as large as 12 still gets a direction word, the one that "colourWipe" shows for
    // direction 7 in entries_data().
    QTest::newRow("wipe 12") << "wipe" << 12 << "" << joined({"Wipe", "down and right"});
    // The direction is left out where the kind has no words for it, so the stored 4 does not show.
    QTest::newRow("dissolve 4") << "dissolve" << 4 << "" << "Cross dissolve";
    QTest::newRow("bubbles 1") << "kosmosBubbles" << 1 << "" << joined({"Star bubbles", "from the left"});
    // A name given by the user replaces the whole text, direction included.
    QTest::newRow("named") << "wipe" << 3 << "My wipe" << "My wipe";
    QTest::newRow("unknown") << "zap" << 2 << "" << "zap";
}

void TestTransitionCatalogue::displayNames()
{
    Transition t;
    QFETCH(QString, kind);
    QFETCH(int, direction);
    QFETCH(QString, name);
    t.kind = kind;
    t.direction = direction;
    t.name = name;
    QTEST(Transitions::displayName(t), "shown");
}

void TestTransitionCatalogue::catalogueShape()
{
    const QList<TransitionEntry> &list = Transitions::catalogue();
    QCOMPARE(list.size(), 398);
    // Comparing addresses shows that both calls return the same list object, so references to its
    // entries stay usable between calls.
    QCOMPARE(&Transitions::catalogue(), &list);
    QSet<QString> ids;
    for (int i = 0; i < list.size(); ++i) {
        const TransitionEntry &e = list.at(i);
        ids.insert(e.id);
        QVERIFY(e.transition.kind != QLatin1String("luma"));
        QCOMPARE(e.transition.length, 0);
        QVERIFY(!e.name.isEmpty());
        // The pack is decided by position: with 398 entries, indexes 0 to 359 have no pack and 360
        // to 397 belong to "Kosmos". An entry added in the wrong half fails here.
        QCOMPARE(e.pack, i >= list.size() - 38 ? QStringLiteral("Kosmos") : QString());
    }
    QCOMPARE(ids.size(), 398);
    QCOMPARE(list.at(0).id, QStringLiteral("dissolve-0-10"));
    QCOMPARE(list.at(0).name, QStringLiteral("Cross dissolve"));
    QCOMPARE(list.at(0).group, QStringLiteral("Basic"));
    QCOMPARE(list.at(1).id, QStringLiteral("dip-0-10"));
    QCOMPARE(list.at(1).name, QStringLiteral("Dip to black"));
    QCOMPARE(list.at(list.size() - 38).transition.kind, QStringLiteral("kosmosStairs"));
    // 93 kinds: all but "luma".
    QSet<QString> kinds;
    for (const TransitionEntry &e : list)
        kinds.insert(e.transition.kind);
    QCOMPARE(kinds.size(), 93);
    // The default id must lead to a real entry, or a caller that starts from it would find
    // nothing.
    QVERIFY(Transitions::find(Transitions::defaultId()).has_value());
}

void TestTransitionCatalogue::groupCounts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("count");
    // The counts add up to 398, the size checked in catalogueShape(). The first sixteen make 360
    // and the last three 23 + 10 + 5 = 38, which agrees with the boundary of the pack there.
    const std::pair<const char *, int> rows[] = {
        {"Basic", 12},          {"Wipes", 27},
        {"Slides and pushes", 14}, {"Zoom and spin", 7},
        {"Blur, morph and glitch", 3}, {"Light leaks", 10},
        {"3D transitions", 24}, {"Shape wipes", 81},
        {"Pattern reveals", 36}, {"Ink, burns and noise", 13},
        {"Flashes and effects", 14}, {"Motion", 29},
        {"Bouncy and elastic", 48}, {"Shake and film strip", 14},
        {"Glass, distortion and trippy", 18}, {"Through the window", 10},
        {"Space mattes", 23},   {"Colour echoes", 10},
        {"Hyperspace and nebulae", 5}};
    // The running index ties each group to its place, so a changed order fails even when the
    // counts still hold.
    int i = 0;
    for (const auto &[group, count] : rows) {
        QTest::newRow(group) << i << QString::fromUtf8(group) << count;
        ++i;
    }
}

void TestTransitionCatalogue::groupCounts()
{
    QFETCH(int, index);
    QFETCH(QString, group);
    // Checked first because a failed QCOMPARE leaves the function, which keeps at(index) within
    // the list.
    QCOMPARE(Transitions::groups().size(), 19);
    QCOMPARE(Transitions::groups().at(index), group);
    const auto &list = Transitions::catalogue();
    // The cast to int is needed because count_if returns a wider type and QTEST would not accept
    // the int column for it.
    QTEST(int(std::count_if(list.cbegin(), list.cend(), [&](const TransitionEntry &e) { return e.group == group; })),
          "count");
}

void TestTransitionCatalogue::entries_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("softness");
    QTest::addColumn<int>("ease");
    QTest::addColumn<QColor>("color");
    // Entries without a colour hold a valid black. A default QColor is invalid and does not
    // compare equal to it.
    const QColor black(0, 0, 0);
    // An id reads as kind, direction and softness, with letters after them for variants:
    // "zoomIn-0-10" has direction 0 and softness 10.
    QTest::newRow("zoomIn") << "zoomIn-0-10" << "Zoom and spin" << "Zoom in" << "zoomIn" << 0 << 10 << 3 << black;
    QTest::newRow("dip x5") << "dip-0-10x5" << "Basic" << "Dip to violet" << "dip" << 0 << 10 << 3
                            << QColor(120, 40, 140);
    QTest::newRow("dip x0") << "dip-0-10x0" << "Basic" << "Dip to red" << "dip" << 0 << 10 << 3 << QColor(200, 30, 40);
    QTest::newRow("dip white") << "dip-0-10w" << "Basic" << "Dip to white" << "dip" << 0 << 10 << 3
                               << QColor(255, 255, 255);
    QTest::newRow("wipe 3") << "wipe-3-2" << "Wipes" << joined({"Wipe", "down"}) << "wipe" << 3 << 2 << 3 << black;
    // The endings "eu" and "eb" change the easing, here to 6 and 5 instead of the 3 of the other
    // rows. They also add a third word and move the slide to the group of bouncy entries.
    QTest::newRow("slide bounce") << "slide-2-10eu" << "Bouncy and elastic" << joined({"Slide", "up", "bounce"})
                                  << "slide" << 2 << 10 << 6 << black;
    QTest::newRow("slide overshoot") << "slide-0-10eb" << "Bouncy and elastic" << joined({"Slide", "left", "overshoot"})
                                     << "slide" << 0 << 10 << 5 << black;
    QTest::newRow("wipe soft s") << "wipe-5-60s" << "Wipes" << joined({"Wipe", "up and right", "soft"}) << "wipe" << 5
                                 << 60 << 3 << black;
    QTest::newRow("rings teal") << "kosmosRings-0-10kt" << "Space mattes" << joined({"Planet rings", "opening", "teal"})
                                << "kosmosRings" << 0 << 10 << 3 << QColor(30, 185, 160);
    // The softness number has its own wording per kind: 50 is "medium" for a shake, while 40 is
    // "soft" for the heart below.
    QTest::newRow("shake medium") << "shake-1-50" << "Shake and film strip" << joined({"Shake", "sideways", "medium"})
                                  << "shake" << 1 << 50 << 3 << black;
    QTest::newRow("portal glow") << "portal-3-10g" << "Through the window"
                                 << joined({"Through the window", "out of the window, turning", "glowing edge"})
                                 << "portal" << 3 << 10 << 3 << QColor(255, 196, 90);
    QTest::newRow("heart soft") << "heart-0-40" << "Shape wipes" << joined({"Heart", "opening", "soft"}) << "heart"
                                << 0 << 40 << 3 << black;
    QTest::newRow("colour wipe") << "colourWipe-7-2c1" << "Shape wipes"
                                 << joined({"Colour wipe", "down and right", "brass"}) << "colourWipe" << 7 << 2 << 3
                                 << QColor(232, 170, 60);
    QTest::newRow("burn") << "burn-0-8c3" << "Ink, burns and noise" << joined({"Film burn", "red"}) << "burn" << 0
                          << 8 << 3 << QColor(240, 40, 60);
    QTest::newRow("leak x2") << "lightLeak-0-10x2" << "Light leaks" << joined({"Light leak", "teal"}) << "lightLeak"
                             << 0 << 10 << 3 << QColor(60, 220, 200);
    QTest::newRow("warp blue") << "kosmosWarp-1-10k" << "Hyperspace and nebulae"
                               << joined({"Hyperspace", "inwards", "blue"}) << "kosmosWarp" << 1 << 10 << 3
                               << QColor(110, 170, 255);
}

void TestTransitionCatalogue::entries()
{
    QFETCH(QString, id);
    const std::optional<TransitionEntry> e = Transitions::find(id);
    // The optional must hold a value before it is dereferenced; a failure here ends the row.
    QVERIFY(e.has_value());
    QCOMPARE(e->id, id);
    QTEST(e->group, "group");
    QTEST(e->name, "name");
    // With no translator installed, the shown name and the stored one are the same text.
    QTEST(Transitions::shownName(*e), "name");
    QTEST(e->transition.kind, "kind");
    // Direction, softness and ease are cast so that their type matches the int columns, whatever
    // integer type the fields have.
    QTEST(int(e->transition.direction), "direction");
    QTEST(int(e->transition.softness), "softness");
    QTEST(int(e->transition.ease), "ease");
    QTEST(e->transition.color, "color");
    QCOMPARE(e->transition.length, 0);
    // The catalogue name stays on the entry. A name inside the transition would count as the
    // user's own and hide the derived text in displayName().
    QVERIFY(e->transition.name.isEmpty());
}

void TestTransitionCatalogue::findMisses()
{
    // Ids are matched with their case, so the upper-case form of an existing id finds nothing.
    QVERIFY(!Transitions::find(QStringLiteral("ZOOMIN-0-10")).has_value());
    QVERIFY(!Transitions::find(QString()).has_value());
    QVERIFY(!Transitions::find(QStringLiteral("custom:none")).has_value());
}

// A batch mode may build the list before any language is chosen: lists
// still show the language of the moment they are drawn in.
void TestTransitionCatalogue::namesTranslatedWhenShown()
{
    const TransitionEntry &e = *Transitions::find(QStringLiteral("slide-2-10eu"));
    MarkingTranslator marking;
    // Installed once the list exists, so the marked texts below can only come from translation at
    // the moment of showing.
    QCoreApplication::installTranslator(&marking);
    // Each part is translated by itself and then joined, so the marks surround the parts and leave
    // the separators alone.
    QCOMPARE(Transitions::shownName(e), joined({"<Slide>", "<up>", "<bounce>"}));
    QCOMPARE(Transitions::shownGroup(e), QStringLiteral("<Bouncy and elastic>"));
    QCOMPARE(Transitions::shownPack(*Transitions::find(QStringLiteral("kosmosNebula-0-10kt"))),
             QStringLiteral("<Kosmos>"));
    QCOMPARE(Transitions::kindNames(QStringLiteral("matrix")), QStringLiteral("<Snake>"));
    // With the translator gone the plain words must return, which shows that no marked text was
    // kept in the entry.
    QCoreApplication::removeTranslator(&marking);
    QCOMPARE(Transitions::shownName(e), joined({"Slide", "up", "bounce"}));
}

// Creates a QCoreApplication, which installing a translator needs, but no display connection.
QTEST_GUILESS_MAIN(TestTransitionCatalogue)
#include "tst_transitioncatalogue.moc"
