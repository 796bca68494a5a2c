/*
 * Finds the grading function for a tool id in a hash table and calls it on the context, so kernels
 * and table passes share one signature and one entry point.
 */
#include "editor/effects/gradetools.h"

#include "editor/effects/gradekernels.h"
#include "editor/effects/gradetables.h"

#include <QHash>

namespace editor::afx {

namespace {

using GradeOperation = void (*)(Ctx &);

const QHash<QString, GradeOperation> &gradeTable()
{
    // Built on the first call and only read afterwards; the language runs this initialiser once
    // even if several threads arrive together.
    static const QHash<QString, GradeOperation> table = [] {
        QHash<QString, GradeOperation> t;
        t.reserve(20);
        t.insert(QStringLiteral("hdrGrade"), &hdrGrade);
        t.insert(QStringLiteral("aces"), &aces);
        t.insert(QStringLiteral("cineGrade"), &cineGrade);
        t.insert(QStringLiteral("filmLut"), &filmLut);
        t.insert(QStringLiteral("lut3d"), &lut3d);
        // Keys must equal the tool's id exactly: "colourMatch" has a u, its function colorMatch
        // has none.
        t.insert(QStringLiteral("colourMatch"), &colorMatch);
        t.insert(QStringLiteral("skinTone"), &skinTone);
        t.insert(QStringLiteral("selectiveColour"), &selectiveColor);
        t.insert(QStringLiteral("secondaryGrade"), &secondaryGrade);
        t.insert(QStringLiteral("colourIsolation"), &colorIsolation);
        t.insert(QStringLiteral("dayToNight"), &dayToNight);
        t.insert(QStringLiteral("nightToDay"), &nightToDay);
        t.insert(QStringLiteral("dayForNight"), &dayForNight);
        t.insert(QStringLiteral("tealOrange"), &tealOrange);
        t.insert(QStringLiteral("bleachBypass"), &bleachBypass);
        t.insert(QStringLiteral("filmPrint"), &filmPrint);
        t.insert(QStringLiteral("highlightRecovery"), &highlightRecovery);
        t.insert(QStringLiteral("shadowRecovery"), &shadowRecovery);
        t.insert(QStringLiteral("hdrToSdr"), &hdrToSdr);
        t.insert(QStringLiteral("sdrToHdr"), &sdrToHdr);
        return t;
    }();
    return table;
}

} // namespace

bool runGrade(Ctx &ctx)
{
    if (!ctx.tool || !ctx.img)
        return false;
    // An id without an entry yields nullptr, hence false below.
    const GradeOperation op = gradeTable().value(ctx.tool->id, nullptr);
    if (!op)
        return false;
    // A null image skips the operation but still returns true: the result tells that the id was
    // found, not that pixels changed.
    if (!ctx.img->isNull())
        op(ctx);
    return true;
}

} // namespace editor::afx
