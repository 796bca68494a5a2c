/*
 * Holds one fixed table of grading and VFX tools and answers questions about it by tool number and
 * parameter number. The table is built on the first call to tools() and is constant from then on.
 * Tool numbers pass through toolRow, which clamps them, and parameter numbers through paramRow,
 * which falls back to a blank parameter, so an index out of range yields an ordinary-looking
 * answer and no error. Ids are handed out as written, while titles, names and choices are
 * translated at each call. toolIndex leads from an id back to its number, and toolsInGroup finds
 * the rows of one group.
 */
#include "editor/effects/toolcatalogue.h"

#include <QCoreApplication>

#include <algorithm>

namespace editor::afx {

namespace {

// Translations are looked up by this context together with the source text. It is not the
// namespace of the code, and it has to equal the context name in the translation files, or the
// texts come out untranslated.
constexpr const char *kContext = "editor::AdvancedFx";

// Builds a slider-like parameter. The arguments are lower limit, upper limit, then default, and
// nothing checks their order or that the default lies between the limits, so each table row has to
// get this right.
ToolParam number(const char *name, double min, double max, double def, int decimals, const char *unit)
{
    // The choices member is left at the default of the struct. toolParamChoices tells a number
    // from a choice by a null pointer there.
    ToolParam p;
    // The unit must never be null, because toolParamUnit reads its first character without a test.
    // Parameters with no unit pass an empty string.
    p.name = name, p.min = min, p.max = max, p.def = def, p.decimals = decimals, p.unit = unit;
    return p;
}

// Gives table rows a short name next to number(). The work is done by choiceParam, which is
// defined further down and therefore relies on its declaration in the header.
ToolParam choice(const char *name, const char *choices, int def)
{
    return choiceParam(name, choices, def);
}

// Stands in for a parameter that does not exist. It returns a reference, so the object has to
// outlive the call, which is why it is a static and not a local value.
const ToolParam &fallbackParam()
{
    static const ToolParam p;
    return p;
}

// Every accessor for a single parameter goes through here, so the rules for bad indices live in
// one place. The tool number is clamped, but the parameter number is not: a wrong one gives the
// blank parameter, never a neighbour.
const ToolParam &paramRow(int tool, int param)
{
    // With tool = -1 this is the row of the first tool, so a parameter number that exists there
    // still finds a real parameter.
    const ToolInfo &row = toolRow(tool);
    // Both branches are references to objects that last as long as the program, so no copy is
    // made. If either branch became a temporary value, the function would return a dangling
    // reference. For the tracking tools, whose parameter lists are empty, even param 0 takes the
    // fallback.
    return param >= 0 && param < row.params.size() ? row.params.at(param) : fallbackParam();
}

} // namespace

// Builds a parameter whose value is an index into a list of texts separated by bars. The default
// is such an index too, counted from 0: colourMatch passes 1 and so starts on "Neutral (auto
// balance)".
ToolParam choiceParam(const char *name, const char *choices, int def)
{
    ToolParam p;
    p.name = name;
    // The list is kept as one untranslated string. toolParamChoices translates and splits it when
    // asked, so a change of language needs no rebuild of the table.
    p.choices = choices;
    // The number of bars is one less than the number of choices, which makes it the highest valid
    // index. "Off|On" has one bar and gives 0 to 1, and "Day|Golden hour|Dusk|Night" has three and
    // gives 0 to 3. A bar inside a choice text would therefore add a choice.
    p.max = double(std::count(choices, choices + qstrlen(choices), '|'));
    p.def = def;
    return p;
}

// Hands out the one shared table by const reference. References to rows and parameters taken from
// it stay valid while the program runs, which toolRow and paramRow depend on.
const QList<ToolInfo> &tools()
{
    // A function-local static is built once, on the first call, and the language makes that safe
    // when several threads arrive together. The position of a row is its tool number and the
    // position of a parameter is its parameter number, so inserting or moving entries renumbers
    // those after them; ids do not shift. Rows are filled by position: id, group, stage, generator
    // flag, file kind, title, description, parameters. Rows of a group stand together, group 0
    // first, so that a first index and a count describe it.
    static const QList<ToolInfo> table = {
    {"hdrGrade", 0, 0, false, "", "HDR grading", "Grades in linear light as an HDR grade does: exposure in stops, a soft roll-off of the highlights instead of a hard clip, local contrast and a lift of the brightest specks.",
     {number("Exposure", -3, 3, 0, 2, " stops"),
      number("Highlight roll-off", 0, 100, 50, 0, "%"),
      number("Shadows", -100, 100, 0, 0, ""),
      number("Local contrast", 0, 100, 25, 0, ""),
      number("Saturation", 0, 200, 100, 0, "%"),
      number("Specular boost", 0, 100, 0, 0, "")}},
    {"aces", 0, 0, false, "", "ACES Color Management", "Takes the picture from its camera colour into scene light and out through the ACES film tone curve (RRT and ODT fit) for a Rec.709 or sRGB screen.",
     {choice("Input", "Rec.709 video|Camera log|Linear light", 0),
      number("Exposure", -3, 3, 0, 2, " stops"),
      number("Tone mapping", 0, 100, 100, 0, "%"),
      number("Saturation", 0, 200, 100, 0, "%"),
      choice("Output", "Rec.709 (SDR)|Rec.709, gamma 2.4|sRGB", 0)}},
    {"cineGrade", 0, 0, false, "", "Cinematic Color Grading", "A finished film look in one tool: the colour of the shadows and lights, contrast, a faded black and a vignette, with skin kept natural.",
     {choice("Look", "Warm film|Cool thriller|Golden hour|Moonlight blue|Pastel|Noir|Vintage green", 0),
      number("Strength", 0, 100, 80, 0, "%"),
      number("Contrast", -50, 100, 20, 0, ""),
      number("Fade", 0, 100, 10, 0, ""),
      number("Vignette", 0, 100, 25, 0, ""),
      number("Skin protect", 0, 100, 50, 0, "")}},
    {"filmLut", 0, 0, false, "", "Film LUTs", "Built-in film looks worked out as 3D tables: print stocks, slide film, cross processing, faded and black-and-white film.",
     {choice("Film", "Warm print|Soft cinema|Seventies|Cross process|Faded film|Vivid slide|Black and white film|Silver tone", 0),
      number("Strength", 0, 100, 100, 0, "%"),
      number("Grain", 0, 100, 15, 0, ""),
      number("Halation", 0, 100, 10, 0, "")}},
    {"lut3d", 0, 0, false, "cube", "3D LUT Processing", "Puts a .cube 3D look file of your own on the picture with tetrahedral (or trilinear) reading between its points, an exposure before it and a log shaper for log LUTs.",
     {number("Strength", 0, 100, 100, 0, "%"),
      choice("Interpolation", "Tetrahedral|Trilinear", 0),
      number("Exposure before", -2, 2, 0, 2, " stops"),
      choice("Shaper", "None|Log in, video out", 0)}},
    {"colourMatch", 0, 0, false, "picture", "Color Matching", "Matches the colour of the picture to a reference picture (its average colour and spread in Lab), or balances it to neutral, daylight or overcast.",
     {choice("Reference", "Picture file|Neutral (auto balance)|Warm daylight|Cool overcast", 1),
      number("Strength", 0, 100, 100, 0, "%"),
      choice("Keep brightness", "No|Yes", 0),
      number("Match contrast", 0, 100, 50, 0, "")}},
    {"skinTone", 0, 0, false, "", "Skin Tone Correction", "Finds the skin and pulls it to the skin tone line, with its own warmth, saturation, brightness and smoothing; the rest of the picture is left alone.",
     {number("Pull to the skin line", 0, 100, 50, 0, ""),
      number("Warmth", -50, 50, 10, 0, ""),
      number("Skin saturation", -50, 50, 10, 0, ""),
      number("Smooth skin", 0, 100, 30, 0, ""),
      number("Brighten skin", -50, 50, 10, 0, ""),
      choice("Show skin", "Off|On", 0)}},
    {"selectiveColour", 0, 0, false, "", "Selective Color Correction", "Changes one family of colours by its cyan, magenta, yellow and black, as in print: reds, yellows, greens, cyans, blues, magentas, whites, neutrals or blacks.",
     {choice("Colours", "Reds|Yellows|Greens|Cyans|Blues|Magentas|Whites|Neutrals|Blacks", 0),
      number("Cyan", -100, 100, -40, 0, ""),
      number("Magenta", -100, 100, 0, 0, ""),
      number("Yellow", -100, 100, 25, 0, ""),
      number("Black", -100, 100, 0, 0, ""),
      choice("Method", "Relative|Absolute", 0)}},
    {"secondaryGrade", 0, 0, false, "", "Secondary Color Grading", "A second grade on one colour alone (an HSL qualifier): choose its hue and width, then turn, saturate or lighten only that colour.",
     {number("Hue", 0, 360, 120, 0, "°"),
      number("Range", 5, 180, 40, 0, "°"),
      number("Softness", 0, 100, 40, 0, ""),
      number("Hue shift", -180, 180, 25, 0, "°"),
      number("Saturation", -100, 100, 20, 0, ""),
      number("Lightness", -100, 100, 0, 0, "")}},
    {"colourIsolation", 0, 0, false, "", "Color Isolation", "Keeps one colour and turns everything else grey: the red coat in a grey street.",
     {number("Hue", 0, 360, 0, 0, "°"),
      number("Range", 5, 180, 30, 0, "°"),
      number("Softness", 0, 100, 40, 0, ""),
      number("Others grey", 0, 100, 100, 0, "%"),
      number("Boost the kept colour", 0, 100, 20, 0, ""),
      choice("Invert", "No|Yes", 0)}},
    {"dayToNight", 0, 0, false, "", "Day-to-Night Conversion", "Turns a day shot into night: darker, moonlight blue, a darker sky, warm lights that glow and, if you like, stars.",
     {number("Darkness", 0, 100, 60, 0, ""),
      number("Moonlight blue", 0, 100, 60, 0, ""),
      number("Sky darken", 0, 100, 50, 0, ""),
      number("Lights glow", 0, 100, 40, 0, ""),
      number("Desaturate", 0, 100, 40, 0, ""),
      choice("Stars", "Off|On", 0)}},
    {"nightToDay", 0, 0, false, "", "Night-to-Day Conversion", "Brings a night or dark shot up to day: exposure, lifted shadows, warm daylight, smoothed noise and, if you like, a blue sky.",
     {number("Brighten", 0, 4, 2, 1, " stops"),
      number("Lift shadows", 0, 100, 40, 0, ""),
      number("Warmth", 0, 100, 40, 0, ""),
      number("Noise smoothing", 0, 100, 30, 0, ""),
      number("Saturation", 0, 200, 120, 0, "%"),
      choice("Sky", "Keep|Blue sky", 0)}},
    {"dayForNight", 0, 0, false, "", "Day-for-Night Effect", "The cinema trick of shooting night by day: underexposed, blue, with less colour, deep shadows and a vignette.",
     {number("Underexpose", 0, 3, 1.5, 1, " stops"),
      number("Blue", 0, 100, 70, 0, ""),
      number("Desaturate", 0, 100, 50, 0, ""),
      number("Contrast", 0, 100, 30, 0, ""),
      number("Vignette", 0, 100, 40, 0, ""),
      number("Keep highlights", 0, 100, 30, 0, "")}},
    {"tealOrange", 0, 0, false, "", "Teal & Orange Look", "The blockbuster look: teal shadows and backgrounds, orange skin and lights.",
     {number("Strength", 0, 100, 70, 0, ""),
      number("Teal shadows", 0, 100, 70, 0, ""),
      number("Orange skin", 0, 100, 60, 0, ""),
      number("Contrast", 0, 100, 20, 0, ""),
      number("Saturation", 0, 200, 110, 0, "%"),
      number("Skin protect", 0, 100, 60, 0, "")}},
    {"bleachBypass", 0, 0, false, "", "Bleach Bypass", "The silver left in the film: hard contrast, little colour and a metallic shine.",
     {number("Strength", 0, 100, 70, 0, ""),
      number("Contrast", 0, 100, 40, 0, ""),
      number("Silver", 0, 100, 60, 0, ""),
      number("Grain", 0, 100, 15, 0, ""),
      number("Crush blacks", 0, 100, 20, 0, "")}},
    {"filmPrint", 0, 0, false, "", "Film Print Emulation", "How a film print shows the picture: its tone curve and colour, halation round the lights, grain, faded blacks and a little gate weave.",
     {choice("Print", "Cinema print|Warm print|Cool print|Old print", 0),
      number("Strength", 0, 100, 100, 0, "%"),
      number("Halation", 0, 100, 20, 0, ""),
      number("Grain", 0, 100, 20, 0, ""),
      number("Fade", 0, 100, 5, 0, ""),
      number("Gate weave", 0, 100, 0, 0, "")}},
    {"highlightRecovery", 0, 0, false, "", "Highlight Recovery", "Brings back detail and colour in bright, nearly clipped parts: skies, windows, faces in the sun.",
     {number("Amount", 0, 100, 60, 0, ""),
      number("From", 50, 100, 70, 0, "%"),
      number("Restore colour", 0, 100, 50, 0, ""),
      number("Soft knee", 0, 100, 50, 0, "")}},
    {"shadowRecovery", 0, 0, false, "", "Shadow Recovery", "Opens dark parts without greying the blacks, and smooths the noise that comes up with them.",
     {number("Amount", 0, 100, 60, 0, ""),
      number("Up to", 0, 50, 30, 0, "%"),
      number("Noise smoothing", 0, 100, 30, 0, ""),
      number("Keep the black point", 0, 100, 50, 0, "")}},
    {"hdrToSdr", 0, 0, false, "", "HDR-to-SDR Conversion", "Turns an HDR picture (PQ HDR10, HLG or linear light) into a normal SDR picture with a tone curve, so it looks right on any screen.",
     {choice("Input", "PQ (HDR10)|HLG|Linear scene light", 0),
      number("Source peak", 100, 10000, 1000, 0, " nits"),
      choice("Method", "ACES filmic|Hable|Reinhard|Clip", 0),
      number("Exposure", -3, 3, 0, 2, " stops"),
      number("Saturation", 0, 200, 100, 0, "%")}},
    {"sdrToHdr", 0, 0, false, "", "SDR-to-HDR Conversion", "Prepares an SDR picture for an HDR export (H.265 HDR10 or HLG): normal whites stay at the reference level and only the lights are pushed into the HDR range.",
     {number("Highlight expansion", 0, 100, 60, 0, ""),
      number("Diffuse white", 50, 90, 72, 0, "%"),
      number("Saturation", 0, 200, 110, 0, "%"),
      number("Protect skin", 0, 100, 50, 0, "")}},
    {"cgi", 1, 1, true, "", "CGI (Computer Generated Imagery)", "A lit, turning 3D object made by the computer and set into the shot, with its shadow.",
     {choice("Object", "Sphere|Cube|Torus|Cylinder|Pyramid|Icosahedron|Octahedron|Tetrahedron|Hexagonal prism|Cone|Ellipsoid|Ring|Star prism|Cube stack|Planet|Wire sphere|Low-poly sphere|Arrow|Coin|Heart", 0),
      number("X", -50, 50, 0, 0, "%"),
      number("Y", -50, 50, 5, 0, "%"),
      number("Size", 5, 100, 40, 0, "%"),
      number("Turn speed", 0, 200, 60, 0, "%"),
      number("Brightness", -50, 50, 0, 0, "")}},
    {"composite3d", 1, 1, false, "", "3D Compositing", "Sets a cut-out layer into the depth of a scene: haze of the distance, depth softness, a shadow on the ground and the light of the scene wrapped round its edges.",
     {number("Depth", 0, 100, 40, 0, ""),
      choice("Air colour", "Sky blue|Warm sunset|Grey|Night blue", 0),
      number("Depth blur", 0, 100, 30, 0, ""),
      number("Ground shadow", 0, 100, 50, 0, ""),
      number("Shadow angle", -80, 80, 30, 0, "°"),
      number("Light wrap", 0, 100, 20, 0, "")}},
    {"greenScreen", 1, 0, false, "", "Green Screen / Chroma Key", "Takes out a green screen with a soft edge and no green spill on hair and skin; the tracks below show through.",
     {number("Strength", 0, 100, 50, 0, ""),
      number("Softness", 0, 100, 30, 0, ""),
      number("Spill removal", 0, 100, 60, 0, ""),
      number("Shrink edge", 0, 20, 1, 0, " px"),
      number("Feather edge", 0, 20, 1, 0, " px"),
      choice("Show matte", "Off|On", 0)}},
    {"blueScreen", 1, 0, false, "", "Blue Screen Compositing", "Takes out a blue screen with a soft edge and no blue spill; the tracks below show through.",
     {number("Strength", 0, 100, 50, 0, ""),
      number("Softness", 0, 100, 30, 0, ""),
      number("Spill removal", 0, 100, 60, 0, ""),
      number("Shrink edge", 0, 20, 1, 0, " px"),
      number("Feather edge", 0, 20, 1, 0, " px"),
      choice("Show matte", "Off|On", 0)}},
    {"rotoscoping", 1, 1, false, "", "Rotoscoping", "Cuts out a shape drawn frame by frame (a keyed mask, made for you when the clip has none: change it under Masks at any frame) and refines its edge.",
     {number("Edge feather", 0, 50, 2, 0, " px"),
      number("Edge choke", -20, 20, 0, 0, " px"),
      choice("Invert", "No|Yes", 0),
      choice("Show matte", "Off|On", 0)}},
    {"motionTrack", 1, 2, false, "", "Motion Tracking", "Follows what is inside the selected mask through the clip; the clip on the track above moves with it. Draw a mask round the thing to follow first.",
     {}},
    {"cameraTrack", 1, 2, false, "", "3D Camera Tracking", "Follows the movement of the camera over a flat part of the scene (the selected mask, or the middle of the picture) and pins the clip on the track above to it in perspective.",
     {}},
    {"matchMove", 1, 2, false, "", "Match Moving", "Pins the clip on the track above onto a surface of the shot (the four corners of the selected mask), so it moves, turns and leans with the camera.",
     {}},
    {"cameraProjection", 1, 0, false, "", "Camera Projection", "Projects the picture onto simple 3D shapes (a room, a wall, ground and wall, a cylinder) and moves a new camera through them: a still photo gains depth.",
     {choice("Shape", "Room|Flat wall|Ground and wall|Cylinder", 0),
      number("Dolly in 5 s", -100, 100, 40, 0, ""),
      number("Truck in 5 s", -100, 100, 0, 0, ""),
      number("Rise in 5 s", -100, 100, 0, 0, ""),
      number("Pan in 5 s", -30, 30, 0, 0, "°"),
      number("Field of view", 20, 100, 50, 0, "°")}},
    {"mattePainting", 1, 1, true, "", "Digital Matte Painting", "A painted backdrop made by the computer: mountains, a city, desert, sea, forest or another world, at any time of day. It shows where the picture is see-through.",
     {choice("Scene", "Mountains|City skyline|Desert dunes|Sea and cliffs|Forest hills|Alien world", 0),
      choice("Time of day", "Day|Golden hour|Dusk|Night", 0),
      number("Haze", 0, 100, 40, 0, ""),
      number("Clouds", 0, 100, 50, 0, ""),
      number("Drift", 0, 100, 20, 0, ""),
      number("Variation", 1, 99, 7, 0, "")}},
    {"envReplace", 1, 0, false, "", "Environment Replacement", "Finds the sky and puts another in its place, and tints the rest of the shot to the new light. Transparent leaves the sky to the track below.",
     {choice("New sky", "Clear blue|Sunset|Storm clouds|Night with stars|Overcast|Transparent: the track below", 0),
      number("Sky threshold", 0, 100, 50, 0, ""),
      number("Softness", 0, 100, 40, 0, ""),
      number("Horizon", 10, 100, 60, 0, "%"),
      number("Relight", 0, 100, 40, 0, ""),
      number("Cloud drift", 0, 100, 20, 0, "")}},
    {"setExtension", 1, 0, false, "", "Set Extension", "Makes the set bigger than it was built: the shot is made smaller and the frame round it filled by carrying the set on, by a matte painting or by the track below.",
     {number("Size of the shot", 40, 100, 70, 0, "%"),
      choice("Fill", "Carry the edges on|Mirror|Matte painting|Transparent: the track below", 0),
      number("Blend width", 0, 30, 8, 0, "%"),
      number("X", -50, 50, 0, 0, "%"),
      number("Y", -50, 50, 12, 0, "%"),
      number("Soften the fill", 0, 100, 30, 0, "")}},
    {"objectRemoval", 1, 0, false, "", "Object Removal", "Paints out what is inside an oval area from what is round it, with grain like the rest of the shot.",
     {number("X", -50, 50, 0, 0, "%"),
      number("Y", -50, 50, 0, 0, "%"),
      number("Width", 1, 80, 15, 0, "%"),
      number("Height", 1, 80, 25, 0, "%"),
      number("Feather", 0, 100, 40, 0, ""),
      number("Grain match", 0, 100, 30, 0, "")}},
    {"wireRemoval", 1, 0, false, "", "Wire Removal", "Paints out a thin straight line (a wire, a rig, a cable) from the picture on both sides of it.",
     {number("Start X", -50, 50, -30, 0, "%"),
      number("Start Y", -50, 50, -40, 0, "%"),
      number("End X", -50, 50, 10, 0, "%"),
      number("End Y", -50, 50, 40, 0, "%"),
      number("Width", 1, 40, 4, 0, " px"),
      number("Grain match", 0, 100, 30, 0, "")}},
    {"faceReplace", 1, 1, false, "", "Face Replacement", "Put the clip with the new face on the track above and this on it: only an oval round the face is kept, with a soft edge. With Motion tracking it follows the head.",
     {number("X", -50, 50, 0, 0, "%"),
      number("Y", -50, 50, -10, 0, "%"),
      number("Width", 5, 80, 22, 0, "%"),
      number("Height", 5, 90, 34, 0, "%"),
      number("Turn", -45, 45, 0, 0, "°"),
      number("Feather", 0, 100, 40, 0, "")}},
    {"digitalDouble", 1, 1, false, "", "Digital Doubles", "Copies of a cut-out person or object behind it, smaller and hazier into the distance: one actor becomes a group.",
     {number("Copies", 1, 12, 3, 0, ""),
      number("Spacing X", -50, 50, 22, 0, "%"),
      number("Spacing Y", -30, 30, -3, 0, "%"),
      number("Scale step", 50, 120, 90, 0, "%"),
      number("Depth haze", 0, 100, 30, 0, ""),
      choice("Mirror", "No|Every other", 0)}},
    {"deAging", 1, 0, false, "", "De-Aging Effects", "Makes a face look younger: smooths wrinkles and blemishes on the skin, evens and freshens its tone; the eyes, hair and edges keep their detail.",
     {number("Smooth skin", 0, 100, 50, 0, ""),
      number("Detail kept", 0, 100, 30, 0, ""),
      number("Skin glow", 0, 100, 20, 0, ""),
      number("Even tone", 0, 100, 40, 0, ""),
      choice("Area", "Skin only|Whole picture", 0),
      choice("Show area", "Off|On", 0)}},
    {"morphing", 1, 0, false, "", "Morphing", "Bends the picture into a shape and back: melt, twirl, bulge, pinch, ripple or stretch. A morph from one clip into another is under Transitions.",
     {choice("Shape", "Melt|Twirl|Bulge|Pinch|Ripple|Stretch", 0),
      number("Amount", 0, 100, 60, 0, ""),
      number("Start", 0, 30, 0, 1, " s"),
      number("Length", 0.1, 10, 1.5, 1, " s"),
      choice("Direction", "Into the shape|Out of the shape|Into and back", 0),
      number("Size", 10, 100, 60, 0, "%")}},
    {"particleSim", 1, 1, true, "", "Particle Simulation", "Thousands of particles thrown, carried by the wind and pulled by gravity: sparks, embers, dust, magic, bubbles, confetti or leaves.",
     {choice("Kind", "Sparks|Embers|Dust|Magic dust|Bubbles|Confetti|Leaves", 0),
      number("Rate", 1, 400, 120, 0, ""),
      number("Size", 1, 40, 6, 0, ""),
      number("Speed", 0, 100, 40, 0, ""),
      number("Gravity", -100, 100, 20, 0, ""),
      number("Wind", -100, 100, 0, 0, "")}},
    {"fluidSim", 1, 1, true, "", "Fluid Simulation", "A real fluid simulation (velocity, pressure and swirl worked out every frame): ink, milk, paint or gold pouring and curling.",
     {choice("Colour", "Ink blue|Milk white|Paint red|Gold|Rainbow", 0),
      number("Flow", 0, 100, 50, 0, ""),
      number("Swirl", 0, 100, 50, 0, ""),
      number("Thickness", 0, 100, 50, 0, ""),
      number("Source X", -50, 50, 0, 0, "%"),
      number("Source Y", -50, 50, 40, 0, "%")}},
    {"smokeSim", 1, 1, true, "", "Smoke Simulation", "Smoke simulated in a fluid: it rises with the heat, curls and drifts with the wind.",
     {choice("Colour", "Grey|Dark|White|Coloured", 0),
      number("Amount", 0, 100, 60, 0, ""),
      number("Rise", 0, 100, 50, 0, ""),
      number("Wind", -100, 100, 0, 0, ""),
      number("Turbulence", 0, 100, 50, 0, ""),
      number("Source X", -50, 50, 0, 0, "%")}},
    {"fireSim", 1, 1, true, "", "Fire Simulation", "Flames simulated in a fluid: hot gas rises, cools from white through yellow and orange to red and smoke.",
     {number("Size", 0, 100, 50, 0, ""),
      number("Heat", 0, 100, 60, 0, ""),
      number("Wind", -100, 100, 0, 0, ""),
      number("Turbulence", 0, 100, 50, 0, ""),
      number("Source X", -50, 50, 0, 0, "%"),
      number("Source width", 1, 100, 25, 0, "%")}},
    {"explosionSim", 1, 1, true, "", "Explosion Simulation", "A blast simulated in a fluid: a flash, a fireball that rises and rolls, smoke and flying debris.",
     {number("Start", 0, 30, 0.3, 1, " s"),
      number("Size", 0, 100, 60, 0, ""),
      number("Fireball", 0, 100, 70, 0, ""),
      number("Smoke", 0, 100, 60, 0, ""),
      number("Debris", 0, 100, 50, 0, ""),
      number("X", -50, 50, 0, 0, "%")}},
    {"destructionSim", 1, 1, false, "", "Destruction Simulation", "The picture breaks into pieces that fly, turn and fall with gravity from a moment you choose.",
     {number("Start", 0, 30, 0.5, 1, " s"),
      number("Pieces", 4, 200, 40, 0, ""),
      number("Force", 0, 100, 50, 0, ""),
      number("Gravity", 0, 100, 60, 0, ""),
      number("X", -50, 50, 0, 0, "%"),
      number("Y", -50, 50, 0, 0, "%")}},
    {"clothSim", 1, 1, false, "", "Cloth Simulation", "The picture becomes cloth (a flag, a banner, a curtain) held at an edge and blown by the wind, with its folds lit.",
     {choice("Held at", "Left edge|Top edge|Top corners", 0),
      number("Wind", 0, 100, 50, 0, ""),
      number("Gusts", 0, 100, 40, 0, ""),
      number("Stiffness", 0, 100, 60, 0, ""),
      number("Gravity", 0, 100, 40, 0, ""),
      number("Shading", 0, 100, 50, 0, "")}},
    {"hairSim", 1, 1, true, "", "Hair Simulation", "Strands of hair (or grass) that hang, swing and blow in the wind, simulated strand by strand.",
     {number("X", -50, 50, 0, 0, "%"),
      number("Y", -50, 50, -20, 0, "%"),
      number("Width", 5, 100, 30, 0, "%"),
      number("Length", 1, 60, 20, 0, "%"),
      number("Wind", -100, 100, 30, 0, ""),
      choice("Colour", "Dark brown|Black|Blond|Red|Grey|Grass green", 0)}},
    {"crowdSim", 1, 1, true, "", "Crowd Simulation", "A crowd of small people who walk, keep out of each other's way and go where you send them.",
     {number("People", 1, 300, 60, 0, ""),
      choice("Behaviour", "Wander|Walk left to right|Gather in the middle|Run from the middle", 0),
      number("Speed", 0, 100, 40, 0, ""),
      number("Ground line", 0, 100, 70, 0, "%"),
      number("Size", 10, 100, 40, 0, ""),
      choice("Clothes", "Mixed|Dark|Bright", 0)}},
    {"weatherSim", 1, 1, true, "", "Weather Simulation", "Rain, storm, snow, blizzard, fog or hail over the shot, with wind, lightning and a darker sky.",
     {choice("Weather", "Rain|Storm|Snow|Blizzard|Fog|Hail", 0),
      number("Intensity", 0, 100, 60, 0, ""),
      number("Wind", -100, 100, 20, 0, ""),
      number("Lightning", 0, 100, 0, 0, ""),
      number("Darken", 0, 100, 30, 0, ""),
      number("Fog", 0, 100, 20, 0, "")}},
    {"volumetric", 1, 1, false, "", "Volumetric Effects", "Light you can see in the air: rays from a bright source through haze (god rays) and a glow of fog.",
     {number("Source X", -50, 50, 20, 0, "%"),
      number("Source Y", -50, 50, -35, 0, "%"),
      number("Intensity", 0, 100, 60, 0, ""),
      number("Ray length", 0, 100, 60, 0, ""),
      number("Threshold", 0, 100, 60, 0, ""),
      number("Fog", 0, 100, 20, 0, "")}},
    {"photoreal", 1, 1, false, "", "Photorealistic Rendering", "Makes computer-made pictures (CGI, titles, 3D) look filmed by a real camera: bloom, lens halation, colour fringes, lens vignette, grain and depth softness.",
     {number("Bloom", 0, 100, 30, 0, ""),
      number("Halation", 0, 100, 20, 0, ""),
      number("Colour fringes", 0, 100, 15, 0, ""),
      number("Lens vignette", 0, 100, 25, 0, ""),
      number("Grain", 0, 100, 15, 0, ""),
      number("Depth softness", 0, 100, 0, 0, "")}},
    {"pathPull", 1, 0, false, "", "Path pull", "Pulls the picture into streaks along curves you draw on it: a mask set to Path (several pull together; without one an S across the picture). Along, towards, away from or around the path, as a smear, light trails, a glitch or flowing colour, bent by turbulence and moving with time.",
     {choice("Travel", "Along the path|Towards the path|Away from the path|Around the path", 0),
      choice("Look", "Smear|Light trails|Glitch|Flowing colour", 0),
      number("Streak length", 0, 100, 45, 0, "%"),
      number("Reach", 1, 100, 35, 0, "%"),
      number("Turbulence", 0, 100, 20, 0, ""),
      number("Flow", 0, 100, 30, 0, "")}},
    };
    return table;
}

// Valid tool numbers run from 0 to one less than this.
int toolCount()
{
    // The list size is a qsizetype, while tool numbers are int throughout this interface, hence
    // the cast.
    return int(tools().size());
}

// The single way from a tool number to its row. It never fails, so a caller that must know whether
// a number is valid has to compare it with toolCount() itself.
const ToolInfo &toolRow(int tool)
{
    // A negative number gives the first row and one that is too large gives the last. The clamp
    // needs at least one row: with an empty table the upper limit would be -1, below the lower
    // one, which std::clamp does not allow.
    return tools().at(std::clamp(tool, 0, toolCount() - 1));
}

// Finds the number for an id by walking through the table. The comparison is exact and
// case-sensitive: "aces" gives 1, while "ACES" gives -1.
int toolIndex(const QString &id)
{
    const QList<ToolInfo> &all = tools();
    // The first match wins, so a second row with the same id could never be reached from here. Ids
    // have to stay unique.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (id == QLatin1String(all.at(i).id))
            return int(i);
    // Test for -1 before passing the result on. toolRow would clamp it to 0, and an unknown id
    // would quietly turn into the first tool, hdrGrade.
    return -1;
}

// The id is a key and not a text for the screen, so it is not translated. That keeps the round
// trip intact: toolIndex(toolId(n)) gives n for each valid n.
QString toolId(int tool) { return QString::fromLatin1(toolRow(tool).id); }
// The colour grading rows have 0 here and the VFX rows have 1. toolsInGroup compares against the
// same number.
int toolGroup(int tool) { return toolRow(tool).group; }
// Group 0 uses stage 0 alone, while group 1 has stages 0, 1 and 2. The rows with stage 2 are
// motionTrack, cameraTrack and matchMove, which are also the ones without parameters.
int toolStage(int tool) { return toolRow(tool).stage; }
// Set on rows such as cgi, mattePainting and the smoke and fire simulations, whose descriptions
// speak of pictures made by the computer. In this table it goes with group 1 and stage 1 each
// time.
bool toolIsGenerator(int tool) { return toolRow(tool).generator; }
// Empty for tools that list no file kind. lut3d has "cube" and colourMatch has "picture"; these
// are plain keys, so they stay untranslated.
QString toolFileKind(int tool) { return QString::fromLatin1(toolRow(tool).fileKind); }
// Translated at each call and not stored, so the text follows the translator installed at that
// moment. Changing a title in the table also changes the key it is looked up by, and the old
// translation no longer matches.
QString toolTitle(int tool) { return QCoreApplication::translate(kContext, toolRow(tool).title); }
QString toolDescription(int tool) { return QCoreApplication::translate(kContext, toolRow(tool).description); }
// The number to loop up to when asking for parameters. It can be 0, as for motionTrack, and a tool
// number out of range gives the count of the clamped row.
int toolParamCount(int tool) { return int(toolRow(tool).params.size()); }

// The name is looked up by its text alone, without the tool it belongs to, so "Grain" or "Size"
// has one translation shared by all the tools that use it.
QString toolParamName(int tool, int param)
{
    const char *name = paramRow(tool, param).name;
    // An empty name returns an empty string without asking the translator. The test reads the
    // first character, so the name may be empty but must not be null, and that goes for the blank
    // fallback parameter too.
    return *name ? QCoreApplication::translate(kContext, name) : QString();
}

// choiceParam does not set a lower limit, so for a choice this is the default of the struct.
double toolParamMin(int tool, int param) { return paramRow(tool, param).min; }
// For a choice this is the last index, not the number of choices: 1 for "No|Yes". Anything looping
// over the choices has to include it.
double toolParamMax(int tool, int param) { return paramRow(tool, param).max; }
// Digits after the point: 2 for an exposure in stops, 0 for whole numbers. choiceParam leaves it
// at the default of the struct.
int toolParamDecimals(int tool, int param) { return paramRow(tool, param).decimals; }

// Returns the text to put straight after the value. The space is part of the unit where one is
// wanted, as in " px" and " stops", while "%" and "°" follow the number directly. A translation
// has to keep that leading space.
QString toolParamUnit(int tool, int param)
{
    const char *unit = paramRow(tool, param).unit;
    // No unit means no lookup. Here too the pointer must be valid, since only the first character
    // is tested.
    if (!*unit)
        return QString();
    // qstrcmp returns 0 when the texts are equal. The percent sign is the same text in each
    // language here, so it skips the translator.
    if (qstrcmp(unit, "%") == 0)
        return QStringLiteral("%");
    // Also decodes the text: translate reads its source as UTF-8, which "°" needs, as it takes
    // more than one byte there. Reading it as Latin-1, as the ids are, would garble it.
    return QCoreApplication::translate(kContext, unit);
}

// Gives the texts in the order of their indices, so entry n belongs to the value n. An empty list
// means that the parameter is a number or does not exist.
QStringList toolParamChoices(int tool, int param)
{
    const char *choices = paramRow(tool, param).choices;
    // number() never sets this pointer, so the test also keeps translate and split away from
    // parameters that have no list.
    if (!choices)
        return {};
    // The whole list is translated as one text and split afterwards. A translation must keep the
    // same number of bars and the same order: the upper limit was counted on the source text and
    // effects go by the index, so a dropped bar would leave the last value without a text.
    return QCoreApplication::translate(kContext, choices).split(QLatin1Char('|'));
}

// Counts the tools of a group and, on request, reports where the group begins. For group 0 that is
// 20 tools from index 0, and for group 1 it is 31 tools from index 20. Taking first to first +
// count - 1 as the group holds only while its rows stand together in the table.
int toolsInGroup(int group, int *first)
{
    // -1 marks that no row has matched yet. 0 could not serve for this, because it is a real index
    // and the start of group 0.
    int count = 0, firstIndex = -1;
    const QList<ToolInfo> &all = tools();
    // Runs through the whole table and does not stop at the end of a group, so the count stays
    // right even if the rows of a group were split up.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).group == group) {
            // Only the first match sets the start; later matches just raise the count.
            if (firstIndex < 0)
                firstIndex = int(i);
            ++count;
        }
    // The pointer may be null when only the count is wanted. For a group with no tools the -1
    // becomes 0, which looks like a valid index, so check that the returned count is above 0
    // before using it.
    if (first)
        *first = std::max(firstIndex, 0);
    return count;
}

// The heading of one of the two groups. The argument is a bool and not a group number, but it
// lines up with the table: false goes with group 0 and true with group 1.
QString catalogueTitle(bool vfx)
{
    // Each text has its own call with a literal, so the two headings are separate entries for
    // translators, under the same context as the tool texts.
    return vfx ? QCoreApplication::translate(kContext, "VFX") : QCoreApplication::translate(kContext, "Advanced color grading");
}

} // namespace editor::afx
