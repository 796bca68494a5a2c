// Animated GIF output: six made-up frames written and read back (frames,
// colours, looping), and a part of the sequence made through the GIF dialog.
// Both files stay in the data folder.
#include "editor/export/gifdialog.h"
#include "editor/export/gifwriter.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/shell/editorwindow.h"

#include <QDir>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <cstdlib>

namespace editor {

namespace {

// The red square moves 15 pixels a frame, from x = 10 to x = 85 in frame 5, so it stays inside the
// 120 pixels and frames in the wrong order show up.
QImage madeFrame(int i)
{
    QImage frame(120, 68, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient ramp(0, 0, 120, 0);
    ramp.setColorAt(0, QColor(20, 40, 160));
    ramp.setColorAt(1, QColor(250, 200, 80));
    painter.fillRect(frame.rect(), ramp);
    painter.fillRect(QRect(10 + 15 * i, 20, 20, 20), QColor(230, 30, 40));
    return frame;
}

// A GIF frame has a palette of at most 256 colours, so an exact match cannot be asked for. The
// three channel differences may add up to 60, such as 20 each. The point must lie inside both
// pictures.
bool closeAt(const QImage &a, const QImage &b, QPoint p)
{
    const QRgb x = a.pixel(p);
    const QRgb y = b.pixel(p);
    return std::abs(qRed(x) - qRed(y)) + std::abs(qGreen(x) - qGreen(y)) + std::abs(qBlue(x) - qBlue(y)) <= 60;
}

} // namespace

void walkGifExport(WalkRun &run)
{
    QList<QImage> frames;
    for (int i = 0; i < 6; ++i)
        frames.append(madeFrame(i));
    const QString path = QDir(run.dataFolder).filePath(QStringLiteral("test.gif"));
    QString why;
    const bool written = writeGif(path, frames, GifSettings(), &why);

    QImageReader reader(path);
    // The reader judges the file by its bytes, so the name ending alone does not make it pass as a
    // GIF.
    reader.setDecideFormatFromContent(true);
    int read = 0;
    bool colours = true;
    // Reads until a null picture, which comes at the end or at a frame that cannot be decoded; a
    // broken file therefore shows as a count below six.
    for (;;) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        // The index and the size are tested before any pixel is read. An extra frame or one of
        // another size fails the colours.
        if (read < frames.size() && frame.size() == frames.at(read).size()) {
            // Two points lie at the dark and light ends of the ramp, the third in the middle of
            // the square: in frame 2 at (50, 30), within 40 to 59.
            for (const QPoint p : {QPoint(5, 5), QPoint(115, 60), QPoint(15 * read + 20, 30)})
                colours = colours && closeAt(frame, frames.at(read), p);
        } else {
            colours = false;
        }
        ++read;
    }
    // Qt gives a loop count of 0 for an animation that does not repeat.
    run.check(written && read == 6 && colours && reader.loopCount() != 0,
              QStringLiteral("a GIF is written with its frames and colours (%1 read) ").arg(read) + why);

    // The dialog is driven without being shown. The window is its parent, but the unique_ptr
    // deletes it first, at the end of this function.
    auto dialog =
        std::make_unique<GifDialog>(windowProject(*run.window), QSet<int>(),
                                    QDir(run.dataFolder).filePath(QStringLiteral("sequence.gif")), run.window);
    dialog->setContext(run.context);
    QString made;
    const auto [first, end] = dialog->part();
    // An empty part skips make(), and the check then fails.
    const bool ok = first < end && dialog->make(&made);
    QImageReader sequence(dialog->suggestedPath());
    sequence.setDecideFormatFromContent(true);
    run.check(ok && sequence.imageCount() >= 2 && sequence.size().width() >= 1,
              QStringLiteral("Make a GIF writes a part of the sequence ") + made);
}

} // namespace editor
