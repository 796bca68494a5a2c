/*
 * Holds a catalogue of motion graphics in two constant tables, kinds and categories, and answers
 * lookups on them by integer. A kind number is a position in the first table; its row carries a
 * category number, itself a position in the second. Single-row lookups pass through a clamping
 * helper, so a number out of range lands on the nearest end of the table. Names, descriptions and
 * hints are stored as English source text and translated when asked for, while sample texts are
 * handed out as stored. Grouping by category scans the kind table and relies on its row order.
 */
#include "editor/graphics/motion/motiongraphics.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace editor {

namespace {

// A row has no id of its own: its position in kKinds is the kind number that callers pass in.
// Inserting, removing or moving a row therefore changes the number of the rows after it, and a
// number kept elsewhere would then mean another look. The rows are filled by brace lists in field
// order, so a new or moved field means changing each row to match.
struct KindRow
{
    // Position of the matching row in kCategories, counted from 0. Nothing ties the two tables
    // together at compile time beyond their lengths, so a wrong number here still builds and shows
    // the kind under another category's name and hint.
    int category;
    // English source text marked with QT_TRANSLATE_NOOP, which leaves the plain literal in the
    // table and only lets the translation tools find it. The words are not unique: "Bubbles"
    // stands in categories 5 and 11, "Steps" in 10 and 17, "Neon outline" in 22 and 23. Tell kinds
    // apart by number, not by this text.
    const char *name;
    const char *sample; // UTF-8
    // Packed as 0xAARRGGBB, with the alpha in the top byte. The type has to be unsigned: a literal
    // such as 0xffd99a2b does not fit a 32-bit int, and a brace list refuses the narrowing. Write
    // the leading ff in a new row too, because the alpha is kept when the value becomes a QColor,
    // and a value like 0x00d99a2b would come out fully transparent.
    quint32 argb;
    // The values in the table run from 4.0 to 14.0, the longest being Path tools. Nothing here
    // checks them, so a zero or negative number typed into a row would reach the caller unchanged.
    double seconds;
};

// Like a kind, a category is known by position alone: the row's place in kCategories must equal
// the number used in the kind rows. All three fields are pointers of one type, so strings given in
// the wrong order still compile and appear in the wrong place.
struct CategoryRow
{
    // Goes through the translator before a caller sees it, so it suits display. Code that needs to
    // recognise a category should compare its number, since the shown words change with the
    // language.
    const char *name;
    // Tells what the looks of the category show, and is looked up by category number. The hint
    // beside it tells what to type and is reached from a kind instead.
    const char *description;
    // Explains what each line of the text means for the whole category, with exceptions named by
    // look, such as "Countdown" under Callouts or "Orbit tags" under Type showcase. Those names
    // are plain words inside the sentence, so renaming a look in kKinds means changing the hint as
    // well, or it will point to a name that is no longer listed.
    const char *hint;
};

// In category order, each category's rows in look order: the look index of a
// kind is its place after the category's first row.
const KindRow kKinds[] = {
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Shape burst"), "JORV", 0xffd99a2b, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Stripe swipe"), "NEW SEASON", 0xffe0483e, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dot grid wave"), "JORV", 0xff3aa0ff, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bouncing shapes"), "PLAY", 0xffff8a3d, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Corner frames"), "THE STORY\nChapter one", 0xffd99a2b, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Equalizer bars"), "LIVE MUSIC", 0xff9b5cff, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Square burst"), "JORV", 0xffe0483e, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Star rings"), "STAR", 0xfff2b230, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Falling bars"), "BREAKING", 0xffe0483e, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Square grid wave"), "JORV", 0xff2fc7a4, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Circular equalizer"), "ON AIR", 0xff9b5cff, 6.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Confetti"), "CONGRATULATIONS", 0xffd99a2b, 6.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line sweep"), "CHAPTER TWO", 0xffd99a2b, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spinning arcs"), "LOADING", 0xff3aa0ff, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Block reveal"), "JORV EDITOR", 0xffe0483e, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Sunburst rays"), "SALE", 0xfff2b230, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Checker flip"), "NEXT", 0xff2fc7a4, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wave lines"), "FLOW", 0xff3aa0ff, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pill slide"), "Fast\nSimple\nYours", 0xffd99a2b, 5.0},
    {0, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ripple dots"), "PULSE", 0xff9b5cff, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rotating cube"), "JORV 3D", 0xffd99a2b, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ring tunnel"), "ENTER", 0xff3aa0ff, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Grid floor"), "RETRO", 0xffff3d9a, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Orbiting spheres"), "SYSTEM", 0xffd99a2b, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cube field"), "", 0xff2fc7a4, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Double helix"), "SCIENCE", 0xff3aa0ff, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rotating gem"), "PREMIUM", 0xff9b5cff, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Circle tunnel"), "DEEPER", 0xff3aa0ff, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Square tunnel"), "INSIDE", 0xffe0483e, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Grid corridor"), "GAME ON", 0xffff3d9a, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Atom"), "ENERGY", 0xff3aa0ff, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cube wave"), "", 0xffd99a2b, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Starfield"), "HYPERSPACE", 0xff3aa0ff, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Point sphere"), "GLOBAL", 0xff2fc7a4, 6.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rising columns"), "GROWTH", 0xffd99a2b, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Gyroscope"), "BALANCE", 0xffd99a2b, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wave surface"), "SOUND", 0xff9b5cff, 6.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cube explode"), "BREAK IT", 0xffe0483e, 6.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Floating prisms"), "IDEAS", 0xff2fc7a4, 5.0},
    {1, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spiral galaxy"), "UNIVERSE", 0xff9b5cff, 6.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Word pop"), "MAKE IT MOVE", 0xffd99a2b, 4.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Build lines"),
     "Every word has its moment\nand every line its beat", 0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Slide stack"), "FAST\nBOLD\nCLEAR", 0xffe0483e, 4.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Typewriter"), "Yerevan, 2026.\nThe story begins here.", 0xffd99a2b,
     5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Punch zoom"), "STOP WAIT LOOK", 0xffe0483e, 4.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rhythm bounce"), "ONE TWO THREE FOUR", 0xff3aa0ff, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Word scroll"), "THINK CREATE SHARE REPEAT", 0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Letters cascade"), "HELLO WORLD", 0xff3aa0ff, 4.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Words flip up"), "Turn every idea into motion", 0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Highlighter"), "This is the part that matters", 0xfff2b230, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Left and right"), "LEFT RIGHT LEFT RIGHT", 0xffe0483e, 4.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Fit stack"), "BIG\nBOLD IDEAS\nFOR EVERY SCREEN", 0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wave text"), "MAKE WAVES\nwith every word", 0xff3aa0ff, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Soft letters"), "Quiet words\nfor a calm story", 0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Slot machine"), "IDEA PLAN SHOOT EDIT SHARE", 0xfff2b230, 6.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Strobe words"), "NOW LIVE LOUD", 0xffe0483e, 4.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Underlined lines"), "Plan the shot\nCut the story\nShare the film",
     0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Tracking expand"), "CINEMATIC\nA film by you", 0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Outline to fill"), "DRAW THE WORDS", 0xffd99a2b, 5.0},
    {2, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Circle text"), "JORV EDITOR MOTION DESIGN", 0xffd99a2b, 6.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Flip in"), "JORV 3D\nMade in depth", 0xffd99a2b, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spin"), "DEPTH\nA new angle", 0xff3aa0ff, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Swing"), "BOLD\nThe third dimension", 0xffff8a3d, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Extrude grow"), "JORV 3D\nMade in depth", 0xffd99a2b, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Fly through"), "DEPTH\nA new angle", 0xffe0483e, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Tilt float"), "BOLD\nThe third dimension", 0xff9b5cff, 5.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Turntable"), "JORV 3D\nMade in depth", 0xffd99a2b, 6.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Letters flip"), "DEPTH\nA new angle", 0xff3aa0ff, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Deep extrude"), "BOLD\nThe third dimension", 0xffe0483e, 5.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rise from the floor"), "JORV 3D\nMade in depth", 0xffd99a2b, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Roll in"), "DEPTH\nA new angle", 0xffff8a3d, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Zoom from deep"), "BOLD\nThe third dimension", 0xff3aa0ff, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Tumble"), "JORV 3D\nMade in depth", 0xff9b5cff, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Mirror floor"), "DEPTH\nA new angle", 0xffd99a2b, 5.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Perspective slide"), "BOLD\nThe third dimension", 0xff2fc7a4, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pulse depth"), "JORV 3D\nMade in depth", 0xffe0483e, 5.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Letter wave"), "DEPTH\nA new angle", 0xff3aa0ff, 5.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Swing down"), "BOLD\nThe third dimension", 0xffd99a2b, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spin out"), "JORV 3D\nMade in depth", 0xffe0483e, 4.0},
    {3, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Isometric"), "DEPTH\nA new angle", 0xff2fc7a4, 5.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Light sweep"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Circle reveal"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Outline draw"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Glitch reveal"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Letters bounce in"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Split halves"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Clean fade"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wipe"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Letters close in"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ring draw"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Glow"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pixel assemble"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pulse ring"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rise from a line"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Turn in"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Coin flip"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Brush stroke"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Shutter"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Neon"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {4, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Burst into particles"), "JORV\nCREATE", 0xffd99a2b, 4.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Assemble"), "JORV", 0xffd99a2b, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Blow away"), "JORV", 0xffd99a2b, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Sparkle"), "JORV", 0xfff4d27a, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dust drift"), "JORV", 0xffd99a2b, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rain in"), "JORV", 0xff3aa0ff, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Swirl"), "JORV", 0xff9b5cff, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Explode in"), "JORV", 0xffe0483e, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spiral in"), "JORV", 0xff9b5cff, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pixel rows"), "PIXEL", 0xff2fc7a4, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Fireflies"), "NIGHT", 0xfff2b230, 6.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Magnet"), "JORV", 0xff3aa0ff, 6.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Snow settles"), "WINTER", 0xff9fd4ff, 6.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ripple"), "JORV", 0xff3aa0ff, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Scan"), "SCAN", 0xff2fe0c0, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Star dust"), "MAGIC", 0xfff2b230, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dissolve away"), "JORV", 0xffd99a2b, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Streaks"), "SPEED", 0xffe0483e, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rainbow"), "COLOUR", 0xffe0483e, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bubbles"), "FRESH", 0xff3aa0ff, 5.0},
    {5, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Vortex out"), "JORV", 0xff9b5cff, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Circle square triangle"), "", 0xffd99a2b, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Outline star heart"), "", 0xffe0483e, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Organic blob"), "", 0xff3aa0ff, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Shape grid"), "", 0xffd99a2b, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Morph and turn"), "", 0xff9b5cff, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Liquid"), "", 0xff2fc7a4, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Polygon steps"), "", 0xffd99a2b, 6.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Star pulse"), "", 0xfff2b230, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Heart and circle"), "", 0xffe0483e, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Plus and cross"), "", 0xff2fc7a4, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rings"), "", 0xff3aa0ff, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Trails"), "", 0xff9b5cff, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Merge"), "", 0xffd99a2b, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Jelly square"), "", 0xffff8a3d, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pattern"), "", 0xff3aa0ff, 6.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spikes"), "", 0xffe0483e, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Petals"), "", 0xffff6fa8, 6.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Breathing ring"), "", 0xff2fc7a4, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cascade"), "", 0xffd99a2b, 5.0},
    {6, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Squircle"), "", 0xff9b5cff, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Route line"), "START\nFINISH", 0xffd99a2b, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Comet"), "YEREVAN\nGYUMRI", 0xff3aa0ff, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Signature"), "With love", 0xffd99a2b, 4.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Orbits"), "START\nFINISH", 0xffd99a2b, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Arrow"), "YEREVAN\nGYUMRI", 0xffe0483e, 4.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Connect the dots"), "IDEA\nPLAN\nLAUNCH", 0xffd99a2b, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Flight"), "START\nFINISH", 0xff3aa0ff, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Route stops"), "HOME\nSCHOOL\nPARK\nOFFICE", 0xffd99a2b, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spiral"), "HOME\nAWAY", 0xffd99a2b, 4.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Infinity"), "START\nFINISH", 0xff9b5cff, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pulse line"), "YEREVAN\nGYUMRI", 0xffe0483e, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Write on"), "JORV", 0xffd99a2b, 4.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Marching ants"), "START\nFINISH", 0xfff2b230, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Circuit"), "YEREVAN\nGYUMRI", 0xff2fe0c0, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Stream along a path"), "HOME\nAWAY", 0xff3aa0ff, 6.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Sine travellers"), "", 0xffd99a2b, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Race lines"), "ALPHA\nBRAVO\nCHARLIE", 0xffd99a2b, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Star path"), "HOME\nAWAY", 0xfff2b230, 5.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Scribble underline"), "JORV", 0xffe0483e, 4.0},
    {7, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Boomerang"), "YEREVAN\nGYUMRI", 0xffff8a3d, 5.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Check mark"), "DONE", 0xff3ec46d, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Heart beat"), "LOVE", 0xffe0483e, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Play button"), "PLAY", 0xffe0483e, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Sun"), "SUNNY", 0xfff2b230, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Star burst"), "STAR", 0xfff2b230, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Location pin"), "HERE", 0xffe0483e, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cross mark"), "NO", 0xffe0483e, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bell"), "NOTIFY", 0xfff2b230, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Light bulb"), "IDEA", 0xfff2b230, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cloud and rain"), "RAIN", 0xff3aa0ff, 5.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Envelope"), "MAIL", 0xff3aa0ff, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Clock"), "TIME", 0xffd99a2b, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Battery"), "CHARGE", 0xff3ec46d, 5.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wi-Fi"), "ONLINE", 0xff3aa0ff, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Download"), "DOWNLOAD", 0xff3aa0ff, 5.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lock"), "SECURE", 0xffd99a2b, 4.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Gear"), "SETTINGS", 0xffd99a2b, 5.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Music notes"), "MUSIC", 0xff9b5cff, 5.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Aperture"), "FOCUS", 0xffd99a2b, 5.0},
    {8, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Warning"), "WARNING", 0xfff2b230, 4.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Walk"), "", 0xffd99a2b, 6.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wave hello"), "HELLO!", 0xff3aa0ff, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Jump"), "YES!", 0xffff8a3d, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dance"), "PARTY", 0xff9b5cff, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bouncing ball"), "BOING", 0xffe0483e, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Talking face"), "Hi! Let me show you.", 0xfff2b230, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Run"), "", 0xffe0483e, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Idle"), "", 0xffd99a2b, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Point"), "Look!", 0xff3aa0ff, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Clap"), "BRAVO", 0xffd99a2b, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cheer"), "WE WON!", 0xff3ec46d, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Thinking"), "Hmm...", 0xff3aa0ff, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Shrug"), "WHO KNOWS?", 0xffd99a2b, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "High five"), "TEAMWORK", 0xffd99a2b, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dizzy"), "WHOA", 0xff9b5cff, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Sad walk"), "", 0xff3aa0ff, 6.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Robot"), "BEEP BOOP", 0xff3aa0ff, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Jelly blob"), "", 0xff3ec46d, 5.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bird"), "", 0xff3aa0ff, 6.0},
    {9, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Crowd wave"), "THANK YOU", 0xffd99a2b, 6.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bar chart"), "Views: 120\nLikes: 86\nShares: 42\nComments: 27",
     0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Donut chart"), "Video: 45\nAudio: 25\nPhoto: 20\nText: 10",
     0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Counter"), "Viewers: 1250000", 0xffd99a2b, 4.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Progress rings"), "Edit: 90\nColour: 70\nSound: 55\nExport: 30",
     0xff3aa0ff, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line chart"),
     "Jan: 12\nFeb: 19\nMar: 15\nApr: 28\nMay: 34\nJun: 41", 0xff3ec46d, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Timeline"),
     "Idea: 2023\nFirst cut: 2024\nRelease: 2025\nTour: 2026", 0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Horizontal bars"),
     "Yerevan: 1090\nGyumri: 112\nVanadzor: 79\nVagharshapat: 46", 0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pie chart"), "Mobile: 58\nDesktop: 34\nTV: 8", 0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Stacked bar"), "Yes: 62\nNo: 25\nNot sure: 13", 0xff3ec46d, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Area chart"),
     "Mon: 20\nTue: 35\nWed: 30\nThu: 52\nFri: 61\nSat: 80\nSun: 74", 0xff3aa0ff, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "People"), "Watch on a phone: 70", 0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Stat cards"),
     "Videos: 240\nHours: 1200\nCountries: 35\nAwards: 12", 0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Gauge"), "Speed: 78", 0xffe0483e, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Radar"),
     "Picture: 90\nSound: 75\nStory: 85\nColour: 70\nPace: 60", 0xff9b5cff, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Funnel"), "Seen: 1000\nClicked: 420\nWatched: 260\nShared: 90",
     0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Percent list"),
     "Shooting: 100\nEditing: 80\nColour: 55\nSound: 30", 0xff3aa0ff, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dot plot"), "Short: 15\nMedium: 45\nLong: 90", 0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Versus"), "Before: 32\nAfter: 87", 0xff3ec46d, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Steps"), "Idea: 1\nPlan: 2\nShoot: 3\nEdit: 4\nShare: 5",
     0xffd99a2b, 5.0},
    {10, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pyramid"), "Leaders: 5\nManagers: 20\nTeam: 75", 0xffd99a2b, 5.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bar race"),
     "Yerevan: 10, 40, 70, 95\nGyumri: 30, 45, 50, 60\nVanadzor: 50, 40, 55, 52\nDilijan: 5, 30, 60, 80", 0xffd99a2b,
     8.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bubbles"),
     "Video: 20, 60, 90\nAudio: 50, 40, 30\nPhoto: 10, 35, 70", 0xff3aa0ff, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Percent grid"), "Finished: 20, 55, 87", 0xffd99a2b, 5.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Comparison"), "Yes: 40, 52, 61\nNo: 60, 48, 39", 0xff3ec46d, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Sparkline table"),
     "AMD: 380, 386, 391, 388, 395\nUSD: 1, 1, 1, 1, 1\nGold: 60, 64, 63, 70, 75", 0xffd99a2b, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ticker table"),
     "JORV: 10, 12, 11, 15\nNEWS: 30, 28, 31, 35\nLIVE: 22, 25, 21, 19", 0xffd99a2b, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line race"),
     "Video: 10, 30, 45, 80\nAudio: 20, 25, 40, 50\nPhoto: 30, 28, 35, 42", 0xff3aa0ff, 7.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pie over time"),
     "Mobile: 30, 45, 60\nDesktop: 60, 45, 32\nTV: 10, 10, 8", 0xffd99a2b, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Columns over time"),
     "Q1: 20, 40, 60\nQ2: 35, 50, 70\nQ3: 25, 45, 90\nQ4: 40, 65, 85", 0xffd99a2b, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Heat grid"),
     "Mon: 2, 5, 9, 4, 1\nTue: 3, 7, 8, 6, 2\nWed: 1, 4, 10, 7, 3\nThu: 2, 6, 9, 5, 2", 0xffe0483e, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dot race"),
     "Anna: 10, 35, 60, 90\nDavit: 20, 30, 70, 80\nMariam: 5, 40, 55, 95", 0xffd99a2b, 7.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Stacked area"),
     "Video: 10, 20, 35, 50\nAudio: 15, 18, 22, 30\nText: 5, 8, 12, 15", 0xff9b5cff, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Gauge over time"), "Load: 20, 65, 40, 90", 0xffe0483e, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Counter steps"), "Subscribers: 1000, 5000, 20000, 100000",
     0xffd99a2b, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Donut over time"), "Yes: 30, 50, 70\nNo: 70, 50, 30", 0xff3ec46d,
     6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Leaderboard"),
     "Anna: 120, 180, 260\nDavit: 150, 170, 210\nMariam: 90, 200, 280\nAram: 130, 160, 190", 0xfff2b230, 7.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Radial bars"),
     "Video: 20, 70\nAudio: 40, 55\nPhoto: 60, 80\nText: 30, 45", 0xff3aa0ff, 6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Slope chart"), "Video: 20, 85\nAudio: 60, 40\nPhoto: 35, 55",
     0xffd99a2b, 5.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Step columns"), "Views: 120, 340, 290, 610, 880", 0xffd99a2b,
     6.0},
    {11, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Progress over time"),
     "Edit: 10, 50, 100\nColour: 0, 30, 80\nSound: 0, 20, 60", 0xff3ec46d, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Flow field"), "", 0xffd99a2b, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Plasma"), "", 0xff9b5cff, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cells"), "", 0xff3aa0ff, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Fractal tree"), "", 0xffd99a2b, 5.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Kaleidoscope"), "", 0xffe0483e, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wave lines"), "", 0xffd99a2b, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Terrain"), "", 0xffd99a2b, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cell edges"), "", 0xff3aa0ff, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spirograph"), "", 0xff9b5cff, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Fern"), "", 0xff3ec46d, 5.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Metaballs"), "", 0xffe0483e, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Truchet tiles"), "", 0xffd99a2b, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lissajous"), "", 0xff3aa0ff, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Maze"), "", 0xffd99a2b, 5.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Life"), "", 0xff3ec46d, 8.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rain ripples"), "", 0xff3aa0ff, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Swarm"), "", 0xffd99a2b, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Moire"), "", 0xff9b5cff, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Hex pulse"), "", 0xff2fc7a4, 6.0},
    {12, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Dunes"), "", 0xffff8a3d, 6.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Sphere"), "", 0xffd99a2b, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cube"), "", 0xff3aa0ff, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Torus"), "", 0xffe0483e, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cylinder"), "", 0xff2fc7a4, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Pyramid"), "", 0xfff2b230, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Icosahedron"), "", 0xff9b5cff, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Octahedron"), "", 0xff3aa0ff, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Tetrahedron"), "", 0xffe0483e, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Hexagonal prism"), "", 0xff2fc7a4, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cone"), "", 0xffd99a2b, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ellipsoid"), "", 0xff9b5cff, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ring"), "", 0xfff2b230, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Star prism"), "", 0xfff2b230, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Cube stack"), "", 0xffd99a2b, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Planet"), "", 0xff3aa0ff, 6.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wire sphere"), "", 0xff2fe0c0, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Low-poly sphere"), "", 0xff3ec46d, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Arrow"), "", 0xffe0483e, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Coin"), "", 0xfff2b230, 5.0},
    {13, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Heart"), "", 0xffe0483e, 5.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Animated frame"), "LIVE", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Side panel"), "The title\nA few words about what is on screen.",
     0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Glass panel"),
     "Today in Yerevan\nSunny, 24 degrees, a light wind from the north.", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Circle window"), "", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "HUD overlay"), "TARGET 01\nRANGE 120 M\nSIGNAL OK", 0xff2fe0c0,
     6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Stripes and title"), "HIGHLIGHTS", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lower third bar"), "Anna Hakobyan\nDirector", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Vignette title"), "Chapter one\nThe beginning", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Split panel"),
     "Behind the scenes\nHow the film was made, day by day.", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Letterbox"), "YEREVAN\n2026", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Picture frame"), "CAMERA 2", 0xffe0483e, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Light leaks"), "MEMORIES", 0xffff8a3d, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Film strip"), "REEL 01", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Grid lines"), "REC 4K 25P", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Focus brackets"), "SUBJECT", 0xfff2b230, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Diagonal panel"), "Next up\nThe evening news at nine.",
     0xff3aa0ff, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bokeh"), "SEASON'S GREETINGS", 0xfff2b230, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Tape"), "JUN. 14 1998", 0xffd99a2b, 6.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Info band"),
     "WEATHER\nSunny in Yerevan, 24 degrees. Light rain in Dilijan tonight.", 0xff3aa0ff, 8.0},
    {14, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spotlight"), "ON STAGE", 0xffd99a2b, 6.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Word roller"),
     "WHAT WE DO\nWE\nDESIGN\nBUILD\nEXPLORE\nLAUNCH\nGROW\nSHARE", 0xffe8a317, 8.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Card deck"), "OUR VALUES\nIDEAS\nSTORY\nLIGHT\nMOTION",
     0xff12a5a0, 8.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Numbered list"), "WHAT YOU GET\nEditing\nColour\nSound\nTitles",
     0xff2f5bea, 8.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Tag grid"), "TOPICS\nFilm\nNews\nSport\nMusic\nTravel\nFood",
     0xffe8a317, 8.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Slice line"), "THE MIX\nCUT\nMIX\nPLAY", 0xffe0483e, 7.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Selection frame"), "THE PROCESS\nIdea\nScript\nShoot\nEdit",
     0xff2f5bea, 8.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Orbit tags"),
     "WHAT WE LOVE\nOur favourite things\nFilm\nMusic\nBooks\nTravel", 0xff12a5a0, 9.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Split-flap board"),
     "GREETINGS\nԲԱՐԵՎ\nHELLO\nПРИВЕТ\nCIAO\nOLÁ\nSALUT", 0xff2f5bea, 8.0},
    {15, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Mood wipe"), "THE MOOD\nBOLD\nCALM\nREADY", 0xffe8a317, 7.0},
    {16, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Path tools"),
     "Still drawing paths by hand?\nDraw it once\nCurves in one click\nFly along the path\nMerge · Subtract · "
     "Intersect\nSpace them along the path\nJORV | EDITOR",
     0xffff8c1a, 14.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Title box"), "GLOBAL REACH\n48 markets · 6 continents",
     0xff2f5bea, 5.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Slanted tag"), "PREMIUM QUALITY\nHandmade in Yerevan", 0xff2f5bea,
     5.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Countdown"), "SALE ENDS IN\n02 14 37", 0xff2f5bea, 6.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Steps"), "PLAN | Week 1\nBUILD | Weeks 2-6\nLAUNCH | Week 7",
     0xff2f5bea, 6.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Spec sheet"),
     "TECH SPECS\nWeight | 1.2 kg\nBattery | 18 h\nRange | 40 m", 0xff2f5bea, 6.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Button"), "BOOK A DEMO\nFree 30-minute walkthrough", 0xff2f5bea,
     5.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Elegant label"), "The Atelier\nHandmade furniture · Yerevan",
     0xff2f5bea, 5.0},
    {17, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Place"), "COASTAL VILLA\nLake Sevan", 0xff2f5bea, 5.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Midnight drive"), "Republic Square\nCascade\n2.4 km\n9 min",
     0xff3ff2d0, 10.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Paper walk"), "Republic Square\nVernissage\n0.6 km\n8 min",
     0xffd7263d, 10.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Blueprint bus"), "Central Station\nOpera\n3.1 km\n14 min",
     0xffffffff, 10.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Violet flight"), "Yerevan\nGyumri\n120 km\n35 min", 0xffffa23a,
     10.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Teal ride"), "Lovers' Park\nCascade\n1.8 km\n7 min", 0xfff4d03f,
     10.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Graphite rail"), "Republic Square\nBarekamutyun\n6.5 km\n12 min",
     0xffe8b04a, 10.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Clean taxi"), "Zvartnots\nNorthern Avenue\n12 km\n22 min",
     0xffff3d8b, 10.0},
    {18, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Harbour boat"), "Old Pier\nLighthouse\n4.2 km\n18 min",
     0xff5fd1ff, 10.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Breaking story"),
     "BREAKING NEWS\nCity opens its new river bridge to traffic\nMonday, March 2, 2026\njorv.news/city\nRead "
     "more\nJORV News",
     0xffe5173f, 8.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Window first"),
     "WORLD\nRecord crowds gather for the spring festival\nSaturday, April 11, 2026\njorv.news/world\nFull story\nJORV "
     "World",
     0xff3d8bff, 8.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Full bleed"),
     "SCIENCE\nNew telescope sends back its first pictures\nTuesday, May 5, 2026\nLive from the ridge\nWatch now\nJORV "
     "Live",
     0xffff5a1f, 8.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Live report"),
     "LIVE\nVoters head to the polls across the country\nSunday, June 7, 2026\njorv.news/live\nWatch now\nJORV Live",
     0xffff2d55, 8.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Night desk"),
     "TONIGHT\nStorm brings heavy rain to the coast\nThursday, October 1, 2026\njorv.news/weather\nRead more\nSwipe up "
     "to read",
     0xffb98cff, 8.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Witness quote"),
     "QUOTE\nWe built it together, street by street\nAnna, 34, baker\njorv.news/city\nRead the story\nJORV News",
     0xff2fe0a0, 8.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ticker crawl"),
     "MARKETS\nShares rise as new factories open\nFriday, August 21, 2026\njorv.news/business\nFull story\nJORV "
     "Business",
     0xffffb020, 8.0},
    {19, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Morning paper"),
     "TOP STORY\nNew library opens its doors with a hundred thousand books\nSaturday, November 14, 2026\nCity "
     "edition\nRead the story\nThe Morning Desk",
     0xffd7263d, 8.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Paper hop"), "JUMP IN\nAND LAND\nA ball that finds your words",
     0xfff0a020, 7.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Word by word"), "EVERY WORD\nGETS ITS MOMENT\n\n", 0xffffc531,
     6.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Landing map"),
     "EVERY LANDING IS A POINT YOU CHOOSE\n\n\nLandings: 12 30; 30 72; 46 58; 63 78; 80 55; 90 70", 0xfff0a020, 7.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Drop title"), "DROP IN\nA title that lands with weight",
     0xffff5a36, 5.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lens ball"), "LOOK CLOSER\nThrough the lens", 0xff35c6ff, 5.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Three balls"), "ONE TWO\nTHREE\nCount them in", 0xffff4f7b, 5.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Logo drop"), "JORV\nEDITOR", 0xfff0a020, 5.0},
    {20, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lower third hop"),
     "NEW EPISODE\nTonight at eight\nOn every screen", 0xff2fe0a0, 5.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Echo stack"), "ECHO\nA small line", 0xffff4d6d, 5.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Marquee rows"), "KEEP MOVING\nRows that run", 0xff35c6ff, 6.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Tilted stack"), "LEAN IN\nOn a plane", 0xffffc531, 6.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Word band"), "AROUND\nThe band turns", 0xff9b5cff, 6.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Outline grid"), "GRID\nLit one by one", 0xff2fe0a0, 6.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Column scroll"), "RISE\nColumns that scroll", 0xffff7a2f, 6.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Flag wave"), "WAVE\nA flag in the wind", 0xff35c6ff, 5.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line collapse"), "BOLD\nOne line, one voice", 0xffffc531, 5.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Speed echo"), "FAST FASTER NOW", 0xffff4d6d, 5.0},
    {21, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Orbit to line"), "ORBIT\nInto place", 0xff9b5cff, 6.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Word pills"), "LONDON CALLING\nwords\n", 0xffff3d9a, 5.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Letter tiles"), "LONDON\nsquare letters\n", 0xff7a5cff, 5.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bead drop"), "HELLO\ncircle\n", 0xff35c6ff, 5.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Flower spin"), "BLOOM\nflower spin 180\n", 0xffff4fa3, 5.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Star scatter"), "TEXT\nstar random 50\n", 0xffff3d9a, 5.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Wild tiles"), "PARTY TIME\nsquare random 90\n", 0xffffb020, 5.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Shape morph"), "MORPH\ncircle\n", 0xff9b5cff, 6.0},
    {22, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Neon outline"), "NIGHT\nhex outline\n", 0xff2fe0ff, 5.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Classic columns"),
     "Revenue by channel\nOnline 80; Retail 64; Partners 99; Direct 87; Events 72\n", 0xff4f7cff, 6.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Rounded gradient"),
     "Weekly visitors\nMon 40; Tue 55; Wed 62; Thu 48; Fri 70\nrounded gradient", 0xff7a5cff, 6.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Horizontal bars"),
     "Team scores\nRed 72; Blue 58; Green 91; Gold 66\nhorizontal", 0xffff5a4f, 6.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "3D columns"),
     "Sales by region\nNorth 65; South 80; East 52; West 74\n3d", 0xff4f7cff, 6.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lollipops"),
     "Ratings\nStory 8; Sound 7; Picture 9; Pace 6\nlollipop max 10", 0xff2fe0a0, 6.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Legend columns"),
     "Budget\nFilm 40; Sound 25; Design 20; Other 15\nlegend suffix %", 0xffffb020, 6.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Ranking"),
     "Top markets\nArmenia 4.2; Georgia 3.1; France 5.6; USA 7.8; Germany 4.9\nprefix $ suffix M", 0xffffc531, 6.0},
    {23, QT_TRANSLATE_NOOP("editor::MotionGraphics", "Neon outline"),
     "Night traffic\n22:00 40; 23:00 65; 00:00 90; 01:00 55; 02:00 30", 0xff35c6ff, 6.0},
};

// The order is the category numbering: the first row is 0 (2D motion graphics), Path tools is 16
// and Bar charts is 23. New categories belong at the end, because a row put in the middle would
// shift the later ones away from the numbers written in the kind rows and in
// isMarketplaceCategory. Where a string spans several source lines, the neighbouring literals join
// into one with nothing between them, so the space at a break has to be inside the quotes.
const CategoryRow kCategories[] = {
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "2D motion graphics"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Flat shapes, lines and dots that move together around a word."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: the word in the middle. Line 2: a second line, where the look has one.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "3D motion graphics"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Shapes in depth: cubes, tunnels, floors and orbits that turn in 3D."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: the word under or over the shapes (may be empty).")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Kinetic typography"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Your words animated in time: one line or word at a time, with rhythm."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Your words; one line each. Each word or line gets its own moment.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "3D typography"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Words with depth that flip, spin and fly in 3D."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: the 3D word. Line 2: a small line under it.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Logo animation"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "The first line is the logo, the second its slogan: reveals for an opening or an ending."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: the logo word. Line 2: the slogan.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Particle typography"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Your words made of thousands of particles that gather, sparkle or blow away."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lines 1 and 2: the words made of particles.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Shape morphing"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "One shape turning smoothly into another: circles, stars, hearts, blobs."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: a word under the shape (may be empty).")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Path animation"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Lines, dots and arrows travelling along a path: routes, signatures, orbits."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1 and 2: the start and the end; for Connect the dots, one line per point.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Vector animation"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Flat icons drawn stroke by stroke: tick, heart, play, sun, star, pin."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: the word under the icon.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Character animation"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "A small drawn character that walks, waves, jumps, dances or talks."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: what the character says or the word over it.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Infographic animation"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Charts from your numbers: one line each, \"Name: number\"."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "One line each: \"Name: number\".")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Data-driven animation"),
     QT_TRANSLATE_NOOP(
         "editor::MotionGraphics",
         "Charts that change through your data: one line each, \"Name: 10, 20, 30\"; each number is a step in time."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "One line each: \"Name: 10, 20, 30\"; the numbers are the steps in time.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Procedural animation"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Patterns worked out frame by frame: flow, plasma, cells, trees, kaleidoscopes."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: a word over the pattern (may be empty).")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "3D object animation"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Lit 3D objects turning in space."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: a word under the object (may be empty).")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Motion design compositing"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Frames, panels and windows over your footage: the picture shows through."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics", "Line 1: the title; the next lines: the smaller words.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Type showcase"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Full-frame typography scenes: your words roll, flip, wipe and get picked one at a time."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: the small heading. The next lines: the words, one each (Word roller: line 2 is the "
                       "word before the box; Orbit tags: line 2 is the title).")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Path tools"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "A scene of paths: drawn point by point, turned to curves, flown along, merged and cut, spaced "
                       "out; a caption for each step."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Lines 1 to 6: the caption of each step; for the shapes, three words split by \"·\". Line 7: "
                       "the closing title (\"|\" starts a new line).")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Callouts"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Labels over your footage, tied by a line to a point in it: titles, tags, a countdown, steps, "
                       "specs, a button, a place."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: the title. Line 2: the small line (Countdown: days, hours, minutes). Steps and Spec "
                       "sheet: one line each, \"Name | detail\".")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Maps animation"),
     QT_TRANSLATE_NOOP(
         "editor::MotionGraphics",
         "A city map drawn for you: the route is drawn along its streets while a car, bus, taxi, bicycle, walker, "
         "train, boat or plane travels it, the camera follows, and a card counts the distance and time."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: where it starts. Line 2: where it goes. Line 3: the distance (\"2.4 km\"). Line 4: the "
                       "time (\"9 min\"); the numbers count up on the way.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "News stories"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "News story cards for social video and television: a tag, a headline that rises in line by "
                       "line, the date and source, LIVE and a call to read on, with a window where your footage shows; "
                       "upright for stories, a card at the side on a wide picture."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: the tag (BREAKING NEWS). Line 2: the headline. Line 3: the date. Line 4: the source. "
                       "Line 5: the call (Read more). Line 6: the programme's name.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bounce & Land"),
     QT_TRANSLATE_NOOP(
         "editor::MotionGraphics",
         "A ball that hops onto each of your words by itself: it stretches as it flies, squashes as it lands, throws a "
         "shadow and a ripple, and every word it touches answers: it fills with colour, lights up or springs up. Put "
         "your own landing points in the last line, or let it find the words."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Lines 1 and 2: the words the ball lands on. Line 3: a small line. Line 4 (if you want): your "
                       "own landing points, Landings: 20 70; 45 60 (percent across, percent down).")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Type motion"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Your word repeated and set moving: echo stacks, rows running both ways, a leaning plane, a "
                       "turning band, a grid that lights up, columns, a flag wave, lines folding into one, speed "
                       "echoes and letters orbiting into place."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: the word or phrase that repeats and moves (Speed echo: each word in turn). Line 2: a "
                       "small line, where the look has one.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "London"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Shapes behind your text, letter by letter or word by word: pills, tiles, circles, flowers, "
                       "stars, hexagons, blobs and bursts that pop, drop, scatter, morph or rock in, each a little "
                       "different, with its own settings. Works in every script."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: the text. Line 2 (settings, any order): pill, square, circle, flower, star, hex, blob "
                       "or burst; letters or words; random 0-100; spin 0-360; speed 25-400; size 50-200; gap 0-100; "
                       "left, right, centre or shuffle; outline; flat; two colours (#ff3d9a #7a5cff); ink #ffffff for "
                       "the letters. Line 3: a small line under it.")},
    {QT_TRANSLATE_NOOP("editor::MotionGraphics", "Bar charts"),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Your numbers grown into an animated bar chart: the axis finds round steps by itself, the bars "
                       "come in one after another and the numbers count up. Columns or bars, flat, gradient, 3D, "
                       "outline or lollipops, with a legend, sorting and a highlight."),
     QT_TRANSLATE_NOOP("editor::MotionGraphics",
                       "Line 1: the title. Line 2: the data, Label 80; Label 64; ... (any number of bars). Line 3 "
                       "(settings): vertical or horizontal; rounded or square; flat, gradient, 3d, outline or "
                       "lollipop; legend; grid or nogrid; sort; tilt; highlight; max 100; prefix $; suffix %; decimals "
                       "1; speed 25-400; and colours (#4f7cff #ff8a3d ...).")},
};

// Stops the build when a kind is added or removed without changing the constant, which is the
// upper bound for clamping and for the scan in kindsIn. With the constant too large, those would
// read past the end of the table; with it too small, the last rows could not be reached. It
// compares lengths only: rows in the wrong order, or with a wrong category number, pass.
static_assert(std::size(kKinds) == MotionGraphics::kKindCount);
// The same guard for the category table. It does not prove that the category numbers in kKinds are
// below this count. A kind row marked 24 would build, and its hint would come from the last
// category, because categoryRow clamps the number.
static_assert(std::size(kCategories) == MotionGraphics::kCategoryCount);

// The way the single-row queries below reach a kind. It returns a reference into the constant
// table, which lives as long as the program, so neither the row nor the strings it points to need
// copying or freeing.
const KindRow &row(int kind)
{
    // A negative kind gives the first row and a kind past the end gives the last: row(-5) is
    // "Shape burst", and row(kKindCount) is the "Neon outline" of category 23. A caller with a bad
    // number thus gets a valid but unrelated look instead of an error. The highest index is the
    // count minus one; clamping to the count itself would allow a read one past the end.
    // std::clamp takes a single type for its three arguments, so the bound must be an int like
    // kind.
    return kKinds[std::clamp(kind, 0, MotionGraphics::kKindCount - 1)];
}

// Counterpart of row for categories, used for the name, the description and the hint. It expects a
// category number; since kinds are plain ints too, the compiler will not notice a kind passed by
// mistake, and clamping hides the error by returning the last category for most such numbers.
const CategoryRow &categoryRow(int category)
{
    // With 24 rows the allowed range is 0 to 23, so -1 reads "2D motion graphics" and 24 reads
    // "Bar charts". This differs from kindsIn and isMarketplaceCategory, which do not clamp and
    // answer 0 and false for the same numbers.
    return kCategories[std::clamp(category, 0, MotionGraphics::kCategoryCount - 1)];
}

// Turns source text from the tables into text in the current language. The work happens here and
// not when the tables are set up, so the tables hold bare pointers that need no application
// object, and a translator installed later takes effect from the next call. Strings a caller
// already holds are not updated and have to be asked for again.
QString tr(const char *text)
{
    // The context string must match the one inside each QT_TRANSLATE_NOOP letter for letter, as
    // translations are filed under context and source text together. If the two differ, or no
    // installed translator knows the text, the English source comes back. Equal source texts share
    // one entry: "Steps" in categories 10 and 17 cannot be translated in two ways without adding a
    // disambiguation.
    return QCoreApplication::translate("editor::MotionGraphics", text);
}

} // namespace

namespace MotionGraphics {

// Gives the length of the valid range: kinds run from 0 to count() - 1. Loops should keep to this
// bound themselves, because the row lookups do not report an overrun; one step too far just yields
// the last kind a second time.
int count()
{
    // The constant rather than a measured size is enough here, because the static_assert above
    // ties it to the real length of kKinds.
    return kKindCount;
}

// Maps a kind to the number that the category functions take. Anyone starting from a kind should
// pass through here before calling categoryName, categoryDescription, isMarketplaceCategory or
// kindsIn.
int category(int kind)
{
    // Read straight from the row: kind 21, "Ring tunnel", gives 1, and kind 40, "Word pop", gives
    // 2. Because the kind is clamped first, a number past the end reports category 23, that of the
    // last row.
    return row(kind).category;
}

// Text for display in the user's language. It is a poor key for saving or comparing, as it varies
// with the language and some names occur in more than one category; use the kind number, or the
// category together with lookIndex.
QString name(int kind)
{
    // The raw pointer from the row goes to tr unchanged, since the translator searches by the
    // exact source text. Rewording a name in the table therefore loses its existing translation
    // until the translation files are updated.
    return tr(row(kind).name);
}

// Unlike the name and the hint, the sample is not translated: it carries no QT_TRANSLATE_NOOP mark
// and tr is not called, so it reads the same in each language. Some samples hold settings or data,
// such as "star random 50" or "Speed: 78", which are written in the form the hints describe.
QString sampleText(int kind)
{
    // Decoding as UTF-8 matters for rows outside ASCII: Split-flap board holds Armenian and
    // Cyrillic greetings, and Path tools separates its shapes with "·", which is two bytes long.
    // Read as Latin-1, that dot would become two characters. Line breaks stay in the result, so
    // Word pop yields one line and Midnight drive four.
    return QString::fromUtf8(row(kind).sample);
}

// The colour listed for the kind, built anew on each call. Changing the returned object does not
// touch the table.
QColor colour(int kind)
{
    // fromRgba keeps the alpha byte, whereas the QColor constructor that takes a QRgb ignores it
    // and makes the colour opaque. For 0xffd99a2b the result is alpha 255, red 217, green 154,
    // blue 43. The rows listed now all have alpha 255, so the difference would show only if a row
    // with another alpha were added.
    return QColor::fromRgba(row(kind).argb);
}

// A default taken from the table per kind, not per category: within category 0 most rows give 5.0,
// but "Confetti" gives 6.0. Callers should not assume one value for a whole category.
double seconds(int kind)
{
    // Returned as stored, with no rounding or scaling. Since the kind is clamped, a bad number
    // gives the value of the first or last row and not zero, so the result cannot be used to
    // detect an unknown kind.
    return row(kind).seconds;
}

// Takes a kind, although the text belongs to the category, so a caller showing a look need not
// find its category first. Looks of one category thus share the same hint, and a look with its own
// line rules has to be explained inside that shared text.
QString hint(int kind)
{
    // Two lookups follow one another: the kind gives its category number, and that number gives
    // the hint to translate. For kind 43, "Typewriter", category() returns 2 and the text is the
    // Kinetic typography hint, "Your words; one line each. ..." Both steps clamp, so a bad kind
    // still ends in some category's hint: that of category 0 for a negative number, that of 23 for
    // one too large.
    return tr(categoryRow(category(kind)).hint);
}

// Expects a category number, not a kind. Passing kind 5 would give "Particle typography" although
// that kind, "Equalizer bars", belongs to "2D motion graphics".
QString categoryName(int category)
{
    // Inside this function the parameter hides the function category(), so the name here means the
    // number passed in. Turning a kind into a category has to be done by the caller, or under
    // another parameter name.
    return tr(categoryRow(category).name);
}

// Longer text about the looks of a category, addressed by the same number as categoryName. To go
// with a kind, call it with category(kind).
QString categoryDescription(int category)
{
    // Translated as one whole string, even where the source spreads it over several literals. A
    // change to one fragment changes the lookup text, so the old translation of the full
    // description no longer matches.
    return tr(categoryRow(category).description);
}

// Sorts categories into two groups by number. It wants a category: given kind 22, "Grid floor", it
// would answer true, although that kind lies in category 1, for which the answer is false.
bool isMarketplaceCategory(int category)
{
    // True for 15 to 20, that is Type showcase through Bounce & Land, and for 22 and 23, London
    // and Bar charts. Category 21, Type motion, is left out on purpose of the test's shape, so it
    // cannot be shortened to "15 and above". The numbers are positions in kCategories and must be
    // changed with it if the order changes. A number outside the table, such as -1 or 24, gives
    // false, and so will a newly added category until it is listed here.
    return (category >= 15 && category <= 20) || category == 22 || category == 23;
}

// Counts the kinds of a category and reports where they begin, so that a caller can walk from
// first to first + count - 1. This only works while the rows of a category stand next to each
// other. If one were placed elsewhere, the count would still include it, but the walk would run
// into a neighbouring category and miss the stray row. The category number is compared as given,
// without clamping.
int kindsIn(int category, int *first)
{
    // Does two jobs: it is the count to return, and while it is 0 it shows that no match has been
    // seen yet.
    int n = 0;
    // Stays 0 when no row matches. That is also the true start of category 0, so a caller must
    // look at the count before using the position: kindsIn(24, &first) returns 0 and sets first to
    // 0.
    int at = 0;
    // Goes upwards, so the first match is the lowest kind of the category. The scan runs over the
    // whole table even after the group has ended, which keeps the count right without relying on
    // the order, at the cost of a full pass per call.
    for (int k = 0; k < kKindCount; ++k) {
        // Reads the table directly instead of through row(), as the loop already keeps k within
        // bounds. The name category is the parameter here, not the function above.
        if (kKinds[k].category != category)
            continue;
        // Remembers the position on the first match only. Without this test, each later match
        // would overwrite it and the caller would get the last kind of the category instead of the
        // first.
        if (n == 0)
            at = k;
        // Has to come after the test above, since raising the count earlier would make the first
        // match look like a later one. For category 1 the first match is at 20, "Rotating cube";
        // the count then climbs to 20 at kind 39, "Spiral galaxy", and the group covers 20 to 39.
        ++n;
    }
    // The start position is optional: a caller that wants only the count may pass a null pointer.
    // When a pointer is given it is written on each call, also when nothing matched, so no old
    // value is left behind in the caller's variable.
    if (first)
        *first = at;
    // Zero means that no kind carries this number, which is how a category outside the table shows
    // itself here. Path tools is the smallest group at present, with one row and a count of 1.
    return n;
}

// Gives the place of a kind within its own category, counted from 0, so the category number and
// this index together name one kind. To go back, take the start reported by kindsIn for the
// category and add the index. The result depends on the row order, so moving a row within its
// category changes the index of its neighbours too.
int lookIndex(int kind)
{
    // The clamped number is kept in a variable because it is needed twice, for the category and
    // for the subtraction. Using the raw kind in the subtraction would give a meaningless result
    // for bad input: a kind of -3 becomes 0 here and yields index 0, while -3 - 0 would be
    // negative.
    const int k = std::clamp(kind, 0, kKindCount - 1);
    // Receives the start of the group from the next call. The initial 0 is always replaced, since
    // the pointer passed is not null.
    int first = 0;
    // Only the start is wanted, so the returned count is dropped. It cannot be 0 here: the
    // category is read from a row of the table, and the scan finds at least that row. For the same
    // reason the start is never greater than k.
    kindsIn(kKinds[k].category, &first);
    // Zero or more, by the reasoning above. Kind 22, "Grid floor", is in category 1, which begins
    // at 20, so its index is 2. A kind past the end is treated as the last row, the eighth of
    // category 23, and gives 7. Were a category's rows split up, the difference would also count
    // the foreign rows in between, and the index would no longer match the look.
    return k - first;
}

} // namespace MotionGraphics

} // namespace editor
