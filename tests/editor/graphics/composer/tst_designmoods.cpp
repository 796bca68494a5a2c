// Moods, the contrast arithmetic, palettes and the font choice of the composer.
#include "editor/graphics/composer/designbrain.h"

#include <QFontDatabase>
#include <QTest>

#include <cmath>

using namespace editor;

// Checks the parts that composed designs are built from: the random generator, the mood table, the
// contrast and colour arithmetic, the palette and the choice of a font. The palette tests go from
// general to special: first limits that hold for many hues, then the second colour, then colours
// the user asked for. The font test depends on what is installed and watches the generator's state
// to count draws. The declaration below lets QColor be a column type in the test tables.
Q_DECLARE_METATYPE(QColor)

class TestDesignMoods : public QObject
{
    Q_OBJECT

private slots:
    void generator()
    {
        std::mt19937 random;
        std::mt19937::result_type value = 0;
        // The 10000th value of a default-seeded mt19937 is fixed by the C++ standard. Designs are
        // to be repeatable from their seed, which rests on this sequence being the same
        // everywhere.
        for (int i = 0; i < 10000; ++i)
            value = random();
        QCOMPARE(quint32(value), 4123659995u);
    }

    void moods()
    {
        const QList<MoodProfile> &list = DesignBrain::moodProfiles();
        QCOMPARE(list.size(), 11);
        QStringList names;
        for (const MoodProfile &m : list)
            names << m.name;
        QCOMPARE(names,
                 QStringList({"energetic", "calm", "luxury", "corporate", "news", "sport", "tech", "playful", "minimal",
                              "elegant", "retro"}));
        // Names are matched by exact case: "Tech" is unknown and falls back to energetic, the
        // first profile of the list.
        QCOMPARE(DesignBrain::moodProfile(QStringLiteral("Tech")).name, QStringLiteral("energetic"));
        const MoodProfile &tech = DesignBrain::moodProfile(QStringLiteral("tech"));
        QCOMPARE(tech.darkChance, 1.0);
        QCOMPARE(tech.titleFonts.first(), QStringLiteral("Consolas"));
        QCOMPARE(tech.loops, QStringList({"shimmer", "drift"}));
        QVERIFY(tech.dots && !tech.slant);
        QVERIFY(DesignBrain::moodProfile(QStringLiteral("news")).loops.isEmpty());
        QCOMPARE(DesignBrain::moodProfile(QStringLiteral("retro")).hues, QList<int>({20, 40, 175, 330}));
    }

    void contrast()
    {
        // The ratio is (lighter + 0.05) / (darker + 0.05), so black and white give 1.05 / 0.05 =
        // 21, the largest value possible, and equal colours give 1. The order of the arguments
        // must not matter.
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(QColor(12, 200, 90), QColor(12, 200, 90)), 1.0);
        QCOMPARE(contrastRatio(Qt::white, QColor(0, 0, 255)), contrastRatio(QColor(0, 0, 255), Qt::white));
        // Luminance is not linear: 128 / 255 is about 0.502, but after the sRGB curve the grey has
        // only about 0.216.
        QVERIFY(std::abs(relativeLuminance(QColor(128, 128, 128)) - 0.2158605) < 1e-6);
        // Hues wrap round the circle, so -30 is 330, while a lightness above 1 is cut to 1, which
        // is white for any hue.
        QCOMPARE(hslColour(-30, 0.8, 0.5).rgb(), hslColour(330, 0.8, 0.5).rgb());
        QCOMPARE(hslColour(10, 0.5, 1.3).rgb(), QColor(255, 255, 255).rgb());
        QCOMPARE(readableOn(Qt::black), QColor(255, 255, 255));
        QVERIFY(readableOn(QColor(250, 250, 250)) != QColor(255, 255, 255));
    }

    void palettes_data()
    {
        QTest::addColumn<double>("hue");
        QTest::addColumn<QString>("harmony");
        QTest::addColumn<bool>("dark");
        // Six hues, five harmonies and both backgrounds make 60 rows, so the contrast limits are
        // tested on bases that differ much in brightness at equal lightness.
        for (const int hue : {0, 42, 100, 185, 300, 355})
            for (const char *h : {"complementary", "triad", "split", "analogous", "mono"})
                for (const bool dark : {true, false})
                    QTest::addRow("%d %s %s", hue, h, dark ? "dark" : "light")
                        << double(hue) << QString::fromLatin1(h) << dark;
    }
    void palettes()
    {
        QFETCH(double, hue);
        QFETCH(QString, harmony);
        QFETCH(bool, dark);
        const QMap<QString, QColor> p = DesignBrain::palette(hue, 0.85, harmony, dark, QColor(), QColor());
        // QMap returns its keys sorted, so the list has to be in alphabetical order. A new palette
        // entry must be added here too.
        QCOMPARE(p.keys(), QStringList({"accent", "accent2", "bg", "glass", "ink", "ink2", "soft", "text"}));
        QVERIFY(contrastRatio(p.value("text"), p.value("bg")) >= 7);
        QVERIFY(contrastRatio(p.value("ink"), p.value("accent")) >= 4.5);
        QCOMPARE(p.value("glass").alphaF(), 0.82f);
        // rgb() leaves the alpha out, so this compares the colour alone: glass is the background
        // colour made partly transparent.
        QCOMPARE(p.value("glass").rgb(), p.value("bg").rgb());
    }

    void secondColours()
    {
        // Mono: the base hue, paler when dark and deeper when light.
        const QColor paler = DesignBrain::palette(200, 0.8, "mono", true, {}, {}).value("accent2");
        // The tolerances in this test leave room for rounding when a colour is stored and
        // converted back.
        QVERIFY(std::abs(paler.lightnessF() - 0.8) < 0.01);
        const QColor deeper = DesignBrain::palette(200, 0.8, "mono", false, {}, {}).value("accent2");
        QVERIFY(std::abs(deeper.lightnessF() - 0.28) < 0.01);
        // Split of 300 lands in the band both ways: the mono form.
        QCOMPARE(DesignBrain::palette(300, 0.8, "split", true, {}, {}).value("accent2"),
                 DesignBrain::palette(300, 0.8, "mono", true, {}, {}).value("accent2"));
        // A green base keeps its own second hue.
        const QColor green = DesignBrain::palette(100, 0.8, "triad", true, {}, {}).value("accent2");
        // 100 + 120 = 220, used as it is.
        QVERIFY(std::abs(green.hslHueF() * 360 - 220) < 1.5);
        // 0 + 120 is in the band: flipped to -120 (240).
        const QColor flipped = DesignBrain::palette(0, 0.8, "triad", true, {}, {}).value("accent2");
        QVERIFY(std::abs(flipped.hslHueF() * 360 - 240) < 1.5);
    }

    void askedColours_data()
    {
        QTest::addColumn<QColor>("fixed");
        QTest::newRow("white") << QColor(255, 255, 255);
        QTest::newRow("black") << QColor(0, 0, 0);
        QTest::newRow("silver") << QColor(192, 192, 192);
    }
    void askedColours()
    {
        QFETCH(QColor, fixed);
        const QMap<QString, QColor> p = DesignBrain::palette(210, 0.3, "complementary", true, fixed, QColor());
        // White, black and silver have no hue to build a palette on. Such a colour is therefore
        // used unchanged as the second accent, and the main accent keeps the base hue of 210.
        QCOMPARE(p.value("accent2"), fixed);
        const QColor accent = p.value("accent");
        QVERIFY(std::abs(accent.hslHueF() * 360 - 210) < 1.5);
        // The palette was asked for with a saturation of 0.3, yet the accent must reach at least
        // 0.45, so that there is a clear colour beside the grey one.
        QVERIFY(accent.hslSaturationF() >= 0.45);
        const QColor second(10, 200, 30);
        // With two asked colours the colourless one still takes the accent2 place, ahead of the
        // green.
        QCOMPARE(DesignBrain::palette(210, 0.3, "complementary", true, fixed, second).value("accent2"), fixed);
        // A fixed red keeps a red hue whatever the steps do.
        const QColor red = DesignBrain::palette(200, 0.88, "triad", true, QColor(220, 20, 30), {}).value("accent");
        const double hue = red.hslHueF() * 360;
        QVERIFY(hue < 25 || hue > 335);
    }

    void fonts()
    {
        QVERIFY(!DesignBrain::fontFits(QStringLiteral("No Such Family"), QStringLiteral("abc")));
        const QString dejavu = QStringLiteral("DejaVu Sans");
        // QSKIP leaves the function, so all checks below run only where this font exists. The
        // check of an unknown family above needs no font and runs everywhere.
        if (!QFontDatabase::families().contains(dejavu))
            QSKIP("DejaVu Sans is not installed");
        QVERIFY(DesignBrain::fontFits(dejavu, QStringLiteral("JORV 24")));
        QVERIFY(DesignBrain::fontFits(dejavu, QString::fromUtf8("Новости")));
        QVERIFY(DesignBrain::fontFits(dejavu, QString::fromUtf8("Լուրեր")));
        // Nothing asked is installed: the fallback families, or "Segoe UI" without a draw.
        std::mt19937 random(5489u);
        // pickFont advances the generator it is given. The copy holds the state from before the
        // call, so comparing the next values of both tells whether anything was drawn.
        std::mt19937 copy = random;
        const QString picked = DesignBrain::pickFont({QStringLiteral("Nope One"), QStringLiteral("Nope Two")},
                                                     QStringLiteral("abc"), random);
        const QStringList fallbacks{"Segoe UI", "Sylfaen", "Arial", "Tahoma"};
        QVERIFY(fallbacks.contains(picked));
        bool anyInstalled = false;
        // The same text as in the call above is used, so this answers the question pickFont had to
        // answer: does one of the fallbacks fit?
        for (const QString &f : fallbacks)
            anyInstalled = anyInstalled || DesignBrain::fontFits(f, QStringLiteral("abc"));
        if (!anyInstalled)
            QCOMPARE(random(), copy());
        // One installed family: one draw, that family.
        std::mt19937 again(5489u);
        std::mt19937 before = again;
        QCOMPARE(DesignBrain::pickFont({QStringLiteral("Nope"), dejavu}, QString::fromUtf8("Լուրեր"), again), dejavu);
        // The old state is moved on by one step. If the next values then agree, pickFont made
        // exactly one draw, even with a single family to choose from. More or fewer draws would
        // shift what is drawn later from the same seed.
        before();
        QCOMPARE(again(), before());
    }
};

QTEST_MAIN(TestDesignMoods)
#include "tst_designmoods.moc"
