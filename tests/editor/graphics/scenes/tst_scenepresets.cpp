// The built-in scenes: ids, names, members, round trips and drawing.
#include "editor/graphics/scenes/scenepresets.h"

#include <QTest>

using namespace editor;

namespace {

// Gives the first element of the wanted kind, or an empty object when there is none. A number read
// from that empty object is 0, so a missing element fails the comparisons below instead of
// crashing them.
QJsonObject elementOf(const SceneDesign &s, const char *kind)
{
    for (const QJsonValue &e : s.elements)
        if (e.toObject().value(QStringLiteral("kind")).toString() == QLatin1String(kind))
            return e.toObject();
    return {};
}

} // namespace

// Qt Test runs the slots in the order declared and feeds a slot from its _data partner. builtOnce
// comes last because the scene it keeps is not taken back afterwards.
class TestScenePresets : public QObject
{
    Q_OBJECT

private slots:
    void list_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("elements");
        const char *rows[][2] = {{"scene-network", "Network tech"},
                                 {"scene-gold", "Gold signal"},
                                 {"scene-data", "Green data"},
                                 {"scene-alert", "Red alert"},
                                 {"scene-clean", "Clean light"},
                                 {"kinetic-cubes", "Think big"},
                                 {"kinetic-pillars", "Pillars"},
                                 {"kinetic-cylinder", "Motion in 3D"},
                                 {"kinetic-orbit", "Orbit"},
                                 {"kinetic-drum", "Keep rolling"},
                                 {"kinetic-tunnel", "Deeper"},
                                 {"kinetic-corridor", "Forward"},
                                 {"kinetic-sphere", "Round and round"},
                                 {"kinetic-ribbon", "Unroll"},
                                 {"kinetic-wave", "Momentum"},
                                 {"kinetic-tiles", "Shift"},
                                 {"kinetic-stack", "Repeat"}};
        // The row number doubles as the position in presets(), so a reordered preset list fails
        // here even if its contents are right.
        for (int i = 0; i < 17; ++i) {
            // Rows 0 to 3 expect 11 elements and row 4 expects 10. Row 8, kinetic-orbit, has 3,
            // and the remaining kinetic rows have 2.
            const int elements = i < 4 ? 11 : (i == 4 ? 10 : (i == 8 ? 3 : 2));
            QTest::newRow(rows[i][0]) << i << rows[i][0] << rows[i][1] << elements;
        }
    }
    void list()
    {
        QFETCH(int, index);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, elements);
        const QList<SceneDesign> presets = SceneDesign::presets();
        // QCOMPARE leaves the slot on failure, so at(index) below is reached only with a list long
        // enough for the index.
        QCOMPARE(presets.size(), 17);
        const SceneDesign &s = presets.at(index);
        QCOMPARE(s.id, id);
        QCOMPARE(s.name, name);
        QCOMPARE(s.length, 8.0);
        QCOMPARE(int(s.elements.size()), elements);
        QVERIFY(s.logo.isEmpty() && s.font.isEmpty());
        QCOMPARE(s.isKinetic(), index >= 5);
        QCOMPARE(SceneDesign::find(id)->id, id);
        // Every preset comes back unchanged through its JSON.
        QCOMPARE(SceneDesign::fromJson(s.toJson()).toJson(), s.toJson());
        if (index < 5) {
            QCOMPARE(s.camera.value(QStringLiteral("dur")).toDouble(), index == 4 ? 5.4 : 4.6);
            // Only row 4, scene-clean, goes without a glitch element; it is also the row with one
            // element fewer.
            QCOMPARE(elementOf(s, "glitch").isEmpty(), index == 4);
        }
        // kinetic-tiles is the one kinetic preset on a light background, with a weaker vignette to
        // match.
        const bool light = id == QLatin1String("kinetic-tiles");
        if (index >= 5) {
            QCOMPARE(s.colour(QStringLiteral("bg")), light ? QColor(242, 241, 236) : QColor(6, 6, 7));
            QCOMPARE(elementOf(s, "background").value(QStringLiteral("vignette")).toDouble(), light ? 0.18 : 0.55);
        }
        // Drawn at 3 s, every preset shows something.
        const QImage picture = SceneDesign::preview(s, QSize(192, 108), 3, 0);
        // The top left pixel is the reference, and both loops stop at the first pixel that
        // differs. A picture of one flat colour fails, whatever that colour is.
        bool shown = false;
        for (int y = 0; y < picture.height() && !shown; ++y)
            for (int x = 0; x < picture.width() && !shown; ++x)
                shown = picture.pixel(x, y) != picture.pixel(0, 0);
        QVERIFY(shown);
    }

    // The rows follow one factor per scene: 0.8 for gold, 1.1 for data, 0.45 for clean and 1 for
    // network. Counts are the network's times that factor with the fraction dropped, so gold bokeh
    // is 46 * 0.8 = 36.8, giving 36, and clean hud is 30 * 0.45 = 13.5, giving 13.
    void intensities_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("bokeh");
        QTest::addColumn<int>("streaks");
        QTest::addColumn<int>("hud");
        QTest::addColumn<double>("grid");
        QTest::newRow("gold") << "scene-gold" << 36 << 5 << 24 << 0.55 * 0.8;
        QTest::newRow("data") << "scene-data" << 50 << 7 << 33 << 0.55 * 1.1;
        QTest::newRow("clean") << "scene-clean" << 20 << 3 << 13 << 0.55 * 0.45;
        QTest::newRow("network") << "scene-network" << 46 << 7 << 30 << 0.55;
    }
    void intensities()
    {
        QFETCH(QString, id);
        QFETCH(int, bokeh);
        QFETCH(int, streaks);
        QFETCH(int, hud);
        QFETCH(double, grid);
        const SceneDesign s = *SceneDesign::find(id);
        QCOMPARE(elementOf(s, "bokeh").value(QStringLiteral("count")).toDouble(), double(bokeh));
        QCOMPARE(elementOf(s, "streaks").value(QStringLiteral("count")).toDouble(), double(streaks));
        QCOMPARE(elementOf(s, "hud").value(QStringLiteral("count")).toDouble(), double(hud));
        // QCOMPARE allows doubles a tiny relative difference, so the opacity need not be
        // multiplied in the same order as in the table.
        QCOMPARE(elementOf(s, "grid").value(QStringLiteral("opacity")).toDouble(), grid);
    }

    void orbit()
    {
        const SceneDesign s = *SceneDesign::find(QStringLiteral("kinetic-orbit"));
        QCOMPARE(s.words.value(QStringLiteral("title")), QStringLiteral("ORBIT"));
        QCOMPARE(s.words.value(QStringLiteral("sub")), QStringLiteral("ALL AROUND THE WORD"));
        // The positions matter here, not just the presence: the word has to come before the ring
        // in the list.
        QCOMPARE(s.elements.at(1).toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("word"));
        QCOMPARE(s.elements.at(2).toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("ring"));
    }

    void builtOnce()
    {
        const QList<SceneDesign> a = SceneDesign::presets();
        const QList<SceneDesign> b = SceneDesign::presets();
        // Equal data pointers show that both calls share one list, since a rebuilt list would have
        // its own storage. constData() is needed because it does not detach a shared QList.
        QCOMPARE(a.constData(), b.constData());
        // A kept scene with a preset's id hides the preset.
        SceneDesign mine = a.first();
        // mine is a copy, so renaming it leaves the preset list alone, which the last line checks.
        mine.name = QStringLiteral("Mine");
        SceneDesign::keep(mine);
        // find() has to prefer the kept scene, while presets() goes on returning the built-in one
        // under the same id.
        QCOMPARE(SceneDesign::find(QStringLiteral("scene-network"))->name, QStringLiteral("Mine"));
        QCOMPARE(SceneDesign::presets().first().name, QStringLiteral("Network tech"));
    }
};

QTEST_MAIN(TestScenePresets)
#include "tst_scenepresets.moc"
