/*
 * Collects the settings for an animated GIF and makes it from a part of the sequence. The boxes
 * themselves hold the settings: part(), frameSize() and sourceFrames() read them afresh at each
 * call, and make() uses the three to render pictures and pass them to writeGif. The constructor
 * builds the boxes, so make() works on a dialog that was never shown. The editor context has to be
 * set before make(), which gives it to the renderer it creates.
 */
#include "editor/export/gifdialog.h"

#include "editor/render/renderer.h"
#include "editor/subtitles/subtitledrawing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace editor {

namespace {

// A GIF that is finished quickly shows no progress window.
constexpr int kShowProgressAfterMs = 300;
// Every frame is held until the file is written; more than this would fill
// the memory of an ordinary machine long before a GIF is useful.
constexpr int kMaxFrames = 3000;

} // namespace

GifDialog::GifDialog(const Project &project, const QSet<int> &selectedClips, const QString &suggested,
                     QWidget *parent)
    : QDialog(parent), m_project(project), m_selected(selectedClips)
{
    setWindowTitle(tr("Make a GIF"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;

    m_part = new QComboBox;
    // Frame 0 is a valid mark and a negative one means unset. An option is added only when it has
    // something to offer, and the first one added is the one preselected: marks, then selection,
    // then the whole.
    if (m_project.markIn >= 0 && m_project.markOut > m_project.markIn)
        m_part->addItem(tr("Between the marks"), int(Part::Marks));
    // The selection may hold ids that no clip of this project has, so it is checked against the
    // clips.
    bool anySelected = false;
    for (const Clip &c : m_project.clips)
        anySelected = anySelected || m_selected.contains(c.id);
    if (anySelected)
        m_part->addItem(tr("The selected clips"), int(Part::Selection));
    m_part->addItem(tr("The whole sequence"), int(Part::Whole));
    form->addRow(tr("Part"), m_part);

    m_width = new QSpinBox;
    m_width->setRange(16, 1920);
    m_width->setSingleStep(2);
    m_width->setSuffix(tr(" pixels"));
    // Starts at the sequence's width but no wider than 480: 1920 gives 480 and 320 stays 320.
    m_width->setValue(qMin(480, qMax(16, m_project.size.width())));
    form->addRow(tr("Width"), m_width);

    m_rate = new QSpinBox;
    m_rate->setRange(1, 50);
    m_rate->setValue(15);
    m_rate->setSuffix(tr(" frames a second"));
    form->addRow(tr("Frame rate"), m_rate);

    m_speed = new QComboBox;
    for (double s : {0.5, 1.0, 1.5, 2.0, 4.0})
        m_speed->addItem(QStringLiteral("%1×").arg(s), s);
    // Index 1 is normal speed in the list above; keep the two in step.
    m_speed->setCurrentIndex(1);
    form->addRow(tr("Speed"), m_speed);

    m_loop = new QCheckBox(tr("Play again and again"));
    m_loop->setChecked(true);
    form->addRow(QString(), m_loop);
    m_dither = new QCheckBox(tr("Smooth colour steps (dithering)"));
    m_dither->setChecked(true);
    form->addRow(QString(), m_dither);

    auto *fileRow = new QHBoxLayout;
    m_file = new QLineEdit(suggested);
    auto *browse = new QPushButton(tr("Choose..."));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getSaveFileName(this, tr("Make a GIF"), suggestedPath(), tr("GIF pictures (*.gif)"));
        // A cancelled file dialog returns an empty name, and the box then keeps its text.
        if (!chosen.isEmpty())
            m_file->setText(chosen);
    });
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    form->addRow(tr("File"), fileRow);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QPushButton *makeButton = buttons->addButton(tr("Make GIF"), QDialogButtonBox::AcceptRole);
    makeButton->setObjectName(QStringLiteral("primary"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog closes only after a GIF has been written; on failure it stays open with its
    // settings.
    connect(makeButton, &QPushButton::clicked, this, [this] {
        QString why;
        if (make(&why))
            accept();
        else if (why != tr("Stopped"))
            QMessageBox::warning(this, tr("Make a GIF"), why);
    });
    layout->addWidget(buttons);
}

std::pair<qint64, qint64> GifDialog::part() const
{
    // The choice is read from the item's data, as its index depends on which options were added.
    const Part chosen = Part(m_part->currentData().toInt());
    if (chosen == Part::Marks)
        return {m_project.markIn, m_project.markOut};
    if (chosen == Part::Selection) {
        // -1 means no selected clip has been met yet. The span runs from the earliest start to the
        // latest end, gaps included: clips at 10 for 20 frames and at 50 for 5 give 10 to 55, the
        // end not counted.
        qint64 first = -1;
        qint64 end = -1;
        for (const Clip &c : m_project.clips) {
            if (!m_selected.contains(c.id))
                continue;
            first = first < 0 ? c.start : qMin(first, c.start);
            end = qMax(end, c.start + c.length);
        }
        if (first >= 0 && end > first)
            return {first, end};
    }
    return {0, qMax<qint64>(1, m_project.endFrame())};
}

QString GifDialog::suggestedPath() const
{
    QString path = m_file->text().trimmed();
    // Returned before the suffix is added, so that an empty box does not become a file called
    // ".gif".
    if (path.isEmpty())
        return path;
    if (!path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        path += QStringLiteral(".gif");
    return path;
}

QSize GifDialog::frameSize() const
{
    // Integer division drops an odd pixel: 481 becomes 480.
    const int width = qMax(2, m_width->value() / 2 * 2);
    const QSize canvas = m_project.size.isValid() && !m_project.size.isEmpty() ? m_project.size : QSize(1920, 1080);
    // Rounds half the height and doubles it, which keeps it even: width 480 of a 1920 by 1080
    // canvas gives 135, so 270.
    const int height = qMax(2, int(std::lround(double(width) * canvas.height() / canvas.width() / 2.0)) * 2);
    return {width, height};
}

QList<qint64> GifDialog::sourceFrames() const
{
    const auto [first, end] = part();
    const double fps = m_project.fps > 0 ? m_project.fps : 25;
    // Sequence frames moved on for each GIF frame. At 30 frames a second, normal speed and a rate
    // of 15 it is 2; below 1, frames repeat.
    const double step = fps * m_speed->currentData().toDouble() / m_rate->value();
    QList<qint64> frames;
    for (int k = 0;; ++k) {
        // Each position is worked out from k, not from the one before, so rounding does not build
        // up: a step of 1.67 gives offsets 0, 1, 3. The first frame is taken whenever the part is
        // not empty.
        const qint64 f = first + qint64(std::floor(k * step));
        if (f >= end)
            break;
        frames << f;
    }
    return frames;
}

bool GifDialog::make(QString *why)
{
    const QString path = suggestedPath();
    if (path.isEmpty()) {
        if (why)
            *why = tr("Choose where the GIF goes");
        return false;
    }
    const QList<qint64> frames = sourceFrames();
    // Counted before anything is rendered, so a refusal costs no time or memory.
    if (frames.size() > kMaxFrames) {
        if (why)
            *why = tr("A GIF can hold at most %1 frames; choose a shorter part or a lower frame rate.")
                       .arg(kMaxFrames);
        return false;
    }
    // Rendering fills the first half of the bar and writing the second: with 10 frames, 0 to 9 and
    // then 11 to 20.
    QProgressDialog progress(tr("Making the GIF..."), tr("Stop"), 0, int(frames.size()) * 2, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kShowProgressAfterMs);
    Renderer renderer(frameSize(), m_context);
    renderer.setProject(m_project);
    QList<QImage> pictures;
    for (int i = 0; i < frames.size(); ++i) {
        // For a modal progress dialog setValue also processes events, which is how a click on Stop
        // reaches the test below.
        progress.setValue(i);
        if (progress.wasCanceled()) {
            if (why)
                *why = tr("Stopped");
            return false;
        }
        QImage picture = renderer.renderFrame(frames.at(i));
        // Uses the sequence frame, not the GIF's own count, so subtitles keep to the picture at
        // any speed.
        burnOpenSubtitles(picture, m_project, frames.at(i));
        pictures << picture;
    }
    GifSettings settings;
    // GIF delays are whole hundredths of a second: a rate of 15 gives 6.67, so 7, and the top rate
    // of 50 gives 2.
    settings.delay = qMax(2, int(std::lround(100.0 / m_rate->value())));
    settings.loop = m_loop->isChecked();
    settings.dither = m_dither->isChecked();
    const int base = int(frames.size());
    return writeGif(path, pictures, settings, why, [&progress, base](int done, int) {
        progress.setValue(base + done);
        return !progress.wasCanceled();
    });
}

} // namespace editor
