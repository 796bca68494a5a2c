#include "studio/ui/content/chromakeywindow.h"

#include "common/bands.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int kSquare = 12;
// Footprints larger than this many source pixels go to Qt's scaler (the
// fixed-point mean below is exact for a flat colour only up to 127).
constexpr int kMaxFootprint = 100;

// Adds one source row to the column sums; apart so the loop vectorises.
void sumRow(const quint32 *__restrict line, quint32 *__restrict ag, quint32 *__restrict rb, int width, quint32 opaque)
{
    for (int x = 0; x < width; ++x) {
        const quint32 px = line[x] | opaque;
        ag[x] += (px >> 8) & 0x00ff00ffu;
        rb[x] += px & 0x00ff00ffu;
    }
}

// The mean of the 32-bit source pixels that each shown pixel's footprint
// touches (so a footprint under two pixels still averages), premultiplied,
// in row bands with the calling thread working too: Qt's smooth scaler hands
// a full-size picture to its own pool and leaves the caller waiting on it
// behind other work.
bool shrinkInBands(const QImage &source, QImage &shown)
{
    const int sw = source.width(), sh = source.height();
    const int dw = shown.width(), dh = shown.height();
    if (dw > sw || dh > sh || dw <= 0 || dh <= 0)
        return false;
    if (((sw + dw - 1) / dw + 1) * ((sh + dh - 1) / dh + 1) > kMaxFootprint)
        return false;
    const QImage::Format format = source.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const quint32 opaque = format == QImage::Format_RGB32 ? 0xff000000u : 0u;
    const uchar *in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    uchar *out = shown.bits();
    const qsizetype outStride = shown.bytesPerLine();
    // Reciprocals of the footprint sizes, and each shown column's source
    // columns, so the loops divide nothing.
    static const std::array<quint32, kMaxFootprint + 1> reciprocals = [] {
        std::array<quint32, kMaxFootprint + 1> r{};
        for (quint32 n = 1; n <= quint32(kMaxFootprint); ++n)
            r[n] = (65536 + n - 1) / n;
        return r;
    }();
    bands::run(dh, 0, [&](int first, int end) {
        // Alpha-green and red-blue of each source column summed down the
        // footprint's rows in two 16-bit lanes each; kept per thread.
        thread_local std::vector<quint32> sums;
        thread_local std::vector<int> columns;
        sums.resize(size_t(2 * sw));
        columns.resize(size_t(2 * dw));
        for (int x = 0; x < dw; ++x) {
            columns[size_t(2 * x)] = int(qint64(x) * sw / dw);
            columns[size_t(2 * x + 1)] = int((qint64(x + 1) * sw + dw - 1) / dw);
        }
        quint32 *ag = sums.data();
        quint32 *rb = ag + sw;
        for (int y = first; y < end; ++y) {
            const int y0 = int(qint64(y) * sh / dh);
            const int y1 = int((qint64(y + 1) * sh + dh - 1) / dh);
            std::fill(ag, ag + 2 * sw, 0u);
            for (int sy = y0; sy < y1; ++sy)
                sumRow(reinterpret_cast<const quint32 *>(in + sy * inStride), ag, rb, sw, opaque);
            QRgb *row = reinterpret_cast<QRgb *>(out + y * outStride);
            for (int x = 0; x < dw; ++x) {
                const int x0 = columns[size_t(2 * x)];
                const int x1 = columns[size_t(2 * x + 1)];
                quint32 g2 = 0, b2 = 0;
                for (int sx = x0; sx < x1; ++sx) {
                    g2 += ag[sx];
                    b2 += rb[sx];
                }
                const quint32 n = quint32((x1 - x0) * (y1 - y0));
                const quint32 reciprocal = reciprocals[n];
                const auto mean = [&](quint32 sum) { return ((sum + n / 2) * reciprocal) >> 16; };
                row[x] = (mean(g2 >> 16) << 24) | (mean(b2 >> 16) << 16) | (mean(g2 & 0xffff) << 8) | mean(b2 & 0xffff);
            }
        }
    });
    return true;
}

QString colourStyle(const QColor &c)
{
    return QStringLiteral("background-color: %1; color: %2;")
        .arg(c.name(), c.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white"));
}

} // namespace

KeyPicture::KeyPicture(CaptureHub *hub, QWidget *parent)
    : QWidget(parent),
      m_hub(hub)
{
    setObjectName(QStringLiteral("keyPicture"));
    setMinimumSize(560, 315);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
    m_timer = new QTimer(this);
    m_timer->setInterval(kRepaintMs);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void KeyPicture::setCaptureId(const QString &id)
{
    m_captureId = id;
    update();
}

void KeyPicture::setKey(const ColorKey &key)
{
    m_key = key;
    update();
}

void KeyPicture::setView(int view)
{
    m_view = view;
    update();
}

void KeyPicture::setBackground(int background)
{
    m_background = background;
    update();
}

QImage KeyPicture::currentPicture() const
{
    if (m_pictureSource)
        return m_pictureSource();
    if (m_hub && !m_captureId.isEmpty())
        return m_hub->sourcePicture(m_captureId);
    return {};
}

void KeyPicture::prepare()
{
    const QImage picture = currentPicture();
    if (picture.isNull()) {
        m_shownRect = QRect();
        m_shownPicture = QImage();
        return;
    }
    const QSize shown = picture.size().scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    m_shownRect = QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    // The shown picture is kept from repaint to repaint and written over.
    if (m_shownPicture.size() != shown || m_shownPicture.format() != QImage::Format_ARGB32_Premultiplied)
        m_shownPicture = QImage(shown, QImage::Format_ARGB32_Premultiplied);
    if (!shrinkInBands(picture, m_shownPicture))
        m_shownPicture = picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage KeyPicture::viewPicture() const
{
    if (m_shownPicture.isNull() || m_view == Original)
        return m_shownPicture;
    // Keyed and mask pictures are kept between repaints and written over
    // (a copy a caller still holds is detached from, not written).
    if (m_keyed.size() != m_shownPicture.size())
        m_keyed = QImage(m_shownPicture.size(), QImage::Format_ARGB32_Premultiplied);
    memcpy(m_keyed.bits(), m_shownPicture.constBits(), size_t(m_shownPicture.sizeInBytes()));
    ColorKey key = m_key;
    key.enabled = true;
    applyColorKey(m_keyed, key);
    const QImage &keyed = m_keyed;
    if (m_view != Mask)
        return keyed;
    if (m_mask.size() != keyed.size())
        m_mask = QImage(keyed.size(), QImage::Format_Grayscale8);
    QImage &mask = m_mask;
    for (int y = 0; y < keyed.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(keyed.constScanLine(y));
        uchar *out = mask.scanLine(y);
        for (int x = 0; x < keyed.width(); ++x)
            out[x] = uchar(qAlpha(in[x]));
    }
    return mask;
}

void KeyPicture::paintEvent(QPaintEvent *)
{
    prepare();
    QPainter p(this);
    p.fillRect(rect(), QColor(12, 13, 16));
    if (m_shownPicture.isNull()) {
        p.setPen(QColor(150, 155, 165));
        p.drawText(rect(), Qt::AlignCenter, tr("No picture from this source yet"));
        return;
    }
    if (m_view == Result) {
        if (m_background == Black || m_background == White) {
            p.fillRect(m_shownRect, m_background == Black ? Qt::black : Qt::white);
        } else {
            p.save();
            p.setClipRect(m_shownRect);
            for (int row = 0; row * kSquare < m_shownRect.height(); ++row)
                for (int col = 0; col * kSquare < m_shownRect.width(); ++col)
                    p.fillRect(m_shownRect.x() + col * kSquare, m_shownRect.y() + row * kSquare, kSquare, kSquare,
                               (row + col) % 2 == 0 ? QColor(110, 113, 120) : QColor(70, 72, 78));
            p.restore();
        }
    }
    p.drawImage(m_shownRect.topLeft(), viewPicture());
}

QColor KeyPicture::colorAt(const QPoint &position) const
{
    if (m_shownPicture.isNull() || !m_shownRect.contains(position))
        return {};
    const QPoint c = position - m_shownRect.topLeft();
    const int half = kPickSquare / 2;
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = std::max(0, c.y() - half); y <= std::min(m_shownPicture.height() - 1, c.y() + half); ++y)
        for (int x = std::max(0, c.x() - half); x <= std::min(m_shownPicture.width() - 1, c.x() + half); ++x) {
            const QRgb px = m_shownPicture.pixel(x, y);
            r += qRed(px);
            g += qGreen(px);
            b += qBlue(px);
            ++n;
        }
    return QColor(r / n, g / n, b / n);
}

void KeyPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    prepare();
    const QColor c = colorAt(event->position().toPoint());
    if (c.isValid())
        emit picked(c);
}

void KeyPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void KeyPicture::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------- window

ChromaKeyWindow::ChromaKeyWindow(CaptureHub *hub, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("chromaKeyWindow"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Chroma key"));
    resize(1040, 500);

    auto *outer = new QHBoxLayout(this);
    auto *pictureColumn = new QVBoxLayout;
    m_picture = new KeyPicture(hub, this);
    pictureColumn->addWidget(m_picture, 1);
    auto *views = new QHBoxLayout;
    views->setSpacing(0);
    m_views = new QButtonGroup(this);
    m_views->setExclusive(true);
    const char *viewNames[] = {QT_TR_NOOP("Result"), QT_TR_NOOP("Mask"), QT_TR_NOOP("Original")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(tr(viewNames[i]), this);
        b->setCheckable(true);
        b->setMinimumWidth(90);
        b->setAutoDefault(false);
        b->setChecked(i == 0);
        m_views->addButton(b, i);
        views->addWidget(b);
    }
    m_views->button(1)->setToolTip(tr("White stays, black is taken out, grey is the soft edge"));
    views->addSpacing(14);
    views->addWidget(new QLabel(tr("Background"), this));
    views->addSpacing(6);
    auto *backgrounds = new QComboBox(this);
    backgrounds->addItems({tr("Checkerboard"), tr("Black"), tr("White")});
    backgrounds->setToolTip(tr("What the result is shown over here; on air it is the scene"));
    views->addWidget(backgrounds);
    views->addStretch(1);
    pictureColumn->addLayout(views);
    auto *hint = new QLabel(tr("Click the screen in the picture to take its colour."), this);
    hint->setStyleSheet(QStringLiteral("color: #9aa0aa;"));
    pictureColumn->addWidget(hint);
    outer->addLayout(pictureColumn, 1);
    outer->addSpacing(8);

    auto *controls = new QVBoxLayout;
    auto sliderRow = [this](QGridLayout *grid, int row, const QString &label, int lo, int hi, const QString &tip,
                            const char *name) {
        auto *l = new QLabel(label, this);
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setMinimumWidth(150);
        slider->setRange(lo, hi);
        auto *box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(lo, hi);
        for (QWidget *w : {static_cast<QWidget *>(l), static_cast<QWidget *>(slider), static_cast<QWidget *>(box)})
            w->setToolTip(tip);
        connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        connect(box, &QSpinBox::valueChanged, this, &ChromaKeyWindow::apply);
        grid->addWidget(l, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        return box;
    };
    auto *keyGroup = new QGroupBox(tr("Key"), this);
    auto *keyGrid = new QGridLayout(keyGroup);
    keyGrid->setColumnStretch(1, 1);
    keyGrid->addWidget(new QLabel(tr("Screen colour"), this), 0, 0);
    auto *colourRow = new QHBoxLayout;
    m_colour = new QPushButton(this);
    m_colour->setObjectName(QStringLiteral("keyColour"));
    m_colour->setMinimumWidth(96);
    m_colour->setAutoDefault(false);
    auto *green = new QPushButton(tr("Green"), this);
    auto *blue = new QPushButton(tr("Blue"), this);
    green->setAutoDefault(false);
    blue->setAutoDefault(false);
    colourRow->addWidget(m_colour);
    colourRow->addWidget(green);
    colourRow->addWidget(blue);
    colourRow->addStretch(1);
    keyGrid->addLayout(colourRow, 0, 1, 1, 2);
    m_tolerance = sliderRow(keyGrid, 1, tr("Similarity"), 1, 100,
                            tr("How far from the screen colour still counts as the screen"), "similarity");
    m_softness = sliderRow(keyGrid, 2, tr("Edge softness"), 0, 100,
                           tr("How soft the edge between the person and the background is"), "softness");
    m_spill = sliderRow(keyGrid, 3, tr("Spill removal"), 0, 100,
                        tr("Takes the screen's colour off hair, shoulders and edges"), "spill");
    controls->addWidget(keyGroup);
    auto *pictureGroup = new QGroupBox(tr("Picture"), this);
    auto *pictureGrid = new QGridLayout(pictureGroup);
    pictureGrid->setColumnStretch(1, 1);
    m_brightness =
        sliderRow(pictureGrid, 0, tr("Brightness"), -50, 50, tr("Of what stays after the key"), "brightness");
    m_contrast = sliderRow(pictureGrid, 1, tr("Contrast"), -50, 50, tr("Of what stays after the key"), "contrast");
    controls->addWidget(pictureGroup);
    auto *cropGroup = new QGroupBox(tr("Cut the sides"), this);
    cropGroup->setToolTip(
        tr("For a screen that does not fill the picture: the stand, the lights and the wall past it are cut away"));
    auto *cropGrid = new QGridLayout(cropGroup);
    auto cropBox = [this, cropGrid](int row, int col, const QString &label, const char *name) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, 45);
        box->setSuffix(QStringLiteral(" %"));
        connect(box, &QSpinBox::valueChanged, this, &ChromaKeyWindow::apply);
        cropGrid->addWidget(new QLabel(label, this), row, col * 2);
        cropGrid->addWidget(box, row, col * 2 + 1);
        return box;
    };
    m_cropLeft = cropBox(0, 0, tr("Left"), "cropLeft");
    m_cropRight = cropBox(0, 1, tr("Right"), "cropRight");
    m_cropTop = cropBox(1, 0, tr("Top"), "cropTop");
    m_cropBottom = cropBox(1, 1, tr("Bottom"), "cropBottom");
    controls->addWidget(cropGroup);
    controls->addStretch(1);
    auto *buttons = new QHBoxLayout;
    auto *resetButton = new QPushButton(tr("Reset"), this);
    resetButton->setObjectName(QStringLiteral("keyReset"));
    resetButton->setAutoDefault(false);
    resetButton->setToolTip(tr("Back to the usual settings, keeping the screen colour"));
    auto *close = new QPushButton(tr("Close"), this);
    close->setAutoDefault(false);
    buttons->addWidget(resetButton);
    buttons->addStretch(1);
    buttons->addWidget(close);
    controls->addLayout(buttons);
    outer->addLayout(controls);

    connect(m_picture, &KeyPicture::picked, this, &ChromaKeyWindow::setScreenColor);
    connect(m_colour, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_key.color, this, tr("Screen colour"));
        if (c.isValid())
            setScreenColor(c);
    });
    connect(green, &QPushButton::clicked, this, [this] { setScreenColor(ChromaKeyWindow::green()); });
    connect(blue, &QPushButton::clicked, this, [this] { setScreenColor(ChromaKeyWindow::blue()); });
    connect(resetButton, &QPushButton::clicked, this, &ChromaKeyWindow::reset);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_views, &QButtonGroup::idClicked, m_picture, &KeyPicture::setView);
    connect(backgrounds, &QComboBox::currentIndexChanged, m_picture, &KeyPicture::setBackground);
    refresh();
}

void ChromaKeyWindow::editKey(const Source &source)
{
    m_picture->setCaptureId(sourceCaptureId(source));
    m_key = ColorKey::fromString(source.text);
    m_key.enabled = true;
    refresh();
    setWindowTitle(tr("Chroma key") + QStringLiteral(" — ") + source.name);
}

void ChromaKeyWindow::setViewMode(int view)
{
    if (QAbstractButton *b = m_views->button(view)) {
        b->setChecked(true);
        m_picture->setView(view);
    }
}

void ChromaKeyWindow::apply()
{
    if (m_loading)
        return;
    m_key.tolerance = m_tolerance->value();
    m_key.softness = m_softness->value();
    m_key.spill = m_spill->value();
    m_key.brightness = m_brightness->value();
    m_key.contrast = m_contrast->value();
    m_key.cropLeft = m_cropLeft->value();
    m_key.cropTop = m_cropTop->value();
    m_key.cropRight = m_cropRight->value();
    m_key.cropBottom = m_cropBottom->value();
    m_picture->setKey(m_key);
    emit keyEdited(m_key);
}

void ChromaKeyWindow::refresh()
{
    m_loading = true;
    m_tolerance->setValue(m_key.tolerance);
    m_softness->setValue(m_key.softness);
    m_spill->setValue(m_key.spill);
    m_brightness->setValue(m_key.brightness);
    m_contrast->setValue(m_key.contrast);
    m_cropLeft->setValue(m_key.cropLeft);
    m_cropTop->setValue(m_key.cropTop);
    m_cropRight->setValue(m_key.cropRight);
    m_cropBottom->setValue(m_key.cropBottom);
    showColour();
    m_picture->setKey(m_key);
    m_loading = false;
}

void ChromaKeyWindow::showColour()
{
    m_colour->setText(m_key.color.name().toUpper());
    m_colour->setStyleSheet(colourStyle(m_key.color));
}

void ChromaKeyWindow::setScreenColor(const QColor &color)
{
    m_key.color = QColor(color.red(), color.green(), color.blue());
    showColour();
    apply();
}

void ChromaKeyWindow::reset()
{
    ColorKey fresh;
    fresh.enabled = true;
    fresh.color = m_key.color;
    m_key = fresh;
    refresh();
    apply();
}
