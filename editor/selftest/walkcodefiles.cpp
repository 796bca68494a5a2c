// Design codes as text and as files: a generated design round trip, a file
// in the data folder, a hand-written recipe with a bad formula and an
// unknown tool, and the files refused. No window is touched.
#include "editor/graphics/designs/designcode.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"

#include <QDir>

namespace editor {

namespace {

// Checks that a DesignCode survives a trip through bytes and through a file, that a recipe with
// two faulty layers still opens and draws, and that foreign input is turned away. The recipe below
// feeds the middle part: its circle moves by formulas, while the text and rocket layers hold one
// fault apiece. The file saved on the way stays in run.dataFolder, where walkCreateDesign opens it
// by the same name.
const char kHandRecipe[] = R"json({
  "format": "jorv-design-code",
  "version": 1,
  "name": "Hand",
  "length": 3,
  "palette": { "accent": "#2266ff" },
  "layers": [
    { "tool": "circle", "x": "0.5 + 0.3*sin(t*2)", "y": 0.5, "r": "40 + 20*p", "colour": "accent",
      "loop": { "move": "pulse", "speed": 2 } },
    { "tool": "text", "text": "{title} ok", "x": 0.5, "y": "system('del')", "size": 60 },
    { "tool": "rocket", "x": 0.5 }
  ]
})json";

} // namespace

void walkDesignFiles(WalkRun &run, const DesignCode &first)
{
    const QByteArray b = DesignCode::toBytes(first);
    DesignCode c;
    QString why;
    const bool parsed = DesignCode::parse(b, c, &why);
    run.check(b.contains("\"format\": \"jorv-design-code\"") && b.contains("\"tool\": \"text\"") && parsed
                  && DesignCode::toBytes(c) == b,
              QStringLiteral("an .jvcode is readable JSON and opens again the same ") + why);

    // Cleared so that a reason left by the step before does not end up in this step's message.
    why.clear();
    const QString path = QDir(run.dataFolder).filePath(QStringLiteral("my design.jvcode"));
    const bool saved = DesignCode::save(first, path, &why);
    const bool loaded = saved && DesignCode::load(path, c, &why);
    run.check(loaded && c.words == first.words, QStringLiteral("an .jvcode file is written and read ") + why);

    why.clear();
    DesignCode hand;
    const bool opened = DesignCode::parse(QByteArray(kHandRecipe), hand, &why);
    run.check(opened, QStringLiteral("a recipe written by hand opens ") + why);

    // Opening the recipe succeeds in spite of its faults; check() must then list exactly two, the
    // text layer's y, which is a call, and the tool rocket.
    const QStringList problems = DesignCode::check(hand);
    const QSize size(320, 180);
    // With t = 0 the circle's x is 0.5; with t = 0.8, sin(1.6) is almost 1 and x is about 0.8, so
    // the two pictures must differ.
    const QImage p0 = designPicture(hand, 0.0, size);
    const QImage p8 = designPicture(hand, 0.8, size);
    run.check(problems.size() == 2 && problems.join(QLatin1Char(' ')).contains(QLatin1String("rocket"))
                  && opaqueCountIn(p8, p8.rect()) >= 21 && p0 != p8,
              QStringLiteral("formulas move it; a formula that is not arithmetic and an unknown tool are reported, "
                             "the rest still draws: ")
                  + problems.join(QStringLiteral(" | ")));

    // In the loop parse() stands before "&& refused", so all three inputs are tried even after one
    // was accepted.
    bool refused = true;
    for (const QByteArray &other : {QByteArray(R"({"format":"jorv-text-design"})"), QByteArray("not json"),
                                    QByteArray(R"({"format":"jorv-design-code","version":2})")})
        refused = !DesignCode::parse(other, c, &why) && refused;
    run.check(refused, QStringLiteral("other files and newer versions are refused with a reason"));
}

} // namespace editor
