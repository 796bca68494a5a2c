/*
 * Paints one scene tile (picture, caption with number and name, keys, level meter, border) and
 * turns left presses into signals. The setters only store state and ask for a repaint;
 * paintEvent() draws from that state. The key rectangles are worked out afresh from the tile's
 * width, the words and the recording state, and painting and mouse handling share them, so a key
 * is pressed exactly where it is drawn. They depend on each other from right to left: PGM places
 * PVW, PVW places REC, and REC places CUT. The name gets what room the keys leave, or moves onto
 * the picture.
 */
#include "studio/ui/widgets/scenethumbnail.h"

#include "studio/ui/widgets/tallycolors.h"

#include <QCoreApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMeterWidth = 10;
constexpr int kCaptionHeight = 20;
constexpr int kButtonHeight = 16;
constexpr int kCutWidth = 34;
constexpr int kRecordWidth = 38;
constexpr int kRecordingWidth = 66;
// The REC key's dot before its word, the room after it, and a key's room around its word.
constexpr int kRecordDotRoom = 14;
constexpr int kRecordTextEnd = 3;
constexpr int kKeyPadding = 4;
// The fall is counted in calls, not in time: a full meter needs 20 silent calls to empty, so its
// speed follows how often setLevel() is called.
constexpr float kFallPerCall = 0.05f;
const QColor kCutFace(232, 230, 224);
// The keys stand right of the scene's number, however narrow the tile.
constexpr int kKeysLeft = 22;
constexpr int kNameBandHeight = 20;
constexpr int kNameInset = 6;
const QColor kNameBand(0, 0, 0, 170);

// The fonts are made once: a thumbnail paints many times a second.
const QFont &fontOf(int pixelSize, int weight, double spacing)
{
    static QHash<quint64, QFont> fonts;
    // Size, weight and hundredths of the spacing each get their own bits, so 0.4 is stored as 40.
    // The returned reference points into the table, and adding another font may move the entries:
    // use it before asking for a font that may be new.
    const quint64 key = (quint64(pixelSize) << 40) | (quint64(weight) << 20) | quint64(spacing * 100);
    auto it = fonts.find(key);
    if (it == fonts.end())
        it = fonts.insert(key, uiFont(pixelSize, weight, spacing));
    return *it;
}

void roundedButton(QPainter &p, const QRectF &r, const QColor &fill, const QPen &pen)
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 3, 3);
}

} // namespace

SceneThumbnail::SceneThumbnail(int number, QWidget *parent)
    : QWidget(parent),
      m_number(number)
{
    // Qt no longer clears the background, so each path through paintEvent() must fill the whole
    // tile first, or old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SceneThumbnail::~SceneThumbnail() = default;

void SceneThumbnail::setScene(const QString &name, bool onProgram, bool onPreview)
{
    m_hasScene = true;
    m_name = name;
    setToolTip(name);
    m_onProgram = onProgram;
    m_onPreview = onPreview;
    setCursor(Qt::PointingHandCursor);
    update();
}

void SceneThumbnail::clear()
{
    // The picture and level go too, so the next scene set here doesn't start with the last one's
    // image or sound.
    m_hasScene = false;
    m_onProgram = false;
    m_onPreview = false;
    m_picture = QImage();
    m_name.clear();
    setToolTip(QString());
    m_level = 0;
    unsetCursor();
    update();
}

void SceneThumbnail::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QSize SceneThumbnail::pictureSize() const
{
    // The largest 16:9 size left of the meter and above the caption: a 202 x 128 tile gives 192 x
    // 108. A picture of just this size is painted without scaling. A tile with no room left gives
    // an empty size.
    const QSize area(width() - kMeterWidth, height() - kCaptionHeight);
    if (area.isEmpty())
        return {};
    return QSize(16, 9).scaled(area, Qt::KeepAspectRatio);
}

void SceneThumbnail::setLevel(float peak)
{
    // Maps -60..0 dB to 0..1: a peak of 0.1 is -20 dB and gives 0.67. The threshold is -60 dB
    // itself and also keeps zero away from the logarithm.
    const double db = peak > 0.001f ? 20.0 * std::log10(double(peak)) : -60.0;
    const float meter = float(std::clamp((db + 60.0) / 60.0, 0.0, 1.0));
    // Rises at once, falls by one step per call.
    const float next = std::max(m_level - kFallPerCall, meter);
    // The old level is kept when a change is too small to see, so slow changes add up against it
    // until they are worth a repaint.
    if (std::abs(next - m_level) < 0.001f)
        return;
    m_level = next;
    update();
}

void SceneThumbnail::setRecording(bool recording, const QString &text)
{
    if (recording == m_recording && text == m_recordingText)
        return;
    m_recording = recording;
    m_recordingText = text;
    update();
}

QRect SceneThumbnail::programButtonRect() const
{
    // Ends 14 pixels from the right edge, which leaves 4 beside the meter.
    return {width() - 56, height() - 18, 42, kButtonHeight};
}

QRect SceneThumbnail::previewButtonRect() const
{
    return programButtonRect().translated(-46, 0);
}

QRect SceneThumbnail::recordButtonRect() const
{
    if (!m_showRecordButton)
        return {};
    // The edge REC ends at. With PVW and PGM shown and keys of usual width, REC and CUT both fit
    // from a tile width of 203: 203 - 106 - 38 - 34 - 3 = 22, which is kKeysLeft.
    const int right = m_showProgramButtons ? previewButtonRect().left() - 4 : width() - 14;
    const int w = recordWidth();
    // A tile too narrow for CUT beside it shows CUT alone.
    if (right - w - cutWidth() - 3 < kKeysLeft)
        return {};
    return {right - w, height() - 18, w, kButtonHeight};
}

QRect SceneThumbnail::cutButtonRect() const
{
    // REC has already kept room for CUT if it is shown at all, so the check below can only fail
    // without REC. Beside PVW and PGM, a CUT of usual width needs a tile of 162 pixels.
    int left = width() - 14 - cutWidth();
    if (const QRect rec = recordButtonRect(); !rec.isNull())
        left = rec.left() - 3 - cutWidth();
    else if (m_showProgramButtons)
        left = previewButtonRect().left() - 4 - cutWidth();
    // Too narrow beside PVW and PGM, which does the same, CUT gives way rather than show cut.
    if (left < kKeysLeft)
        return {};
    return {left, height() - 18, cutWidth(), kButtonHeight};
}

// The keys' words are in the language shown; a key is as wide as its word needs, never narrower than usual.
int SceneThumbnail::cutWidth() const
{
    return std::max(kCutWidth, QFontMetrics(fontOf(10, 700, 0.4)).horizontalAdvance(tr("CUT")) + 2 * kKeyPadding);
}

int SceneThumbnail::recordWidth() const
{
    // A fixed width, whatever the recording text says, so CUT doesn't shift each time that text
    // changes.
    if (m_recording)
        return kRecordingWidth;
    return std::max(kRecordWidth,
                    QFontMetrics(fontOf(10, 700, 0.4)).horizontalAdvance(tr("REC")) + kRecordDotRoom);
}

void SceneThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (!m_hasScene || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    // A key that isn't shown has a null rectangle, which contains no point, so its press falls
    // through to the next test. PVW has no test of its own: a press on it ends in clicked(), like
    // one on the picture.
    if (recordButtonRect().contains(at))
        emit recordClicked();
    else if (cutButtonRect().contains(at))
        emit cutClicked();
    else if (m_showProgramButtons && programButtonRect().contains(at))
        emit programClicked();
    else
        emit clicked();
}

int SceneThumbnail::nameRoomBesideKeys() const
{
    // Follows the keys really shown, so a starting recording, which widens REC, can push the name
    // onto the picture. On a narrow tile the result can be negative; then the name counts as too
    // long.
    const QRect cut = cutButtonRect();
    const QRect rec = recordButtonRect();
    return (width() - kMeterWidth) - (cut.isNull() ? 0 : cutWidth()) - (rec.isNull() ? 0 : rec.width() + 4)
        - (m_showProgramButtons ? 131 : 35);
}

bool SceneThumbnail::nameOverPicture() const
{
    // Must measure with the font paintEvent() draws the name in, or the choice and the shortened
    // text would not match what is seen.
    return QFontMetrics(fontOf(13, 600, 0)).horizontalAdvance(m_name) > nameRoomBesideKeys();
}

QString SceneThumbnail::shownName() const
{
    const QFontMetrics metrics(fontOf(13, 600, 0));
    const int room = nameOverPicture() ? width() - kMeterWidth - 2 * kNameInset : nameRoomBesideKeys();
    return metrics.elidedText(m_name, Qt::ElideRight, std::max(0, room));
}

void SceneThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    if (!m_hasScene) {
        p.fillRect(all, tally::kInk);
        p.setRenderHint(QPainter::Antialiasing);
        QPen dashed(tally::line(), 1, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(all).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p.setPen(tally::muted());
        p.setFont(fontOf(18, 400, 0));
        p.drawText(all, Qt::AlignCenter, QString::number(m_number));
        // The painter is closed before the signal, so a connected slot never runs while this tile
        // is still being painted on.
        p.end();
        emit painted();
        return;
    }

    const int w = width();
    const int h = height();
    p.fillRect(all, tally::deep());

    const QRect area(0, 0, w - kMeterWidth, h - kCaptionHeight);
    if (!m_picture.isNull() && !area.isEmpty()) {
        // Keeps the picture's own proportions, which need not be 16:9; the rest of the area keeps
        // the background.
        const QSize fit = m_picture.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.x() + (area.width() - fit.width()) / 2, area.y() + (area.height() - fit.height()) / 2,
                           fit.width(), fit.height());
        if (fit == m_picture.size()) {
            p.drawImage(target.topLeft(), m_picture);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, m_picture);
        }
    }

    const QRect caption(0, h - kCaptionHeight, w - kMeterWidth, kCaptionHeight);
    p.fillRect(caption, tally::panel());
    const QFont &captionFont = fontOf(13, 600, 0);
    p.setFont(captionFont);
    p.setPen(tally::kBrass);
    p.drawText(caption.adjusted(9, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_number));

    const QRect cut = cutButtonRect();
    const QRect rec = recordButtonRect();
    if (nameOverPicture()) {
        // Scenes named alike ("Camera A", "Camera B") stay apart by more than a letter.
        const QRect band(0, 0, w - kMeterWidth, kNameBandHeight);
        p.fillRect(band, kNameBand);
        p.setPen(tally::text());
        p.drawText(band.adjusted(kNameInset, 0, -kNameInset, 0), Qt::AlignLeft | Qt::AlignVCenter, shownName());
    } else {
        p.setPen(tally::text());
        p.drawText(caption.adjusted(25, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, shownName());
    }

    p.setRenderHint(QPainter::Antialiasing);
    const QFont &buttonFont = fontOf(10, 700, 0.4);
    if (!cut.isNull()) {
        roundedButton(p, QRectF(cut).adjusted(0.5, 0.5, -0.5, -0.5), m_onProgram ? tally::kRed : kCutFace,
                      Qt::NoPen);
        p.setFont(buttonFont);
        p.setPen(m_onProgram ? Qt::white : tally::kInk);
        p.drawText(cut, Qt::AlignCenter, tr("CUT"));
    }

    // The word is drawn in the font set for CUT above. That holds because recordButtonRect() is
    // only non-null where CUT fits as well.
    if (!rec.isNull()) {
        roundedButton(p, QRectF(rec).adjusted(0.5, 0.5, -0.5, -0.5), m_recording ? tally::kRed : tally::kInk,
                      m_recording ? QPen(Qt::NoPen) : QPen(tally::line(), 1));
        p.setPen(Qt::NoPen);
        p.setBrush(m_recording ? QColor(Qt::white) : tally::kRed);
        p.drawEllipse(QPointF(rec.left() + 8, QRectF(rec).center().y() + 0.5), 3, 3);
        p.setPen(m_recording ? QColor(Qt::white) : tally::muted());
        p.drawText(rec.adjusted(kRecordDotRoom, 0, -kRecordTextEnd, 0), Qt::AlignCenter,
                   m_recording ? m_recordingText : tr("REC"));
    }

    if (m_showProgramButtons) {
        const QRect pgm = programButtonRect();
        const QRect pvw = previewButtonRect();
        roundedButton(p, pvw, tally::kGreen, Qt::NoPen);
        roundedButton(p, pgm, tally::kRed, Qt::NoPen);
        p.setFont(fontOf(11, 700, 0.6));
        p.setPen(tally::kInk);
        p.drawText(pvw, Qt::AlignCenter, QCoreApplication::translate("SceneThumbnail", "PVW"));
        p.setPen(Qt::white);
        p.drawText(pgm, Qt::AlignCenter, QCoreApplication::translate("SceneThumbnail", "PGM"));
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect column(w - kMeterWidth, 0, kMeterWidth, h);
    p.fillRect(column, tally::kInk);
    // One segment per 4 pixels, 3 filled and 1 gap, counted from the bottom. At a height of 128
    // there are 32, and a level of 0.67 lights 21.
    const int n = column.height() / 4;
    if (n > 0) {
        const long lit = std::lround(double(n) * double(m_level));
        for (int i = 0; i < n; ++i) {
            // The colour goes by the segment's middle: brass from 0.8 (-12 dB) and red from 0.95
            // (-3 dB). Unlit segments keep their colour, only faint.
            const double at = (i + 0.5) / n;
            QColor c = at >= 0.95 ? tally::kRed : at >= 0.8 ? tally::kBrass : tally::kGreen;
            if (i >= lit)
                c.setAlpha(36);
            p.fillRect(QRect(column.left() + 2, column.bottom() - 2 - 4 * i, column.width() - 4, 3), c);
        }
    }

    p.setRenderHint(QPainter::Antialiasing);
    // The corners outside the rounded outline, filled piece by piece: the
    // whole-widget path difference costs a tile painted many times a second.
    static const QPainterPath corner = [] {
        // A 2 x 2 square less a circle around its inner corner leaves the sliver outside the top
        // left arc; the transforms below mirror it into the other three corners.
        QPainterPath square;
        square.addRect(0, 0, 2, 2);
        QPainterPath round;
        round.addEllipse(QPointF(2, 2), 2, 2);
        return square.subtracted(round);
    }();
    const qreal right = all.width();
    const qreal bottom = all.height();
    const std::array<QTransform, 4> corners{QTransform(),
                                            QTransform(-1, 0, 0, 1, right, 0),
                                            QTransform(1, 0, 0, -1, 0, bottom),
                                            QTransform(-1, 0, 0, -1, right, bottom)};
    for (const QTransform &t : corners)
        p.fillPath(t.map(corner), tally::kInk);

    // Painted last, over picture, meter and corners. Program wins when the scene is on both. The
    // outline is moved in by half the pen's width, as a pen is centred on its path and would
    // otherwise be cut at the tile's edge.
    const int penWidth = (m_onProgram || m_onPreview) ? 2 : 1;
    const QColor border = m_onProgram ? tally::kRed : m_onPreview ? tally::kGreen : tally::line();
    p.setPen(QPen(border, penWidth));
    p.setBrush(Qt::NoBrush);
    const qreal half = penWidth / 2.0;
    p.drawRoundedRect(QRectF(all).adjusted(half, half, -half, -half), 2, 2);
    p.end();
    emit painted();
}
