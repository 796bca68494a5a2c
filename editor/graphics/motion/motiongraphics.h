#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace editor {

struct Clip;

// The motion-graphic templates: 368 kinds in 24 categories, drawn frame by
// frame from the clip's time and words. Every kind index is limited to the
// table (negative reads as the first, past the end as the last).
namespace MotionGraphics {

constexpr int kKindCount = 368;
constexpr int kCategoryCount = 24;

int count();
int category(int kind);
// Translated in "editor::MotionGraphics".
QString name(int kind);
// Lines joined by "\n", untranslated; empty for the looks that need no words.
QString sampleText(int kind);
QColor colour(int kind);
double seconds(int kind);
// The hint of the kind's category.
QString hint(int kind);
QString categoryName(int category);
QString categoryDescription(int category);
// The categories whose graphics come only from Marketplace packs.
bool isMarketplaceCategory(int category);
// Kinds of that exact category (not limited) and, when first is given, the
// index of its first kind (0 for none).
int kindsIn(int category, int *first = nullptr);
// The kind's place inside its category.
int lookIndex(int kind);

// Draws the clip's graphic at the sequence frame over what the target
// holds. A scale that is not positive means the target's width / 1920.
void paint(QImage &target, const Clip &clip, double frame, int fps, double scale);
// One kind on its own, `seconds` after its start; an empty text shows the
// sample, a null background a plain dark one.
QImage preview(int kind, QSize size, double seconds, const QImage &background = {}, const QString &text = {});

// "Georgia" (serif) or "Segoe UI", each with the fallback this platform has.
QFont captionFont(double pixelSize, int weight, bool serif);

} // namespace MotionGraphics

} // namespace editor
