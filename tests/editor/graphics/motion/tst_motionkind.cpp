// A new motion clip from the generated kinds: its kind, length, words,
// colour and undo text; and the "motion" generator the program installs.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motioninstall.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/library/generatedclips.h"

#include <QtTest>

using namespace editor;

// Checks the generated "motion" kind from variant number to finished clip, then the generator
// registered in an editor context. Each newClip_data row gives a variant and the kind, frame count
// and undo text expected of it; newClip builds the input at 25 fps and compares what the kind
// fills in.
class TestMotionKind : public QObject
{
    Q_OBJECT

private slots:
    void newClip_data();
    void newClip();
    void generatorInstalled();
};

void TestMotionKind::newClip_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<QString>("undo");
    QTest::newRow("Connect the dots") << 145 << 145 << qint64(125) << "New motion graphic: Connect the dots";
    QTest::newRow("Path tools") << 309 << 309 << qint64(350) << "New motion graphic: Path tools";
    // A variant outside the table is held to its ends: 999 becomes 367 and -4 becomes 0, and the
    // undo text names the kind actually used.
    QTest::newRow("beyond the table") << 999 << 367 << qint64(150) << "New motion graphic: Neon outline";
    QTest::newRow("negative") << -4 << 0 << qint64(125) << "New motion graphic: Shape burst";
}

void TestMotionKind::newClip()
{
    QFETCH(int, variant);
    QFETCH(int, kind);
    QFETCH(qint64, frames);
    QFETCH(QString, undo);
    const GeneratedKind &k = generatedKind(QStringLiteral("motion"));
    QCOMPARE(k.id, QStringLiteral("motion"));
    GeneratedInput in;
    in.variant = variant;
    in.fps = 25;
    // Seconds become frames at the input's rate, so 125 frames at 25 fps stand for 5 s.
    QCOMPARE(generatedLength(k.seconds(in), in.fps), frames);
    Clip clip;
    QCOMPARE(k.fill(clip, in), undo);
    QCOMPARE(clip.fx->overlay, kind);
    QCOMPARE(clip.fx->text, MotionGraphics::sampleText(kind));
    QVERIFY(!clip.fx->overlayColor.isValid());
}

void TestMotionKind::generatorInstalled()
{
    EditorContext context;
    installMotionGraphics(context);
    const GeneratorKind *g = context.generators().find(u"motion");
    // QVERIFY leaves the function on failure, so a null g is not dereferenced below.
    QVERIFY(g);
    QVERIFY(g->paint);
    QCOMPARE(QString::fromLatin1(g->title), QStringLiteral("Motion graphic"));
}

QTEST_MAIN(TestMotionKind)
#include "tst_motionkind.moc"
