// The composer: recipes, batches by seed, the heading layouts, variations and
// the line that tells what was understood.
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/composer/designlayouts.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <cmath>

using namespace editor;

namespace {

// Checks the composer from three ends: DesignRecipe and its JSON form, buildDesign, which turns
// one recipe into layers, and compose and composeLike, which deal whole batches from a request and
// a seed. The two helpers after this one reduce a design to its tool names or to its bytes, so a
// test can compare its layer order or its full content. Repeatability runs through the tests:
// equal input with an equal seed must give equal bytes. Tests that read layers by index rely on
// the layer order which the tool lists pin down, so a change of order in a layout breaks both.
DesignRecipe recipeFor(int composer, const char *mood = "energetic", quint32 seed = 7)
{
    DesignRecipe r;
    r.kind = QStringLiteral("intro");
    r.composer = composer;
    r.mood = QString::fromLatin1(mood);
    r.titleFont = QStringLiteral("DejaVu Sans");
    r.subFont = QStringLiteral("DejaVu Sans");
    r.title = QStringLiteral("JORV NEWS");
    r.sub = QStringLiteral("Tonight");
    r.seed = seed;
    return r;
}

QStringList toolsOf(const DesignCode &code)
{
    QStringList tools;
    for (const DesignCode::Layer &l : code.layers)
        tools << l.tool;
    return tools;
}

// The whole document as compact JSON. QJsonObject keeps its keys sorted, so equal content gives
// equal bytes, whatever the order in which the fields were set. That makes the result fit both for
// comparing two designs and as a key in a QSet.
QByteArray bytesOf(const DesignCode &code)
{
    return QJsonDocument(DesignCode::toJson(code)).toJson(QJsonDocument::Compact);
}

} // namespace

class TestDesignComposer : public QObject
{
    Q_OBJECT

private slots:
    void recipeDefaults()
    {
        // An empty object stands for a recipe in which no field was written, so these values are
        // what a stored recipe with missing fields falls back to. Changing a default changes how
        // such recipes are rebuilt.
        const DesignRecipe r = DesignRecipe::fromJson(QJsonObject{});
        QCOMPARE(r.kind, QStringLiteral("title"));
        QCOMPARE(r.mood, QStringLiteral("corporate"));
        QCOMPARE(r.sat, 0.7);
        QCOMPARE(r.harmony, QStringLiteral("complementary"));
        QVERIFY(r.dark);
        QCOMPARE(r.titleFont, QStringLiteral("Segoe UI"));
        QCOMPARE(r.subFont, QStringLiteral("Segoe UI"));
        QCOMPARE(r.speed, 1.0);
        QCOMPARE(r.seed, 1u);
        QVERIFY(!r.fixed.isValid());
        // Speed is held to an upper limit: 9 comes back as 2.5.
        QCOMPARE(DesignRecipe::fromJson(QJsonObject{{"speed", 9}}).speed, 2.5);
        // A number too large for the field must still give a defined seed, here the largest 32-bit
        // value.
        QCOMPARE(DesignRecipe::fromJson(QJsonObject{{"seed", 1e300}}).seed, 0xFFFFFFFFu);
        // 4294967297.9 is 2^32 + 1 and a fraction: without the fraction its low 32 bits are 1. The
        // text in the next check is no number and gives the default, which is 1 as well.
        QCOMPARE(DesignRecipe::fromJson(QJsonObject{{"seed", 4294967297.9}}).seed, 1u);
        QCOMPARE(DesignRecipe::fromJson(QJsonObject{{"seed", "x"}}).seed, 1u);
        DesignRecipe red = recipeFor(0);
        red.fixed = QColor(220, 30, 50);
        const QJsonObject json = red.toJson();
        // 220, 30 and 50 are dc, 1e and 32 in hex.
        QCOMPARE(json.value("fixed").toString(), QStringLiteral("#dc1e32"));
        // recipeFor set a title, yet the JSON has none: the recipe's stored form leaves the words
        // out. An unset second colour is left out too, not written as an empty value.
        QVERIFY(!json.contains("fixed2") && !json.contains("title"));
        // The round trip is compared as JSON and not as recipes, because the title does not
        // survive it and the two recipes would differ.
        QCOMPARE(DesignRecipe::fromJson(json).toJson(), json);
    }

    void emptyRequest()
    {
        const QList<DesignCode> codes = DesignBrain::compose(DesignRequest(), 8, 3);
        QCOMPARE(codes.size(), 8);
        const QStringList kinds{"intro", "title", "lower"};
        const QStringList moods{"energetic", "corporate", "elegant", "tech", "luxury", "minimal", "sport", "calm"};
        // With nothing asked, position u in the batch picks the kind from a cycle of three and the
        // mood from a list of eight. Design 5, for example, has 5 % 3 = 2 and is a lower third, in
        // the mood at index 5, minimal. The placeholder words follow the kind, so designs 2 and 5
        // get a name in place of a title.
        for (int u = 0; u < 8; ++u) {
            QCOMPARE(codes.at(u).kind, kinds.at(u % 3));
            QCOMPARE(codes.at(u).mood, moods.at(u));
            const QString title = codes.at(u).words.value("title");
            QCOMPARE(title, u % 3 == 2 ? QStringLiteral("Name Surname") : QStringLiteral("Your title"));
        }
        QCOMPARE(codes.at(2).words.value("sub"), QStringLiteral("Role or place"));
        // A count of zero is valid input and gives an empty list.
        QVERIFY(DesignBrain::compose(DesignRequest(), 0, 3).isEmpty());
    }

    void kindOrder()
    {
        DesignRequest named;
        named.title = QStringLiteral("Ani Petrosyan");
        named.sub = QStringLiteral("Reporter");
        // With no kind named, the words decide: a two-word title with a sub reads as a person and
        // gives a lower third. The sub stays set below, so the four-word title alone turns the
        // result into an intro.
        QCOMPARE(DesignBrain::compose(named, 1, 1).first().kind, QStringLiteral("lower"));
        named.title = QStringLiteral("One two three four");
        QCOMPARE(DesignBrain::compose(named, 1, 1).first().kind, QStringLiteral("intro"));
    }

    void introsDealt()
    {
        DesignRequest r;
        r.kind = QStringLiteral("intro");
        // Several seeds are tried, since the order of the rows may differ by seed while the
        // dealing rule must hold for each of them.
        for (const int seed : {1, 2, 3, 11}) {
            const QList<DesignCode> codes = DesignBrain::compose(r, 8, seed);
            QSet<int> first;
            QList<int> rows;
            for (const DesignCode &c : codes)
                rows << DesignRecipe::fromJson(c.recipe).composer;
            // The first six designs must use six different intro rows. A set ignores the order,
            // and a repeated row would leave it with fewer than the six expected entries.
            for (int i = 0; i < 6; ++i)
                first.insert(rows.at(i));
            QCOMPARE(first, QSet<int>({0, 1, 2, 3, 4, 5}));
            // Designs 6 and 7 have to reuse rows, as the first six used up all of them. They must
            // not share a row with each other, and the loop below expects both in the mono
            // harmony, which sets them apart from the earlier use of their row.
            QVERIFY(rows.at(6) != rows.at(7));
            for (int i = 6; i < 8; ++i) {
                const DesignRecipe again = DesignRecipe::fromJson(codes.at(i).recipe);
                QCOMPARE(again.harmony, QStringLiteral("mono"));
            }
        }
    }

    void jorvNews()
    {
        // The quoted part becomes the title and the rest is read as keywords, so this one line
        // fixes kind, mood, colour and words for the whole batch.
        const DesignRequest request = DesignBrain::understand(QStringLiteral("\"JORV NEWS\" red energetic intro"));
        const QList<DesignCode> codes = DesignBrain::compose(request, 8, 11);
        QCOMPARE(codes.size(), 8);
        QSet<QByteArray> documents;
        for (const DesignCode &c : codes) {
            QCOMPARE(c.kind, QStringLiteral("intro"));
            QCOMPARE(c.words.value("title"), QStringLiteral("JORV NEWS"));
            // Two pairs have to stay readable in every design: text on the background at 7 or
            // more, and ink on the accent at 4.5 or more.
            QVERIFY(contrastRatio(c.palette.value("text"), c.palette.value("bg")) >= 7);
            QVERIFY(contrastRatio(c.palette.value("ink"), c.palette.value("accent")) >= 4.5);
            const double hue = c.palette.value("accent").hslHueF() * 360;
            // Red lies on both sides of 0 on the hue circle, so the range is joined by "or": 350
            // passes through the second half and 10 through the first. The hue is printed on
            // failure because the bare condition would not show it.
            QVERIFY2(hue < 25 || hue > 335, qPrintable(QString::number(hue)));
            QVERIFY(c.isAnimated());
            bool moving = false;
            // isAnimated() is not enough here: at least one layer must have an entrance of its
            // own.
            for (const DesignCode::Layer &l : c.layers)
                moving = moving || !l.in.isNone();
            QVERIFY(moving);
            QVERIFY(c.name.startsWith(QStringLiteral("Energetic · ")));
            // The set keeps one copy of equal documents, so the size check after the loop fails as
            // soon as two of the eight designs are the same.
            documents.insert(bytesOf(c));
        }
        QCOMPARE(int(documents.size()), 8);
        // The same request and seed give the same designs; another seed others.
        const QList<DesignCode> again = DesignBrain::compose(request, 8, 11);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(bytesOf(again.at(i)), bytesOf(codes.at(i)));
        // One design is enough here: the first of seed 12 must already differ from the first of
        // seed 11.
        QVERIFY(bytesOf(DesignBrain::compose(request, 1, 12).first()) != bytesOf(codes.first()));
    }

    void lengths_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("length");
        QTest::newRow("fast intro") << "fast intro"
                                    << "intro" << 4.18;
        QTest::newRow("fast lower") << "fast lower"
                                    << "lower" << 5.02;
        QTest::newRow("slow intro") << "slow intro"
                                    << "intro" << 5.92;
        QTest::newRow("slow outro") << "slow outro"
                                    << "outro" << 7.10;
    }
    void lengths()
    {
        QFETCH(QString, words);
        QFETCH(QString, kind);
        QFETCH(double, length);
        const DesignCode c = DesignBrain::compose(DesignBrain::understand(words), 1, 5).first();
        QCOMPARE(c.kind, kind);
        // The expected lengths are given to two decimals, so the tolerance is half a hundredth of
        // a second.
        QVERIFY(std::abs(c.length - length) < 0.005);
    }

    void darkness()
    {
        DesignRequest black;
        black.kind = QStringLiteral("intro");
        black.colourNames = {QStringLiteral("black")};
        // The name and the colour are filled in by hand at the same position of two lists, as
        // understand() is not used here. The white request below copies the kind and replaces both
        // lists together.
        black.colours = {DesignBrain::colourOf(QStringLiteral("black"))};
        for (const DesignCode &c : DesignBrain::compose(black, 4, 9))
            QVERIFY(DesignRecipe::fromJson(c.recipe).dark);
        DesignRequest white = black;
        white.colourNames = {QStringLiteral("white")};
        white.colours = {DesignBrain::colourOf(QStringLiteral("white"))};
        for (const DesignCode &c : DesignBrain::compose(white, 4, 9).mid(0, 4)) {
            const DesignRecipe r = DesignRecipe::fromJson(c.recipe);
            QVERIFY(!r.dark);
        }
        // With no colour asked, a lower third is expected to be dark.
        DesignRequest lower;
        lower.kind = QStringLiteral("lower");
        QVERIFY(DesignRecipe::fromJson(DesignBrain::compose(lower, 1, 2).first().recipe).dark);
    }

    void sweepingBars()
    {
        const DesignCode c = DesignBrain::buildDesign(recipeFor(1));
        // This order is what the indices below stand on: 0 the background, 1 the bars, 2 the plate
        // in the background colour, 3 the title, 4 the sub.
        QCOMPARE(toolsOf(c), QStringList({"gradient", "rect", "rect", "text", "text"}));
        const DesignCode::Layer &bars = c.layers.at(1);
        // A single layer draws the three bars by repeating itself 44 px further down, which is why
        // the list above has two rects and not four.
        QCOMPARE(bars.settings.value("repeat").value, 3.0);
        QCOMPARE(bars.settings.value("stepy").value, 44.0);
        QCOMPARE(bars.settings.value("skew").value, -18.0);
        QCOMPARE(bars.in.move, QStringLiteral("slide"));
        QCOMPARE(bars.in.distance, 2300.0);
        QCOMPARE(bars.colour2, QStringLiteral("accent2"));
        QCOMPARE(c.layers.at(2).colour, QStringLiteral("bg"));
        QCOMPARE(c.layers.at(3).text, QStringLiteral("{title}"));
        QCOMPARE(c.layers.at(4).text, QStringLiteral("{sub}"));
        QCOMPARE(c.layers.at(4).in.move, QStringLiteral("fade"));
        QVERIFY(!c.layers.at(4).bold);
        DesignRecipe noSub = recipeFor(1);
        noSub.sub.clear();
        // An empty sub removes its layer altogether; no empty text layer is left behind. Five
        // layers become four.
        QCOMPARE(DesignBrain::buildDesign(noSub).layers.size(), 4);
        // A second build from an equal recipe must match byte for byte, so whatever is drawn at
        // random may depend on the recipe alone.
        QCOMPARE(bytesOf(DesignBrain::buildDesign(recipeFor(1))), bytesOf(c));
    }

    void headingLayers_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("mood");
        QTest::addColumn<QStringList>("tools");
        // Rows 0 with tech and with news differ by the dots layer alone: whether there are dots is
        // up to the mood, not to the layout. Luxury brings them to the ring below in the same way.
        QTest::newRow("centre stage, tech") << 0 << "tech" << QStringList{"gradient", "dots", "line", "text", "text"};
        QTest::newRow("centre stage, news") << 0 << "news" << QStringList{"gradient", "line", "text", "text"};
        QTest::newRow("ring") << 2 << "luxury" << QStringList{"gradient", "dots", "circle", "ring", "text", "text"};
        QTest::newRow("corners") << 3 << "energetic" << QStringList{"gradient", "frame", "text", "text"};
        QTest::newRow("stripes") << 4 << "tech" << QStringList{"gradient", "rect", "text", "text"};
        QTest::newRow("stack") << 5 << "calm" << QStringList{"gradient", "rect", "text", "text"};
        QTest::newRow("outro ring") << 15 << "news" << QStringList{"gradient", "circle", "ring", "text", "text"};
    }
    void headingLayers()
    {
        QFETCH(int, row);
        QFETCH(QString, mood);
        QFETCH(QStringList, tools);
        // The temporary byte array lives until the end of this statement and recipeFor copies the
        // characters into a QString, so the raw pointer does not outlive its data.
        const DesignCode c = DesignBrain::buildDesign(recipeFor(row, mood.toLatin1().constData()));
        QCOMPARE(toolsOf(c), tools);
        if (tools.contains("dots")) {
            // Where there are dots they come directly after the gradient, so index 1 holds for
            // each row of the table that has them.
            const DesignCode::Layer &dots = c.layers.at(1);
            QCOMPARE(dots.settings.value("count").value, mood == "tech" ? 70.0 : 45.0);
        }
    }

    void lowerAndTitleLayers_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("sub");
        QTest::addColumn<QStringList>("tools");
        QTest::newRow("bar") << 6 << true << QStringList{"rect", "text", "rect", "text", "rect"};
        // The sub takes a rect with it: five layers become three. Slant loses two in the same way,
        // and the tag line is left with its title text alone.
        QTest::newRow("bar, no sub") << 6 << false << QStringList{"rect", "text", "rect"};
        QTest::newRow("underline") << 7 << true << QStringList{"line", "text", "text"};
        QTest::newRow("plate") << 8 << true << QStringList{"gradient", "circle", "text", "text"};
        QTest::newRow("slant") << 9 << true << QStringList{"rect", "text", "rect", "text"};
        QTest::newRow("slant, no sub") << 9 << false << QStringList{"rect", "text"};
        QTest::newRow("rule") << 10 << true << QStringList{"rect", "rect", "text", "text"};
        QTest::newRow("brackets") << 11 << false << QStringList{"rect", "frame", "text"};
        QTest::newRow("centred") << 12 << true << QStringList{"line", "text", "text"};
        QTest::newRow("block") << 13 << true << QStringList{"rect", "text", "text"};
        QTest::newRow("tag line") << 14 << true << QStringList{"rect", "text", "text"};
        QTest::newRow("tag line, no sub") << 14 << false << QStringList{"text"};
    }
    void lowerAndTitleLayers()
    {
        QFETCH(int, row);
        QFETCH(bool, sub);
        QFETCH(QStringList, tools);
        DesignRecipe r = recipeFor(row, "corporate");
        // recipeFor fills in a sub each time, so the rows without one have to clear it.
        if (!sub)
            r.sub.clear();
        const DesignCode c = DesignBrain::buildDesign(r);
        QCOMPARE(toolsOf(c), tools);
        // This puts a demand on row 14 alone: its last layer must be a text, with or without a
        // sub. For other rows both sides are false.
        QCOMPARE(c.layers.last().tool == QLatin1String("text") && row == 14, row == 14);
    }

    void lowerThirdDetails()
    {
        // Plate never keeps shine or drift on its badge.
        for (quint32 seed = 1; seed < 60; ++seed) {
            // The loop comes from the seed, so one build would prove little and 59 seeds are
            // tried. Tech is a telling mood here, since drift is among the loops it offers and the
            // plate has to keep it off the badge.
            const DesignCode plate = DesignBrain::buildDesign(recipeFor(8, "tech", seed));
            const DesignCode::Loop &loop = plate.layers.at(1).loop;
            QVERIFY(loop.move != QLatin1String("shine") && loop.move != QLatin1String("drift"));
            if (loop.move == QLatin1String("pulse"))
                QCOMPARE(loop.amount, 0.08);
        }
        // Slant shows capitals and enters 0.08 s after its slabs.
        DesignRecipe slant = recipeFor(9, "calm");
        // The recipe asks for no capitals, so capitals in the result can come only from the layout
        // itself.
        slant.upper = false;
        const DesignCode s = DesignBrain::buildDesign(slant);
        QVERIFY(s.layers.at(1).upper && s.layers.at(3).upper);
        // Layer 0 is a slab and layer 1 the title on it. The title starts later but shares the
        // slab's exit, and it has no loop, so the text does not move away from its slab while both
        // are shown.
        QCOMPARE(s.layers.at(1).in.at, s.layers.at(0).in.at + 0.08);
        QCOMPARE(s.layers.at(1).out, s.layers.at(0).out);
        QVERIFY(s.layers.at(1).loop.isNone());
        // Brackets: 100 px high alone at y 878, 142 px with a sub and the title at 856.
        DesignRecipe alone = recipeFor(11, "corporate");
        alone.sub.clear();
        QCOMPARE(DesignBrain::buildDesign(alone).layers.at(0).settings.value("h").value, 100.0);
        const DesignCode both = DesignBrain::buildDesign(recipeFor(11, "corporate"));
        QCOMPARE(both.layers.at(0).settings.value("h").value, 142.0);
        // The height is stored in pixels but y as a fraction of the 1080 px frame height, so 856
        // becomes about 0.793. Layer 2 is the title, after the rect and the frame.
        QCOMPARE(both.layers.at(2).settings.value("y").value, 856.0 / 1080);
        // Sub lines in capitals for moods of wide tracking.
        QVERIFY(DesignBrain::buildDesign(recipeFor(7, "minimal")).layers.at(2).upper);
        QVERIFY(!DesignBrain::buildDesign(recipeFor(7, "corporate")).layers.at(2).upper);
        // Block rounds its corners for slow moods only.
        QCOMPARE(DesignBrain::buildDesign(recipeFor(13, "calm")).layers.at(0).settings.value("radius").value, 12.0);
        QCOMPARE(DesignBrain::buildDesign(recipeFor(13, "news")).layers.at(0).settings.value("radius").value, 0.0);
    }

    void cornersDropShine()
    {
        for (quint32 seed = 1; seed < 60; ++seed) {
            // Layer 1 is the frame of the corners layout. Its loop depends on the seed, hence the
            // many builds.
            const DesignCode c = DesignBrain::buildDesign(recipeFor(3, "energetic", seed));
            QVERIFY(c.layers.at(1).loop.move != QLatin1String("shine"));
        }
        // Outro rows draw exactly what the intro rows draw.
        DesignRecipe intro = recipeFor(3);
        DesignRecipe outro = recipeFor(16);
        // Only the layers are compared: the two recipes name different rows, so the whole
        // documents would not match.
        QCOMPARE(DesignBrain::buildDesign(outro).layers, DesignBrain::buildDesign(intro).layers);
    }

    void entrances()
    {
        LayoutContext c;
        MoodProfile mood = DesignBrain::moodProfile(QStringLiteral("corporate"));
        // The profile is a local copy, and the context holds a pointer to it, so each later change
        // of its moves is seen by the next call. A list with one entry leaves nothing to chance:
        // entryMove can pick only that move.
        mood.moves = {QStringLiteral("grow")};
        c.mood = &mood;
        c.timeUnit = 2;
        const DesignCode::Move grow = entryMove(c, 0.5, QStringLiteral("up"));
        // A text cannot be given "grow" as its entrance here: the move is replaced by a wipe.
        QCOMPARE(grow.move, QStringLiteral("wipe"));
        QCOMPARE(grow.dur, 1.2);
        mood.moves = {QStringLiteral("letters")};
        const DesignCode::Move letters = entryMove(c, 0, QStringLiteral("left"));
        QCOMPARE(letters.stagger, 0.07);
        // Letters are an entrance only; such a text leaves with a plain fade.
        QCOMPARE(exitMove(c, letters).move, QStringLiteral("fade"));
        mood.moves = {QStringLiteral("slide")};
        QCOMPARE(entryMove(c, 0, QStringLiteral("left")).distance, 120.0);
        // A 160 px title with ratio 2 gives a 48 px sub; ratio 1.333 is clamped to 64.
        c.recipe.titleFont = QStringLiteral("DejaVu Sans");
        c.title = QStringLiteral("A");
        // The ratio is drawn anew on each call, so the size is checked only when one of the two
        // known ratios comes up. Other ratios pass without a check.
        for (int i = 0; i < 20; ++i) {
            const TitleFit fit = fitTitle(c, 160, 1500);
            if (fit.ratio == 2.0)
                QCOMPARE(fit.subSize, 48.0);
            if (fit.ratio == 1.333)
                QCOMPARE(fit.subSize, 64.0);
        }
        // 200 wide letters are far too long for 1500 px even at 40 px, so the result shows the
        // floor: the title stops shrinking there although it still does not fit.
        c.title = QString(200, QLatin1Char('W'));
        QCOMPARE(fitTitle(c, 160, 1500).titleSize, 40.0);
    }

    void variations()
    {
        // A design without a recipe gives nothing to vary, so the result is empty even though
        // seven were asked for.
        QVERIFY(DesignBrain::composeLike(DesignCode(), 7, 1).isEmpty());
        DesignRequest r;
        r.kind = QStringLiteral("intro");
        r.title = QStringLiteral("JORV");
        const DesignCode chosen = DesignBrain::compose(r, 1, 4).first();
        const int row = DesignRecipe::fromJson(chosen.recipe).composer;
        const QList<DesignCode> like = DesignBrain::composeLike(chosen, 7, 21);
        QCOMPARE(like.size(), 7);
        // The first three variations stay on the chosen layout; the other four are free to use
        // another row, so nothing is asked of them here. Kind, mood and words must hold for all
        // seven.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(DesignRecipe::fromJson(like.at(i).recipe).composer, row);
        for (const DesignCode &c : like) {
            const DesignRecipe v = DesignRecipe::fromJson(c.recipe);
            QCOMPARE(v.kind, QStringLiteral("intro"));
            QCOMPARE(v.mood, DesignRecipe::fromJson(chosen.recipe).mood);
            QCOMPARE(c.words.value("title"), QStringLiteral("JORV"));
        }
        const QList<DesignCode> again = DesignBrain::composeLike(chosen, 7, 21);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(bytesOf(again.at(i)), bytesOf(like.at(i)));
    }

    void describe()
    {
        QCOMPARE(DesignBrain::describe(DesignRequest()),
                 QStringLiteral("No keywords found: every kind and style is tried."));
        const DesignRequest news = DesignBrain::understand(QStringLiteral("\"JORV NEWS\" red energetic intro"));
        // The parts come in a fixed order, kind, mood, colour, although the request named the
        // colour first.
        QCOMPARE(DesignBrain::describe(news),
                 QStringLiteral("Understood: intro, energetic, red. Words: \"JORV NEWS\""));
        DesignRequest subOnly;
        subOnly.sub = QStringLiteral("x");
        // A sub without a title is not reported as words.
        QVERIFY(!DesignBrain::describe(subOnly).contains(QStringLiteral("Words")));
        // Colour words are reported by the name of the colour they stand for: sky as light blue,
        // teal as turquoise. The parts after the commas become title and sub.
        const DesignRequest both = DesignBrain::understand(QStringLiteral("sky teal dark fast, X, Y"));
        QCOMPARE(DesignBrain::describe(both),
                 QStringLiteral("Understood: light blue, turquoise, dark, fast. Words: \"X\" / \"Y\""));
    }
};

QTEST_MAIN(TestDesignComposer)
#include "tst_designcomposer.moc"
