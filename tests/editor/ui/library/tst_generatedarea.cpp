// Generated clips on their own: an undo area and stub host callbacks stand
// in for the window and its timeline.
#include "editor/ui/library/generatedarea.h"
#include "tests/editor/ui/areastubs.h"

#include "editor/effects/particles/particles.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/library/catalogue.h"
#include "editor/library/catalogueinstaller.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/library/mydesigns.h"
#include "editor/library/myeffects.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/renderoverstill.h"

#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace editor;

namespace {

// The area with a recording host around it. The base class supplies context, undo and notices and
// is built first, so the area can take them in its initialiser. The callbacks capture this, so a
// Stubs object must stay where it was made.
struct Stubs : AreaStubs
{
    // Both read and written by the area through its host callbacks: the test sees here which clip
    // the area selected, and could set a selection for it to work on.
    QSet<int32_t> selected;
    qint64 playhead = 0;
    int effectsShown = 0;
    QStringList looks;
    // The order of the callbacks matters, as they are passed by position: after the first,
    // playhead, get selection, set selection, show the effects, and take a look by id.
    GeneratedArea area{GeneratedArea::Services{context.get(), &undo},
                       GeneratedArea::Host{[] { return true; }, [this] { return playhead; }, [this] { return selected; },
                                           [this](const QSet<int32_t> &clips) { selected = clips; },
                                           [this] { ++effectsShown; },
                                           [this](const QString &id) { looks.append(id); }}};
};

} // namespace

class TstGeneratedArea : public QObject
{
    Q_OBJECT
private slots:
    void drawingClipTakesTheStrokes();
    void lookPackGoesToTheEffectControls();
    void motionPackDrawsTheKindOfItsPlace_data();
    void motionPackDrawsTheKindOfItsPlace();
    void shopPackDrawsAsItsKind();
    void particleKindsShowInTheRender_data();
    void particleKindsShowInTheRender();
    void designFilesOpen();
    void sceneFilesOpen();
};

void TstGeneratedArea::drawingClipTakesTheStrokes()
{
    Stubs s;
    s.area.addGenerator(QStringLiteral("drawing"), 0);
    QCOMPARE(s.notices.last(), QStringLiteral("New drawing"));
    QCOMPARE(s.selected.size(), 1);
    QCOMPARE(s.effectsShown, 1);
    const int32_t id = *s.selected.cbegin();
    QCOMPARE(s.area.drawingClipAt(0), id);

    // The stroke names no tool, yet the notice below says Pen: that is the default.
    s.area.addDrawing(QJsonObject{{QStringLiteral("points"), QJsonArray{0.5, 0.5, 0.52, 0.52}}});
    QCOMPARE(s.undo.project().clip(id)->fx->drawing.strokes.size(), 1);
    QCOMPARE(s.notices.last(), QStringLiteral("Draw: Pen"));
    // One undo step for the new clip and one for the stroke, so the two can be undone separately.
    QCOMPARE(s.undo.history().undoCount(), 2);

    s.area.eraseDrawing(QPointF(0.9, 0.1), 0.01, true); // hits nothing: no step
    QCOMPARE(s.undo.history().undoCount(), 2);
    QCOMPARE(s.undo.project().clip(id)->fx->drawing.strokes.size(), 1);
}

void TstGeneratedArea::lookPackGoesToTheEffectControls()
{
    Stubs s;
    // An id that matches no installed pack is not dropped: it goes on to the host with "pack:" in
    // front, and the project gets no clip.
    s.area.applyLibraryItem(QStringLiteral("no-such-pack"));
    QCOMPARE(s.looks, QStringList{QStringLiteral("pack:no-such-pack")});
    QVERIFY(s.undo.project().clips.isEmpty());
}

void TstGeneratedArea::motionPackDrawsTheKindOfItsPlace_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("kind"); // -1: the first of the category plus the place
    QTest::newRow("first of a category") << 1 << 0 << -1;
    QTest::newRow("third of a category") << 1 << 2 << -1;
    QTest::newRow("a Marketplace category") << 15 << 1 << -1;
    // A place the category does not have: the pack's own settings stand.
    QTest::newRow("a place past the category") << 1 << 999 << 3;
}

void TstGeneratedArea::motionPackDrawsTheKindOfItsPlace()
{
    QFETCH(int, category);
    QFETCH(int, place);
    QFETCH(int, kind);
    // Rows with -1 work out the expected kind here. kindsIn returns how many kinds the category
    // has and writes the first one's number to first, so place 2 expects first + 2. The place must
    // be below the count, or the sum would land in another category.
    if (kind < 0) {
        int first = 0;
        QVERIFY(place < MotionGraphics::kindsIn(category, &first));
        kind = first + place;
    }
    Stubs s;
    const QString folder = s.dir.subdir(QStringLiteral("My effects"));
    // The library is set up before the pack is written, so applying has to find a file that came
    // later.
    s.context->setMyEffects(MyEffects::at(folder));
    // Like the shop's packs: the graphic is named by category and place only.
    EffectPack pack;
    pack.id = QStringLiteral("shop:motion");
    pack.name = QStringLiteral("City opener");
    pack.kind = QStringLiteral("motion");
    pack.motionCategory = category;
    pack.motionVariant = place;
    pack.video = true;
    pack.length = 50;
    // The pack's own setting. It decides the kind only where category and place lead nowhere, as
    // in the row with place 999, which expects 3.
    pack.anim.overlay = 3;
    QString why;
    QVERIFY2(pack.write(QDir(folder).filePath(EffectPack::fileNameFor(pack.id, folder)), nullptr, &why),
             qPrintable(why));

    // Away from 0, so that a clip put at the start of the timeline instead of at the playhead
    // would be noticed.
    s.playhead = 10;
    s.area.applyLibraryItem(pack.id);
    QCOMPARE(s.notices.last(), QStringLiteral("New motion graphic: City opener"));
    QCOMPARE(s.selected.size(), 1);
    const Clip *clip = s.undo.project().clip(*s.selected.cbegin());
    QVERIFY(clip);
    // The generator's name sits on the media, while the kind within it sits on the clip as
    // overlay.
    QCOMPARE(s.undo.project().mediaById(clip->media)->generator, QStringLiteral("motion"));
    QCOMPARE(clip->fx->overlay, kind);
    QCOMPARE(clip->start, qint64(10));
    QCOMPARE(clip->length, qint64(50));
    QVERIFY(s.undo.project().checkConsistency());
}

void TstGeneratedArea::shopPackDrawsAsItsKind()
{
    // "Lantern · warm" installed from the shop names only a motion graphic's place.
    Stubs s;
    const QString data = s.dir.path();
    CatalogueEntry lantern;
    for (const CatalogueEntry &e : builtInTestCatalogue())
        if (e.id == QLatin1String("jorv-lantern"))
            lantern = e;
    // The loop leaves the entry empty when the id is not in the catalogue; this stops the test
    // before it tries to install nothing.
    QVERIFY(!lantern.id.isEmpty());
    QString why;
    QVERIFY2(installCatalogueEntry(lantern, CatalogueSource::folder(marketplaceTestFolder(data)), data, nullptr, &why),
             qPrintable(why));
    // Installing puts the packs into the effects folder below the data folder, so the library is
    // opened there, after the installation.
    s.context->setMyEffects(MyEffects::at(QDir(data).filePath(QStringLiteral("effects"))));
    std::optional<EffectPack> warm;
    for (const EffectPack &p : s.context->myEffects()->installed())
        if (p.name == QStringLiteral("Lantern · warm"))
            warm = p;
    QVERIFY(warm);
    int first = 0;
    MotionGraphics::kindsIn(warm->motionCategory, &first);
    // The same sum of first kind and place that the area has to arrive at by itself.
    const int kind = first + warm->motionVariant;

    s.area.applyLibraryItem(warm->id);
    // A copy, not a reference: it is rendered again after the uninstall and must still be the
    // project as it was now.
    const Project applied = s.undo.project();
    QCOMPARE(applied.clips.size(), 1);
    const Clip &clip = applied.clips.at(0);
    // As long as the kind itself, not one frame.
    QCOMPARE(clip.length, qint64(std::llround(MotionGraphics::seconds(kind) * applied.fps)));

    // It draws what the kind draws when added by itself, and draws something.
    Stubs plain;
    // A second, separate project with the same kind added directly. Its middle frame must equal
    // the pack's pixel for pixel.
    plain.area.addGenerator(QStringLiteral("motion"), kind);
    const qint64 middle = clip.length / 2;
    const QImage shown = testsupport::renderedByProgram(s.dir, applied, middle);
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, testsupport::renderedByProgram(s.dir, plain.undo.project(), middle));
    // Two black frames would be equal as well, so the picture must also show something. Every
    // fourth pixel each way is sampled, and each one brighter than 40 adds one to the count.
    int lit = 0;
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
            lit += qGray(shown.pixel(x, y)) > 40;
    QVERIFY2(lit > 50, qPrintable(QString::number(lit)));

    // Uninstalled, the pack leaves My effects; the clip made with it lacks nothing.
    QStringList names;
    QVERIFY2(uninstallCatalogueEntry(lantern, data, &names, &why), qPrintable(why));
    QCOMPARE(names.size(), 2);
    QVERIFY(!s.context->myEffects()->find(warm->id));
    // The pack's file is gone by now, so an equal picture shows that the clip carries all it needs
    // for drawing.
    QCOMPARE(testsupport::renderedByProgram(s.dir, applied, middle), shown);
}

void TstGeneratedArea::particleKindsShowInTheRender_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pack");
    // Each kind gets two rows, one for each way of choosing it by number; the packs follow below
    // and are matched by name.
    for (int k = 0; k < particleKindCount(); ++k) {
        const char *name = particlePresets().at(k).name;
        QTest::addRow("Kind list: %s", name) << QStringLiteral("kind list") << k << QString();
        QTest::addRow("library, no clip: %s", name) << QStringLiteral("library") << k << QString();
    }
    const struct
    {
        const char *pack;
        const char *kind;
    } packs[] = {{"snow", "Snow"},       {"rain", "Rain"},       {"sparks", "Sparks"},  {"confetti", "Confetti"},
                 {"dust", "Dust"},       {"bubbles", "Bubbles"}, {"embers", "Embers"},  {"stars", "Stars"},
                 {"leaves", "Leaves"},   {"hearts", "Hearts"}};
    for (const auto &row : packs) {
        // Stays -1 if no preset has that name, and the test then fails at its first check instead
        // of using a wrong kind.
        int kind = -1;
        for (int k = 0; k < particleKindCount(); ++k)
            if (qstrcmp(particlePresets().at(k).name, row.kind) == 0)
                kind = k;
        QTest::addRow("pack %s", row.pack) << QStringLiteral("pack") << kind << QStringLiteral("jorv:particles-") + QLatin1String(row.pack);
    }
}

// A particle clip made each way the user chooses a kind shows that kind in
// the rendered frame: particles inside the picture, in the kind's colours.
void TstGeneratedArea::particleKindsShowInTheRender()
{
    QFETCH(QString, way);
    QFETCH(int, kind);
    QFETCH(QString, pack);
    QVERIFY(kind >= 0);
    Stubs s;
    EffectControls panel;
    panel.setContext(s.context);
    // Joins panel and area: without a clip to change, the panel only asks for a generator, and the
    // area is what adds it. The panel is declared after s, so it is destroyed first and the
    // reference stays valid.
    QObject::connect(&panel, &EffectControls::addGeneratorRequested, &panel,
                     [&s](const QString &kind, int variant) { s.area.addGenerator(kind, variant); });
    Project made;
    if (way == QLatin1String("kind list")) {
        // A particles clip as an older project holds it: the generic emitter.
        Project p = s.undo.project();
        Media m;
        m.generator = QStringLiteral("particles");
        m.hasVideo = true;
        const int32_t clip = testsupport::put(p, p.addMedia(m), testsupport::V1, 0, 125);
        // Set up before the project is loaded, so an edit sent merely by loading would make the
        // count below 2 instead of 1.
        QSignalSpy edits(&panel, &EffectControls::changed);
        panel.setProject(p, {clip});
        auto *kinds = panel.findChild<QComboBox *>(QStringLiteral("particlesKind"));
        QVERIFY(kinds);
        kinds->setCurrentIndex(kind);
        // Setting the index from code does not count as the user's choice, so activated is emitted
        // by hand.
        emit kinds->activated(kind);
        QCOMPARE(edits.size(), 1);
        // The panel does not write to the undo area here: the edited project travels as the
        // signal's first argument.
        made = edits.last().at(0).value<Project>();
    } else {
        // Nothing is selected, so choosing a kind has to add a clip, not change one.
        panel.setProject(s.undo.project(), {});
        if (way == QLatin1String("library"))
            panel.activateLibraryItem(QStringLiteral("particles:%1").arg(kind));
        else
            s.area.applyLibraryItem(pack);
        made = s.undo.project();
    }
    QCOMPARE(made.clips.size(), 1);
    const Clip &clip = made.clips.first();
    QCOMPARE(made.mediaById(clip.media)->generator, QStringLiteral("particles"));
    QCOMPARE(clip.start, qint64(0));

    // 2.4 s in; the burst of an explosion has faded by then.
    const ParticleKind &row = particlePresets().at(kind);
    // Multiplied before dividing, as 3 / 4 in whole numbers would be 0. At 25 frames a second a
    // burst is looked at in frame 18 and other kinds in frame 60.
    const qint64 frame = row.burst ? made.fps * 3 / 4 : made.fps * 12 / 5;
    const QImage shown = testsupport::renderedByProgram(s.dir, made, frame);
    QVERIFY(!shown.isNull());
    // Over black every lit point is the kind's colour scaled by its cover,
    // where particles overlap, a mix of them; a point counts as the kind's
    // when its colour points the way one of the kind's colours does.
    int lit = 0, theKinds = 0;
    for (int y = 1; y < shown.height(); y += 3) {
        for (int x = 1; x < shown.width(); x += 3) {
            const QRgb c = shown.pixel(x, y);
            // Leaves out the background and nearly black points, whose colour says little. It also
            // keeps n above zero for the division below.
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 24)
                continue;
            ++lit;
            const double n = std::hypot(qRed(c), qGreen(c), qBlue(c));
            for (const QRgb want : row.colours) {
                const double w = std::hypot(qRed(want), qGreen(want), qBlue(want));
                // The cosine of the angle between the two colours as vectors, which ignores
                // brightness: (100, 50, 0) against (200, 100, 0) gives 1. The limit of 0.99 allows
                // about 8 degrees.
                const double cosine = (qRed(c) * qRed(want) + qGreen(c) * qGreen(want) + qBlue(c) * qBlue(want)) / (n * w);
                if (cosine > 0.99) {
                    ++theKinds;
                    // A point close to several of the kind's colours must still count once, or
                    // theKinds could exceed lit.
                    break;
                }
            }
        }
    }
    QVERIFY2(lit >= 40, qPrintable(QString::number(lit)));
    // At least half of the lit points must match; the rest may be mixtures where particles
    // overlap. With 40 lit points, 20 are enough.
    QVERIFY2(theKinds * 2 >= lit, qPrintable(QStringLiteral("%1 of %2").arg(theKinds).arg(lit)));
}

void TstGeneratedArea::designFilesOpen()
{
    Stubs s;
    const int fps = s.undo.project().fps;
    DesignCode code;
    code.name = QStringLiteral("Card");
    code.length = 3;
    DesignCode::Layer layer;
    layer.tool = QStringLiteral("hexagon");
    code.layers = {layer};
    const QString codePath = s.dir.filePath(QStringLiteral("card.jvcode"));
    QVERIFY(DesignCode::save(code, codePath, nullptr));
    QString status;
    // An unknown tool does not stop the file from opening: the call succeeds, the clip is made,
    // and the status names the layer that was not understood.
    QVERIFY(s.area.openDesignFile(codePath, &status));
    QCOMPARE(status, QStringLiteral("card.jvcode: Layer 1: the tool \"hexagon\" is not known."));
    const Clip *clip = s.undo.project().clip(*s.selected.cbegin());
    QVERIFY(clip);
    // The length in the file is in seconds, the clip's in frames, so 3 becomes 3 * fps.
    QCOMPARE(clip->length, int64_t(3) * fps);
    QCOMPARE(DesignCode::fromJson(clip->fx->designCode).name, QStringLiteral("Card"));
    // A text design goes into My designs once, under one id, however often it is opened.
    s.context->setMyDesigns(std::make_shared<MyDesigns>(s.dir.filePath(QStringLiteral("designs"))));
    TextDesign design = TextDesign::builtInTable().at(3);
    const QString designPath = s.dir.filePath(QStringLiteral("look.jvbps"));
    QVERIFY(TextDesign::write(design, designPath, nullptr));
    QVERIFY(s.area.openDesignFile(designPath, &status));
    // The second opening has to find the design from the first one, so the list below still has
    // one entry.
    QVERIFY(s.area.openDesignFile(designPath, &status));
    QCOMPARE(status, QStringLiteral("The text design Neon pink is in My designs"));
    QCOMPARE(s.context->myDesigns()->designs().size(), 1);
    // Here the call does fail, and the same status string carries the reason.
    QVERIFY(!s.area.openDesignFile(s.dir.filePath(QStringLiteral("missing.jvcode")), &status));
    QCOMPARE(status, QStringLiteral("missing.jvcode: The file could not be read."));
}

void TstGeneratedArea::sceneFilesOpen()
{
    Stubs s;
    const int fps = s.undo.project().fps;
    const QString path = s.dir.filePath(QStringLiteral("show.jvscene"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One element that is known and one that is not: the scene must open with the title and report
    // the laser.
    f.write(R"({"format":"jorv-scene","name":"Show","length":6,"elements":[{"kind":"title"},{"kind":"laser"}]})");
    f.close();
    QString status;
    QVERIFY(s.area.openDesignFile(path, &status));
    QCOMPARE(status, QStringLiteral("show.jvscene: Unknown element: laser"));
    QCOMPARE(s.notices.last(), QStringLiteral("New 3D scene: Show"));
    const Clip *clip = s.undo.project().clip(*s.selected.cbegin());
    QVERIFY(clip);
    QCOMPARE(clip->length, int64_t(6) * fps);
    const SceneDesign placed = SceneDesign::fromJson(clip->fx->scene);
    QCOMPARE(placed.name, QStringLiteral("Show"));
    // The file gives no id, so opening it has to assign one, marked by this prefix.
    QVERIFY(placed.id.startsWith(QLatin1String("file-")));
    // The opened scene is kept for the library under its id.
    QCOMPARE(SceneDesign::all().first().id, placed.id);
    // Scenes report an unreadable file in their own words, with the full path after the file name,
    // unlike the design code above.
    QVERIFY(!s.area.openDesignFile(s.dir.filePath(QStringLiteral("missing.jvscene")), &status));
    QCOMPARE(status,
             QStringLiteral("missing.jvscene: The file cannot be read: %1")
                 .arg(s.dir.filePath(QStringLiteral("missing.jvscene"))));
}

QTEST_MAIN(TstGeneratedArea)
#include "tst_generatedarea.moc"
