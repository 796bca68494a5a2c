// Generated clips on their own: an undo area and stub host callbacks stand
// in for the window and its timeline.
#include "editor/ui/generatedarea.h"
#include "tests/editor/ui/areastubs.h"

#include <QJsonArray>
#include <QTest>

using namespace editor;

namespace {

// The callbacks read and write the fields declared above the area. The selection goes both ways:
// what the area selects is what it gets back when it asks later, as it would from a timeline.
struct Stubs : AreaStubs
{
    QSet<int32_t> selected;
    qint64 playhead = 0;
    int effectsShown = 0;
    QStringList looks;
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
};

void TstGeneratedArea::drawingClipTakesTheStrokes()
{
    Stubs s;
    s.area.addGenerator(QStringLiteral("drawing"), 0);
    QCOMPARE(s.notices.last(), QStringLiteral("New drawing"));
    // Must hold before the set is read below, as taking the first element of an empty set is not
    // allowed.
    QCOMPARE(s.selected.size(), 1);
    QCOMPARE(s.effectsShown, 1);
    const int32_t id = *s.selected.cbegin();
    QCOMPARE(s.area.drawingClipAt(0), id);

    // No tool is named, and the stroke is drawn with the pen. It joins the clip made above as a
    // second step and does not start a new clip.
    s.area.addDrawing(QJsonObject{{QStringLiteral("points"), QJsonArray{0.5, 0.5, 0.52, 0.52}}});
    QCOMPARE(s.undo.project().clip(id)->fx.drawing.strokes.size(), 1);
    QCOMPARE(s.notices.last(), QStringLiteral("Draw: Pen"));
    QCOMPARE(s.undo.history().undoCount(), 2);

    // The stroke lies near the middle, from 0.5 to 0.52 both ways, so a radius of 0.01 around
    // (0.9, 0.1) cannot reach it.
    s.area.eraseDrawing(QPointF(0.9, 0.1), 0.01, true); // hits nothing: no step
    QCOMPARE(s.undo.history().undoCount(), 2);
    QCOMPARE(s.undo.project().clip(id)->fx.drawing.strokes.size(), 1);
}

void TstGeneratedArea::lookPackGoesToTheEffectControls()
{
    Stubs s;
    // The id is not looked up here. It is passed on to the host with "pack:" in front, and the
    // project gets no clip.
    s.area.applyLibraryItem(QStringLiteral("no-such-pack"));
    QCOMPARE(s.looks, QStringList{QStringLiteral("pack:no-such-pack")});
    QVERIFY(s.undo.project().clips.isEmpty());
}

QTEST_MAIN(TstGeneratedArea)
#include "tst_generatedarea.moc"
