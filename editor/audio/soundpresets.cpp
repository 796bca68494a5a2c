/*
 * Turns a table of short text recipes into the list of ready-made sounds. buildList() walks the
 * groups in table order, settingsOf() applies each recipe on top of a common starting point, and
 * translated() looks up the titles. One group has no recipes and takes its sounds from the shared
 * voice presets. The list is built on the first request and then stays unchanged, which is what
 * lets findSoundPreset() hand out plain pointers into it. Identifiers come from a sound's position
 * in its group, so the order of the table matters as much as its contents.
 */
#include "editor/audio/soundpresets.h"

#include "common/voicepresets.h"

#include <QCoreApplication>
#include <QStringList>

namespace editor {

namespace {

// Leaves the literal as it is and only marks it for translation. The table is initialised at
// namespace scope, where a lookup could run before any translator is installed, so the lookup
// waits for translated(). The context named here must stay the same as the one used there, or the
// titles would no longer find their translations.
#define N(text) QT_TRANSLATE_NOOP("editor::SoundFx", text)

// One sound: its English title and the members other than `on` that differ
// from the defaults, written as the table's keys ("key=value", a switch by
// its key alone).
struct Sound
{
    // The English text is also the lookup key for the translation, so rewording a title cuts it
    // off from the translations made for the old wording. It plays no part in the identifier.
    const char *title;
    // Keys are compared exactly, including case, with those of soundFxParameters(). A word that
    // matches none of them is passed over without notice, so a misspelt key leaves its setting at
    // the starting value. Values are whole numbers, with an optional minus sign.
    const char *settings;
};

// One section of the list. The order of the groups, and of the sounds within each, is the order in
// which soundPresetList() returns them.
struct Group
{
    // Untranslated, because it becomes the middle part of each identifier: the eighth sound of
    // "voice" is "snd.voice.8" in any language. Renaming a key renames all identifiers of its
    // group, and two groups with the same key would produce duplicate identifiers, of which a
    // search finds only the first.
    const char *key;
    const char *title;
    // This is only a view of an array. The array lives as long as the static table that is
    // initialised with it, so the view stays valid there. A Group built as a local variable and
    // copied out of its scope would be left pointing at a dead array.
    std::initializer_list<Sound> sounds;
};

// The group `studio` is filled from the studio's own lists instead.
const Group kGroups[] = {
    {"voice",
     N("Voice"),
     {
         {N("Natural voice"), "highPass limiter gate=-55 mid=1 high=2 comp=-20 ratio=2 makeup=3"},
         {N("Warm voice"), "highPass limiter gate=-55 low=4 mid=-1 high=-1 comp=-22 makeup=4"},
         {N("Clear voice"), "highPass limiter gate=-55 low=-3 mid=3 high=5 comp=-22 makeup=4"},
         {N("Bright voice"), "highPass limiter gate=-55 low=-2 mid=1 high=7 comp=-22 makeup=4"},
         {N("Deep voice"), "highPass limiter gate=-52 low=7 mid=-2 high=-2 comp=-24 ratio=4 makeup=6"},
         {N("Radio host"), "highPass limiter gate=-48 low=4 mid=1 high=5 comp=-26 ratio=5 makeup=9"},
         {N("News anchor"), "highPass limiter gate=-50 low=-1 mid=3 high=2 comp=-22 ratio=4 makeup=6"},
         {N("Podcast"), "highPass limiter gate=-52 low=2 mid=1 high=3 comp=-24 ratio=4 makeup=7 denoise=25"},
         {N("Sports commentator"), "highPass limiter gate=-42 low=-3 mid=4 high=3 comp=-18 ratio=6 makeup=6"},
         {N("Interview"), "highPass limiter denoise=30 gate=-50 mid=2 high=2 comp=-22 makeup=5"},
         {N("Vlog"), "highPass limiter gate=-52 low=1 mid=2 high=4 comp=-24 ratio=4 makeup=7 autoLevel=30"},
         {N("Narrator"), "highPass limiter gate=-56 low=3 mid=1 high=2 comp=-24 ratio=3 makeup=6 deEss=30"},
         {N("Documentary"), "highPass limiter gate=-56 low=2 mid=2 high=1 comp=-22 makeup=5 autoLevel=40"},
         {N("Movie trailer voice"),
          "highPass limiter gate=-45 low=8 mid=-1 high=3 comp=-28 ratio=6 makeup=10 drive=10 "
          "roomSize=40 roomMix=10"},
         {N("Audiobook"), "highPass limiter gate=-58 low=2 mid=1 high=1 comp=-22 ratio=2 makeup=4 deEss=25"},
         {N("Whisper lift"), "highPass limiter gate=-60 low=-2 mid=3 high=6 comp=-34 ratio=4 makeup=12 denoise=40"},
         {N("Presence boost"), "highPass limiter gate=-55 g1k=2 g2k=5 g4k=4 g8k=2 comp=-20 makeup=3"},
         {N("Thin voice fix"), "highPass limiter gate=-55 low=6 mid=2 high=-1 comp=-22 makeup=4 g125=3 g250=2"},
         {N("Boomy voice fix"), "highPass limiter gate=-55 low=-6 mid=2 high=2 comp=-22 makeup=4 g125=-5 g250=-3"},
         {N("Close microphone"), "highPass limiter gate=-50 low=-4 mid=1 high=2 comp=-20 ratio=3 makeup=3 deEss=35"},
         {N("Distant microphone"),
          "highPass limiter gate=-60 low=2 mid=4 high=5 comp=-30 ratio=4 makeup=10 "
          "denoise=30"},
         {N("Female voice"), "highPass limiter gate=-55 low=-2 mid=1 high=4 comp=-22 ratio=3 makeup=5 deEss=30"},
         {N("Male voice"), "highPass limiter gate=-52 low=3 mid=2 high=2 comp=-24 ratio=4 makeup=6"},
         {N("Voice over music"), "highPass limiter gate=-50 low=-2 mid=4 high=4 comp=-26 ratio=5 makeup=8 g2k=3 g4k=2"},
     }},
    {"clean",
     N("Clean-up"),
     {
         {N("Light noise reduction"), "denoise=30"},
         {N("Medium noise reduction"), "denoise=60"},
         {N("Strong noise reduction"), "highPass denoise=90 gate=-45"},
         {N("Rumble cut"), "highPass g31=-12 g63=-8 g125=-2"},
         {N("Hiss cut"), "denoise=40 g8k=-6 g16k=-10"},
         {N("Light de-esser"), "deEss=35"},
         {N("Strong de-esser"), "deEss=80"},
         {N("Soft noise gate"), "gate=-55"},
         {N("Tight noise gate"), "highPass gate=-38"},
         {N("Soft expander (breaths and room)"), "expander=-45"},
         {N("Dialogue expander"), "highPass expander=-38 expanderRatio=3"},
         {N("Wind noise cut"), "highPass denoise=40 g31=-12 g63=-10 g125=-4"},
         {N("Room noise cut"), "highPass denoise=50 gate=-48"},
         {N("Phone recording fix"),
          "highPass limiter denoise=50 gate=-50 low=4 mid=2 high=4 g63=2 g125=3 g250=1 "
          "g500=-2 g1k=-1 g2k=1 g4k=3 g8k=3 comp=-22 ratio=4 makeup=6"},
     }},
    {"dyn",
     N("Dynamics"),
     {
         {N("Gentle compressor"), "comp=-14 ratio=2 makeup=2"},
         {N("Vocal compressor"), "limiter comp=-20 ratio=4 makeup=5"},
         {N("Punchy compressor"), "limiter comp=-18 ratio=6 makeup=6"},
         {N("Heavy compressor"), "limiter comp=-28 ratio=10 makeup=12"},
         {N("Broadcast loudness"), "limiter comp=-18 ratio=4 makeup=6"},
         {N("Maximum loudness"), "limiter comp=-24 ratio=8 makeup=10"},
         {N("Limiter only"), "limiter"},
         {N("Limiter +6 dB"), "limiter comp=-12 ratio=2 makeup=6"},
         {N("Automatic level"), "limiter autoLevel=60"},
         {N("Strong leveler"), "limiter comp=-20 ratio=3 makeup=4 autoLevel=90"},
         {N("Music glue"), "limiter comp=-16 ratio=2 makeup=2"},
         {N("Drum punch"),
          "limiter g31=3 g63=4 g125=1 g250=-2 g500=-2 g2k=2 g4k=3 g8k=2 g16k=1 comp=-16 ratio=6 "
          "makeup=5"},
         {N("Tight bass"), "limiter g31=-2 g63=3 g125=2 g250=-1 comp=-20 ratio=5 makeup=4"},
         {N("Even out"), "limiter comp=-22 ratio=3 makeup=5 autoLevel=40"},
     }},
    {"tone",
     N("Tone"),
     {
         {N("Bass boost"), "limiter g31=6 g63=8 g125=6 g250=3"},
         {N("Bass cut"), "limiter g31=-12 g63=-9 g125=-6 g250=-3"},
         {N("Treble boost"), "limiter g2k=2 g4k=4 g8k=6 g16k=8"},
         {N("Treble cut"), "limiter g2k=-2 g4k=-5 g8k=-8 g16k=-12"},
         {N("Mid scoop"), "limiter g250=-2 g500=-5 g1k=-6 g2k=-4"},
         {N("Mid boost"), "limiter g250=2 g500=4 g1k=5 g2k=3"},
         {N("Loudness curve"), "limiter g31=6 g63=4 g125=2 g500=-2 g1k=-2 g4k=2 g8k=4 g16k=6"},
         {N("Warm"), "limiter g31=3 g63=4 g125=3 g250=1 g1k=-1 g2k=-2 g4k=-3 g8k=-4 g16k=-4"},
         {N("Bright studio"), "limiter g31=-2 g63=-1 g1k=1 g2k=2 g4k=3 g8k=4 g16k=5"},
         {N("Vocal presence"), "limiter g31=-6 g63=-4 g125=-2 g500=1 g1k=2 g2k=4 g4k=4 g8k=2"},
         {N("Air"), "limiter g8k=3 g16k=6"},
         {N("Smiley curve"), "limiter g31=5 g63=4 g125=2 g500=-2 g1k=-3 g2k=-2 g8k=4 g16k=5"},
         {N("Dark"), "limiter g125=1 g2k=-3 g4k=-6 g8k=-9 g16k=-12"},
         {N("Muffled"), "limiter low=2 bandHigh=1500"},
         {N("Behind the wall"), "limiter low=3 bandHigh=600 roomSize=20 roomMix=15"},
         {N("From the next room"), "limiter trim=-6 bandHigh=2000 roomSize=30 roomMix=20"},
         {N("Through headphones"), "limiter makeup=2 bandLow=400 bandHigh=6000 drive=5"},
         {N("Small speaker"), "limiter makeup=2 bandLow=500 bandHigh=7000 drive=8"},
         {N("Laptop speaker"), "limiter makeup=2 bandLow=600 bandHigh=6500 drive=4"},
         {N("Under water"), "limiter makeup=3 bandHigh=600 mod=1 modRate=5 modDepth=70 roomSize=60 roomMix=25"},
     }},
    {"radio",
     N("Radio and telephone"),
     {
         {N("AM radio"), "limiter makeup=4 bandLow=500 bandHigh=4000 drive=25"},
         {N("FM radio"), "limiter makeup=3 bandLow=60 bandHigh=14000 drive=5"},
         {N("Old radio"), "limiter makeup=4 bandLow=400 bandHigh=2800 drive=40 bits=10"},
         {N("Gramophone"), "limiter makeup=4 bandLow=300 bandHigh=3500 drive=30 bits=9 hold=2"},
         {N("Telephone"), "limiter makeup=4 bandLow=300 bandHigh=3400 drive=10"},
         {N("Mobile phone"), "limiter makeup=3 bandLow=350 bandHigh=3800 drive=12 bits=11"},
         {N("Bad connection"),
          "limiter makeup=4 bandLow=300 bandHigh=3000 drive=20 bits=6 hold=3 mod=3 modRate=70 "
          "modDepth=40"},
         {N("Walkie-talkie"), "limiter makeup=3 bandLow=500 bandHigh=2500 drive=55 gate=-40"},
         {N("Police radio"), "limiter makeup=3 bandLow=600 bandHigh=2600 drive=60 bits=8"},
         {N("Pilot radio"), "limiter makeup=3 bandLow=500 bandHigh=3000 drive=45 bits=9"},
         {N("Megaphone"), "limiter makeup=2 bandLow=500 bandHigh=3500 drive=70"},
         {N("Intercom"), "limiter makeup=3 bandLow=400 bandHigh=3200 drive=30 bits=10 roomSize=15 roomMix=15"},
         {N("Stadium speakers"),
          "limiter makeup=3 bandLow=200 bandHigh=6000 drive=15 delay=180 feedback=25 delayMix=30 "
          "roomSize=85 roomMix=35"},
         {N("Drive-through speaker"), "limiter makeup=4 bandLow=700 bandHigh=2500 drive=50 bits=7"},
         {N("Spaceship radio"),
          "limiter makeup=3 bandLow=300 bandHigh=5000 drive=20 mod=1 modRate=20 modDepth=50 "
          "delay=60 delayMix=25"},
         {N("Old television"),
          "limiter makeup=3 bandLow=250 bandHigh=5000 drive=15 bits=10 mod=3 modRate=500 "
          "modDepth=10"},
     }},
    {"room",
     N("Rooms and reverb"),
     {
         {N("Small room"), "limiter roomSize=25 roomMix=20"},
         {N("Bathroom"), "limiter roomSize=30 roomMix=40 high=2"},
         {N("Living room"), "limiter roomSize=35 roomMix=20 low=1"},
         {N("Office"), "limiter roomSize=30 roomMix=18"},
         {N("Classroom"), "limiter roomSize=45 roomMix=25"},
         {N("Studio plate"), "limiter roomSize=50 roomMix=28"},
         {N("Club"), "limiter roomSize=55 roomMix=30 low=2"},
         {N("Church"), "limiter roomSize=80 roomMix=40"},
         {N("Cathedral"), "limiter roomSize=95 roomMix=45"},
         {N("Concert hall"), "limiter roomSize=75 roomMix=35"},
         {N("Arena"), "limiter roomSize=90 roomMix=40 delay=150 feedback=20 delayMix=20"},
         {N("Cave"), "limiter bandHigh=5000 delay=240 feedback=30 delayMix=20 roomSize=92 roomMix=50"},
         {N("Tunnel"), "limiter roomSize=85 roomMix=45 delay=90 feedback=40 delayMix=25"},
         {N("Hangar"), "limiter roomSize=100 roomMix=55 delay=300 feedback=30 delayMix=20"},
         {N("Stairwell"), "limiter roomSize=70 roomMix=40 high=2"},
         {N("Inside a car"), "limiter roomSize=8 roomMix=15 bandHigh=9000"},
         {N("Closet"), "limiter roomSize=10 roomMix=25 high=-4"},
         {N("Canyon"), "limiter roomSize=90 roomMix=35 delay=650 feedback=35 delayMix=30"},
         {N("Dream reverb"), "limiter mod=1 modRate=4 modDepth=40 roomSize=98 roomMix=60"},
         {N("Ambient wash"), "limiter roomSize=100 roomMix=75 mod=1 modRate=3 modDepth=30"},
     }},
    {"echo",
     N("Echo and delay"),
     {
         {N("Doubler"), "limiter delay=28 delayMix=40"},
         {N("Slapback"), "limiter delay=90 delayMix=40"},
         {N("Short echo"), "limiter delay=150 feedback=20 delayMix=30"},
         {N("Echo"), "limiter delay=320 feedback=40 delayMix=35"},
         {N("Long echo"), "limiter delay=600 feedback=45 delayMix=35"},
         {N("Mountain echo"), "limiter delay=800 feedback=50 delayMix=35 roomSize=60 roomMix=20"},
         {N("Hall echo"), "limiter delay=400 feedback=35 delayMix=30 roomSize=75 roomMix=30"},
         {N("Dub delay"), "limiter bandLow=300 bandHigh=3000 delay=375 feedback=70 delayMix=40"},
         {N("Endless echo"), "limiter delay=500 feedback=85 delayMix=40"},
         {N("Rhythm echo 1/8"), "limiter delay=250 feedback=45 delayMix=35"},
         {N("Rhythm echo 1/4"), "limiter delay=500 feedback=40 delayMix=35"},
         {N("Robot echo"), "limiter mod=4 modRate=600 modDepth=60 delay=120 feedback=60 delayMix=40"},
         {N("Telephone echo"), "limiter bandLow=300 bandHigh=3400 delay=280 feedback=45 delayMix=35"},
         {N("Ghost echo"), "limiter delay=450 feedback=60 delayMix=45 roomSize=90 roomMix=40"},
     }},
    {"mod",
     N("Modulation"),
     {
         {N("Light chorus"), "limiter mod=1 modRate=8 modDepth=35"},
         {N("Wide chorus"), "limiter mod=1 modRate=5 modDepth=70"},
         {N("Flanger"), "limiter mod=2 modRate=3 modDepth=70"},
         {N("Jet flanger"), "limiter mod=2 modRate=1 modDepth=100"},
         {N("Slow tremolo"), "limiter mod=3 modRate=30 modDepth=60"},
         {N("Fast tremolo"), "limiter mod=3 modRate=90 modDepth=70"},
         {N("Wobble"), "limiter mod=3 modRate=40 modDepth=100"},
         {N("Helicopter"), "limiter mod=3 modRate=150 modDepth=100"},
         {N("Robot"), "limiter mod=4 modRate=900 modDepth=100"},
         {N("Dalek"), "limiter mod=4 modRate=300 modDepth=100"},
         {N("Alien"), "limiter mod=4 modRate=15000 modDepth=80"},
         {N("Metallic voice"), "limiter mod=4 modRate=2000 modDepth=60"},
         {N("Cyborg"), "limiter mod=2 modRate=20 modDepth=90"},
         {N("Underwater wobble"), "limiter mod=1 modRate=15 modDepth=90"},
     }},
    {"lofi",
     N("Lo-fi and distortion"),
     {
         {N("Lo-fi"), "limiter makeup=2 bandLow=200 bandHigh=5000 drive=20 bits=6 hold=5"},
         {N("8-bit"), "limiter bits=8 hold=4"},
         {N("4-bit"), "limiter bits=4 hold=6"},
         {N("Video game"), "limiter bits=6 hold=8 bandHigh=8000 drive=12"},
         {N("Cassette"), "limiter bandLow=80 bandHigh=9000 drive=15 bits=12 hold=2 mod=1 modRate=5 modDepth=20"},
         {N("Vinyl"), "limiter bandLow=60 bandHigh=11000 drive=12 bits=12 hold=2"},
         {N("Overdrive"), "limiter drive=45"},
         {N("Distortion"), "limiter drive=75"},
         {N("Fuzz"), "limiter drive=95 bandHigh=6000"},
         {N("Broken speaker"), "limiter drive=85 bandLow=500 bandHigh=4000 bits=8 hold=2"},
         {N("Low sample rate"), "limiter bits=12 hold=8"},
         {N("Toy"), "limiter bandLow=800 bandHigh=5000 drive=30 bits=8 hold=3"},
         {N("Cheap microphone"), "limiter bandLow=300 bandHigh=6000 drive=25 bits=10 hold=2"},
         {N("Retro computer"), "limiter bits=5 hold=6 mod=4 modRate=800 modDepth=40"},
         {N("Radio static"), "limiter bandLow=400 bandHigh=4000 drive=40 bits=6 hold=4 mod=3 modRate=120 modDepth=30"},
         {N("Destroyed"), "limiter drive=100 bits=3 hold=10"},
     }},
    {"cine",
     N("Cinematic"),
     {
         {N("Inner voice"), "limiter low=3 high=-3 delay=40 delayMix=20 roomSize=60 roomMix=35"},
         {N("Memory flashback"),
          "limiter bandLow=200 bandHigh=5000 delay=300 feedback=40 delayMix=30 roomSize=80 "
          "roomMix=40"},
         {N("Dream"), "limiter mod=1 modRate=3 modDepth=50 roomSize=90 roomMix=50"},
         {N("Giant"),
          "highPass limiter gate=-50 low=9 high=-3 comp=-24 ratio=5 makeup=8 drive=15 roomSize=85 "
          "roomMix=25"},
         {N("Tiny creature"), "limiter low=-8 high=6 bandLow=600 mod=1 modRate=60 modDepth=40 roomSize=60 roomMix=15"},
         {N("Monster"),
          "highPass limiter gate=-48 low=8 comp=-28 ratio=6 makeup=10 drive=60 mod=4 modRate=40 "
          "modDepth=50 roomSize=75 roomMix=25"},
         {N("Ghost"),
          "limiter bandLow=300 mod=2 modRate=2 modDepth=80 delay=500 feedback=40 delayMix=30 roomSize=95 "
          "roomMix=55"},
         {N("Hypnosis"),
          "limiter mod=3 modRate=20 modDepth=60 delay=350 feedback=55 delayMix=35 roomSize=85 "
          "roomMix=40"},
         {N("Slow motion"),
          "limiter low=4 high=-4 bandHigh=7000 delay=200 feedback=30 delayMix=25 roomSize=98 "
          "roomMix=45"},
         {N("Epic announcement"),
          "highPass limiter gate=-45 low=5 high=3 comp=-26 ratio=5 makeup=9 delay=250 "
          "feedback=30 delayMix=25 roomSize=90 roomMix=40"},
     }},
    {"studio", N("JORV Tremola"), {}},
    {"master",
     N("Mastering & dialogue"),
     {
         {N("Dialogue isolation"),
          "highPass limiter denoise=75 deEss=25 gate=-48 low=-2 mid=2 high=1 comp=-22 makeup=4 "
          "bandLow=90 bandHigh=9000"},
         {N("Voice enhancement"),
          "highPass limiter denoise=40 deEss=30 gate=-52 mid=2 high=3 comp=-20 ratio=3 makeup=4"},
         {N("Dialogue bus"), "highPass limiter comp=-18 ratio=3 makeup=3 deEss=20"},
         {N("Music under voice"), "g250=-1 g500=-3 g1k=-4 g2k=-3 g4k=-1"},
         {N("Master for streaming"), "limiter comp=-16 ratio=2 makeup=3"},
         {N("Master for broadcast"), "limiter comp=-18 ratio=3 makeup=4"},
         {N("Gentle glue"), "comp=-12 ratio=2 makeup=1"},
         {N("Loud master"), "limiter comp=-22 ratio=4 makeup=8"},
     }},
};

#undef N

// Reads the "key=value" form; a key without a value is a switch set on.
AudioFxSettings settingsOf(const char *text)
{
    // A recipe lists only differences, so whatever it does not mention keeps the value from
    // soundFxOn(). The recipe "limiter" therefore yields that starting point with a single switch
    // set, and an empty recipe would yield it unchanged. A change to the starting point reaches
    // all the recipes at once.
    AudioFxSettings s = soundFxOn();
    // Long recipes are split over several adjacent literals, which the compiler joins, and the
    // space at the end of a piece is what separates its last word from the next piece. Without
    // that space "roomSize=85 " and "roomMix=25" would fuse into one word. Skipping empty parts
    // makes doubled or trailing spaces harmless.
    const QStringList words = QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        // For "gate=-55" eq is 4, so the key is "gate" and the value is read from position 5 as
        // -55. For "limiter" eq is -1, so the whole word is the key and the value is 1.
        const int eq = word.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? word : word.left(eq);
        // toInt() gives 0 for text that is not a whole number, so "gate=" or "gate=2.5" would set
        // 0 rather than keep the starting value. A switch can likewise be turned off by writing
        // "=0" after its key.
        const int value = eq < 0 ? 1 : word.mid(eq + 1).toInt();
        // Searching the parameter list keeps this parser free of any key names: a parameter added
        // there can be used in recipes without a change here. The number goes to the setter as
        // written, with no range check at this point.
        for (const SoundFxParameter &p : soundFxParameters())
            if (key == QLatin1String(p.key))
                p.set(s, value);
    }
    return s;
}

// Falls back to the English source text when no translation is found, so a title is not left empty
// by a missing entry. The result is an ordinary string that does not follow a later change of
// language.
QString translated(const char *text)
{
    return QCoreApplication::translate("editor::SoundFx", text);
}

// Runs once, from the static in soundPresetList(). Each group contributes its sounds as one
// unbroken run, so a caller can detect a new section by watching for a change of the group title.
QList<SoundPreset> buildList()
{
    QList<SoundPreset> list;
    for (const Group &g : kGroups) {
        const QString key = QLatin1String(g.key);
        const QString group = translated(g.title);
        // Numbering starts afresh in each group and the first sound gets 1. Adding sounds to one
        // group therefore leaves the identifiers of the others alone. Within a group only
        // appending is neutral: a sound inserted before the eighth would turn "snd.voice.8" into
        // "snd.voice.9", and an identifier kept from before would then name a different sound.
        int n = 0;
        // Captures by reference, so the counter advances only when a sound is really added.
        // Presets skipped by the callers below use up no number and leave no gap.
        const auto add = [&](const QString &title, const AudioFxSettings &fx) {
            // The values follow the member order of SoundPreset. Identifier, group and title are
            // all strings, so swapping two of them would still compile. The first arg() fills the
            // lowest marker, %1, with the key and the second fills %2 with the number, which is
            // why a key must not contain a percent marker itself.
            list.append({QStringLiteral("snd.%1.%2").arg(key).arg(++n), group, title, fx});
        };
        // Two lists share this group and one run of numbers, the effect presets first and the
        // equaliser curves after them. If the first list gave 5 sounds, the first curve would be
        // "snd.studio.6", so adding an effect preset shifts the number of every curve.
        if (key == QLatin1String("studio")) {
            // The settings are taken over as the preset holds them, without starting from
            // soundFxOn(). The name is compared in its untranslated form, so "Flat" is left out
            // whatever the language. The temporary byte array behind constData() lives until the
            // whole expression ends, which covers the lookup.
            for (const SoundEffectPreset &p : soundEffectPresets())
                if (p.name != QLatin1String("Flat"))
                    add(translated(p.name.toLatin1().constData()), p.settings);
            for (const EqPreset &p : eqPresets()) {
                if (p.name == QLatin1String("Flat"))
                    continue;
                // A curve supplies gains only, so the rest of its settings comes from the same
                // starting point the text recipes use.
                AudioFxSettings fx = soundFxOn();
                // The copy below takes its length from the source, not from this array. The preset
                // must hold exactly ten gains: more would write past the end, and fewer would hand
                // uninitialised values to setGraphic().
                int32_t gains[10];
                std::copy(std::begin(p.gains), std::end(p.gains), gains);
                fx.setGraphic(gains);
                // Both parts go into one arg() call, which replaces the markers in a single pass,
                // so a percent sign in a translated name is not mistaken for a marker. The prefix
                // spells out the translation macro because the short form is already undefined
                // here.
                add(QStringLiteral("%1 \u00b7 %2")
                        .arg(translated(QT_TRANSLATE_NOOP("editor::SoundFx", "Graphic EQ")),
                             translated(p.name.toLatin1().constData())),
                    fx);
            }
            // The table entry of this group is never read for sounds, so a recipe written into it
            // would not appear in the list.
            continue;
        }
        for (const Sound &s : g.sounds)
            add(translated(s.title), settingsOf(s.settings));
    }
    return list;
}

} // namespace

// The first call settles the titles for the whole run. It has to come after the translators are
// installed, or the titles stay in English even when a language is loaded afterwards. Because the
// list is const and never rebuilt, its elements keep their addresses.
const QList<SoundPreset> &soundPresetList()
{
    static const QList<SoundPreset> list = buildList();
    return list;
}

// A plain search from the front is enough for a list of this size. Identifiers are unique because
// the group keys differ and the numbers only rise. Numbers start at 1 and have no leading zeros,
// so "snd.voice.0" and "snd.voice.08" give null, as does an empty string.
const SoundPreset *findSoundPreset(const QString &id)
{
    // The loop variable has to be a reference: the address returned below must be that of the
    // element in the static list, not of a copy that ends with the loop.
    for (const SoundPreset &p : soundPresetList())
        if (p.id == id)
            return &p;
    return nullptr;
}

} // namespace editor
