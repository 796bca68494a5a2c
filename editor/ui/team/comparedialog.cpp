/*
 * Shows one frame of two project versions side by side and, separately, implements a push button
 * whose text wraps. In the dialog the slider holds the position: clicking a change moves it, and
 * its valueChanged redraws both pictures. Each side keeps its own renderer, built at its first
 * drawing. The button shows icon and text in child labels and derives its height from its width,
 * so a new size or font refits the text label.
 */
#include "editor/ui/team/comparedialog.h"

#include "common/look.h"
#include "editor/render/renderer.h"
#include "editor/team/changes.h"
#include "editor/ui/widgets/timecode.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

CompareDialog::CompareDialog(const Project &older, const QString &olderLabel, const Project &newer,
                             const QString &newerLabel, qint64 frame, QWidget *parent)
    : QDialog(parent),
      m_older(older),
      m_newer(newer)
{
    setWindowTitle(tr("Compare versions"));
    auto *layout = new QVBoxLayout(this);
    auto *sides = new QHBoxLayout;
    const auto column = [&sides, this](const QString &label) {
        auto *box = new QVBoxLayout;
        auto *caption = new QLabel(label);
        // Keeps markup characters in a version's label visible as typed.
        caption->setTextFormat(Qt::PlainText);
        caption->setFont(uiFont(12, 600));
        box->addWidget(caption);
        auto *picture = new QLabel(this);
        picture->setFixedSize(kPictureWidth, kPictureHeight);
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QStringLiteral("background: black;"));
        box->addWidget(picture);
        sides->addLayout(box);
        return picture;
    };
    m_olderPicture = column(olderLabel);
    m_newerPicture = column(newerLabel);
    layout->addLayout(sides);
    auto *sliderRow = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal);
    const qint64 end = std::max(m_older.endFrame(), m_newer.endFrame());
    // Covers the longer version: lengths of 100 and 80 frames give 0 to 99, and two empty projects
    // give the single position 0.
    m_slider->setRange(0, int(std::max<qint64>(1, end) - 1));
    sliderRow->addWidget(m_slider, 1);
    m_frameLabel = new QLabel;
    m_frameLabel->setMinimumWidth(110);
    sliderRow->addWidget(m_frameLabel);
    layout->addLayout(sliderRow);
    layout->addWidget(new QLabel(tr("What changed (click to see it):")));
    auto *list = new QListWidget;
    const QList<ChangeLine> lines = describeChanges(m_older, m_newer);
    for (const ChangeLine &line : lines) {
        auto *item = new QListWidgetItem(line.text, list);
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(line.frame));
    }
    if (lines.isEmpty())
        new QListWidgetItem(tr("No differences"), list);
    layout->addWidget(list, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const qint64 at = item->data(Qt::UserRole).toLongLong();
        // A negative frame marks a change with no place to show; the slider then stays put.
        if (at >= 0)
            m_slider->setValue(int(at));
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { showFrame(value); });
    m_slider->setValue(int(std::clamp<qint64>(frame, 0, m_slider->maximum())));
    // setValue() sends no signal when the value stays the same, as with frame 0, so the first
    // pictures are drawn explicitly.
    showFrame(m_slider->value());
}

// Defined here because destroying a unique_ptr<Renderer> needs the complete type from renderer.h.
CompareDialog::~CompareDialog() = default;

// Fits the frame into the picture box with its proportions kept, then rounds each side down to an
// even number of at least 2: 359 becomes 358, and 1 becomes 2.
QSize CompareDialog::renderSize(QSize frame)
{
    const QSize fitted = frame.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio);
    const auto even = [](int v) { return std::max(2, v / 2 * 2); };
    return {even(fitted.width()), even(fitted.height())};
}

void CompareDialog::showFrame(qint64 frame)
{
    // Both sides share one timecode, counted at the newer version's rate.
    m_frameLabel->setText(formatTimecode(frame, m_newer.fps < 1 ? 1 : m_newer.fps));
    drawSide(m_older, m_olderRenderer, m_olderPicture, frame);
    drawSide(m_newer, m_newerRenderer, m_newerPicture, frame);
}

void CompareDialog::drawSide(const Project &project, std::unique_ptr<Renderer> &renderer, QLabel *picture, qint64 frame)
{
    // The project is handed over once, on first use; later frames reuse the renderer.
    if (!renderer) {
        renderer = std::make_unique<Renderer>(renderSize(project.size));
        renderer->setProject(project);
    }
    // Past the end of the shorter version the empty image clears the label, leaving its black
    // background.
    const QImage image = frame < project.endFrame() ? renderer->renderFrame(frame) : QImage();
    picture->setPixmap(QPixmap::fromImage(image));
}

} // namespace editor

namespace {

QString wrapTextStyle(bool enabled)
{
    return QStringLiteral("color: %1; font-weight: 600; background: transparent;")
        .arg(enabled ? QStringLiteral("#1a1206") : QStringLiteral("#4f525a"));
}

} // namespace

WrapButton::WrapButton(const QIcon &icon, const QString &text)
    : m_iconLabel(new QLabel(this)),
      m_textLabel(new QLabel(text, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    m_iconLabel->setPixmap(icon.pixmap(16, 16));
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignCenter);
    // Clicks on the labels must reach the button beneath, or only its bare edges would press it.
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textLabel->setStyleSheet(wrapTextStyle(true));
    layout->addStretch(1);
    layout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_textLabel, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Layouts ask for heightForWidth() only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapButton::heightForWidth(int width) const
{
    // 48 is what the text cannot use: two margins of 12, the 16 pixel icon and the spacing of 8. A
    // button 200 wide leaves 152 for words.
    return std::max(30, m_textLabel->heightForWidth(std::max(40, width - 48)) + 14);
}

bool WrapButton::hasHeightForWidth() const
{
    return true;
}

QSize WrapButton::sizeHint() const
{
    // The same 48 plus the 2 spare pixels of fitText(), so text up to the cap of 420 stays on one
    // line.
    const int width = std::min(420, m_textLabel->fontMetrics().horizontalAdvance(m_textLabel->text()) + 50);
    return {width, heightForWidth(width)};
}

QSize WrapButton::minimumSizeHint() const
{
    return {90, heightForWidth(90)};
}

void WrapButton::fitText()
{
    // The words take the whole room before they wrap: a wrapped label left to its own hint stands narrow
    // between the stretches, a word or two a line in a wide key.
    const int room = std::max(40, width() - 48);
    const int whole = m_textLabel->fontMetrics().horizontalAdvance(m_textLabel->text()) + 2;
    // With 152 pixels of room, a text 100 wide gets 102 and stays whole; one 300 wide gets 152 and
    // wraps.
    m_textLabel->setFixedWidth(std::min(room, whole));
}

void WrapButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    fitText();
    // The layout must be told that the new width needs another height. Asking only on a difference
    // keeps resizes from triggering each other endlessly.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

void WrapButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_textLabel->setStyleSheet(wrapTextStyle(isEnabled()));
    // Either event can change the measured text width, which the fixed label width was computed
    // from.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitText();
}
