/*
 * Widens the sections of a horizontal header so that their titles are not cut off, and stores each
 * computed size in the model as the section's size hint. It works on the titles and font of the
 * moment, so it has to run again after either changes.
 */
#include "common/headertitles.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

namespace {

// Beyond the style's margins: the font's fractions of a pixel that a title
// measured in whole pixels leaves out.
constexpr int kTitleSlack = 4;

} // namespace

void keepHeaderTitlesWhole(QHeaderView *header)
{
    QAbstractItemModel *model = header ? header->model() : nullptr;
    if (!model)
        return;
    // Polishing can change the font, so it comes before measuring.
    header->ensurePolished();
    const Qt::Orientation orientation = header->orientation();
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int height = header->sizeHint().height();
    for (int i = 0; i < header->count(); ++i) {
        const QString title = model->headerData(i, orientation, Qt::DisplayRole).toString();
        if (title.isEmpty() || orientation != Qt::Horizontal)
            continue;
        // A title 40 pixels wide with a margin of 4 needs 40 + 8 + 4 = 52.
        const int width = fm.horizontalAdvance(title) + 2 * margin + kTitleSlack;
        model->setHeaderData(i, orientation, QSize(width, height), Qt::SizeHintRole);
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(i);
        // Sections in the other modes are sized by the header itself. A wider section keeps its
        // width.
        if ((mode == QHeaderView::Interactive || mode == QHeaderView::Fixed) && header->sectionSize(i) < width)
            header->resizeSection(i, width);
    }
}
