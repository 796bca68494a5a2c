/*
 * Checks the catalogue of grade and VFX tools, and the run that applies a clip's tools to a
 * picture. The catalogue slots look tools up by id and by index and test rules that hold for the
 * whole table. The run slots give applyTools small stub bodies that log their calls, so the order,
 * the choice by stage and the picture's format show without real effects. The last slot drives
 * toolSample through stubs in the same way.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"

#include "effectfixtures.h"

#include <QtTest>

using namespace editor;

class TestTools : public QObject
{
    Q_OBJECT

private slots:
    void catalogueRows_data();
    void catalogueRows();
    void catalogueShape();
    void accessorsClampAndFallBack();
    void defaultTools_data();
    void defaultTools();
    void onlyToolSwitchedOffKeepsPixelsAndFormat_data();
    void onlyToolSwitchedOffKeepsPixelsAndFormat();
    void toolsRunInOrderThroughTheBodies();
    void toolSamples();
};

void TestTools::catalogueRows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("generator");
    QTest::addColumn<int>("params");
    QTest::addColumn<QString>("fileKind");
    QTest::newRow("hdrGrade") << "hdrGrade" << 0 << 0 << 0 << false << 6 << "";
    QTest::newRow("lut3d") << "lut3d" << 4 << 0 << 0 << false << 4 << "cube";
    QTest::newRow("colourMatch") << "colourMatch" << 5 << 0 << 0 << false << 4 << "picture";
    // A count of -1 leaves this tool's number of parameters unchecked.
    QTest::newRow("sdrToHdr") << "sdrToHdr" << 19 << 0 << 0 << false << -1 << "";
    QTest::newRow("cgi") << "cgi" << 20 << 1 << 1 << true << -1 << "";
    QTest::newRow("motionTrack") << "motionTrack" << 25 << 1 << 2 << false << 0 << "";
    QTest::newRow("weatherSim") << "weatherSim" << 47 << 1 << 1 << true << -1 << "";
    QTest::newRow("clothSim") << "clothSim" << 44 << 1 << 1 << false << -1 << "";
    QTest::newRow("pathPull") << "pathPull" << 50 << 1 << 0 << false << -1 << "";
}

void TestTools::catalogueRows()
{
    QFETCH(QString, id);
    QFETCH(int, index);
    QFETCH(int, group);
    QFETCH(int, stage);
    QFETCH(bool, generator);
    QFETCH(int, params);
    QFETCH(QString, fileKind);
    QCOMPARE(afx::toolIndex(id), index);
    QCOMPARE(afx::toolId(index), id);
    QCOMPARE(afx::toolGroup(index), group);
    QCOMPARE(afx::toolStage(index), stage);
    QCOMPARE(afx::toolIsGenerator(index), generator);
    QCOMPARE(afx::toolFileKind(index), fileKind);
    if (params >= 0)
        QCOMPARE(afx::toolParamCount(index), params);
}

void TestTools::catalogueShape()
{
    QCOMPARE(afx::toolCount(), 51);
    int first = -1;
    // The call returns the size of the group and writes the index of its first tool to `first`.
    // The two groups, 20 and 31, add up to the 51 above.
    QCOMPARE(afx::toolsInGroup(0, &first), 20);
    QCOMPARE(first, 0);
    QCOMPARE(afx::toolsInGroup(1, &first), 31);
    QCOMPARE(first, 20);
    // An unknown group has no tools and sets `first` back to 0 instead of leaving the 20 of the
    // call before.
    QCOMPARE(afx::toolsInGroup(7, &first), 0);
    QCOMPARE(first, 0);
    int generators = 0;
    for (int i = 0; i < afx::toolCount(); ++i) {
        const afx::ToolInfo &row = afx::toolRow(i);
        QVERIFY(row.params.size() <= 6);
        // Stage 2 and an empty parameter list go together both ways: a stage 2 tool with a
        // parameter fails here, and so does a tool of another stage without one.
        QCOMPARE(row.stage == 2, row.params.isEmpty());
        generators += row.generator;
        for (const afx::ToolParam &p : row.params) {
            QVERIFY2(p.min <= p.def && p.def <= p.max, row.id);
            // The choices are one string parted by '|', and the parameter's value is the index of
            // a choice. Three choices have two separators, so the range must be 0 to 2.
            if (p.choices) {
                QCOMPARE(p.min, 0.0);
                QCOMPARE(p.max, double(QByteArray(p.choices).count('|')));
            }
        }
    }
    QCOMPARE(generators, 10);
    // Ids are matched exactly: another case or a trailing space is not found and gives -1.
    QCOMPARE(afx::toolIndex(QStringLiteral("hdrgrade")), -1);
    QCOMPARE(afx::toolIndex(QStringLiteral("hdrGrade ")), -1);
    QCOMPARE(afx::catalogueTitle(true), QStringLiteral("VFX"));
}

void TestTools::accessorsClampAndFallBack()
{
    // A tool index outside the table is clamped to the first or last tool, but a parameter index
    // outside a tool's list falls back to neutral values: an empty name, a minimum of 0, a maximum
    // of 100. hdrGrade has six parameters, so 6 is the first index past its end.
    QCOMPARE(afx::toolId(-1), QStringLiteral("hdrGrade"));
    QCOMPARE(afx::toolId(999), QStringLiteral("pathPull"));
    QCOMPARE(afx::toolParamName(0, 6), QString());
    QCOMPARE(afx::toolParamMin(0, -1), 0.0);
    QCOMPARE(afx::toolParamMax(0, 9), 100.0);
    QCOMPARE(afx::toolParamDecimals(0, 0), 2);
    QCOMPARE(afx::toolParamUnit(0, 0), QStringLiteral(" stops"));
    QCOMPARE(afx::toolParamUnit(0, 1), QStringLiteral("%"));
    QCOMPARE(afx::toolParamUnit(0, 2), QString());
    const int aces = afx::toolIndex(QStringLiteral("aces"));
    QCOMPARE(afx::toolParamChoices(aces, 0),
             (QStringList {QStringLiteral("Rec.709 video"), QStringLiteral("Camera log"), QStringLiteral("Linear light")}));
    QVERIFY(afx::toolParamChoices(aces, 1).isEmpty());
}

void TestTools::defaultTools_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("hdrGrade") << "hdrGrade" << QList<double> {0, 50, 0, 25, 100, 0};
    QTest::newRow("motionTrack") << "motionTrack" << QList<double> {0, 0, 0, 0, 0, 0};
}

void TestTools::defaultTools()
{
    QFETCH(QString, id);
    QFETCH(QList<double>, values);
    const FxTool tool = afx::defaultTool(afx::toolIndex(id));
    QCOMPARE(tool.id, id);
    QVERIFY(tool.on);
    QVERIFY(tool.file.isEmpty());
    for (int i = 0; i < 6; ++i)
        QCOMPARE(tool.v[size_t(i)], values.at(i));
    QCOMPARE(afx::defaultTool(-4).id, QStringLiteral("hdrGrade"));
}

// Each row gives one reason for a tool to do nothing: switched off, unknown, asked for at a stage
// that is not its own, or an action without a rendering body.
void TestTools::onlyToolSwitchedOffKeepsPixelsAndFormat_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("stage");
    QTest::newRow("switched off") << "hdrGrade" << false << 0;
    QTest::newRow("unknown id") << "fromAnotherVersion" << true << 0;
    QTest::newRow("other stage") << "hdrGrade" << true << 1;
    QTest::newRow("tracking action") << "motionTrack" << true << 2;
}

void TestTools::onlyToolSwitchedOffKeepsPixelsAndFormat()
{
    QFETCH(QString, id);
    QFETCH(bool, on);
    QFETCH(int, stage);
    Animation anim;
    FxTool tool;
    tool.id = id;
    tool.on = on;
    anim.tools = {tool};
    int calls = 0;
    afx::ToolBodies bodies;
    // Counts and accepts whatever reaches it, so a tool wrongly let through shows up in `calls`.
    bodies.grade = [&](afx::Ctx &) { return ++calls > 0; };
    // The run works in ARGB32_Premultiplied, so starting from RGB32 reveals a needless conversion
    // even where the pixels still agree.
    QImage img = effecttest::opaqueScene().convertToFormat(QImage::Format_RGB32);
    const QImage before = img;
    afx::applyTools(img, anim, stage, 1, 1, 3, 0, 1, bodies);
    QCOMPARE(calls, 0);
    QCOMPARE(img.format(), QImage::Format_RGB32);
    QCOMPARE(img, before);
}

void TestTools::toolsRunInOrderThroughTheBodies()
{
    Animation anim;
    // hdrGrade and greenScreen belong to stage 0 and cgi to stage 1, so the first run must pass
    // over cgi and the second must run nothing else.
    anim.tools = {afx::defaultTool(afx::toolIndex(QStringLiteral("hdrGrade"))),
                  afx::defaultTool(afx::toolIndex(QStringLiteral("greenScreen"))),
                  afx::defaultTool(afx::toolIndex(QStringLiteral("cgi")))};
    QStringList log;
    QList<QImage::Format> formatsSeen;
    QList<int> clipIds;
    afx::ToolBodies bodies;
    // The bodies are asked in the order grade, vfx, simulation until one returns true. This one
    // accepts hdrGrade alone, so greenScreen goes on to vfx, which accepts it, and simulation is
    // not reached.
    bodies.grade = [&](afx::Ctx &c) {
        log << QStringLiteral("grade:") + c.tool->id;
        return c.tool->id == QLatin1String("hdrGrade");
    };
    bodies.vfx = [&](afx::Ctx &c) {
        log << QStringLiteral("vfx:%1@%2 t=%3").arg(c.tool->id).arg(c.index).arg(c.t);
        formatsSeen << c.img->format();
        clipIds << c.clipId;
        return true;
    };
    bodies.simulation = [&](afx::Ctx &) {
        log << QStringLiteral("simulation");
        return true;
    };
    QImage img = effecttest::opaqueScene().convertToFormat(QImage::Format_RGB32);
    afx::applyTools(img, anim, 0, -3, 1, 4, 12, 1, bodies);
    // The time of -3 arrives as 0. The number after @ is the tool's place in the whole list, so
    // cgi is still 2 in the second run, where it runs alone.
    QCOMPARE(log, (QStringList {QStringLiteral("grade:hdrGrade"), QStringLiteral("grade:greenScreen"),
                                QStringLiteral("vfx:greenScreen@1 t=0")}));
    QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(formatsSeen, QList<QImage::Format> {QImage::Format_ARGB32_Premultiplied});
    QCOMPARE(clipIds, QList<int> {4});
    log.clear();
    afx::applyTools(img, anim, 1, 2, 1, 4, 0, 0, bodies);
    QCOMPARE(log, (QStringList {QStringLiteral("grade:cgi"), QStringLiteral("vfx:cgi@2 t=2")}));
}

void TestTools::toolSamples()
{
    QList<double> scales;
    QList<int> clipIds;
    afx::ToolBodies bodies;
    // With grade and vfx left empty, the weather tool gets as far as this body. It paints nothing
    // but reports success, so the sample is the bare backdrop.
    bodies.simulation = [&](afx::Ctx &c) {
        scales << c.scale;
        clipIds << c.clipId;
        return true;
    };
    const int weather = afx::toolIndex(QStringLiteral("weatherSim"));
    QImage before;
    const QImage out = toolSample(weather, QSize(480, 270), 2, &before, bodies);
    QCOMPARE(out.format(), QImage::Format_RGB32);
    QCOMPARE(out.size(), QSize(480, 270));
    // A generator starts from transparency and shows the landscape behind.
    QCOMPARE(out, sampleScene(QSize(480, 270), false).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(before, out);
    // A sample belongs to no clip and gets an id below zero made from the tool's index: -1 - 47 =
    // -48 for weatherSim.
    QCOMPARE(clipIds, QList<int> {-1 - weather});
    scales.clear();
    toolSample(weather, QSize(1920, 1080), 1, nullptr, bodies);
    toolSample(weather, QSize(176, 99), 1, nullptr, bodies);
    QCOMPARE(scales.at(0), 1.0);
    // The scale is the sample's size measured against 1920 x 1080: 176 / 1920 = 0.0917.
    QVERIFY(std::abs(scales.at(1) - 0.0917) < 0.001);
    // The green-screen sample's before picture is the figure on green.
    const int green = afx::toolIndex(QStringLiteral("greenScreen"));
    toolSample(green, QSize(480, 270), 2, &before, {});
    QCOMPARE(before.pixel(5, 5), qRgb(30, 190, 70));
    QCOMPARE(before.pixel(240, 104), qRgb(226, 176, 146));
    // The skin sample's face lies on the skin line, so its sample raises the saturation.
    double skinSaturation = -1;
    afx::ToolBodies grade;
    grade.grade = [&](afx::Ctx &c) {
        skinSaturation = c.tool->v[2];
        return true;
    };
    toolSample(afx::toolIndex(QStringLiteral("skinTone")), QSize(480, 270), 1, nullptr, grade);
    QCOMPARE(skinSaturation, 50.0);
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
