// The JavaScript tools: a census of all of them, a text setting, and one put
// on the second picture clip from the library with its settings in Effect
// controls and the picture it moves.
#include "editor/app/batchmodes.h"
#include "editor/effects/tools.h"
#include "editor/effects/videoeffectlist.h"
#include "editor/model/editorcontext.h"
#include "editor/model/picturestages.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/editorwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>

namespace editor {

namespace {

// The sheet of 1920x2080 has ten columns of 192 and sixteen rows of 130, which makes 160 cells.
// Tools past that number are tested but not drawn.
constexpr int kSheetCells = 160;

// Pixels on every 6th column of every 6th row that differ from the reference.
int differences(const QImage &a, const QImage &reference)
{
    // A picture of another size counts as wholly different, but a null one as 0, so a tool that
    // gives no picture is listed as still.
    if (a.size() != reference.size())
        return a.isNull() ? 0 : a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); y += 6)
        for (int x = 0; x < a.width(); x += 6)
            n += a.pixel(x, y) != reference.pixel(x, y) ? 1 : 0;
    return n;
}

// Every JavaScript tool must move the picture at some time of a five-second
// clip, quickly; a text setting changes what a tool draws.
void walkScriptToolCensus(WalkRun &run)
{
    const std::shared_ptr<const VideoEffects> table = makeVideoEffects(*run.context);
    const QSize size(320, 180);
    // The measure for "unchanged": this effect is drawn at time 0 with its value at 0, and the
    // tools' previews are compared with it.
    const QImage reference = table->preview(table->index(QStringLiteral("brightnessContrast")), size, 0, 0, 0);
    QImage sheet(1920, 2080, QImage::Format_RGB32);
    sheet.fill(QColor(18, 19, 22));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(13);
    painter.setFont(font);
    // Never read, but held until the function returns, so that the previews are drawn for a clip
    // of five seconds.
    const EffectClipSeconds length(5);

    QStringList still;
    QStringList slow;
    int met = 0;
    int moving = 0;
    double slowestMs = 0;
    QString slowestId;
    for (int i = 0; i < table->count(); ++i) {
        if (!table->isScriptTool(i))
            continue;
        const QString id = QString::fromUtf8(table->row(i)->id);
        const FxEffect fx = table->defaultEffect(i);
        QElapsedTimer timer;
        timer.start();
        QImage kept;
        // Starting at -1 keeps the first preview even when it has no differences, so a still tool
        // also gets its picture on the sheet.
        int best = -1;
        // The times run from near the start to near the end, because a tool may act at one end of
        // the clip alone. The preview that differs most is kept.
        for (double t : {0.3, 1.4, 2.6, 4.75}) {
            // The first setting is passed at its default value; a tool without settings has no
            // first() to ask for.
            const QImage preview = fx.params.isEmpty() ? table->preview(i, size, t)
                                                       : table->preview(i, size, t, 0, fx.params.first().value);
            const int n = differences(preview, reference);
            if (n > best) {
                best = n;
                kept = preview;
            }
        }
        const qint64 ms = timer.elapsed();
        // The time covers four previews and their comparison, so 4000 ms means an average of one
        // second each. The slowest figure is also a quarter of the total: 600 ms counts as 150.
        if (ms > 4000)
            slow.append(id);
        if (ms / 4.0 > slowestMs) {
            slowestMs = ms / 4.0;
            slowestId = id;
        }
        if (best < 1)
            still.append(id);
        else
            ++moving;
        // Counts script tools, not table rows. The tool with n = 23 goes to column 3, row 2, so to
        // x = 576, y = 260, and is labelled 24.
        const int n = met++;
        if (n < kSheetCells) {
            const int x = n % 10 * 192;
            const int y = n / 10 * 130;
            painter.drawImage(QRect(x + 2, y + 2, 188, 106), kept);
            const QString label = QStringLiteral("%1. %2").arg(n + 1).arg(table->title(i));
            painter.drawText(QRect(x + 4, y + 108, 186, 20), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(label, Qt::ElideRight, 184));
        }
    }
    // The painter has to let go of the sheet before it is saved.
    painter.end();
    if (const QString out = qEnvironmentVariable("JORV_SAMPLE_OUT"); !out.isEmpty())
        sheet.save(QDir(out).filePath(QStringLiteral("js-tools.png")), "PNG");

    const int typewriter = table->index(QStringLiteral("js:typewriterTitle"));
    bool typed = false;
    // A missing tool, or a first setting that is not text, leaves typed false and fails the check.
    if (typewriter >= 0 && table->paramIsText(typewriter, 0)) {
        const FxEffect plain = table->defaultEffect(typewriter);
        // Both effects share their defaults and are drawn on equal pictures at the same time, so a
        // difference can come from the text alone.
        FxEffect changed = plain;
        changed.texts[0] = QStringLiteral("WWWWWWWWWWWW");
        QImage a(size, QImage::Format_ARGB32_Premultiplied);
        a.fill(QColor(40, 60, 90));
        QImage b = a;
        table->applyVideoEffect(a, plain, 0, 2.5, 1.0 / 6, 1);
        table->applyVideoEffect(b, changed, 0, 2.5, 1.0 / 6, 1);
        typed = a != b && table->paramText(changed, 0) == QLatin1String("WWWWWWWWWWWW");
    }
    run.check(typed, QStringLiteral("a JavaScript tool's text setting changes what it draws"));

    const QStringList problems = table->scriptToolProblems();
    // 160 is a lower bound, so added tools still pass, but one still tool, slow tool or reported
    // problem fails the check. The message names them.
    run.check(met >= 160 && moving == met && slow.isEmpty() && problems.isEmpty() && table->groupCount() >= 19,
              QStringLiteral(
                  "%1 JavaScript tools in %2 folders, %3 change the picture; still: %4; slow: %5; problems: %6")
                  .arg(met)
                  .arg(table->groupCount() - kBuiltInGroupCount)
                  .arg(moving)
                  .arg(still.join(QStringLiteral(", ")), slow.join(QStringLiteral(", ")),
                       problems.join(QStringLiteral(" | "))));
    // Printed for information; the limit that counts is the one in the loop.
    printLine(QStringLiteral("JavaScript tools: the slowest takes %1 ms a frame at 320x180 (%2)")
                  .arg(slowestMs, 0, 'f', 1)
                  .arg(slowestId));
}

} // namespace

// Runs the census first, which leaves the project alone, then puts one tool on a clip. It does not
// choose the clip itself, so Effect controls must already be showing the second picture clip,
// without effects.
void walkScriptToolOnClip(WalkRun &run, EffectControls *controls)
{
    walkScriptToolCensus(run);
    const int c = run.secondPictureId;
    controls->activateLibraryItem(QStringLiteral("effect:js:bounce"));
    pumpEventsThrice();
    const Clip *clip = run.project().clip(c);
    // The size is tested before first(); the last condition wants this tool to arrive with exactly
    // two settings.
    const bool a = clip && clip->fx->effects.size() == 1 && clip->fx->effects.first().id == QLatin1String("js:bounce")
        && clip->fx->effects.first().params.size() == 2;
    bool b = false;
    if (a && run.context->pictureStages().videoEffects) {
        // The clip's one effect alone, drawn at two moments of a 5-second clip.
        Animation only;
        only.effects.append(clip->fx->effects.first());
        // Both moments start from the same picture, in the premultiplied format also used for the
        // text test above.
        const QImage base = sampleScene(QSize(320, 180), false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage early = base;
        QImage later = base;
        // The two passes differ in their picture and in one number, 0 against 0.33. If the results
        // differ, the tool moves with time.
        run.context->pictureStages().videoEffects(EffectsPass{early, only, 0, 0, 0, 0.2, 0, 5});
        run.context->pictureStages().videoEffects(EffectsPass{later, only, 0, 0, 0.33, 0.2, 0, 5});
        b = early != later;
    }
    run.check(a && b && controls->isRowInView(QStringLiteral("videoEffect0")),
              QStringLiteral("a JavaScript tool goes onto a clip from the library, its settings in Effect controls, and "
                             "moves the picture (%1%2)")
                  .arg(a ? 1 : 0)
                  .arg(b ? 1 : 0));
    // Putting the tool on must be a single step, so one undo leaves the clip as it was.
    run.window->runCommand(QStringLiteral("undo"));
    pumpEventsThrice();
}

} // namespace editor
