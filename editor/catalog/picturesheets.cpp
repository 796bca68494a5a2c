/*
 * Renders contact sheets, PNG grids of captioned sample pictures, for three kinds of editor
 * content: tools, composed designs and motions. The pictures come from callbacks held by the
 * EditorContext; the code here only chooses indexes and sample times, lays out the cells and saves
 * the result. Each writer first checks its source with the matching has…Source function and
 * returns false before creating the folder if a needed callback is missing. After that it asks for
 * a group's first index and count, sizes a sheet to fit, paints cell by cell and saves one file
 * per group.
 */
#include "editor/catalog/picturesheets.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor kSheetBackground(30, 30, 34);
constexpr int kCaptionInset = 6;

// Each row of a sheet is one picture cell plus its caption band, so the row pitch is the cell
// height plus the caption height, here 180 + 24 = 204 px.
constexpr int kToolCellW = 320, kToolCellH = 180, kToolCaption = 24;
const double kToolTimes[] = {1.0, 2.0, 3.5};

constexpr int kDesignCellW = 384, kDesignCellH = 216, kDesignCaption = 24, kDesignTop = 30;
// Must match the number of entries in designSampleRequests(). A larger value would read past the
// list, where value() yields an empty string rather than failing.
constexpr int kDesignCount = 8;

constexpr int kMotionCellW = 384, kMotionCellH = 216, kMotionCaption = 28, kMotionColumns = 5;
constexpr int kMotionCategories = 24;
constexpr int kUprightCategory = 19;
constexpr int kStripCaption = 22;
// The strip sheets are five cells wide and loop over five times, both written as a literal 5, so
// adding a time here means changing those as well.
const double kStripTimes[] = {0.5, 1.3, 2.1, 3.0, 4.4};


// Clamps each side to at least 1 px, because a group with no entries asks for height 0, which
// would give a null image that QPainter cannot paint on. An empty group therefore still produces a
// file.
QImage newSheet(int width, int height)
{
    QImage sheet(qMax(1, width), qMax(1, height), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kSheetBackground);
    return sheet;
}

// Saves and restores the painter so the white pen and 13 px font do not leak into the caller's
// later drawing. The text is inset at both ends and centred vertically in the band.
void caption(QPainter &p, const QRect &band, const QString &text)
{
    p.save();
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(band.adjusted(kCaptionInset, 0, -kCaptionInset, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

// Pads with a leading zero so file names sort in numeric order: 7 gives "07" and 19 stays "19".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The new image starts with undefined pixels; the fill covers the whole rectangle, so pass opaque
// colours. The gradient runs from the top left corner to the bottom right.
QImage gradientBackground(QSize size, QColor from, QColor to)
{
    QImage bg(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&bg);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(bg.rect(), g);
    return bg;
}

} // namespace

bool hasToolSheetSource(const EditorContext &context)
{
    const ToolSheetSource &source = context.toolSheetSource();
    return source.toolsInGroup && source.toolTitle && source.toolSample;
}

// Only compose is required. The sample picture and each design's own preview are optional, and
// writeDesignSheets tests them where it uses them.
bool hasDesignSheetSource(const EditorContext &context)
{
    return bool(context.designSheetSource().compose);
}

bool hasMotionSheetSource(const EditorContext &context)
{
    const MotionSheetSource &source = context.motionSheetSource();
    return source.kindsIn && source.name && source.seconds && source.preview;
}

QStringList designSampleRequests()
{
    return {
        QString(),
        QStringLiteral("A red energetic news intro for Quennic News"),
        QStringLiteral("Ոսկեգույն ստորին տող՝ Անի Պետրոսյան, լրագրող"),
        QStringLiteral("Спокойный синий заголовок: Добро пожаловать"),
        QStringLiteral("An orange sports title with the score 2:1"),
        QStringLiteral("Մուգ տեխնոլոգիական ինտրո Quennic Labs-ի համար"),
        QStringLiteral("Розовый свадебный титр: Анна и Давид, 12.06.2027"),
        QStringLiteral("A blue corporate ending"),
    };
}

bool writeToolSheets(const EditorContext &context, const QString &folder)
{
    if (!hasToolSheetSource(context))
        return false;
    const ToolSheetSource &source = context.toolSheetSource();
    QDir().mkpath(folder);
    const char *names[] = {"colour", "vfx"};
    for (int group = 0; group < 2; ++group) {
        int first = 0;
        // The callback returns the count and stores the group's starting index in first. A
        // negative count is treated as an empty group.
        const int count = qMax(0, source.toolsInGroup(group, &first));
        const int rowH = kToolCellH + kToolCaption;
        QImage sheet = newSheet(4 * kToolCellW, count * rowH);
        QPainter p(&sheet);
        const QSize cell(kToolCellW, kToolCellH);
        for (int row = 0; row < count; ++row) {
            // The callbacks take an index that runs across groups, while the caption counts from 1
            // within the group: with first = 12, row 3 asks for tool 15 and is labelled 4.
            const int index = first + row;
            const int y = row * rowH;
            QImage before;
            QImage pictures[3];
            // Only the first call asks for the untouched picture, which fills the leftmost column;
            // the other two pass nullptr for it.
            pictures[0] = source.toolSample(index, cell, kToolTimes[0], &before);
            for (int k = 1; k < 3; ++k)
                pictures[k] = source.toolSample(index, cell, kToolTimes[k], nullptr);
            p.drawImage(QRect(0, y, kToolCellW, kToolCellH), before);
            for (int k = 0; k < 3; ++k)
                p.drawImage(QRect((k + 1) * kToolCellW, y, kToolCellW, kToolCellH), pictures[k]);
            caption(p, QRect(0, y + kToolCellH, sheet.width(), kToolCaption),
                    QStringLiteral("%1. %2   (before, 1 s, 2 s, 3.5 s)").arg(row + 1).arg(source.toolTitle(index)));
        }
        // Painting has to be finished before the image is saved, as the painter would otherwise
        // stay active on it until the end of the loop body.
        p.end();
        sheet.save(QStringLiteral("%1/%2.png").arg(folder, QString::fromLatin1(names[group])));
    }
    return true;
}

bool writeDesignSheets(const EditorContext &context, const QString &folder)
{
    if (!hasDesignSheetSource(context))
        return false;
    const DesignSheetSource &source = context.designSheetSource();
    QDir().mkpath(folder);
    const QStringList requests = designSampleRequests();
    const QSize cell(kDesignCellW, kDesignCellH);
    QImage sample = source.samplePicture ? source.samplePicture(QSize(480, 270)) : QImage();
    for (int j = 0; j < kDesignCount; ++j) {
        // The second argument depends only on the request's position, 7 for the first and 14 for
        // the last, so each run passes compose the same inputs.
        const QList<DesignSample> designs = source.compose(requests.value(j), j + 7);
        const int rowH = kDesignCellH + kDesignCaption;
        QImage sheet = newSheet(4 * kDesignCellW, kDesignTop + int(designs.size()) * rowH);
        QPainter p(&sheet);
        const QString request = requests.value(j).isEmpty() ? QStringLiteral("(nothing typed)") : requests.value(j);
        p.save();
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRect(8, 0, sheet.width() - 16, kDesignTop), Qt::AlignLeft | Qt::AlignVCenter, request);
        p.restore();
        for (int row = 0; row < designs.size(); ++row) {
            const DesignSample &d = designs[row];
            // Rows start below the 30 px band that holds the request text, so row 2 begins at 30 +
            // 2 * 240 = 510.
            const int y = kDesignTop + row * rowH;
            const bool bare = d.kind == QLatin1String("intro") || d.kind == QLatin1String("outro");
            // Intros and outros are previewed with a null background, other kinds over the sample
            // picture, which is itself null when the source supplies none.
            const QImage background = bare ? QImage() : sample;
            // The last time is taken from the design's length to show it just before it finishes:
            // a 5 s design is sampled at 4.75 s.
            const double times[] = {0.45, 1.2, 2.4, d.seconds - 0.25};
            for (int k = 0; k < 4; ++k) {
                // A design without a preview callback leaves its cells in the sheet colour but
                // still gets its caption.
                if (d.preview)
                    p.drawImage(QRect(k * kDesignCellW, y, kDesignCellW, kDesignCellH), d.preview(cell, times[k], background));
            }
            const QString problems = d.problems.isEmpty()
                ? QString() : QStringLiteral("PROBLEMS: ") + d.problems.join(QStringLiteral("; "));
            // The four strings go into one arg() call so that a percent sign inside a name or
            // problem text is not taken for a place marker.
            caption(p, QRect(0, y + kDesignCellH, sheet.width(), kDesignCaption),
                    QStringLiteral("%1. [%2] %3 - %4 %5").arg(row + 1).arg(d.kind, d.name, d.font, problems));
        }
        p.end();
        sheet.save(QStringLiteral("%1/design-%2.png").arg(folder, twoDigits(j)));
        // Saves the code of the first design only, next to its sheet. The check is needed because
        // first() must not be called on an empty list.
        if (!designs.isEmpty()) {
            QFile code(QStringLiteral("%1/design-%2-1.jvcode").arg(folder, twoDigits(j)));
            if (code.open(QIODevice::WriteOnly | QIODevice::Truncate))
                code.write(designs.first().code);
        }
    }
    return true;
}

bool writeMotionSheets(const EditorContext &context, const QString &folder)
{
    if (!hasMotionSheetSource(context))
        return false;
    const MotionSheetSource &source = context.motionSheetSource();
    QDir().mkpath(folder);
    const QSize cell(kMotionCellW, kMotionCellH);

    for (int category = 0; category < kMotionCategories; ++category) {
        int first = 0;
        const int count = qMax(0, source.kindsIn(category, &first));
        // Rounds up so a part-filled last row still gets space: 11 kinds need (11 + 4) / 5 = 3
        // rows, and none need 0.
        const int rows = (count + kMotionColumns - 1) / kMotionColumns;
        const int rowH = kMotionCellH + kMotionCaption;
        QImage sheet = newSheet(kMotionColumns * kMotionCellW, rows * rowH);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < count; ++i) {
            const int kind = first + i;
            const int x = (i % kMotionColumns) * kMotionCellW;
            const int y = (i / kMotionColumns) * rowH;
            // Samples at 2 s, or 1.2 s before the end for motions shorter than 3.2 s: a 2.5 s
            // motion is shown at 1.3 s.
            const double t = std::min(source.seconds(kind) - 1.2, 2.0);
            p.drawImage(QRect(x, y, kMotionCellW, kMotionCellH), source.preview(kind, cell, t, QImage(), QString()));
            caption(p, QRect(x, y + kMotionCellH, kMotionCellW, kMotionCaption),
                    QStringLiteral("%1. %2").arg(i + 1).arg(source.name(kind)));
        }
        p.end();
        sheet.save(QStringLiteral("%1/%2.png").arg(folder, twoDigits(category)));
    }

    {
        // One category is drawn again in a tall 270 x 480 frame, all kinds side by side in a
        // single row, over a striped background.
        const QSize upright(270, 480);
        QImage bg = gradientBackground(upright, QColor(70, 120, 160), QColor(200, 150, 90));
        {
            QPainter p(&bg);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(255, 255, 255, 60), 6));
            // Each stripe rises 480 px while moving 480 px right, so starting at -480 lets the
            // stripes reach the top left corner as well. The enclosing block ends this painter
            // before bg is passed to the previews.
            for (int x = -480; x < 270; x += 30)
                p.drawLine(QPointF(x, 480), QPointF(x + 480, 0));
        }
        int first = 0;
        const int count = qMax(0, source.kindsIn(kUprightCategory, &first));
        QImage sheet = newSheet(count * upright.width(), upright.height() + kMotionCaption);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < count; ++i) {
            const int kind = first + i;
            const int x = i * upright.width();
            p.drawImage(QRect(QPoint(x, 0), upright), source.preview(kind, upright, 2.6, bg, QString()));
            caption(p, QRect(x, upright.height(), upright.width(), kMotionCaption), source.name(kind));
        }
        p.end();
        sheet.save(folder + QStringLiteral("/news-upright.png"));
    }

    // Each pair is a category number and the file name for its strip sheet, where every kind has a
    // row and the columns step through kStripTimes.
    const QPair<int, const char *> strips[] = {{20, "bounce"}, {22, "london"}, {23, "barcharts"}};
    const QImage stripBackground = gradientBackground(cell, QColor(40, 80, 110), QColor(120, 90, 60));
    for (const auto &strip : strips) {
        int first = 0;
        const int count = qMax(0, source.kindsIn(strip.first, &first));
        const int rowH = kMotionCellH + kStripCaption;
        QImage sheet = newSheet(5 * kMotionCellW, count * rowH);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < count; ++i) {
            const int kind = first + i;
            const int y = i * rowH;
            for (int k = 0; k < 5; ++k) {
                const int x = k * kMotionCellW;
                p.drawImage(QRect(x, y, kMotionCellW, kMotionCellH),
                            source.preview(kind, cell, kStripTimes[k], stripBackground, QString()));
                caption(p, QRect(x, y + kMotionCellH, kMotionCellW, kStripCaption),
                        QStringLiteral("%1 @ %2 s").arg(source.name(kind), QString::number(kStripTimes[k])));
            }
        }
        p.end();
        sheet.save(QStringLiteral("%1/%2.png").arg(folder, QString::fromLatin1(strip.second)));
    }
    return true;
}

} // namespace editor
