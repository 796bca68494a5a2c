// The catalogue of motion-graphic kinds: counts, limits, names, hints and samples.

#include "editor/graphics/motion/badgetext.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/newspieces.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace editor;

namespace {

// The looks' rows as their painters describe them. A null sample is checked by
// the category's own rule below; a colour or length of 0 is not stated there.
struct LookRow
{
    // Category number, 0 to 23. The rows of one category stand together, in ascending look order.
    int category;
    // Place within the category, counted from 0. kindOf() adds it to the category's first kind.
    int look;
    // Compared exactly with the catalogue's name. Names can occur in two categories, such as "Neon
    // outline" in 22 and 23, so a name alone does not identify a row.
    const char *name;
    // An empty string is a real expectation, that the look has no sample text, and differs from a
    // null pointer, which skips the comparison.
    const char *sample; // UTF-8, line feeds between lines
    // Alpha in the top byte, then red, green and blue, the layout QColor::rgba() returns. Zero is
    // free to mean "not stated", because the catalogue's colours are opaque and so have a top byte
    // of 0xff.
    quint32 argb;
    // Length in seconds. Zero can mark an unstated length, since a kind's length is above zero.
    double seconds;
};

// The 260 rows cover 16 of the 24 categories: eleven with 20 looks and five with 8. Within a
// category the looks must run 0, 1, 2 and so on without a gap, a repeat or a swap, because
// everyLookOfTheDescribedCategoriesIsListed() compares them in row order. A new look in one of
// these categories therefore needs its row here, at the place its look number gives it.
const LookRow kLookRows[] = {
    {0, 0, "Shape burst", "JORV", 0xffd99a2b, 5.0},
    {0, 1, "Stripe swipe", "NEW SEASON", 0xffe0483e, 5.0},
    {0, 2, "Dot grid wave", "JORV", 0xff3aa0ff, 5.0},
    {0, 3, "Bouncing shapes", "PLAY", 0xffff8a3d, 5.0},
    {0, 4, "Corner frames", "THE STORY\nChapter one", 0xffd99a2b, 5.0},
    {0, 5, "Equalizer bars", "LIVE MUSIC", 0xff9b5cff, 5.0},
    {0, 6, "Square burst", "JORV", 0xffe0483e, 5.0},
    {0, 7, "Star rings", "STAR", 0xfff2b230, 5.0},
    {0, 8, "Falling bars", "BREAKING", 0xffe0483e, 5.0},
    {0, 9, "Square grid wave", "JORV", 0xff2fc7a4, 5.0},
    {0, 10, "Circular equalizer", "ON AIR", 0xff9b5cff, 6.0},
    {0, 11, "Confetti", "CONGRATULATIONS", 0xffd99a2b, 6.0},
    {0, 12, "Line sweep", "CHAPTER TWO", 0xffd99a2b, 5.0},
    {0, 13, "Spinning arcs", "LOADING", 0xff3aa0ff, 5.0},
    {0, 14, "Block reveal", "JORV EDITOR", 0xffe0483e, 5.0},
    {0, 15, "Sunburst rays", "SALE", 0xfff2b230, 5.0},
    {0, 16, "Checker flip", "NEXT", 0xff2fc7a4, 5.0},
    {0, 17, "Wave lines", "FLOW", 0xff3aa0ff, 5.0},
    {0, 18, "Pill slide", "Fast\nSimple\nYours", 0xffd99a2b, 5.0},
    {0, 19, "Ripple dots", "PULSE", 0xff9b5cff, 5.0},
    {1, 0, "Rotating cube", "JORV 3D", 0xffd99a2b, 5.0},
    {1, 1, "Ring tunnel", "ENTER", 0xff3aa0ff, 5.0},
    {1, 2, "Grid floor", "RETRO", 0xffff3d9a, 5.0},
    {1, 3, "Orbiting spheres", "SYSTEM", 0xffd99a2b, 5.0},
    {1, 4, "Cube field", "", 0xff2fc7a4, 5.0},
    {1, 5, "Double helix", "SCIENCE", 0xff3aa0ff, 5.0},
    {1, 6, "Rotating gem", "PREMIUM", 0xff9b5cff, 5.0},
    {1, 7, "Circle tunnel", "DEEPER", 0xff3aa0ff, 5.0},
    {1, 8, "Square tunnel", "INSIDE", 0xffe0483e, 5.0},
    {1, 9, "Grid corridor", "GAME ON", 0xffff3d9a, 5.0},
    {1, 10, "Atom", "ENERGY", 0xff3aa0ff, 5.0},
    {1, 11, "Cube wave", "", 0xffd99a2b, 5.0},
    {1, 12, "Starfield", "HYPERSPACE", 0xff3aa0ff, 5.0},
    {1, 13, "Point sphere", "GLOBAL", 0xff2fc7a4, 6.0},
    {1, 14, "Rising columns", "GROWTH", 0xffd99a2b, 5.0},
    {1, 15, "Gyroscope", "BALANCE", 0xffd99a2b, 5.0},
    {1, 16, "Wave surface", "SOUND", 0xff9b5cff, 6.0},
    {1, 17, "Cube explode", "BREAK IT", 0xffe0483e, 6.0},
    {1, 18, "Floating prisms", "IDEAS", 0xff2fc7a4, 5.0},
    {1, 19, "Spiral galaxy", "UNIVERSE", 0xff9b5cff, 6.0},
    {2, 0, "Word pop", "MAKE IT MOVE", 0xffd99a2b, 4.0},
    {2, 1, "Build lines", "Every word has its moment\nand every line its beat", 0xffd99a2b, 5.0},
    {2, 2, "Slide stack", "FAST\nBOLD\nCLEAR", 0xffe0483e, 4.0},
    {2, 3, "Typewriter", "Yerevan, 2026.\nThe story begins here.", 0xffd99a2b, 5.0},
    {2, 4, "Punch zoom", "STOP WAIT LOOK", 0xffe0483e, 4.0},
    {2, 5, "Rhythm bounce", "ONE TWO THREE FOUR", 0xff3aa0ff, 5.0},
    {2, 6, "Word scroll", "THINK CREATE SHARE REPEAT", 0xffd99a2b, 5.0},
    {2, 7, "Letters cascade", "HELLO WORLD", 0xff3aa0ff, 4.0},
    {2, 8, "Words flip up", "Turn every idea into motion", 0xffd99a2b, 5.0},
    {2, 9, "Highlighter", "This is the part that matters", 0xfff2b230, 5.0},
    {2, 10, "Left and right", "LEFT RIGHT LEFT RIGHT", 0xffe0483e, 4.0},
    {2, 11, "Fit stack", "BIG\nBOLD IDEAS\nFOR EVERY SCREEN", 0xffd99a2b, 5.0},
    {2, 12, "Wave text", "MAKE WAVES\nwith every word", 0xff3aa0ff, 5.0},
    {2, 13, "Soft letters", "Quiet words\nfor a calm story", 0xffd99a2b, 5.0},
    {2, 14, "Slot machine", "IDEA PLAN SHOOT EDIT SHARE", 0xfff2b230, 6.0},
    {2, 15, "Strobe words", "NOW LIVE LOUD", 0xffe0483e, 4.0},
    {2, 16, "Underlined lines", "Plan the shot\nCut the story\nShare the film", 0xffd99a2b, 5.0},
    {2, 17, "Tracking expand", "CINEMATIC\nA film by you", 0xffd99a2b, 5.0},
    {2, 18, "Outline to fill", "DRAW THE WORDS", 0xffd99a2b, 5.0},
    {2, 19, "Circle text", "JORV EDITOR MOTION DESIGN", 0xffd99a2b, 6.0},
    {4, 0, "Light sweep", nullptr, 0xffd99a2b, 4.0},
    {4, 1, "Circle reveal", nullptr, 0xffd99a2b, 4.0},
    {4, 2, "Outline draw", nullptr, 0xffd99a2b, 4.0},
    {4, 3, "Glitch reveal", nullptr, 0xffd99a2b, 4.0},
    {4, 4, "Letters bounce in", nullptr, 0xffd99a2b, 4.0},
    {4, 5, "Split halves", nullptr, 0xffd99a2b, 4.0},
    {4, 6, "Clean fade", nullptr, 0xffd99a2b, 4.0},
    {4, 7, "Wipe", nullptr, 0xffd99a2b, 4.0},
    {4, 8, "Letters close in", nullptr, 0xffd99a2b, 4.0},
    {4, 9, "Ring draw", nullptr, 0xffd99a2b, 4.0},
    {4, 10, "Glow", nullptr, 0xffd99a2b, 4.0},
    {4, 11, "Pixel assemble", nullptr, 0xffd99a2b, 4.0},
    {4, 12, "Pulse ring", nullptr, 0xffd99a2b, 4.0},
    {4, 13, "Rise from a line", nullptr, 0xffd99a2b, 4.0},
    {4, 14, "Turn in", nullptr, 0xffd99a2b, 4.0},
    {4, 15, "Coin flip", nullptr, 0xffd99a2b, 4.0},
    {4, 16, "Brush stroke", nullptr, 0xffd99a2b, 4.0},
    {4, 17, "Shutter", nullptr, 0xffd99a2b, 4.0},
    {4, 18, "Neon", nullptr, 0xffd99a2b, 4.0},
    {4, 19, "Burst into particles", nullptr, 0xffd99a2b, 4.0},
    {5, 0, "Assemble", "JORV", 0xffd99a2b, 5.0},
    {5, 1, "Blow away", "JORV", 0xffd99a2b, 5.0},
    {5, 2, "Sparkle", "JORV", 0xfff4d27a, 5.0},
    {5, 3, "Dust drift", "JORV", 0xffd99a2b, 5.0},
    {5, 4, "Rain in", "JORV", 0xff3aa0ff, 5.0},
    {5, 5, "Swirl", "JORV", 0xff9b5cff, 5.0},
    {5, 6, "Explode in", "JORV", 0xffe0483e, 5.0},
    {5, 7, "Spiral in", "JORV", 0xff9b5cff, 5.0},
    {5, 8, "Pixel rows", "PIXEL", 0xff2fc7a4, 5.0},
    {5, 9, "Fireflies", "NIGHT", 0xfff2b230, 6.0},
    {5, 10, "Magnet", "JORV", 0xff3aa0ff, 6.0},
    {5, 11, "Snow settles", "WINTER", 0xff9fd4ff, 6.0},
    {5, 12, "Ripple", "JORV", 0xff3aa0ff, 5.0},
    {5, 13, "Scan", "SCAN", 0xff2fe0c0, 5.0},
    {5, 14, "Star dust", "MAGIC", 0xfff2b230, 5.0},
    {5, 15, "Dissolve away", "JORV", 0xffd99a2b, 5.0},
    {5, 16, "Streaks", "SPEED", 0xffe0483e, 5.0},
    {5, 17, "Rainbow", "COLOUR", 0xffe0483e, 5.0},
    {5, 18, "Bubbles", "FRESH", 0xff3aa0ff, 5.0},
    {5, 19, "Vortex out", "JORV", 0xff9b5cff, 5.0},
    {6, 0, "Circle square triangle", "", 0xffd99a2b, 5.0},
    {6, 1, "Outline star heart", "", 0xffe0483e, 5.0},
    {6, 2, "Organic blob", "", 0xff3aa0ff, 5.0},
    {6, 3, "Shape grid", "", 0xffd99a2b, 5.0},
    {6, 4, "Morph and turn", "", 0xff9b5cff, 5.0},
    {6, 5, "Liquid", "", 0xff2fc7a4, 5.0},
    {6, 6, "Polygon steps", "", 0xffd99a2b, 6.0},
    {6, 7, "Star pulse", "", 0xfff2b230, 5.0},
    {6, 8, "Heart and circle", "", 0xffe0483e, 5.0},
    {6, 9, "Plus and cross", "", 0xff2fc7a4, 5.0},
    {6, 10, "Rings", "", 0xff3aa0ff, 5.0},
    {6, 11, "Trails", "", 0xff9b5cff, 5.0},
    {6, 12, "Merge", "", 0xffd99a2b, 5.0},
    {6, 13, "Jelly square", "", 0xffff8a3d, 5.0},
    {6, 14, "Pattern", "", 0xff3aa0ff, 6.0},
    {6, 15, "Spikes", "", 0xffe0483e, 5.0},
    {6, 16, "Petals", "", 0xffff6fa8, 6.0},
    {6, 17, "Breathing ring", "", 0xff2fc7a4, 5.0},
    {6, 18, "Cascade", "", 0xffd99a2b, 5.0},
    {6, 19, "Squircle", "", 0xff9b5cff, 5.0},
    {9, 0, "Walk", "", 0xffd99a2b, 6.0},
    {9, 1, "Wave hello", "HELLO!", 0xff3aa0ff, 5.0},
    {9, 2, "Jump", "YES!", 0xffff8a3d, 5.0},
    {9, 3, "Dance", "PARTY", 0xff9b5cff, 5.0},
    {9, 4, "Bouncing ball", "BOING", 0xffe0483e, 5.0},
    {9, 5, "Talking face", "Hi! Let me show you.", 0xfff2b230, 5.0},
    {9, 6, "Run", "", 0xffe0483e, 5.0},
    {9, 7, "Idle", "", 0xffd99a2b, 5.0},
    {9, 8, "Point", "Look!", 0xff3aa0ff, 5.0},
    {9, 9, "Clap", "BRAVO", 0xffd99a2b, 5.0},
    {9, 10, "Cheer", "WE WON!", 0xff3ec46d, 5.0},
    {9, 11, "Thinking", "Hmm...", 0xff3aa0ff, 5.0},
    {9, 12, "Shrug", "WHO KNOWS?", 0xffd99a2b, 5.0},
    {9, 13, "High five", "TEAMWORK", 0xffd99a2b, 5.0},
    {9, 14, "Dizzy", "WHOA", 0xff9b5cff, 5.0},
    {9, 15, "Sad walk", "", 0xff3aa0ff, 6.0},
    {9, 16, "Robot", "BEEP BOOP", 0xff3aa0ff, 5.0},
    {9, 17, "Jelly blob", "", 0xff3ec46d, 5.0},
    {9, 18, "Bird", "", 0xff3aa0ff, 6.0},
    {9, 19, "Crowd wave", "THANK YOU", 0xffd99a2b, 6.0},
    {10, 0, "Bar chart", "Views: 120\nLikes: 86\nShares: 42\nComments: 27", 0xffd99a2b, 5.0},
    {10, 1, "Donut chart", "Video: 45\nAudio: 25\nPhoto: 20\nText: 10", 0xffd99a2b, 5.0},
    {10, 2, "Counter", "Viewers: 1250000", 0xffd99a2b, 4.0},
    {10, 3, "Progress rings", "Edit: 90\nColour: 70\nSound: 55\nExport: 30", 0xff3aa0ff, 5.0},
    {10, 4, "Line chart", "Jan: 12\nFeb: 19\nMar: 15\nApr: 28\nMay: 34\nJun: 41", 0xff3ec46d, 5.0},
    {10, 5, "Timeline", "Idea: 2023\nFirst cut: 2024\nRelease: 2025\nTour: 2026", 0xffd99a2b, 5.0},
    {10, 6, "Horizontal bars", "Yerevan: 1090\nGyumri: 112\nVanadzor: 79\nVagharshapat: 46", 0xffd99a2b, 5.0},
    {10, 7, "Pie chart", "Mobile: 58\nDesktop: 34\nTV: 8", 0xffd99a2b, 5.0},
    {10, 8, "Stacked bar", "Yes: 62\nNo: 25\nNot sure: 13", 0xff3ec46d, 5.0},
    {10, 9, "Area chart", "Mon: 20\nTue: 35\nWed: 30\nThu: 52\nFri: 61\nSat: 80\nSun: 74", 0xff3aa0ff, 5.0},
    {10, 10, "People", "Watch on a phone: 70", 0xffd99a2b, 5.0},
    {10, 11, "Stat cards", "Videos: 240\nHours: 1200\nCountries: 35\nAwards: 12", 0xffd99a2b, 5.0},
    {10, 12, "Gauge", "Speed: 78", 0xffe0483e, 5.0},
    {10, 13, "Radar", "Picture: 90\nSound: 75\nStory: 85\nColour: 70\nPace: 60", 0xff9b5cff, 5.0},
    {10, 14, "Funnel", "Seen: 1000\nClicked: 420\nWatched: 260\nShared: 90", 0xffd99a2b, 5.0},
    {10, 15, "Percent list", "Shooting: 100\nEditing: 80\nColour: 55\nSound: 30", 0xff3aa0ff, 5.0},
    {10, 16, "Dot plot", "Short: 15\nMedium: 45\nLong: 90", 0xffd99a2b, 5.0},
    {10, 17, "Versus", "Before: 32\nAfter: 87", 0xff3ec46d, 5.0},
    {10, 18, "Steps", "Idea: 1\nPlan: 2\nShoot: 3\nEdit: 4\nShare: 5", 0xffd99a2b, 5.0},
    {10, 19, "Pyramid", "Leaders: 5\nManagers: 20\nTeam: 75", 0xffd99a2b, 5.0},
    {11, 0, "Bar race",
     "Yerevan: 10, 40, 70, 95\nGyumri: 30, 45, 50, 60\nVanadzor: 50, 40, 55, 52\nDilijan: 5, 30, 60, 80", 0xffd99a2b,
     8.0},
    {11, 1, "Bubbles", "Video: 20, 60, 90\nAudio: 50, 40, 30\nPhoto: 10, 35, 70", 0xff3aa0ff, 6.0},
    {11, 2, "Percent grid", "Finished: 20, 55, 87", 0xffd99a2b, 5.0},
    {11, 3, "Comparison", "Yes: 40, 52, 61\nNo: 60, 48, 39", 0xff3ec46d, 6.0},
    {11, 4, "Sparkline table", "AMD: 380, 386, 391, 388, 395\nUSD: 1, 1, 1, 1, 1\nGold: 60, 64, 63, 70, 75", 0xffd99a2b,
     6.0},
    {11, 5, "Ticker table", "JORV: 10, 12, 11, 15\nNEWS: 30, 28, 31, 35\nLIVE: 22, 25, 21, 19", 0xffd99a2b, 6.0},
    {11, 6, "Line race", "Video: 10, 30, 45, 80\nAudio: 20, 25, 40, 50\nPhoto: 30, 28, 35, 42", 0xff3aa0ff, 7.0},
    {11, 7, "Pie over time", "Mobile: 30, 45, 60\nDesktop: 60, 45, 32\nTV: 10, 10, 8", 0xffd99a2b, 6.0},
    {11, 8, "Columns over time", "Q1: 20, 40, 60\nQ2: 35, 50, 70\nQ3: 25, 45, 90\nQ4: 40, 65, 85", 0xffd99a2b, 6.0},
    {11, 9, "Heat grid", "Mon: 2, 5, 9, 4, 1\nTue: 3, 7, 8, 6, 2\nWed: 1, 4, 10, 7, 3\nThu: 2, 6, 9, 5, 2", 0xffe0483e,
     6.0},
    {11, 10, "Dot race", "Anna: 10, 35, 60, 90\nDavit: 20, 30, 70, 80\nMariam: 5, 40, 55, 95", 0xffd99a2b, 7.0},
    {11, 11, "Stacked area", "Video: 10, 20, 35, 50\nAudio: 15, 18, 22, 30\nText: 5, 8, 12, 15", 0xff9b5cff, 6.0},
    {11, 12, "Gauge over time", "Load: 20, 65, 40, 90", 0xffe0483e, 6.0},
    {11, 13, "Counter steps", "Subscribers: 1000, 5000, 20000, 100000", 0xffd99a2b, 6.0},
    {11, 14, "Donut over time", "Yes: 30, 50, 70\nNo: 70, 50, 30", 0xff3ec46d, 6.0},
    {11, 15, "Leaderboard", "Anna: 120, 180, 260\nDavit: 150, 170, 210\nMariam: 90, 200, 280\nAram: 130, 160, 190",
     0xfff2b230, 7.0},
    {11, 16, "Radial bars", "Video: 20, 70\nAudio: 40, 55\nPhoto: 60, 80\nText: 30, 45", 0xff3aa0ff, 6.0},
    {11, 17, "Slope chart", "Video: 20, 85\nAudio: 60, 40\nPhoto: 35, 55", 0xffd99a2b, 5.0},
    {11, 18, "Step columns", "Views: 120, 340, 290, 610, 880", 0xffd99a2b, 6.0},
    {11, 19, "Progress over time", "Edit: 10, 50, 100\nColour: 0, 30, 80\nSound: 0, 20, 60", 0xff3ec46d, 6.0},
    {13, 0, "Sphere", "", 0xffd99a2b, 5.0},
    {13, 1, "Cube", "", 0xff3aa0ff, 5.0},
    {13, 2, "Torus", "", 0xffe0483e, 5.0},
    {13, 3, "Cylinder", "", 0xff2fc7a4, 5.0},
    {13, 4, "Pyramid", "", 0xfff2b230, 5.0},
    {13, 5, "Icosahedron", "", 0xff9b5cff, 5.0},
    {13, 6, "Octahedron", "", 0xff3aa0ff, 5.0},
    {13, 7, "Tetrahedron", "", 0xffe0483e, 5.0},
    {13, 8, "Hexagonal prism", "", 0xff2fc7a4, 5.0},
    {13, 9, "Cone", "", 0xffd99a2b, 5.0},
    {13, 10, "Ellipsoid", "", 0xff9b5cff, 5.0},
    {13, 11, "Ring", "", 0xfff2b230, 5.0},
    {13, 12, "Star prism", "", 0xfff2b230, 5.0},
    {13, 13, "Cube stack", "", 0xffd99a2b, 5.0},
    {13, 14, "Planet", "", 0xff3aa0ff, 6.0},
    {13, 15, "Wire sphere", "", 0xff2fe0c0, 5.0},
    {13, 16, "Low-poly sphere", "", 0xff3ec46d, 5.0},
    {13, 17, "Arrow", "", 0xffe0483e, 5.0},
    {13, 18, "Coin", "", 0xfff2b230, 5.0},
    {13, 19, "Heart", "", 0xffe0483e, 5.0},
    {14, 0, "Animated frame", "LIVE", 0xffd99a2b, 6.0},
    {14, 1, "Side panel", "The title\nA few words about what is on screen.", 0xffd99a2b, 6.0},
    {14, 2, "Glass panel", "Today in Yerevan\nSunny, 24 degrees, a light wind from the north.", 0xffd99a2b, 6.0},
    {14, 3, "Circle window", "", 0xffd99a2b, 6.0},
    {14, 4, "HUD overlay", "TARGET 01\nRANGE 120 M\nSIGNAL OK", 0xff2fe0c0, 6.0},
    {14, 5, "Stripes and title", "HIGHLIGHTS", 0xffd99a2b, 6.0},
    {14, 6, "Lower third bar", "Anna Hakobyan\nDirector", 0xffd99a2b, 6.0},
    {14, 7, "Vignette title", "Chapter one\nThe beginning", 0xffd99a2b, 6.0},
    {14, 8, "Split panel", "Behind the scenes\nHow the film was made, day by day.", 0xffd99a2b, 6.0},
    {14, 9, "Letterbox", "YEREVAN\n2026", 0xffd99a2b, 6.0},
    {14, 10, "Picture frame", "CAMERA 2", 0xffe0483e, 6.0},
    {14, 11, "Light leaks", "MEMORIES", 0xffff8a3d, 6.0},
    {14, 12, "Film strip", "REEL 01", 0xffd99a2b, 6.0},
    {14, 13, "Grid lines", "REC 4K 25P", 0xffd99a2b, 6.0},
    {14, 14, "Focus brackets", "SUBJECT", 0xfff2b230, 6.0},
    {14, 15, "Diagonal panel", "Next up\nThe evening news at nine.", 0xff3aa0ff, 6.0},
    {14, 16, "Bokeh", "SEASON'S GREETINGS", 0xfff2b230, 6.0},
    {14, 17, "Tape", "JUN. 14 1998", 0xffd99a2b, 6.0},
    {14, 18, "Info band", "WEATHER\nSunny in Yerevan, 24 degrees. Light rain in Dilijan tonight.", 0xff3aa0ff, 8.0},
    {14, 19, "Spotlight", "ON STAGE", 0xffd99a2b, 6.0},
    {17, 0, "Title box", "GLOBAL REACH\n48 markets · 6 continents", 0xff2f5bea, 5.0},
    {17, 1, "Slanted tag", "PREMIUM QUALITY\nHandmade in Yerevan", 0xff2f5bea, 5.0},
    {17, 2, "Countdown", "SALE ENDS IN\n02 14 37", 0xff2f5bea, 6.0},
    {17, 3, "Steps", "PLAN | Week 1\nBUILD | Weeks 2-6\nLAUNCH | Week 7", 0xff2f5bea, 6.0},
    {17, 4, "Spec sheet", "TECH SPECS\nWeight | 1.2 kg\nBattery | 18 h\nRange | 40 m", 0xff2f5bea, 6.0},
    {17, 5, "Button", "BOOK A DEMO\nFree 30-minute walkthrough", 0xff2f5bea, 5.0},
    {17, 6, "Elegant label", "The Atelier\nHandmade furniture · Yerevan", 0xff2f5bea, 5.0},
    {17, 7, "Place", "COASTAL VILLA\nLake Sevan", 0xff2f5bea, 5.0},
    {18, 0, "Midnight drive", "Republic Square\nCascade\n2.4 km\n9 min", 0xff3ff2d0, 10.0},
    {18, 1, "Paper walk", "Republic Square\nVernissage\n0.6 km\n8 min", 0xffd7263d, 10.0},
    {18, 2, "Blueprint bus", "Central Station\nOpera\n3.1 km\n14 min", 0xffffffff, 10.0},
    {18, 3, "Violet flight", "Yerevan\nGyumri\n120 km\n35 min", 0xffffa23a, 10.0},
    {18, 4, "Teal ride", "Lovers' Park\nCascade\n1.8 km\n7 min", 0xfff4d03f, 10.0},
    {18, 5, "Graphite rail", "Republic Square\nBarekamutyun\n6.5 km\n12 min", 0xffe8b04a, 10.0},
    {18, 6, "Clean taxi", "Zvartnots\nNorthern Avenue\n12 km\n22 min", 0xffff3d8b, 10.0},
    {18, 7, "Harbour boat", "Old Pier\nLighthouse\n4.2 km\n18 min", 0xff5fd1ff, 10.0},
    {19, 0, "Breaking story", nullptr, 0xffe5173f, 8.0},
    {19, 1, "Window first", nullptr, 0xff3d8bff, 8.0},
    {19, 2, "Full bleed", nullptr, 0xffff5a1f, 8.0},
    {19, 3, "Live report", nullptr, 0xffff2d55, 8.0},
    {19, 4, "Night desk", nullptr, 0xffb98cff, 8.0},
    {19, 5, "Witness quote", nullptr, 0xff2fe0a0, 8.0},
    {19, 6, "Ticker crawl", nullptr, 0xffffb020, 8.0},
    {19, 7, "Morning paper", nullptr, 0xffd7263d, 8.0},
    {22, 0, "Word pills", "LONDON CALLING\nwords\n", 0xffff3d9a, 5.0},
    {22, 1, "Letter tiles", "LONDON\nsquare letters\n", 0xff7a5cff, 5.0},
    {22, 2, "Bead drop", "HELLO\ncircle\n", 0xff35c6ff, 5.0},
    {22, 3, "Flower spin", "BLOOM\nflower spin 180\n", 0xffff4fa3, 5.0},
    {22, 4, "Star scatter", "TEXT\nstar random 50\n", 0xffff3d9a, 5.0},
    {22, 5, "Wild tiles", "PARTY TIME\nsquare random 90\n", 0xffffb020, 5.0},
    {22, 6, "Shape morph", "MORPH\ncircle\n", 0xff9b5cff, 6.0},
    {22, 7, "Neon outline", "NIGHT\nhex outline\n", 0xff2fe0ff, 5.0},
    {23, 0, "Classic columns", nullptr, 0, 0},
    {23, 1, "Rounded gradient", nullptr, 0, 0},
    {23, 2, "Horizontal bars", nullptr, 0, 0},
    {23, 3, "3D columns", nullptr, 0, 0},
    {23, 4, "Lollipops", nullptr, 0, 0},
    {23, 5, "Legend columns", nullptr, 0, 0},
    {23, 6, "Ranking", nullptr, 0, 0},
    {23, 7, "Neon outline", nullptr, 0, 0},
};

// Turns a category and a look into the kind number that the catalogue's functions take. Category
// 17 starts at 310, so its look 3 is kind 313. The look is not checked against the category's
// size: look 8 of category 17 would give 318, the first kind of category 18.
int kindOf(int category, int look)
{
    int first = 0;
    // The count is not needed here; the call is made for the first kind it writes through the
    // pointer.
    MotionGraphics::kindsIn(category, &first);
    return first + look;
}

// A transparent ground to draw on, and also the reference that shows whether a routine has drawn
// anything.
QImage blank()
{
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// Checks the catalogue as one long list of kinds cut into categories. The first tests fix the
// total, the ranges and what happens to numbers outside them; the row tests then compare names,
// samples, colours and lengths entry by entry, and two more hold the logo and news samples to the
// order of lines their looks expect. Qt Test calls a slot ending in _data first and then runs the
// slot of the same name once for each row it added. The last test is apart from the catalogue and
// compares drawing routines that exist under two names.
class TestMotionCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void countsAddUp();
    void categories_data();
    void categories();
    void kinds_data();
    void kinds();
    void categoryTexts_data();
    void categoryTexts();
    void everyColourOpaqueAndLookIndexFollowsTheTable();
    void lookRows_data();
    void lookRows();
    void everyLookOfTheDescribedCategoriesIsListed();
    void logoSamplesAreMarkAndTagline();
    void newsSamplesFollowTheirRoles_data();
    void newsSamplesFollowTheirRoles();
    void routinesAnswerUnderTheirOtherNames();
};

void TestMotionCatalogue::countsAddUp()
{
    // Categories 0 to 14 hold 20 kinds each, which makes 300. The other nine hold 9, 1, 8, 8, 8,
    // 8, 10, 8 and 8, together 68.
    QCOMPARE(MotionGraphics::count(), 368);
    int sum = 0;
    for (int c = 0; c < 24; ++c)
        sum += MotionGraphics::kindsIn(c);
    // The sum over the categories has to agree with count(); a kind that belongs to no category,
    // or is counted in two, would make them differ.
    QCOMPARE(sum, 368);
}

void TestMotionCatalogue::categories_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("first");
    // Each row gives a category, its number of kinds and its first kind. The first kind is the sum
    // of the sizes before it: category 3 begins at 3 x 20 = 60 and category 7 at 7 x 20 = 140.
    QTest::newRow("2D motion graphics") << 0 << 20 << 0;
    QTest::newRow("3D typography") << 3 << 20 << 60;
    QTest::newRow("Path animation") << 7 << 20 << 140;
    // The first category after the fifteen of 20 kinds, so it begins at 300. With its 9 kinds the
    // next one begins at 309, and after that single kind category 17 begins at 310.
    QTest::newRow("Type showcase") << 15 << 9 << 300;
    QTest::newRow("Path tools") << 16 << 1 << 309;
    QTest::newRow("Callouts") << 17 << 8 << 310;
    QTest::newRow("Type motion") << 21 << 10 << 342;
    // The last category: 360 + 8 = 368, the total count.
    QTest::newRow("Bar charts") << 23 << 8 << 360;
    // A number outside 0 to 23 gives no kinds here, whereas the text functions move it to the
    // nearest category; see categoryTexts_data().
    QTest::newRow("24 is no category") << 24 << 0 << 0;
    QTest::newRow("-1 is no category") << -1 << 0 << 0;
}

void TestMotionCatalogue::categories()
{
    QFETCH(int, category);
    QFETCH(int, kinds);
    QFETCH(int, first);
    // Starts from a value no row expects. For the two unknown categories the expected first kind
    // is 0, so a variable that began at 0 could not show whether kindsIn() had written to it.
    int at = -7;
    QCOMPARE(MotionGraphics::kindsIn(category, &at), kinds);
    QCOMPARE(at, first);
    // The pointer may be null when only the count is wanted, and the count must stay the same.
    QCOMPARE(MotionGraphics::kindsIn(category, nullptr), kinds);
}

void TestMotionCatalogue::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("colour");
    // A negative kind is read as kind 0, with the same five answers as the next row.
    QTest::newRow("-5 reads as 0") << -5 << 0 << "Shape burst"
                                   << "JORV" << 5.0 << "#d99a2b";
    QTest::newRow("0") << 0 << 0 << "Shape burst"
                       << "JORV" << 5.0 << "#d99a2b";
    // Colour and length are set per look: this one lasts 6 s, while look 0 of the same category
    // lasts 5.
    QTest::newRow("Confetti") << 11 << 0 << "Confetti"
                              << "CONGRATULATIONS" << 6.0 << "#d99a2b";
    // Kind 120 is 6 x 20, the first of category 6. Its sample is empty, which is a valid answer
    // and not a missing entry.
    QTest::newRow("empty sample") << 120 << 6 << "Circle square triangle"
                                  << "" << 5.0 << "#d99a2b";
    // Category 7 begins at 140, so this is its look 5. Category 7 is not in kLookRows, and these
    // rows are what checks its entries.
    QTest::newRow("Connect the dots") << 145 << 7 << "Connect the dots"
                                      << "IDEA\nPLAN\nLAUNCH" << 5.0 << "#d99a2b";
    QTest::newRow("Sine travellers") << 155 << 7 << "Sine travellers"
                                     << "" << 5.0 << "#d99a2b";
    // The first kind past the fifteen categories of 20. Here the category can no longer be found
    // by dividing by 20: 300 / 20 is 15, but 310 / 20 is also 15 and belongs to category 17.
    QTest::newRow("Word roller") << 300 << 15 << "Word roller"
                                 << "WHAT WE DO\nWE\nDESIGN\nBUILD\nEXPLORE\nLAUNCH\nGROW\nSHARE" << 8.0 << "#e8a317";
    // Look 7 of category 15. The sample mixes three scripts, so it also shows that the catalogue's
    // text comes through as UTF-8.
    QTest::newRow("Split-flap board") << 307 << 15 << "Split-flap board"
                                      << QString::fromUtf8("GREETINGS\nԲԱՐԵՎ\nHELLO\nПРИВЕТ\nCIAO\nOLÁ\nSALUT") << 8.0
                                      << "#2f5bea";
    // The one kind of category 16, so it is both its first and its last.
    QTest::newRow("Path tools") << 309 << 16 << "Path tools"
                                << QString::fromUtf8(
                                       "Still drawing paths by hand?\nDraw it once\nCurves in one click\nFly along the "
                                       "path\nMerge · Subtract · Intersect\nSpace them along the path\nJORV | EDITOR")
                                << 14.0 << "#ff8c1a";
    QTest::newRow("Midnight drive") << 318 << 18 << "Midnight drive"
                                    << "Republic Square\nCascade\n2.4 km\n9 min" << 10.0 << "#3ff2d0";
    // Look 1 of category 20, which begins at 334. The sample ends in two line feeds, and these
    // belong to the expected text: trimming them would fail the row.
    QTest::newRow("Word by word") << 335 << 20 << "Word by word"
                                  << "EVERY WORD\nGETS ITS MOMENT\n\n"
                                  << 6.0 << "#ffc531";
    QTest::newRow("Speed echo") << 350 << 21 << "Speed echo"
                                << "FAST FASTER NOW" << 5.0 << "#ff4d6d";
    // A kind past the end is read as the last one, 368 - 1 = 367, which is look 7 of category 23.
    QTest::newRow("400 reads as 367") << 400 << 23 << "Neon outline"
                                      << "Night traffic\n22:00 40; 23:00 65; 00:00 90; 01:00 55; 02:00 30" << 6.0
                                      << "#35c6ff";
}

void TestMotionCatalogue::kinds()
{
    QFETCH(int, kind);
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(QString, sample);
    QFETCH(double, seconds);
    QFETCH(QString, colour);
    QCOMPARE(MotionGraphics::category(kind), category);
    QCOMPARE(MotionGraphics::name(kind), name);
    QCOMPARE(MotionGraphics::sampleText(kind), sample);
    QCOMPARE(MotionGraphics::seconds(kind), seconds);
    // Built from the "#rrggbb" text of the row, which gives an opaque colour; a catalogue colour
    // with any other alpha would not be equal.
    QCOMPARE(MotionGraphics::colour(kind), QColor(colour));
}

void TestMotionCatalogue::categoryTexts_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    // hint() takes a kind and not a category, so the row needs a number of its own: 367 lies in
    // category 23 and 309 in category 16.
    QTest::addColumn<int>("kindForHint");
    QTest::addColumn<QString>("hintStart");
    QTest::newRow("0") << 0 << "2D motion graphics" << 0 << "Line 1: the word in the middle.";
    // The name and the description of an unknown category are those of the nearest one, although
    // kindsIn(24) reports no kinds.
    QTest::newRow("24 reads as 23") << 24 << "Bar charts" << 367 << "Line 1: the title. Line 2: the data";
    // Here -1 is used both as a category and as a kind, and both are read as 0.
    QTest::newRow("-1 reads as 0") << -1 << "2D motion graphics" << -1 << "Line 1: the word in the middle.";
    // Category and kind numbers are far apart here. Passing the category to hint() would ask for
    // kind 16, which is in category 0.
    QTest::newRow("16 by kind 309") << 16 << "Path tools" << 309 << "Lines 1 to 6: the caption of each step;";
}

void TestMotionCatalogue::categoryTexts()
{
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(int, kindForHint);
    QFETCH(QString, hintStart);
    QCOMPARE(MotionGraphics::categoryName(category), name);
    // The description's wording is left open; it just has to exist, for the out-of-range rows as
    // well.
    QVERIFY(!MotionGraphics::categoryDescription(category).isEmpty());
    // Just the beginning of the hint is fixed, so its later sentences can be reworded without
    // touching the rows. On a failure the whole hint is printed.
    QVERIFY2(MotionGraphics::hint(kindForHint).startsWith(hintStart), qPrintable(MotionGraphics::hint(kindForHint)));
}

void TestMotionCatalogue::everyColourOpaqueAndLookIndexFollowsTheTable()
{
    // The category of the kind before. It starts at 0, the category of kind 0.
    int previous = 0;
    for (int k = 0; k < MotionGraphics::count(); ++k) {
        QCOMPARE(MotionGraphics::colour(k).alpha(), 255);
        const int c = MotionGraphics::category(k);
        // Categories may not go down as the kind number rises. This keeps the kinds of one
        // category in a single run, which the subtraction of the first kind below depends on.
        QVERIFY(c >= previous);
        previous = c;
        int first = 0;
        MotionGraphics::kindsIn(c, &first);
        // For example kind 313 is in category 17, which begins at 310, so its look index is 3.
        QCOMPARE(MotionGraphics::lookIndex(k), k - first);
        QVERIFY(MotionGraphics::seconds(k) > 0);
        QVERIFY(!MotionGraphics::name(k).isEmpty());
    }
    // Category 14 begins at 14 x 20 = 280, so 286 is its look 6.
    QCOMPARE(MotionGraphics::lookIndex(286), 6);
    // Read as kind 0, so the index is 0 and not negative.
    QCOMPARE(MotionGraphics::lookIndex(-3), 0);
}

void TestMotionCatalogue::lookRows_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sample");
    // A separate flag is needed because a null sample and an empty one both become an empty string
    // in the column above. "Cube field" must have an empty sample, while for "Light sweep" nothing
    // is compared.
    QTest::addColumn<bool>("hasSample");
    QTest::addColumn<quint32>("argb");
    QTest::addColumn<double>("seconds");
    // The row label starts with category and look, for example "10/6 Horizontal bars" and "23/2
    // Horizontal bars", so looks that share a name can be told apart in the test's output. A null
    // sample is replaced by "" before the conversion, and the flag keeps the difference.
    for (const LookRow &r : kLookRows)
        QTest::addRow("%d/%d %s", r.category, r.look, r.name)
            << r.category << r.look << QString::fromUtf8(r.name) << QString::fromUtf8(r.sample ? r.sample : "")
            << (r.sample != nullptr) << r.argb << r.seconds;
}

void TestMotionCatalogue::lookRows()
{
    QFETCH(int, category);
    QFETCH(int, look);
    QFETCH(QString, name);
    QFETCH(QString, sample);
    QFETCH(bool, hasSample);
    QFETCH(quint32, argb);
    QFETCH(double, seconds);
    // Must come before kindOf(), which would go on into the next category for a look that is too
    // large and then compare the row with a foreign kind.
    QVERIFY(look < MotionGraphics::kindsIn(category));
    const int kind = kindOf(category, look);
    // This and the next line are the way back: from the kind number the catalogue must find the
    // category and look the row started from.
    QCOMPARE(MotionGraphics::category(kind), category);
    QCOMPARE(MotionGraphics::lookIndex(kind), look);
    QCOMPARE(MotionGraphics::name(kind), name);
    // An empty sample is compared too; the step is skipped just for rows whose sample pointer is
    // null.
    if (hasSample)
        QCOMPARE(MotionGraphics::sampleText(kind), sample);
    // Zero marks a row that states no colour, as in category 23.
    if (argb != 0)
        QCOMPARE(MotionGraphics::colour(kind).rgba(), argb);
    // The rows of category 23 state no length either. That it is above zero is checked for each
    // kind in everyColourOpaqueAndLookIndexFollowsTheTable().
    if (seconds > 0)
        QCOMPARE(MotionGraphics::seconds(kind), seconds);
}

// Keeps kLookRows complete. The row test alone would pass with rows missing, because it visits
// just the rows that are there.
void TestMotionCatalogue::everyLookOfTheDescribedCategoriesIsListed()
{
    // Look numbers are collected in table order. The map sorts its keys, so the list of categories
    // compared below comes out ascending wherever their rows stand.
    QMap<int, QList<int>> looks;
    for (const LookRow &r : kLookRows)
        looks[r.category].append(r.look);
    // Names the covered categories outright: one without any row would not be in the map, and the
    // loop below would pass over it. Categories 3, 7, 8, 12, 15, 16, 20 and 21 are not in the
    // table.
    QCOMPARE(looks.keys(), (QList<int>{0, 1, 2, 4, 5, 6, 9, 10, 11, 13, 14, 17, 18, 19, 22, 23}));
    for (auto it = looks.cbegin(); it != looks.cend(); ++it) {
        const int n = MotionGraphics::kindsIn(it.key());
        // The wanted list is 0 to n - 1. If category 17 grew to nine looks, n would be 9 and the
        // list would end in 8, which the table has no row for, so the comparison would fail.
        QList<int> expected;
        for (int k = 0; k < n; ++k)
            expected.append(k);
        QCOMPARE(it.value(), expected);
    }
}

// The table gives no samples for category 4, so their form is checked here: the mark on the first
// line and a tagline on the second.
void TestMotionCatalogue::logoSamplesAreMarkAndTagline()
{
    for (int look = 0; look < MotionGraphics::kindsIn(4); ++look) {
        const QStringList lines = MotionGraphics::sampleText(kindOf(4, look)).split(QLatin1Char('\n'));
        // split() keeps empty parts, so a line feed at the end of a sample would count as a third
        // line.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("JORV"));
        // A tagline of spaces would pass the line count but show nothing, hence the trim.
        QVERIFY(!lines.at(1).trimmed().isEmpty());
    }
}

void TestMotionCatalogue::newsSamplesFollowTheirRoles_data()
{
    // The source and the channel where a look names them; an empty one is a web
    // address or "JORV" and a section.
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("channel");
    QTest::newRow("Breaking story") << 0 << QString() << QString();
    QTest::newRow("Window first") << 1 << QString() << QString();
    // A sentence in place of an address, so it is compared word for word.
    QTest::newRow("Full bleed") << 2 << "Live from the ridge" << QString();
    QTest::newRow("Live report") << 3 << QString() << QString();
    // The source follows the pattern here, and the last line is an instruction to the reader
    // instead of a channel.
    QTest::newRow("Night desk") << 4 << QString() << "Swipe up to read";
    QTest::newRow("Witness quote") << 5 << QString() << QString();
    QTest::newRow("Ticker crawl") << 6 << QString() << QString();
    // The one look with both texts fixed.
    QTest::newRow("Morning paper") << 7 << "City edition"
                                   << "The Morning Desk";
}

// A news sample has six lines, each with a set role: headline, a line that may not be empty, date
// or witness, source, call to read on, channel. The looks pick their texts by line number, so a
// line too many or too few would shift the roles after it.
void TestMotionCatalogue::newsSamplesFollowTheirRoles()
{
    QFETCH(int, look);
    QFETCH(QString, source);
    QFETCH(QString, channel);
    const QStringList lines = MotionGraphics::sampleText(kindOf(19, look)).split(QLatin1Char('\n'));
    // Checked before the lines are read by index, since at() needs an index inside the list. Empty
    // lines count too, so a role may not be left out to shorten the sample.
    QCOMPARE(lines.size(), 6);
    for (const QString &line : lines)
        QCOMPARE(line, line.trimmed());
    QVERIFY(!lines.at(0).isEmpty());
    // Upper-casing must change nothing. Digits, spaces and punctuation have no case and pass.
    QCOMPARE(lines.at(0), lines.at(0).toUpper());
    QVERIFY(!lines.at(1).isEmpty());
    // Look 5 is the quote, whose third line names the speaker: a capitalised first name, a number
    // and a trade in small letters, separated by commas. The other looks carry a full date there:
    // weekday, month with a day of one or two digits, and a four-digit year. ^ and $ make the
    // pattern cover the whole line.
    if (look == 5) // the witness: first name, age and trade
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]+, \\d+, [a-z ]+$")).match(lines.at(2)).hasMatch(),
                 qPrintable(lines.at(2)));
    else
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]+day, [A-Z][a-z]+ \\d{1,2}, \\d{4}$"))
                     .match(lines.at(2))
                     .hasMatch(),
                 qPrintable(lines.at(2)));
    // The address pattern takes small letters alone: a name, a dot, an ending, a slash and one
    // section. A scheme in front, a digit or a hyphen would fail.
    if (source.isEmpty())
        QVERIFY2(QRegularExpression(QStringLiteral("^[a-z]+\\.[a-z]+/[a-z]+$")).match(lines.at(3)).hasMatch(),
                 qPrintable(lines.at(3)));
    else
        QCOMPARE(lines.at(3), source);
    // The closed list of calls. A sample with a new wording needs its text added here.
    const QStringList calls{QStringLiteral("Read more"), QStringLiteral("Full story"), QStringLiteral("Watch now"),
                            QStringLiteral("Read the story")};
    QVERIFY2(calls.contains(lines.at(4)), qPrintable(lines.at(4)));
    if (channel.isEmpty()) {
        // Channels are a closed list as well, used for the looks whose row leaves the column
        // empty.
        const QStringList channels{QStringLiteral("JORV News"), QStringLiteral("JORV World"),
                                   QStringLiteral("JORV Live"), QStringLiteral("JORV Business")};
        QVERIFY2(channels.contains(lines.at(5)), qPrintable(lines.at(5)));
    } else {
        QCOMPARE(lines.at(5), channel);
    }
}

// Each pair of functions gets the same arguments and must give the same result. Two drawing
// routines are compared by their pixels, the first of them also by its return value, and the shape
// function by the path it returns.
void TestMotionCatalogue::routinesAnswerUnderTheirOtherNames()
{
    QFont font;
    // A size in pixels does not depend on the screen's resolution, as one in points would.
    font.setPixelSize(20);
    QImage a = blank();
    QImage b = blank();
    {
        // Two painters on two images are open together, so that both calls fit into one
        // comparison. The block closes them before the images are read and, further down,
        // replaced.
        QPainter pa(&a);
        QPainter pb(&b);
        // Besides drawing, both functions return a value, and the two must agree.
        QCOMPARE(newsRevealLines(pa, QStringLiteral("Two words and more"), font, QPointF(10, 10), 120, Qt::white, 1, 0),
                 drawRisingLines(pb, QStringLiteral("Two words and more"), font, QPointF(10, 10), 120, Qt::white, 1,
                                 0));
    }
    QCOMPARE(a, b);
    // Two routines that draw nothing would also leave equal images, so one of them is compared
    // with the blank ground.
    QVERIFY(a != blank());
    const CardStyle style{QColor(12, 12, 15), QColor(70, 8, 20), false};
    a = blank();
    b = blank();
    {
        QPainter pa(&a);
        QPainter pb(&b);
        // The rectangle is given in large frame coordinates. Scaled by 0.1 and 0.05, its 960 x 860
        // become 96 x 43 pixels at (6, 6), which fits into the 240 x 160 image. Both painters need
        // the same scale for the images to match.
        pa.scale(0.1, 0.05);
        pb.scale(0.1, 0.05);
        newsBackdrop(pa, style, Qt::red, QRectF(60, 120, 960, 860), 40, 0.5, 44);
        drawStoryFrame(pb, style, Qt::red, QRectF(60, 120, 960, 860), 40, 0.5, 44);
    }
    QCOMPARE(a, b);
    QVERIFY(a != blank());
    // Nothing is drawn here: the two paths are compared as values, at a blend of 0.4 between
    // shapes 1 and 3.
    QCOMPARE(blendShapePath(1, 3, 0.4, QPointF(5, 6), 20, 10, 0.7),
             morphShapePath(1, 3, 0.4, QPointF(5, 6), 20, 10, 0.7));
}

// QTEST_MAIN creates the application object before the tests run, which Qt's fonts and text
// drawing need. The .moc file included after it holds the meta-object code for a Q_OBJECT class
// defined in a .cpp file.
QTEST_MAIN(TestMotionCatalogue)
#include "tst_motioncatalogue.moc"
