// The Program and Preview rows of scene keys and their tally.
#include "studio/ui/scenes/scenebuttonspanel.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks a panel that shows each scene as a key in a Program row and a Preview row. The cases feed
// it through setScenes, with the scene names, the Program row and the Preview row, then read back
// the two key lists. Colours and text are judged from pixels: a key is rendered into an image and
// sampled at fixed spots. Clicks and menu requests are followed from a key to the panel's own
// signals.
const QColor kRed(232, 32, 46);
const QColor kGreen(20, 200, 90);

// Compares channel by channel with the limit included: kRed at tolerance 40 accepts red from 192
// up, green up to 72 and blue from 6 to 86.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QImage shot(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    // Magenta is neither tally colour, so a spot the widget leaves unpainted cannot pass for a lit
    // face.
    image.fill(Qt::magenta);
    w->render(&image);
    return image;
}

// The face halfway down, left of the number; the brightest text pixel of the name.
QColor face(const QImage &image)
{
    return image.pixelColor(4, image.height() / 2);
}

} // namespace

class TestSceneButtonsPanel : public QObject
{
    Q_OBJECT
private slots:
    void tallyLightsOneKeyPerRow();
    void tallyChangeKeepsKeys();
    void renameRebuilds();
    void noScenesShowsLabels();
    void keysEmitTheirRow();
    void longNameIsElided();
};

void TestSceneButtonsPanel::tallyLightsOneKeyPerRow()
{
    SceneButtonsPanel panel;
    panel.resize(600, 80);
    // The second and third arguments are the Program and Preview rows, counted from 0; here scene
    // B holds both.
    panel.setScenes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1, 1);
    QCOMPARE(panel.programKeys().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // An invalid QColor stands for an unlit key, so each row must light key 1 and leave keys 0
        // and 2 without a tally.
        QCOMPARE(panel.programKeys()[i]->tally(), i == 1 ? kRed : QColor());
        QCOMPARE(panel.previewKeys()[i]->tally(), i == 1 ? kGreen : QColor());
    }
    TallyKey *program = panel.programKeys()[1];
    TallyKey *preview = panel.previewKeys()[1];
    TallyKey *unlit = panel.programKeys()[0];
    // The pixel checks below use fixed margins, so the keys get a known size first: 116 by 36 puts
    // the face sample at (4, 18).
    for (TallyKey *k : {program, preview, unlit})
        k->resize(116, 36);
    // Face colours between the lightened top and the darkened bottom.
    QVERIFY2(near(face(shot(program)), kRed, 40), qPrintable(face(shot(program)).name()));
    QVERIFY2(near(face(shot(preview)), kGreen, 40), qPrintable(face(shot(preview)).name()));
    // The unlit key must miss both colours by a wider margin, more than 60 in at least one
    // channel.
    QVERIFY(!near(face(shot(unlit)), kRed, 60) && !near(face(shot(unlit)), kGreen, 60));

    // The name's text: ink on the lit green key, white on the lit red key.
    auto darkest = [](const QImage &image) {
        // Starts from the largest possible channel sum, 765, and keeps the lowest one found. The
        // margins of 30, 10 and 8 pixels keep the number and the outline out of the search.
        int best = 255 * 3;
        for (int x = 30; x < image.width() - 10; ++x)
            for (int y = 8; y < image.height() - 8; ++y) {
                const QColor c = image.pixelColor(x, y);
                best = std::min(best, c.red() + c.green() + c.blue());
            }
        return best;
    };
    auto brightest = [](const QImage &image) {
        int best = 0;
        for (int x = 30; x < image.width() - 10; ++x)
            for (int y = 8; y < image.height() - 8; ++y) {
                const QColor c = image.pixelColor(x, y);
                best = std::max(best, c.red() + c.green() + c.blue());
            }
        return best;
    };
    // Both tally colours sum to 310 (232 + 32 + 46 and 20 + 200 + 90), so a plain lit face meets
    // neither limit: below 120 takes dark text, above 700 takes near white.
    QVERIFY(darkest(shot(preview)) < 120);
    QVERIFY(brightest(shot(program)) > 700);
}

void TestSceneButtonsPanel::tallyChangeKeepsKeys()
{
    SceneButtonsPanel panel;
    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    panel.setScenes(names, 0, 1);
    // A copy of the pointers: the comparison after the second setScenes is by address, so equal
    // names on new keys would not pass.
    const QList<TallyKey *> before = panel.programKeys();
    panel.setScenes(names, 2, 1);
    QCOMPARE(panel.programKeys(), before);
    QCOMPARE(panel.programKeys()[0]->tally(), QColor());
    QCOMPARE(panel.programKeys()[2]->tally(), kRed);
}

void TestSceneButtonsPanel::renameRebuilds()
{
    SceneButtonsPanel panel;
    panel.setScenes({QStringLiteral("A"), QStringLiteral("B")}, 0, 1);
    // QPointer turns null when its object is destroyed. No event loop runs before the check, so
    // the old keys must be deleted within setScenes, not by deleteLater.
    QPointer<TallyKey> old = panel.programKeys()[0];
    panel.setScenes({QStringLiteral("A"), QStringLiteral("Bee")}, 0, 1);
    QVERIFY(old.isNull());
    QCOMPARE(panel.previewKeys()[1]->name(), QStringLiteral("Bee"));
    // The number on a key counts from 1, so row 1 shows 2.
    QCOMPARE(panel.previewKeys()[1]->number(), 2);
    QCOMPARE(panel.previewKeys()[1]->tally(), kGreen);
    QCOMPARE(panel.previewKeys()[1]->toolTip(), QStringLiteral("Bee"));
}

void TestSceneButtonsPanel::noScenesShowsLabels()
{
    SceneButtonsPanel panel;
    panel.setScenes({QStringLiteral("A")}, 0, 0);
    // With -1 neither row has a tally. Starting from one scene makes this a test of clearing a
    // filled panel.
    panel.setScenes({}, -1, -1);
    QVERIFY(panel.programKeys().isEmpty());
    QStringList labels;
    for (QLabel *l : panel.findChildren<QLabel *>())
        labels.append(l->text());
    // Sorted so that the comparison does not depend on the order of the child widgets. A label
    // left over from the earlier scene would make the list too long.
    labels.sort();
    QCOMPARE(labels, (QStringList{QStringLiteral("PREVIEW"), QStringLiteral("PROGRAM")}));
}

void TestSceneButtonsPanel::keysEmitTheirRow()
{
    SceneButtonsPanel panel;
    panel.setScenes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, -1, -1);
    QSignalSpy program(&panel, &SceneButtonsPanel::programClicked);
    QSignalSpy preview(&panel, &SceneButtonsPanel::previewClicked);
    QSignalSpy menu(&panel, &SceneButtonsPanel::menuRequested);
    panel.programKeys()[2]->click();
    panel.previewKeys()[1]->click();
    // Emitting the key's own signal stands in for a right click; the point is in the key's
    // coordinates.
    emit panel.previewKeys()[0]->customContextMenuRequested(QPoint(3, 4));
    QCOMPARE(program.count(), 1);
    QCOMPARE(program.first().first().toInt(), 2);
    QCOMPARE(preview.count(), 1);
    QCOMPARE(preview.first().first().toInt(), 1);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.first().first().toInt(), 0);
    // The panel passes on a global position, which a menu can open at directly.
    QCOMPARE(menu.first().at(1).toPoint(), panel.previewKeys()[0]->mapToGlobal(QPoint(3, 4)));
    QCOMPARE(panel.programKeys()[0]->width(), 116);
    QCOMPARE(panel.programKeys()[0]->focusPolicy(), Qt::NoFocus);
}

void TestSceneButtonsPanel::longNameIsElided()
{
    SceneButtonsPanel panel;
    const QString name(60, QLatin1Char('W'));
    panel.setScenes({name}, 0, -1);
    TallyKey *key = panel.programKeys()[0];
    key->resize(116, 36);
    const QImage image = shot(key);
    // The text stops inside the key: its last 9 columns are only face and outline.
    int bright = 0;
    // For a key 116 wide this scans columns 107 to 112 and rows 10 to 25, leaving out the
    // outermost three columns. A name of 60 wide letters would reach there if it were not cut
    // short.
    for (int x = image.width() - 9; x < image.width() - 3; ++x)
        for (int y = 10; y < image.height() - 10; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > 600)
                ++bright;
        }
    QCOMPARE(bright, 0);
    // The tool tip keeps the full name, as the face cannot show it.
    QCOMPARE(key->toolTip(), name);
}

QTEST_MAIN(TestSceneButtonsPanel)
#include "tst_scenebuttonspanel.moc"
