// The advanced tool catalogue: its groups, that every tool changes its
// sample, is named and fast, and that the simulations move on with time and
// repeat a frame. Only the catalogue and its sampler are called.
#include "editor/effects/toolcatalogue.h"
#include "editor/model/editorcontext.h"
#include "editor/selftest/walkrun.h"

#include <QElapsedTimer>

#include <cstdlib>

namespace editor {

namespace {

// Sampled pixels whose summed channel difference is above 24.
int changedPixels(const QImage &a, const QImage &b)
{
    // Pictures of different sizes count as changed throughout. Two null pictures have equal sizes
    // and give 0, so a tool without a sample ends up in the unchanged list.
    if (a.size() != b.size())
        return a.width() * a.height();
    // One 32-bit format lets the rows be read as QRgb whatever the inputs were; alpha is left out
    // of the sum.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int row = 0; row < x.height(); row += 2) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); col += 2) {
            const int d = std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
            n += d > 24 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

void walkAdvancedTools(WalkRun &run)
{
    const int count = afx::toolCount();
    const int colour = afx::toolsInGroup(0);
    const int vfx = afx::toolsInGroup(1);
    // The counts are written out, so adding or removing a tool means changing them here and in the
    // label.
    run.check(count == 51 && colour == 20 && vfx == 31,
              QStringLiteral("51 advanced tools: 20 colour, 31 VFX (%1)").arg(count));

    const auto &sample = run.context->toolSheetSource().toolSample;
    QStringList unchanged;
    QStringList unnamed;
    qint64 slowest = 0;
    QString slowestTitle;
    for (int tool = 0; tool < count; ++tool) {
        const QString title = afx::toolTitle(tool);
        for (int param = 0; param < afx::toolParamCount(tool); ++param)
            if (afx::toolParamName(tool, param).isEmpty())
                unnamed.append(title);
        // Tools of this stage are not sampled, but their setting names have been checked by now,
        // so the skip must stay below that loop.
        if (afx::toolStage(tool) == 2)
            continue;
        QImage before;
        QElapsedTimer clock;
        clock.start();
        const QImage picture = sample ? sample(tool, QSize(320, 180), 1.5, &before) : QImage();
        // Read before the comparison, so the time covers the sampler alone.
        const qint64 took = clock.elapsed();
        if (took > slowest) {
            slowest = took;
            slowestTitle = title;
        }
        // At 320 x 180 every second row and column gives 160 x 90 = 14400 sampled pixels, of which
        // at least 30 must differ.
        if (changedPixels(picture, before) < 30)
            unchanged.append(title);
    }
    run.check(unchanged.isEmpty(),
              QStringLiteral("every advanced tool changes its sample picture")
                  + (unchanged.isEmpty() ? QString() : QStringLiteral(": ") + unchanged.join(QStringLiteral(", "))));
    run.check(unnamed.isEmpty(), QStringLiteral("every tool setting has a name"));
    run.check(slowest < 1500,
              QStringLiteral("the slowest tool sample takes %1 ms (%2)").arg(slowest).arg(slowestTitle));

    // Gives a null picture for an unknown id or without a sampler. Two of these are equal, so a
    // missing simulation is reported as standing still, under its id because it has no title.
    const auto at = [&](const QString &id, double seconds) {
        const int tool = afx::toolIndex(id);
        return sample && tool >= 0 ? sample(tool, QSize(240, 135), seconds, nullptr) : QImage();
    };
    QStringList still;
    for (const char *id : {"fluidSim", "smokeSim", "fireSim", "explosionSim", "clothSim", "hairSim", "crowdSim",
                           "weatherSim", "particleSim"}) {
        const QString key = QString::fromLatin1(id);
        if (at(key, 1.0) == at(key, 2.0))
            still.append(afx::toolIndex(key) >= 0 ? afx::toolTitle(afx::toolIndex(key)) : key);
    }
    run.check(still.isEmpty(),
              QStringLiteral("the simulations move on with time")
                  + (still.isEmpty() ? QString() : QStringLiteral(": ") + still.join(QStringLiteral(", "))));

    // The frame at 2.5 s in between takes the simulation past 1.2 s, so the second request really
    // goes back in time. The null test is needed because two null pictures would count as the same
    // frame.
    const QImage first = at(QStringLiteral("smokeSim"), 1.2);
    at(QStringLiteral("smokeSim"), 2.5);
    run.check(!first.isNull() && first == at(QStringLiteral("smokeSim"), 1.2),
              QStringLiteral("a simulation gives the same frame when time goes back"));
}

} // namespace editor
