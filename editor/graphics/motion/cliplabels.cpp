/*
 * Looks up a clip label's translated name and colour by number in one fixed table. Numbers start
 * at 1, and one outside the table gives the no-label name or an invalid colour.
 */
#include "editor/graphics/motion/cliplabels.h"

#include <QCoreApplication>

namespace editor {

namespace {

struct Label
{
    const char *name;
    int r, g, b;
};

// An entry's position is its label number less one, so 3 reads index 2, Lemon. The macro only
// marks a name for translation; labelName translates it under the same context.
constexpr Label kLabels[] = {
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Ruby"), 214, 56, 76},
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Amber"), 232, 142, 36},
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Lemon"), 214, 196, 52},
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Mint"), 52, 182, 120},
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Sky"), 52, 156, 222},
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Indigo"), 86, 96, 214},
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Orchid"), 176, 82, 204},
    {QT_TRANSLATE_NOOP("editor::MotionKit", "Slate"), 118, 128, 142},
};
constexpr int kCount = int(sizeof(kLabels) / sizeof(kLabels[0]));

} // namespace

int labelCount()
{
    return kCount;
}

QString labelName(int n)
{
    if (n < 1 || n > kCount)
        return QCoreApplication::translate("editor::MotionKit", "No label");
    return QCoreApplication::translate("editor::MotionKit", kLabels[n - 1].name);
}

QColor labelColour(int n)
{
    if (n < 1 || n > kCount)
        return QColor();
    const Label &l = kLabels[n - 1];
    return QColor(l.r, l.g, l.b);
}

} // namespace editor
