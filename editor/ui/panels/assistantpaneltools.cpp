/*
 * Turns tool calls from the model into edits of the open project. definitions describes the tools,
 * and run hands a call to the method for its name, so names and settings must agree between them.
 * The editing methods note the host's step count, act through the host or on a copy of the project
 * given to commit, then compare the count to see whether the edit changed. Times travel as seconds
 * and are kept as whole frames. A refused call gives a result marked as an error, with the reason
 * in words.
 */
#include "editor/ui/panels/assistantpaneltools.h"

#include "editor/model/animation.h"
#include "editor/ui/library/graphickinds.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Looks texts up in the window's translation context, so the names given to commit must have their
// translations there. The replies to the model do not pass through here and stay in English.
QString tr(const char *source)
{
    return QCoreApplication::translate("editor::EditorWindow", source);
}

QJsonObject described(const char *type, const char *description)
{
    return {{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("description"), QLatin1String(description)}};
}

// One row of the settings table: which animation parameter a setting writes, and the lowest and
// highest value setClip lets through.
struct Clamp
{
    int param;
    double low;
    double high;
};

// The clip settings that are animation parameters, with their ranges.
const QHash<QString, Clamp> &parameterSettings()
{
    // An infinite bound leaves a value as it is when clamped, so scale, position and rotation
    // share the code path of the limited settings.
    constexpr double kFree = std::numeric_limits<double>::infinity();
    // The keys must be spelled as in the settings list in definitions. A name offered there with
    // neither a row here nor a branch of its own in setClip is answered with "Unknown setting."
    static const QHash<QString, Clamp> map{
        {QStringLiteral("opacity"), {Opacity, 0, 100}},
        {QStringLiteral("volume_db"), {Volume, -60, 12}},
        {QStringLiteral("scale"), {Scale, -kFree, kFree}},
        {QStringLiteral("x"), {PosX, -kFree, kFree}},
        {QStringLiteral("y"), {PosY, -kFree, kFree}},
        {QStringLiteral("rotation"), {Rotation, -kFree, kFree}},
        {QStringLiteral("brightness"), {Brightness, -100, 100}},
        {QStringLiteral("contrast"), {Contrast, -100, 100}},
        {QStringLiteral("saturation"), {Saturation, -100, 100}},
        {QStringLiteral("temperature"), {Temperature, -100, 100}},
    };
    return map;
}

// An integer input; anything else (a text such as "50", a fraction) reads as -1.
int wholeNumber(const QJsonValue &value)
{
    const double d = value.toDouble(-1);
    // The type is tested as well as the value, because a text would otherwise pass as the default.
    // The limit of 1e9 keeps the cast to int in range. Negative whole numbers pass unchanged, so
    // callers must still check for values below 0.
    if (!value.isDouble() || d != std::floor(d) || std::abs(d) > 1e9)
        return -1;
    return int(d);
}

AssistantToolResult error(const QString &text)
{
    return {text, true};
}

// Keeps the numbers sent to the model short: 3.33333 becomes 3.33.
double twoDecimals(double v)
{
    return std::round(v * 100) / 100;
}

// A clip of the same track, not among the moving ones, overlaps the range.
bool clipsInTheWay(const Project &p, const QSet<int32_t> &moving, const Clip &clip, qint64 start, qint64 length)
{
    for (const Clip &other : std::as_const(p.clips)) {
        // Both ranges leave out their end frame, so clips may touch: with another clip on frames 0
        // to 99 (start 0, length 100), a start of 100 is free and 99 is not. The clip argument
        // gives only the track; the range to test comes from start and length, which lets callers
        // ask about a place the clip does not have yet.
        if (other.track == clip.track && !moving.contains(other.id) && other.start < start + length
            && start < other.start + other.length)
            return true;
    }
    return false;
}

} // namespace

// Finds the installed pack that holds a motion graphic. Packs name their graphic by category and
// place within it, while a kind counts through all categories, so the category's first kind is
// subtracted: if a category starts at 40, kind 43 is its variant 3. The first match in the list
// wins.
std::optional<EffectPack> installedPackForMotionGraphic(int kind, const QList<EffectPack> &installed)
{
    // Must come before the category lookup, which is then asked only about kinds that exist.
    if (kind < 0 || kind >= MotionGraphics::count())
        return std::nullopt;
    const int category = MotionGraphics::category(kind);
    int first = 0;
    MotionGraphics::kindsIn(category, &first);
    for (const EffectPack &pack : installed) {
        if (pack.motionCategory == category && pack.motionVariant == kind - first)
            return pack;
    }
    return std::nullopt;
}

// The one list that decides which editor commands the model can use: definitions offers from it
// and runCommand checks against it. Adding an id here both shows the command to the model and lets
// it run, provided the host has it.
const QStringList &AssistantTools::commandWhitelist()
{
    static const QStringList ids{
        QStringLiteral("cutAll"),
        QStringLiteral("delete"),
        QStringLiteral("rippleDelete"),
        QStringLiteral("join"),
        QStringLiteral("selectAll"),
        QStringLiteral("deselect"),
        QStringLiteral("markIn"),
        QStringLiteral("markOut"),
        QStringLiteral("marker"),
        QStringLiteral("rippleStart"),
        QStringLiteral("rippleEnd"),
        QStringLiteral("extend"),
        QStringLiteral("nudgeLeft"),
        QStringLiteral("nudgeRight"),
        QStringLiteral("trimStartEarlier"),
        QStringLiteral("trimStartLater"),
        QStringLiteral("trimEndShorter"),
        QStringLiteral("trimEndLonger"),
        QStringLiteral("slipEarlier"),
        QStringLiteral("slipLater"),
        QStringLiteral("slideEarlier"),
        QStringLiteral("slideLater"),
        QStringLiteral("reverse"),
        QStringLiteral("freeze"),
        QStringLiteral("opticalFlow"),
        QStringLiteral("duplicate"),
        QStringLiteral("enable"),
        QStringLiteral("link"),
        QStringLiteral("gaps"),
        QStringLiteral("jCut"),
        QStringLiteral("lCut"),
        QStringLiteral("compound"),
        QStringLiteral("breakApart"),
        QStringLiteral("markClip"),
        QStringLiteral("clearMarks"),
        QStringLiteral("clipMarker"),
        QStringLiteral("addSubtitle"),
        QStringLiteral("autoWhiteBalance"),
        QStringLiteral("cameraNext"),
        QStringLiteral("cameraPrevious"),
    };
    return ids;
}

// Builds the input schema of one tool. Properties outside the list are declared as not allowed,
// but the methods here do not test for extra ones; they read the names they know and ignore the
// rest.
QJsonObject AssistantTools::jsonSchemaObject(const QJsonObject &properties, const QStringList &required)
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), QJsonArray::fromStringList(required)},
            {QStringLiteral("additionalProperties"), false}};
}

// Takes over the host, the set of calls through which the tools reach the editor. Only
// installedPackForMotionGraphic and applyLibraryItem are tested before use, so those two may be
// left unset; the other calls are made directly and must be there.
AssistantTools::AssistantTools(Host host)
    : m_host(std::move(host))
{
}

// Builds the tool list afresh at each call, so the command texts are those the host gives at that
// moment.
QJsonArray AssistantTools::definitions() const
{
    QStringList commands;
    for (const QString &id : commandWhitelist()) {
        // Commands the host does not have are left out, since runCommand would refuse them. Each
        // one offered becomes a line "id: text" in the description of run_command.
        if (m_host.hasCommand(id))
            commands.append(QStringLiteral("%1: %2").arg(id, m_host.commandText(id)));
    }
    const auto tool = [](const char *name, const QString &description, const QJsonObject &schema) {
        return QJsonObject{{QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("input_schema"), schema}};
    };
    // These become the allowed values of "property" in set_clip. Each needs a branch in setClip or
    // a row in parameterSettings.
    const QStringList settings{QStringLiteral("start_seconds"),
                               QStringLiteral("length_seconds"),
                               QStringLiteral("opacity"),
                               QStringLiteral("volume_db"),
                               QStringLiteral("scale"),
                               QStringLiteral("x"),
                               QStringLiteral("y"),
                               QStringLiteral("rotation"),
                               QStringLiteral("brightness"),
                               QStringLiteral("contrast"),
                               QStringLiteral("saturation"),
                               QStringLiteral("temperature"),
                               QStringLiteral("enabled"),
                               QStringLiteral("text"),
                               QStringLiteral("speed")};
    return QJsonArray{
        tool("describe_project",
             QStringLiteral(
                 "The open sequence as text: frame rate, playhead, selection, tracks, every clip (id, track, "
                 "start and length in seconds, what it shows, its words for titles and graphics, opacity, "
                 "volume, speed) and markers."),
             jsonSchemaObject({}, {})),
        tool("run_command",
             QStringLiteral(
                 "Runs one of the editor's timeline commands, as its key would. Optionally first selects clips "
                 "and/or moves the playhead (most commands act on the selected clips at the playhead). "
                 "Commands:\n")
                 + commands.join(QLatin1Char('\n')),
             jsonSchemaObject({{QStringLiteral("id"), stringSchema()},
                               {QStringLiteral("clip_ids"),
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                            {QStringLiteral("items"),
                                             QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
                                            {QStringLiteral("description"),
                                             QStringLiteral("Clips to select first; [] clears the selection.")}}},
                               {QStringLiteral("at_seconds"), described("number", "Where to put the playhead first.")}},
                              {QStringLiteral("id")})),
        tool("add_title",
             QStringLiteral("Adds a title (words on the picture) on a free video track above the footage."),
             jsonSchemaObject({{QStringLiteral("text"), described("string", "The words; new lines with \\n.")},
                               {QStringLiteral("at_seconds"), numberSchema()},
                               {QStringLiteral("seconds"), described("number", "How long it shows (default 5).")}},
                              {QStringLiteral("text"), QStringLiteral("at_seconds")})),
        tool("list_motion_graphics",
             QStringLiteral(
                 "Lists the motion graphics (animated lower thirds, counters, callouts, maps and more). "
                 "Without a category: the categories. With one: its graphics with their numbers, what their "
                 "lines of words are for, and whether they can be used (graphics from Marketplace packs only "
                 "once the pack is in My effects)."),
             jsonSchemaObject({{QStringLiteral("category"), described("integer", "A category number from the list.")}},
                              {})),
        tool("add_motion_graphic", QStringLiteral("Adds a motion graphic by its number on a free video track."),
             jsonSchemaObject({{QStringLiteral("kind"),
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
                               {QStringLiteral("words"),
                                described("string", "Its words, one line each (\\n); empty: the sample words.")},
                               {QStringLiteral("at_seconds"), numberSchema()},
                               {QStringLiteral("seconds"), described("number", "How long (default: its own length).")}},
                              {QStringLiteral("kind"), QStringLiteral("at_seconds")})),
        tool("set_clip",
             QStringLiteral(
                 "Changes one setting of a clip (and of its linked picture or sound for start, length and "
                 "enabled). start_seconds moves it; length_seconds trims its end; opacity 0..100; volume_db "
                 "-60..12; scale in percent; x and y in pixels from the centre; rotation in degrees; "
                 "brightness, contrast, saturation and temperature -100..100; enabled 1 or 0; text: the words "
                 "of a title or graphic; speed 0.1..10 (the clip's length changes to keep the same part of "
                 "the file). A setting with keyframes becomes one plain value."),
             jsonSchemaObject({{QStringLiteral("clip_id"),
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
                               {QStringLiteral("property"),
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                            {QStringLiteral("enum"), QJsonArray::fromStringList(settings)}}},
                               {QStringLiteral("value"),
                                QJsonObject{{QStringLiteral("type"),
                                             QJsonArray{QStringLiteral("number"), QStringLiteral("string")}}}}},
                              {QStringLiteral("clip_id"), QStringLiteral("property"), QStringLiteral("value")})),
        tool("add_marker", QStringLiteral("Adds a marker on the sequence."),
             jsonSchemaObject({{QStringLiteral("at_seconds"), numberSchema()},
                               {QStringLiteral("name"), stringSchema()}},
                              {QStringLiteral("at_seconds"), QStringLiteral("name")})),
    };
}

// The host's answer to which pack holds a graphic; without that host call no pack is found, and
// graphics from Marketplace categories then count as not usable.
std::optional<EffectPack> AssistantTools::packFor(int kind) const
{
    return m_host.installedPackForMotionGraphic ? m_host.installedPackForMotionGraphic(kind) : std::nullopt;
}

// The sequence's frame rate, but at least 1, because seconds divides by it.
int AssistantTools::fps() const
{
    const int rate = m_host.project().fps;
    return rate < 1 ? 1 : rate;
}

// Rounds to the nearest frame, so 1.5 s at 30 fps is frame 45. Negative times stay negative;
// callers clamp them to 0, or to 1 for a length.
qint64 AssistantTools::frames(double seconds) const
{
    return qint64(std::llround(seconds * fps()));
}

// The way back from frames, rounded for reading. The rounding is off by at most 0.005 s, less than
// half a frame below 100 fps, so a time the model reads and sends back lands on the same frame:
// 100 frames at 30 fps read as 3.33, and 3.33 s is 99.9, rounded to 100.
double AssistantTools::seconds(qint64 frames) const
{
    return twoDecimals(double(frames) / fps());
}

// Picks the method by the tool's name, which must be spelled as in definitions. Titles and motion
// graphics share addGenerated, told apart by its second argument.
AssistantToolResult AssistantTools::run(const QString &name, const QJsonObject &input)
{
    if (name == QLatin1String("describe_project"))
        return {describeProject(), false};
    if (name == QLatin1String("run_command"))
        return runCommand(input);
    if (name == QLatin1String("add_title"))
        return addGenerated(input, true);
    if (name == QLatin1String("add_motion_graphic"))
        return addGenerated(input, false);
    if (name == QLatin1String("list_motion_graphics"))
        return listMotionGraphics(input);
    if (name == QLatin1String("set_clip"))
        return setClip(input);
    if (name == QLatin1String("add_marker"))
        return addMarker(input);
    return error(QStringLiteral("Unknown tool."));
}

// Writes the open sequence as compact JSON. The clip ids in it are what run_command and set_clip
// take, so the model needs this text before it can point at a clip.
QString AssistantTools::describeProject() const
{
    const Project &p = m_host.project();
    QJsonArray selected;
    for (int32_t id : m_host.selection())
        selected.append(id);
    QJsonArray tracks;
    for (const Track &t : p.tracks)
        tracks.append(QJsonObject{{QStringLiteral("id"), t.id},
                                  {QStringLiteral("name"), p.trackLabel(t.id)},
                                  {QStringLiteral("muted"), t.muted},
                                  {QStringLiteral("locked"), t.locked}});
    QJsonArray clips;
    for (const Clip &c : std::as_const(p.clips)) {
        QJsonObject o{{QStringLiteral("id"), c.id},
                      {QStringLiteral("track"), p.trackLabel(c.track)},
                      {QStringLiteral("start"), seconds(c.start)},
                      {QStringLiteral("length"), seconds(c.length)}};
        // What a clip shows depends on its media's generator: "text" is a title, "motion" a motion
        // graphic, empty means footage from a file, and another generator is given by its own
        // name. A clip whose media is not found gets no "shows" at all.
        if (const Media *m = p.mediaById(c.media)) {
            if (m->generator == QLatin1String("text")) {
                o.insert(QStringLiteral("shows"), QStringLiteral("title"));
                o.insert(QStringLiteral("words"), c.fx->text);
            } else if (m->generator == QLatin1String("motion")) {
                o.insert(QStringLiteral("shows"),
                         QString(QStringLiteral("motion graphic: ") + MotionGraphics::name(c.fx->overlay)));
                o.insert(QStringLiteral("words"), c.fx->text);
            } else if (m->generator.isEmpty()) {
                // When names are hidden, footage is told apart by its media id, as in "footage 7",
                // so two clips of the same file can still be recognised as such.
                o.insert(QStringLiteral("shows"),
                         m_host.hidesNames() ? QStringLiteral("footage %1").arg(m->id) : m->displayName());
            } else {
                o.insert(QStringLiteral("shows"), m->generator);
            }
        }
        const Track *track = p.track(c.track);
        // Kind 1 tracks report volume and the others opacity. A clip whose track is not found
        // falls on the volume side, which also keeps the null pointer from being read. Only the
        // plain value is given; keyframes are not mentioned.
        if (!track || track->kind == 1)
            o.insert(QStringLiteral("volume_db"), twoDecimals(c.fx->param(Volume).value));
        else
            o.insert(QStringLiteral("opacity"), twoDecimals(c.fx->param(Opacity).value));
        // Speed, enabled and link are written only when they differ from the usual 1, true and 0,
        // which keeps the text short for long sequences.
        if (c.speed != 1)
            o.insert(QStringLiteral("speed"), c.speed);
        if (!c.enabled)
            o.insert(QStringLiteral("enabled"), false);
        if (c.link != 0)
            o.insert(QStringLiteral("linked_with"), c.link);
        clips.append(o);
    }
    QJsonArray markers;
    for (const Marker &m : p.markers)
        markers.append(QJsonObject{{QStringLiteral("at"), seconds(m.frame)}, {QStringLiteral("name"), m.name}});
    const QJsonObject description{{QStringLiteral("sequence"), p.sequenceName},
                                  {QStringLiteral("fps"), p.fps},
                                  {QStringLiteral("size"),
                                   QStringLiteral("%1x%2").arg(p.size.width()).arg(p.size.height())},
                                  {QStringLiteral("playhead_seconds"), seconds(m_host.playhead())},
                                  {QStringLiteral("selected_clip_ids"), selected},
                                  {QStringLiteral("tracks"), tracks},
                                  {QStringLiteral("clips"), clips},
                                  {QStringLiteral("markers"), markers}};
    return QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Compact));
}

// Runs one command after first setting the selection and playhead if asked. Both are optional, and
// when left out the command acts on whatever is selected and wherever the playhead stands.
AssistantToolResult AssistantTools::runCommand(const QJsonObject &input)
{
    const int before = m_host.steps();
    const QString id = input.value(QStringLiteral("id")).toString();
    // Both tests are needed: the list holds what the model may run, and the host knows which of
    // those exist.
    if (!commandWhitelist().contains(id) || !m_host.hasCommand(id))
        return error(QStringLiteral("\"%1\" is not a command the assistant may run.").arg(id));
    if (input.contains(QStringLiteral("clip_ids"))) {
        QSet<int32_t> ids;
        for (const QJsonValue &v : input.value(QStringLiteral("clip_ids")).toArray()) {
            const int id = v.toInt();
            // Ids are checked while they are collected, and the selection is set only after the
            // loop, so one unknown id leaves the user's selection as it was. An empty array gives
            // an empty set and so clears the selection.
            if (!m_host.project().clip(id))
                return error(QStringLiteral("There is no clip %1.").arg(id));
            ids.insert(id);
        }
        m_host.setSelection(ids);
    }
    if (input.contains(QStringLiteral("at_seconds")))
        m_host.setPlayhead(std::max<qint64>(0, frames(input.value(QStringLiteral("at_seconds")).toDouble())));
    m_host.runCommand(id);
    // A command that adds no step is not an error. The model is told that the edit did not change,
    // so it can pick other clips or another time.
    if (m_host.steps() > before)
        return {QStringLiteral("Done: %1.").arg(id), false};
    return {QStringLiteral("Ran %1; the edit did not change (nothing it could act on?).").arg(id), false};
}

// Adds a title or a motion graphic in two stages: the host places a new clip at the playhead, then
// its words and length are set on a copy of the project that is committed. The second stage finds
// the clip through the selection, so the host has to leave the new clip selected.
AssistantToolResult AssistantTools::addGenerated(const QJsonObject &input, bool title)
{
    const int before = m_host.steps();
    // A missing kind reads as -1, which is harmless for a title and refused for a graphic. The
    // check stands before the playhead and selection are touched, so a wrong number moves nothing.
    const int kind = input.contains(QStringLiteral("kind")) ? wholeNumber(input.value(QStringLiteral("kind"))) : -1;
    if (!title && (kind < 0 || kind >= MotionGraphics::count()))
        return error(QStringLiteral("No motion graphic has that number; see list_motion_graphics."));
    m_host.setPlayhead(std::max<qint64>(0, frames(input.value(QStringLiteral("at_seconds")).toDouble())));
    // Starting from an empty selection means that a single selected clip afterwards is the one
    // just placed, and not one the user had chosen before.
    m_host.setSelection({});
    // Graphics of Marketplace categories can be placed only through their installed pack; the
    // others are made directly by their kind.
    const bool fromPack = !title && MotionGraphics::isMarketplaceCategory(MotionGraphics::category(kind));
    if (fromPack) {
        const std::optional<EffectPack> pack = packFor(kind);
        if (!pack || !m_host.applyLibraryItem)
            return error(QStringLiteral("That graphic is in a Marketplace pack the person does not have."));
        m_host.applyLibraryItem(pack->id);
    } else {
        m_host.addGenerator(title ? QStringLiteral("text") : QStringLiteral("motion"), title ? 0 : kind);
    }
    const QSet<int32_t> selected = m_host.selection();
    // Two signs are needed that the placing worked: a new step and exactly one selected clip. With
    // either missing there is no telling which clip to fill, so nothing more is changed.
    if (m_host.steps() <= before || selected.size() != 1)
        return error(QStringLiteral("It could not be placed there."));
    // Taken after the placing, so that the copy holds the new clip. The pointer below points into
    // this copy, and the open project sees the changes only at commit.
    Project copy = m_host.project();
    Clip *clip = copy.clip(*selected.begin());
    if (!clip)
        return error(QStringLiteral("It could not be placed there."));
    // A pack names its graphic by category and place only, so the clip it
    // became is told which kind to draw.
    if (const Media *m = copy.mediaById(clip->media); fromPack && m && m->generator == QLatin1String("motion"))
        clip->fx->overlay = kind;
    if (title)
        clip->fx->text = input.value(QStringLiteral("text")).toString();
    else if (const QString words = input.value(QStringLiteral("words")).toString(); !words.isEmpty())
        clip->fx->text = words;
    QString note;
    if (input.contains(QStringLiteral("seconds"))) {
        const qint64 length = std::max<qint64>(1, frames(input.value(QStringLiteral("seconds")).toDouble()));
        // The new length is tested from the clip's own start, with the clip itself left out so
        // that it does not block itself. If another clip is in the way the graphic keeps its
        // length, and the reply says so instead of failing, since it is already placed.
        if (!clipsInTheWay(copy, {clip->id}, *clip, clip->start, length))
            clip->length = length;
        else
            note = QStringLiteral(" It kept its own length: another clip follows on its track.");
    }
    const int32_t id = clip->id;
    const QString track = copy.trackLabel(clip->track);
    m_host.commit(copy, title ? tr("New title") : tr("New motion graphic"));
    return {QStringLiteral("Placed as clip %1 on %2.%3").arg(id).arg(track, note), false};
}

// Answers in two steps so that the model need not read every graphic at once: without a category
// the categories, with one the graphics in it.
AssistantToolResult AssistantTools::listMotionGraphics(const QJsonObject &input) const
{
    if (!input.contains(QStringLiteral("category"))) {
        QJsonArray categories;
        for (int c = 0; c < MotionGraphics::kCategoryCount; ++c)
            categories.append(
                QJsonObject{{QStringLiteral("category"), c},
                            {QStringLiteral("name"), MotionGraphics::categoryName(c)},
                            {QStringLiteral("about"), MotionGraphics::categoryDescription(c)},
                            {QStringLiteral("from_marketplace"), MotionGraphics::isMarketplaceCategory(c)}});
        return {QString::fromUtf8(QJsonDocument(categories).toJson(QJsonDocument::Compact)), false};
    }
    const QJsonValue value = input.value(QStringLiteral("category"));
    // A category sent as text or as a fraction becomes -1 and is refused, where a plain conversion
    // to int would turn it into category 0.
    const int category = wholeNumber(value);
    if (category < 0 || category >= MotionGraphics::kCategoryCount)
        return error(QStringLiteral("No such category."));
    const bool marketplace = MotionGraphics::isMarketplaceCategory(category);
    QJsonArray kinds;
    int first = 0;
    const int n = MotionGraphics::kindsIn(category, &first);
    // The kinds of a category follow one another: with first 12 and n 5 they are 12 to 16. These
    // are the numbers add_motion_graphic expects.
    for (int kind = first; kind < first + n; ++kind)
        kinds.append(QJsonObject{{QStringLiteral("kind"), kind},
                                 {QStringLiteral("name"), MotionGraphics::name(kind)},
                                 {QStringLiteral("lines"), MotionGraphics::hint(kind)},
                                 {QStringLiteral("seconds"), MotionGraphics::seconds(kind)},
                                 {QStringLiteral("usable"), !marketplace || packFor(kind).has_value()}});
    return {QString::fromUtf8(QJsonDocument(kinds).toJson(QJsonDocument::Compact)), false};
}

// Changes one setting on a copy of the project and commits it as one step. An error return drops
// the copy, so a refused change leaves the project untouched. In the branches that change linked
// clips, all of them are checked before the first is altered.
AssistantToolResult AssistantTools::setClip(const QJsonObject &input)
{
    const int before = m_host.steps();
    Project copy = m_host.project();
    const int id = input.value(QStringLiteral("clip_id")).toInt();
    Clip *clip = copy.clip(id);
    if (!clip)
        return error(QStringLiteral("There is no such clip; call describe_project for the ids."));
    if (const Track *t = copy.track(clip->track); t && t->locked)
        return error(QStringLiteral("Its track is locked."));
    const QString property = input.value(QStringLiteral("property")).toString();
    const QJsonValue raw = input.value(QStringLiteral("value"));
    // Accepts a number sent as text too, so "50" counts as 50.
    const double value = raw.isDouble() ? raw.toDouble() : raw.toString().toDouble();
    // linked holds the clip and those sharing its link value, moving their ids. The pointers lead
    // into copy.clips, so no clip may be added or removed while they are in use. The ids keep
    // clips that change together from blocking each other. A link of 0 means not linked, so such
    // clips must not be gathered.
    QList<Clip *> linked{clip};
    QSet<int32_t> moving{clip->id};
    if (clip->link != 0) {
        for (Clip &c : copy.clips) {
            if (c.link == clip->link && c.id != clip->id) {
                linked.append(&c);
                moving.insert(c.id);
            }
        }
    }
    if (property == QLatin1String("start_seconds")) {
        qint64 start = frames(value);
        if (start < 1)
            start = 0;
        // Linked clips move by the same number of frames and not to the same start, which keeps
        // picture and sound in step. With the clip at 100 and its sound at 90, a start of 130 puts
        // the sound at 120; a start of 0 would put it at -10 and is refused.
        const qint64 shift = start - clip->start;
        for (const Clip *c : std::as_const(linked)) {
            if (c->start + shift < 0 || clipsInTheWay(copy, moving, *c, c->start + shift, c->length))
                return error(QStringLiteral("Another clip is in the way there."));
        }
        for (Clip *c : std::as_const(linked))
            c->start += shift;
    } else if (property == QLatin1String("length_seconds")) {
        const qint64 length = std::max<qint64>(1, frames(value));
        for (const Clip *c : std::as_const(linked)) {
            const Media *m = copy.mediaById(c->media);
            // Only footage with a known duration limits the length; stills and generated clips
            // have no end to run past.
            if (m && m->generator.isEmpty() && !m->still && m->durationUs > 0) {
                const qint64 fileFrames = std::llround(m->durationUs / 1e6 * fps());
                // A clip uses length times speed frames of its file, starting at in. At 30 fps a
                // 10 s file has 300 frames; with in 60 and speed 2, a length of 120 needs 240 + 60
                // = 300 and fits, while 121 needs 302 and is refused with a limit of (300 - 60) /
                // 2 / 30 = 4 s.
                if (fileFrames < std::llround(length * c->speed) + c->in)
                    return error(QStringLiteral("The file is not that long; at most %1 s here.")
                                     .arg(twoDecimals((fileFrames - c->in) / c->speed / fps())));
            }
            if (clipsInTheWay(copy, moving, *c, c->start, length))
                return error(QStringLiteral("The next clip on the track is in the way."));
        }
        for (Clip *c : std::as_const(linked))
            c->length = length;
    } else if (property == QLatin1String("enabled")) {
        const bool on = raw.isDouble() ? raw.toDouble() != 0 : raw.toString() == QLatin1String("true");
        for (Clip *c : std::as_const(linked))
            c->enabled = on;
    } else if (property == QLatin1String("text")) {
        // Words made only of digits may arrive as a number, so 2024 is turned back into text.
        // Linked clips keep their own words.
        clip->fx->text = raw.isString() ? raw.toString() : QString::number(raw.toDouble());
    } else if (property == QLatin1String("speed")) {
        const double speed = std::clamp(value, 0.1, 10.0);
        for (const Clip *c : std::as_const(linked)) {
            // A ramp varies the speed along the clip, so a single number cannot stand for it.
            if (!c->ramp.isEmpty())
                return error(QStringLiteral("It has a speed ramp; change that in the speed ramp window."));
            // span is the part of the file the clip covers now, and the new length must cover the
            // same part: 100 frames at speed 1 become 50 at speed 2. Slowing down makes the clip
            // longer, hence the test against the next clip. Neither number drops below 1 frame.
            const qint64 span = std::max<qint64>(1, std::llround(c->length * c->speed));
            const qint64 length = std::max<qint64>(1, std::llround(span / speed));
            if (clipsInTheWay(copy, moving, *c, c->start, length))
                return error(QStringLiteral("At that speed it would run into the next clip."));
        }
        for (Clip *c : std::as_const(linked)) {
            // Worked out again from the clip's old length and speed, so both must be read before
            // they are overwritten.
            const qint64 span = std::max<qint64>(1, std::llround(c->length * c->speed));
            c->length = std::max<qint64>(1, std::llround(span / speed));
            c->speed = speed;
        }
    } else if (const auto it = parameterSettings().constFind(property); it != parameterSettings().cend()) {
        // The remaining settings change this clip alone, not its linked ones. Values past the
        // range are pulled in, so an opacity of 150 becomes 100. Keyframes and looping are removed
        // because the setting is to have one value for the whole clip.
        Param &param = clip->fx->params[it->param];
        param.value = std::clamp(value, it->low, it->high);
        param.keys.clear();
        param.loop = LoopNone;
    } else {
        return error(QStringLiteral("Unknown setting."));
    }
    m_host.commit(copy, tr("Assistant: %1").arg(property));
    // A commit that added no step was not taken, and the reply then says so without claiming the
    // change.
    if (m_host.steps() > before)
        return {QStringLiteral("Clip %1: %2 set.").arg(id).arg(property), false};
    return {QStringLiteral("It could not be changed now."), false};
}

// Adds a marker at the given time, or at frame 0 for a negative one.
AssistantToolResult AssistantTools::addMarker(const QJsonObject &input)
{
    const int before = m_host.steps();
    Project copy = m_host.project();
    const qint64 frame = std::max<qint64>(0, frames(input.value(QStringLiteral("at_seconds")).toDouble()));
    copy.markers.append({frame, input.value(QStringLiteral("name")).toString()});
    // Keeps the markers in order of time. The sort is stable and the new marker was appended last,
    // so it comes after those already on the same frame, which keep their order.
    std::stable_sort(copy.markers.begin(), copy.markers.end(),
                     [](const Marker &a, const Marker &b) { return a.frame < b.frame; });
    m_host.commit(copy, tr("Add a marker"));
    return {m_host.steps() > before ? QStringLiteral("Marker added.") : QStringLiteral("It could not be added now."),
            false};
}

} // namespace editor
