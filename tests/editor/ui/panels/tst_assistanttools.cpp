// The assistant's tools run on a real editor window: refusals, clamps,
// linked moves, titles, markers, motion graphics drawn or taken from My
// effects, the description and one undo step.
#include "tests/editor/ui/windowfixture.h"

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/library/myeffects.h"
#include "editor/model/animation.h"
#include "editor/ui/panels/assistantpanel.h"
#include "editor/ui/panels/assistantpaneltools.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// Gives each test a real editor window with three clips and an open assistant request, and runs
// tools by name with JSON input, as the panel does. The constructor commits the clips first and
// opens the request afterwards, so tool commits gather on top of a known project. The tests then
// check three things against each other: the text and error flag a tool returns, the project it
// leaves, and the timeline's selection, which is how a newly placed clip is found. Marketplace
// graphics need install() to be called before the tool runs.
struct Tools
{
    WindowFixture f;
    AssistantPanel *panel = nullptr;
    int32_t first = 0;
    int32_t second = 0;
    int32_t sound = 0;

    Tools()
    {
        Project p;
        const int32_t m = addFile(p, 500);
        // A telling file name, so a description that gives names away can be caught by searching
        // for it.
        p.media.last().path = QStringLiteral("/media/secret-interview.mp4");
        // The picture track holds frames 0 to 50 and 200 to 250. The gap between them is what the
        // move tests use.
        first = put(p, m, V1, 0, 50);
        second = put(p, m, V1, 200, 50);
        sound = put(p, m, A1, 0, 50, 0, first);
        // The two clips are a pair because both carry the same link value, the first clip's id;
        // the second picture clip stays unlinked.
        p.clip(first)->link = first;
        p.clip(sound)->link = first;
        f.w().undoArea()->commit(p, QStringLiteral("Clips"));
        panel = f.w().findChild<AssistantPanel *>();
        QVERIFY(panel->beginRequest());
        // Comes after the fixture's own commit, which thereby stays outside the step that the
        // request's commits are joined into.
        f.w().undoArea()->beginAssistantRequest();
    }
    AssistantToolResult run(const QString &name, const QJsonObject &input) { return panel->runTool(name, input); }
    // Refers to the current project, so a test that compares before and after has to take a copy
    // first.
    const Project &project() { return f.w().undoArea()->project(); }

    // A Marketplace pack in My effects holding the graphic at that place of
    // the category, 60 frames long; like the shop's packs, its settings do
    // not name the kind.
    void install(int category, int variant)
    {
        const QString folder = f.dir.subdir(QStringLiteral("My effects"));
        // The library is attached on the first call; until then the context has none, and tests
        // must allow for null.
        if (!f.context->myEffects())
            f.context->setMyEffects(MyEffects::at(folder));
        EffectPack pack;
        // Category and place are both part of the id, so packs for different graphics do not share
        // one.
        pack.id = QStringLiteral("shop:motion-%1-%2").arg(category).arg(variant);
        pack.name = QStringLiteral("Pack %1/%2").arg(category).arg(variant);
        pack.kind = QStringLiteral("motion");
        pack.motionCategory = category;
        pack.motionVariant = variant;
        pack.video = true;
        pack.length = 60;
        QString why;
        // The file is written after the library was opened on the folder, so the library has to
        // find a pack that arrives later.
        const bool written = pack.write(QDir(folder).filePath(EffectPack::fileNameFor(pack.id, folder)), nullptr, &why);
        QVERIFY2(written, qPrintable(why));
    }
};

// Returns the number of a category's first graphic. kindsIn hands that back through its pointer
// and returns the count, which is dropped here. Numbers run on within a category, so firstOf(15) +
// 1 is its second graphic.
int firstOf(int category)
{
    int first = 0;
    MotionGraphics::kindsIn(category, &first);
    return first;
}

} // namespace

// Each test and each data row builds its own Tools, so ids, selection and undo history start
// afresh and the order of the tests does not matter.
class TstAssistantTools : public QObject
{
    Q_OBJECT
private slots:
    void definitions();
    void refusals_data();
    void refusals();
    void clamps_data();
    void clamps();
    void linkedClipsMoveTogether();
    void titlesAndMarkers();
    void motionGraphicCatalogue();
    void motionGraphicPlaced();
    void motionGraphicSources_data();
    void motionGraphicSources();
    void descriptionHidesNames();
    void threeCommitsAreOneStep();
};

void TstAssistantTools::definitions()
{
    Tools t;
    QStringList names;
    QString commands;
    // Reads the tools from the request body the panel builds, so what is checked is what would be
    // sent and not an inner table.
    const QJsonArray tools =
        t.f.w().findChild<AssistantPanel *>()->requestBody().value(QStringLiteral("tools")).toArray();
    for (const QJsonValue &v : tools) {
        names.append(v.toObject().value(QStringLiteral("name")).toString());
        const QJsonObject schema = v.toObject().value(QStringLiteral("input_schema")).toObject();
        // The default of true makes a schema without this key fail as well as one that allows
        // extra properties.
        QCOMPARE(schema.value(QStringLiteral("additionalProperties")).toBool(true), false);
        if (names.last() == QLatin1String("run_command"))
            commands = v.toObject().value(QStringLiteral("description")).toString();
    }
    // The order counts too, since the lists are compared entry by entry.
    QCOMPARE(names,
             (QStringList{"describe_project", "run_command", "add_title", "list_motion_graphics", "add_motion_graphic",
                          "set_clip", "add_marker"}));
    // Pins the size of the list: letting the assistant run one more command, or one fewer, has to
    // be a deliberate change here as well.
    QCOMPARE(AssistantTools::commandWhitelist().size(), 40);
    // The newline in front and the colon behind match a whole id at the start of a line, so the
    // word inside another command's text does not count.
    QVERIFY(commands.contains(QStringLiteral("\nduplicate: ")));
    QVERIFY(!commands.contains(QStringLiteral("\nsave: ")));
}

void TstAssistantTools::refusals_data()
{
    QTest::addColumn<QString>("tool");
    // Kept as raw JSON text because the clip id is not known until the fixture exists; FIRST is
    // swapped for it in the test.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("result");
    QTest::newRow("save is not a command")
        << "run_command" << QByteArray(R"({"id":"save"})") << "\"save\" is not a command the assistant may run.";
    // One good id and one bad one: the call must be refused as a whole, without first selecting or
    // copying the good clip.
    QTest::newRow("a missing clip among the ids")
        << "run_command" << QByteArray(R"({"id":"duplicate","clip_ids":[FIRST,999]})") << "There is no clip 999.";
    QTest::newRow("motion graphic 368") << "add_motion_graphic" << QByteArray(R"({"kind":368,"at_seconds":1})")
                                        << "No motion graphic has that number; see list_motion_graphics.";
    // A kind given as text is refused, not converted. set_clip is more lenient with its value,
    // which the clamps test shows with the text 50.
    QTest::newRow("motion graphic as the text 50")
        << "add_motion_graphic" << QByteArray(R"({"kind":"50","at_seconds":1})")
        << "No motion graphic has that number; see list_motion_graphics.";
    QTest::newRow("category as the text 5")
        << "list_motion_graphics" << QByteArray(R"({"category":"5"})") << "No such category.";
    QTest::newRow("category -1") << "list_motion_graphics" << QByteArray(R"({"category":-1})") << "No such category.";
    // There are 24 categories, numbered 0 to 23, so 24 is the first number past the end.
    QTest::newRow("category 24") << "list_motion_graphics" << QByteArray(R"({"category":24})") << "No such category.";
    QTest::newRow("no such clip") << "set_clip" << QByteArray(R"({"clip_id":999,"property":"opacity","value":1})")
                                  << "There is no such clip; call describe_project for the ids.";
    QTest::newRow("unknown setting") << "set_clip" << QByteArray(R"({"clip_id":FIRST,"property":"colour","value":1})")
                                     << "Unknown setting.";
    QTest::newRow("unknown tool") << "save_project" << QByteArray("{}") << "Unknown tool.";
}

void TstAssistantTools::refusals()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, input);
    QFETCH(QString, result);
    Tools t;
    const Project before = t.project();
    // Commands work on the timeline's selection, so a refused one must leave that as it was,
    // besides leaving the project alone.
    const QSet<int32_t> selected = t.f.w().panels()->timeline()->selection();
    // Changes nothing in the rows that do not mention FIRST.
    input.replace("FIRST", QByteArray::number(t.first));
    const AssistantToolResult r = t.run(tool, QJsonDocument::fromJson(input).object());
    QCOMPARE(r.text, result);
    // Checked besides the text, because the flag is what marks the answer as a refusal.
    QVERIFY(r.isError);
    QVERIFY(t.project() == before);
    QCOMPARE(t.f.w().panels()->timeline()->selection(), selected);
}

void TstAssistantTools::clamps_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("param");
    // The value expected in the project after the tool has limited it: 150 is stored as 100, and
    // -300 as -100.
    QTest::addColumn<double>("stored");
    QTest::newRow("opacity 150") << "opacity" << QJsonValue(150) << int(Opacity) << 100.0;
    QTest::newRow("volume 20 dB") << "volume_db" << QJsonValue(20) << int(Volume) << 12.0;
    QTest::newRow("brightness -300") << "brightness" << QJsonValue(-300) << int(Brightness) << -100.0;
    // Text that holds a number is read as that number.
    QTest::newRow("the text 50") << "opacity" << QJsonValue(QStringLiteral("50")) << int(Opacity) << 50.0;
    // Two full turns are kept as 720, neither limited nor wrapped to 0.
    QTest::newRow("rotation is free") << "rotation" << QJsonValue(720) << int(Rotation) << 720.0;
}

void TstAssistantTools::clamps()
{
    QFETCH(QString, property);
    QFETCH(QJsonValue, value);
    QFETCH(int, param);
    QFETCH(double, stored);
    Tools t;
    const AssistantToolResult r = t.run(QStringLiteral("set_clip"),
                                        {{QStringLiteral("clip_id"), t.second},
                                         {QStringLiteral("property"), property},
                                         {QStringLiteral("value"), value}});
    // The answer does not mention that the value was limited; a clamp counts as success.
    QCOMPARE(r.text, QStringLiteral("Clip %1: %2 set.").arg(t.second).arg(property));
    QVERIFY(!r.isError);
    QCOMPARE(t.project().clip(t.second)->fx->param(param).value, stored);
    // The setting is stored as a plain value; no keyframe may appear at the playhead.
    QVERIFY(t.project().clip(t.second)->fx->param(param).keys.isEmpty());
}

void TstAssistantTools::linkedClipsMoveTogether()
{
    Tools t;
    // "yes" is not "true": the clip goes off.
    t.run(QStringLiteral("set_clip"),
          {{QStringLiteral("clip_id"), t.first},
           {QStringLiteral("property"), QStringLiteral("enabled")},
           {QStringLiteral("value"), QStringLiteral("yes")}});
    // The tool is given the picture clip's id alone, and the flag must reach the linked sound as
    // well.
    QVERIFY(!t.project().clip(t.first)->enabled);
    QVERIFY(!t.project().clip(t.sound)->enabled);
    t.run(QStringLiteral("set_clip"),
          {{QStringLiteral("clip_id"), t.first},
           {QStringLiteral("property"), QStringLiteral("enabled")},
           {QStringLiteral("value"), QStringLiteral("true")}});
    QVERIFY(t.project().clip(t.sound)->enabled);
    // 4 seconds at 25 frames are frame 100. The clip then ends at 150, clear of the one at 200.
    QVERIFY(!t.run(QStringLiteral("set_clip"),
                   {{QStringLiteral("clip_id"), t.first},
                    {QStringLiteral("property"), QStringLiteral("start_seconds")},
                    {QStringLiteral("value"), 4}})
                 .isError);
    QCOMPARE(t.project().clip(t.first)->start, 100);
    QCOMPARE(t.project().clip(t.sound)->start, 100);
    // Into the next picture clip: neither moves.
    const AssistantToolResult blocked = t.run(QStringLiteral("set_clip"),
                                              {{QStringLiteral("clip_id"), t.first},
                                               {QStringLiteral("property"), QStringLiteral("start_seconds")},
                                               {QStringLiteral("value"), 7}});
    // 7 seconds are frame 175, and 50 frames from there end at 225, across the clip that starts at
    // 200.
    QCOMPARE(blocked.text, QStringLiteral("Another clip is in the way there."));
    // The sound track has free room at 175, so the sound staying put shows that the pair is
    // checked together before either clip moves.
    QCOMPARE(t.project().clip(t.sound)->start, 100);
    // Speed 0 on a 50-frame clip: 0.1 and 500 frames.
    t.run(QStringLiteral("set_clip"),
          {{QStringLiteral("clip_id"), t.second},
           {QStringLiteral("property"), QStringLiteral("speed")},
           {QStringLiteral("value"), 0}});
    QCOMPARE(t.project().clip(t.second)->speed, 0.1);
    // 50 frames at a tenth of the speed take 50 / 0.1 = 500. The clip is the last on its track, so
    // nothing stands in the way of its growing.
    QCOMPARE(t.project().clip(t.second)->length, 500);
}

void TstAssistantTools::titlesAndMarkers()
{
    Tools t;
    const AssistantToolResult title = t.run(QStringLiteral("add_title"),
                                            {{QStringLiteral("text"), QStringLiteral("Yerevan 2026")},
                                             {QStringLiteral("at_seconds"), 1},
                                             {QStringLiteral("seconds"), 3}});
    QVERIFY2(!title.isError, qPrintable(title.text));
    QVERIFY(title.text.startsWith(QStringLiteral("Placed as clip ")));
    // The tool leaves the new clip selected, which spares taking the id out of the answer's text.
    // Reading begin() needs a selection that is not empty, hence the error check before it.
    const int32_t id = *t.f.w().panels()->timeline()->selection().begin();
    // 1 second is frame 25 and 3 seconds are 75 frames. That stretch overlaps the first clip in
    // time, and the title must be placed all the same.
    QCOMPARE(t.project().clip(id)->start, 25);
    QCOMPARE(t.project().clip(id)->length, 75);
    QCOMPARE(t.project().clip(id)->fx->text, QStringLiteral("Yerevan 2026"));
    // The later marker goes in first, so finding "a" at index 0 below shows that markers are kept
    // in order of time and not of adding.
    t.run(QStringLiteral("add_marker"),
          {{QStringLiteral("at_seconds"), 3}, {QStringLiteral("name"), QStringLiteral("b")}});
    const AssistantToolResult marker =
        t.run(QStringLiteral("add_marker"),
              {{QStringLiteral("at_seconds"), 1}, {QStringLiteral("name"), QStringLiteral("a")}});
    QCOMPARE(marker.text, QStringLiteral("Marker added."));
    QCOMPARE(t.project().markers.size(), 2);
    QCOMPARE(t.project().markers[0].name, QStringLiteral("a"));
}

void TstAssistantTools::motionGraphicCatalogue()
{
    Tools t;
    // Without a category the tool lists the categories; with one, as in the loop further down, it
    // lists that category's graphics.
    const AssistantToolResult all = t.run(QStringLiteral("list_motion_graphics"), {});
    QVERIFY(!all.isError);
    const QJsonArray categories = QJsonDocument::fromJson(all.text.toUtf8()).array();
    QCOMPARE(categories.size(), 24);
    QStringList marketplace;
    for (const QJsonValue &v : categories) {
        const QJsonObject c = v.toObject();
        QCOMPARE(c.value(QStringLiteral("name")).toString(),
                 MotionGraphics::categoryName(c.value(QStringLiteral("category")).toInt()));
        QVERIFY(!c.value(QStringLiteral("about")).toString().isEmpty());
        if (c.value(QStringLiteral("from_marketplace")).toBool())
            marketplace << QString::number(c.value(QStringLiteral("category")).toInt());
    }
    // Joined into one string, so a missing, extra or misplaced category fails this one check and
    // the message shows the full list. Note that 21 is not among them.
    QCOMPARE(marketplace.join(QLatin1Char(' ')), QStringLiteral("15 16 17 18 19 20 22 23"));

    // One category that is drawn without a pack, then the first and the last of those from the
    // Marketplace.
    for (int category : {0, 15, 23}) {
        const AssistantToolResult one =
            t.run(QStringLiteral("list_motion_graphics"), {{QStringLiteral("category"), category}});
        QVERIFY(!one.isError);
        const QJsonArray kinds = QJsonDocument::fromJson(one.text.toUtf8()).array();
        int first = 0;
        // The same call fills first, which the checks after it depend on.
        QCOMPARE(kinds.size(), MotionGraphics::kindsIn(category, &first));
        const QJsonObject k = kinds.first().toObject();
        QCOMPARE(k.value(QStringLiteral("kind")).toInt(), first);
        QCOMPARE(k.value(QStringLiteral("name")).toString(), MotionGraphics::name(first));
        QCOMPARE(k.value(QStringLiteral("lines")).toString(), MotionGraphics::hint(first));
        QCOMPARE(k.value(QStringLiteral("seconds")).toDouble(), MotionGraphics::seconds(first));
        // No pack is installed in this test, so a Marketplace category lists its graphics but
        // marks them as not usable.
        QCOMPARE(k.value(QStringLiteral("usable")).toBool(), category == 0);
    }
}

void TstAssistantTools::motionGraphicPlaced()
{
    Tools t;
    const AssistantToolResult sample =
        t.run(QStringLiteral("add_motion_graphic"), {{QStringLiteral("kind"), 3}, {QStringLiteral("at_seconds"), 1}});
    QVERIFY2(!sample.isError, qPrintable(sample.text));
    const int32_t id = *t.f.w().panels()->timeline()->selection().begin();
    QCOMPARE(t.project().clip(id)->fx->overlay, 3);
    // No words were given, so the graphic gets its own sample text.
    QCOMPARE(t.project().clip(id)->fx->text, MotionGraphics::sampleText(3));
    // The description must call the clip by the graphic's name, so that the assistant can
    // recognise what it placed.
    const QString described = t.run(QStringLiteral("describe_project"), {}).text;
    QVERIFY(described.contains(QStringLiteral("motion graphic: ") + MotionGraphics::name(3)));

    // Given words replace the sample entirely, and the line break between them is kept.
    const AssistantToolResult worded = t.run(QStringLiteral("add_motion_graphic"),
                                             {{QStringLiteral("kind"), 3},
                                              {QStringLiteral("at_seconds"), 20},
                                              {QStringLiteral("words"), QStringLiteral("Ani\nYerevan")}});
    QVERIFY2(!worded.isError, qPrintable(worded.text));
    QCOMPARE(t.project().clip(*t.f.w().panels()->timeline()->selection().begin())->fx->text,
             QStringLiteral("Ani\nYerevan"));
}

void TstAssistantTools::motionGraphicSources_data()
{
    QTest::addColumn<int>("kind");
    // The installed pack as category and place in it; category -1: none.
    QTest::addColumn<int>("packCategory");
    QTest::addColumn<int>("packVariant");
    QTest::addColumn<bool>("placed");
    QTest::newRow("a kind of the motion kit, drawn") << 3 << -1 << 0 << true;
    // Category 14 needs no pack, so the unrelated pack of category 15 must neither help nor
    // hinder.
    QTest::newRow("a free kind beside an installed pack") << firstOf(14) << 15 << 0 << true;
    // Places count from 0, so the category's second graphic, first + 1, belongs to place 1.
    QTest::newRow("a Marketplace kind with its pack") << firstOf(15) + 1 << 15 << 1 << true;
    // The upper edge: with n graphics in the category, both the number's offset and the place are
    // n - 1.
    QTest::newRow("the last kind of category 23 with its pack")
        << firstOf(23) + MotionGraphics::kindsIn(23) - 1 << 23 << MotionGraphics::kindsIn(23) - 1 << true;
    QTest::newRow("a Marketplace kind, nothing installed") << firstOf(15) << -1 << 0 << false;
    // The right category is not enough: the pack holds place 0 and the graphic asked for is at
    // place 1.
    QTest::newRow("a Marketplace kind, the pack holds its neighbour") << firstOf(15) + 1 << 15 << 0 << false;
    // The reverse case: the place agrees, but the category does not.
    QTest::newRow("a Marketplace kind, the pack is of another category") << firstOf(16) << 17 << 0 << false;
}

void TstAssistantTools::motionGraphicSources()
{
    QFETCH(int, kind);
    QFETCH(int, packCategory);
    QFETCH(int, packVariant);
    QFETCH(bool, placed);
    Tools t;
    if (packCategory >= 0)
        t.install(packCategory, packVariant);
    const bool fromPack = MotionGraphics::isMarketplaceCategory(MotionGraphics::category(kind));
    // The lookup finds a pack just for Marketplace graphics; a drawn one gives no pack even though
    // it can be placed. With nothing installed there is no library, so an empty list is passed
    // instead.
    QCOMPARE(installedPackForMotionGraphic(kind,
                                           t.f.context->myEffects() ? t.f.context->myEffects()->installed()
                                                                    : QList<EffectPack>())
                 .has_value(),
             fromPack && placed);

    const AssistantToolResult listed =
        t.run(QStringLiteral("list_motion_graphics"), {{QStringLiteral("category"), MotionGraphics::category(kind)}});
    const QJsonArray kinds = QJsonDocument::fromJson(listed.text.toUtf8()).array();
    // A graphic's position in the listing is its index within the category, which makes the next
    // check read the right entry.
    QCOMPARE(kinds.at(MotionGraphics::lookIndex(kind)).toObject().value(QStringLiteral("kind")).toInt(), kind);
    // The listing and the placing must agree: what is called usable here is exactly what
    // add_motion_graphic accepts below.
    QCOMPARE(kinds.at(MotionGraphics::lookIndex(kind)).toObject().value(QStringLiteral("usable")).toBool(), placed);

    const Project before = t.project();
    const AssistantToolResult r = t.run(QStringLiteral("add_motion_graphic"),
                                        {{QStringLiteral("kind"), kind},
                                         {QStringLiteral("at_seconds"), 12},
                                         {QStringLiteral("words"), QStringLiteral("Ani")}});
    if (!placed) {
        // The refusal names the reason, so it differs from the one for a number that does not
        // exist, and the project stays as it was.
        QCOMPARE(r.text, QStringLiteral("That graphic is in a Marketplace pack the person does not have."));
        QVERIFY(r.isError);
        QVERIFY(t.project() == before);
        return;
    }
    QVERIFY2(!r.isError, qPrintable(r.text));
    QCOMPARE(t.f.w().panels()->timeline()->selection().size(), 1);
    const Clip *clip = t.project().clip(*t.f.w().panels()->timeline()->selection().begin());
    QVERIFY(clip);
    // The answer gives the clip's id and the label of its track, and both must match the clip that
    // was really made.
    QCOMPARE(r.text, QStringLiteral("Placed as clip %1 on %2.").arg(clip->id).arg(t.project().trackLabel(clip->track)));
    QCOMPARE(t.project().mediaById(clip->media)->generator, QStringLiteral("motion"));
    // 12 seconds at 25 frames a second.
    QCOMPARE(clip->start, 300);
    // Holds for packs too, although their settings do not name the kind: it has to be worked out
    // from the pack's category and place.
    QCOMPARE(clip->fx->overlay, kind);
    QCOMPARE(clip->fx->text, QStringLiteral("Ani"));
    // A pack keeps its own length; a drawn kind has the graphic's.
    QCOMPARE(clip->length, fromPack ? 60 : qint64(std::llround(MotionGraphics::seconds(kind) * 25)));
}

void TstAssistantTools::descriptionHidesNames()
{
    Tools t;
    QString described = t.run(QStringLiteral("describe_project"), {}).text;
    QVERIFY(!described.contains(QStringLiteral("secret-interview")));
    // A neutral word stands in for the file name, so the clip is still described.
    QVERIFY(described.contains(QStringLiteral("footage ")));
    const QJsonObject o = QJsonDocument::fromJson(described.toUtf8()).object();
    // The linked sound is listed as a clip of its own, besides the two picture clips.
    QCOMPARE(o.value(QStringLiteral("clips")).toArray().size(), 3);
    QCOMPARE(o.value(QStringLiteral("fps")).toInt(), 25);
    // Names are hidden while the panel's check box is ticked, which is how it starts; clearing it
    // lets the file name through on the next call.
    t.panel->findChild<QCheckBox *>()->setChecked(false);
    described = t.run(QStringLiteral("describe_project"), {}).text;
    QVERIFY(described.contains(QStringLiteral("secret-interview.mp4")));
}

void TstAssistantTools::threeCommitsAreOneStep()
{
    Tools t;
    const Project before = t.project();
    // Taken while the request is already open, so the difference measured below is what the
    // request itself adds.
    const int steps = t.f.w().undoArea()->history().undoCount();
    for (int i = 0; i < 3; ++i)
        t.run(QStringLiteral("add_marker"),
              {{QStringLiteral("at_seconds"), i}, {QStringLiteral("name"), QString::number(i)}});
    // Closing the request is what joins its commits into one named step.
    t.f.w().undoArea()->endAssistantRequest(QStringLiteral("Three markers"), true);
    QCOMPARE(t.f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(t.project().markers.size(), 3);
    // A single undo has to remove the three markers together and give back a project equal to the
    // copy.
    t.f.w().undoArea()->undo();
    QVERIFY(t.project() == before);
}

QTEST_MAIN(TstAssistantTools)
#include "tst_assistanttools.moc"
