/*
 * Keeps a fixed table of the editor's abilities, grouped by subject, and turns it into translated
 * groups for display. The table holds untranslated literals and is built once. Each call to
 * toolCatalogue walks it again and looks the titles up in the translators installed at that
 * moment, while the keys are copied through unchanged. The table and resolveToolKey are tied
 * together only by the spelling of the keys: a "tool:" or "trans:" key is matched at run time
 * against lookups held by the context. A misspelt key therefore compiles and shows up merely as an
 * empty result.
 */
#include "editor/catalog/toolcatalogue.h"

#include <QCoreApplication>

namespace editor {

namespace {

// A row of the table as plain pointers to string literals, which live as long as the program, so
// nothing here owns or frees text.
struct RawEntry
{
    // The title comes first here, whereas RawGroup starts with its key. Both fields are const char
    // pointers, so a swapped pair would compile and put the key on show as the title.
    const char *title;
    // A prefix, a colon and a name. Keys need not be unique: "cmd:syncSound" stands in both the
    // editing and the sound group, and several titles share "fx:Effects", so a key can't serve to
    // identify one entry.
    const char *key;
};

// Field order matters because the table fills this by position: key, title, entries.
struct RawGroup
{
    const char *key;
    // The English source text, which is also what the translation lookup searches by. Changing its
    // wording detaches it from translations already made.
    const char *title;
    QList<RawEntry> entries;
};

// Hands out a reference to the one shared table, so callers loop over it without copying and must
// not expect to change it.
const QList<RawGroup> &rawCatalogue()
{
    // Built on the first call, and C++ makes that initialization happen once even with several
    // threads. QT_TRANSLATE_NOOP only marks a literal for Qt's extraction tool and yields it
    // unchanged. Translating here instead would freeze the titles in the language of the first
    // call. Group and entry order in the table is the order callers receive.
    static const QList<RawGroup> groups = {
        {"editing", QT_TRANSLATE_NOOP("editor::ToolsPage", "Editing"), {
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Multi-track timeline"), "open:timeline"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Add a video track"), "cmd:videoTrack"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Add an audio track"), "cmd:audioTrack"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Multicam editing"), "cmd:multicam"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Nested sequence"), "cmd:nest"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Ripple edit"), "cmd:toolRipple"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Roll edit"), "cmd:toolRoll"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Slip edit"), "cmd:toolSlip"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Slide edit"), "cmd:toolSlide"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Blade / cut"), "cmd:toolBlade"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Cut every track at the playhead"), "cmd:cutAll"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Trim editor"), "cmd:trimEditor"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "J-K-L playback: play"), "cmd:shuttleForward"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "J-K-L playback: backwards"), "cmd:shuttleBack"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Proxy editing"), "cmd:proxyAll"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "One frame forward"), "cmd:stepForward"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "One frame back"), "cmd:stepBack"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Mark In"), "cmd:markIn"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Mark Out"), "cmd:markOut"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Scene detection"), "cmd:detectScenes"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Auto sync of sound and picture"), "cmd:syncSound"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Lock the timeline"), "cmd:lockTimeline"},
        }},
        {"effects", QT_TRANSLATE_NOOP("editor::ToolsPage", "Effects and compositing"), {
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Chroma key / green screen"), "fx:Green screen and background removal"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Luma key"), "fx:Green screen and background removal"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Masking"), "fx:Masks"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Motion tracking"), "fx:Tracking and stabilization"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Object tracking"), "fx:Tracking and stabilization"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Stabilization"), "fx:Tracking and stabilization"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Lens distortion correction"), "fx:Lens correction"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Motion blur"), "fx:Motion effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Glow"), "fx:Effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Blur / sharpen"), "fx:Effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Particle effects"), "lib:particles"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Light effects"), "fx:Effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "3D compositing"), "fx:3D layer"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Rotoscoping"), "tool:rotoscoping"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Speed / duration"), "cmd:speed"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Speed ramp"), "cmd:speedRamp"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Optical flow"), "cmd:opticalFlow"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Freeze frame"), "cmd:freeze"},
        }},
        {"colour", QT_TRANSLATE_NOOP("editor::ToolsPage", "Colour grading"), {
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Primary colour correction"), "fx:Color"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Secondary colour correction"), "tool:secondaryGrade"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Colour wheels"), "fx:Color wheels"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "RGB curves"), "open:colour"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "HDR colour grading"), "tool:hdrGrade"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "LUT"), "fx:Look (LUT)"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Skin tone correction"), "tool:skinTone"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "White balance"), "cmd:autoWhiteBalance"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Exposure"), "fx:Color"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Contrast / saturation"), "fx:Color"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Colour match"), "tool:colourMatch"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Shot matching"), "open:reference"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Scopes: waveform, vectorscope, histogram"), "open:scopes"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Node-based colour grading"), "cmd:nodeGrade"},
        }},
        {"sound", QT_TRANSLATE_NOOP("editor::ToolsPage", "Sound editing and mixing"), {
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Multi-track audio mixer"), "open:mixer"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Sound level and keyframes of a clip"), "fx:Sound"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Noise reduction"), "fx:Audio effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Voice isolation"), "cmd:isolateDialogue"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Equalizer (EQ)"), "fx:Audio effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Compressor / limiter"), "fx:Audio effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Reverb / delay"), "fx:Audio effects"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Stereo and surround mixing"), "open:mixer"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Ducking under speech"), "open:mixer"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Loudness control and normalization"), "open:mixer"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Sync by sound"), "cmd:syncSound"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Voice-over recording"), "cmd:voiceOver"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Enhance voice"), "cmd:enhanceVoice"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "VST3 effects"), "open:mixer"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Bus routing"), "open:mixer"},
        }},
        {"titles", QT_TRANSLATE_NOOP("editor::ToolsPage", "Titles and motion graphics"), {
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Animated titles"), "lib:titles"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Lower thirds, name straps, credits, ticker"), "lib:broadcast"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Text animation (text designs)"), "presets:designs"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Kinetic typography"), "lib:motion:2"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "3D text"), "lib:motion:3"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Logo animation"), "lib:motion:4"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "2D motion graphics"), "lib:motion:0"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Shape animation"), "lib:shapes"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Animated subtitles"), "open:subtitles"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Motion templates"), "cmd:graphicsDesigner"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "JORV Motion Kit: movements, curves, anchor, colours, labels"), "cmd:motionKit"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Keyframe animation"), "fx:Motion"},
        }},
        {"transitions", QT_TRANSLATE_NOOP("editor::ToolsPage", "Transitions"), {
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Cross dissolve"), "trans:dissolve"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Dip to black"), "trans:dip"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Dip to white"), "trans:dip:white"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Wipe"), "trans:wipe"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Push"), "trans:push"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Slide"), "trans:slide"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Zoom"), "trans:zoomIn"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Spin"), "trans:spin"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Blur"), "trans:blur"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Glitch"), "trans:glitch"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Light leak"), "trans:lightLeak"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Film burn"), "trans:burn"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Morph"), "trans:morph"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Seamless zoom"), "trans:crossZoom"},
            {QT_TRANSLATE_NOOP("editor::ToolsPage", "Custom transition editor"), "cmd:transitionEditor"},
        }},
    };
    return groups;
}

// The context string must equal the one in the QT_TRANSLATE_NOOP marks above, since Qt looks a
// text up by context and source together. With a different context the lookup finds nothing and
// gives back the English text.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::ToolsPage", text);
}

} // namespace

QList<ToolGroup> toolCatalogue()
{
    // A new list for the caller to own; changing it leaves the shared table alone.
    QList<ToolGroup> groups;
    for (const RawGroup &raw : rawCatalogue()) {
        // The tools start out empty and are filled by the loop below. Only the title goes through
        // tr; the key stays the same in every language, so code can compare against it.
        ToolGroup g{QString::fromLatin1(raw.key), tr(raw.title), {}};
        for (const RawEntry &e : raw.entries)
            g.tools.append({tr(e.title), QString::fromLatin1(e.key)});
        groups.append(g);
    }
    return groups;
}

int toolCatalogueSize()
{
    // Counts rows without building strings or translating. An ability listed in two groups counts
    // twice, which agrees with the sum of the tools lists that toolCatalogue returns.
    int n = 0;
    for (const RawGroup &raw : rawCatalogue())
        n += int(raw.entries.size());
    return n;
}

// Two kinds of key are resolved, each against its own lookup in the context. An empty result
// covers a lookup that isn't registered, a name it doesn't know and a key of another kind, and the
// caller can't tell these apart.
QString resolveToolKey(const EditorContext &context, const QString &key)
{
    static const QString toolPrefix = QStringLiteral("tool:");
    static const QString transPrefix = QStringLiteral("trans:");
    // The colon is part of the prefix, so "transition:" keys, which this function itself returns,
    // don't match "trans:" and resolve to nothing if passed in again.
    if (key.startsWith(toolPrefix, Qt::CaseSensitive)) {
        const AdvancedToolLookup &lookup = context.advancedToolLookup();
        // An unset lookup is given the same -1 as an unknown name, so one test handles both. For
        // "tool:skinTone" the lookup receives "skinTone".
        const int index = lookup ? lookup(key.mid(toolPrefix.size())) : -1;
        // Zero is a valid index; only negative numbers mean not found.
        if (index < 0)
            return QString();
        // The result has the prefix of the input but a number in place of the name: if the lookup
        // gives 7 for "skinTone", "tool:skinTone" becomes "tool:7".
        return toolPrefix + QString::number(index);
    }
    if (key.startsWith(transPrefix, Qt::CaseSensitive)) {
        // "trans:dip:white" splits into "trans", "dip" and "white", while "trans:dip" has two
        // parts. QStringList::value gives an empty string for an index past the end, so the
        // missing third part needs no length check and simply leaves white false.
        const QStringList parts = key.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        const QString kind = parts.value(1);
        const bool white = parts.value(2) == QLatin1String("white");
        const TransitionCatalogue &source = context.transitionCatalogue();
        // Tested before the call, because the transitions may not have been registered yet.
        if (!source)
            return QString();
        // Kept in a local list so that the references taken in the loop stay valid; being const,
        // it is also not detached by the loop.
        const QList<TransitionRef> catalogue = source();
        // The first match wins, so the order of the registered catalogue decides between several
        // transitions of one kind.
        for (const TransitionRef &t : catalogue) {
            if (t.kind != kind)
                continue;
            // The colour counts only when white is asked for; without it, an entry of the right
            // kind is accepted in any colour. The match is exact, alpha included, so an almost
            // white or partly transparent colour is passed over.
            if (white && t.color != QColor(255, 255, 255, 255))
                continue;
            // The id comes from the matching catalogue entry, not from the key, so the kind in the
            // key and the id in the result may differ.
            return QStringLiteral("transition:") + t.id;
        }
        return QString();
    }
    // Keys such as "cmd:", "open:", "fx:", "presets:" and "lib:" end here, as do prefixes in
    // another letter case.
    return QString();
}

} // namespace editor
