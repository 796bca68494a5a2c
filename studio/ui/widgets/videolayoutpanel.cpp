/*
 * Builds the keys that pick a multi-video layout, the scenes that join it and the background
 * behind it. A click or a menu entry leaves the panel as a signal, while the show functions bring
 * state in without sending any. A layout number serves at once as the index into the keys, names
 * and places and as the button id, so these must keep the same order. Places are held twice, in
 * the panel for the menus and in each key for its picture, and showPlaces() keeps both in step.
 * Shapes are not stored: they are asked for at each painting and each opening of a key's menu.
 */
#include "studio/ui/widgets/videolayoutpanel.h"
#include "common/unittexts.h"

#include "common/look.h"

#include <QCoreApplication>
#include <QActionGroup>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include <algorithm>

// Each value becomes an entry of the background menu: 0 as "No animation", the others in seconds,
// so 300 is given to secondsText() as 0.3.
const QList<int> VideoLayoutPanel::kAnimationsMs{0, 300, 700, 1000, 2000};

namespace {

constexpr int kLabelPixels = 11;
constexpr int kLabelMinPixels = 8;

// Entry i names layout i, so the order matters. The strings are only marked for translation here;
// the panel's constructor passes them through tr(), which finds them by the context
// "VideoLayoutPanel".
const char *const kLayoutNames[VideoLayoutPanel::kLayouts] =
    {QT_TRANSLATE_NOOP("VideoLayoutPanel", "One video, full screen"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Side by side"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Side by side with a gap"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Large video with a second over its corner"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Two on the left, one on the right"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Four in a grid"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Small video, bottom right"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Small video, top left"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Two tall halves"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Large and small"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Two on the left, one tall on the right"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Overlapping cards"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Video wall: four screens in perspective"),
     QT_TRANSLATE_NOOP("VideoLayoutPanel", "Corner wall: two screens turned to each other")};

QColor token(const char *name, const QColor &fallback)
{
    const QString value = lookTokenValue(QLatin1String(name));
    const QColor c = QColor::fromString(value);
    // A token whose text is not a colour gives the fallback, so painting never works with an
    // invalid colour.
    return c.isValid() ? c : fallback;
}

// The face every key shares: a rounded gradient with a brass edge when checked.
void paintKeyFace(QPainter &p, const QRectF &rect, bool checked, bool hover, bool down)
{
    // Checked goes before hover: the key on air does not change its shade under the mouse.
    QColor base = token("@raised", QColor(0x2a, 0x2a, 0x30));
    if (checked)
        base = base.lighter(120);
    else if (hover)
        base = base.lighter(125);
    const QColor panel = token("@panel", QColor(0x1a, 0x1a, 0x1e));
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    // Pressing swaps the two ends of the gradient, which makes the key look pushed in.
    g.setColorAt(0, down ? panel : base);
    g.setColorAt(1, down ? base : panel);
    p.setBrush(g);
    p.setPen(checked ? QPen(token("@brass", QColor(0xc8, 0xa0, 0x50)), 1.5)
                     : QPen(token("@line", QColor(0x3a, 0x3a, 0x40)), 1));
    p.drawRoundedRect(rect, 3, 3);
}

} // namespace

// Takes a video index from 0; every index other than 0, 1 and 2 gets the last colour. The layout
// keys and the second scene key share these colours, so a video can be followed from one to the
// other.
QColor layoutVideoColor(int video)
{
    switch (video) {
    case 0:
        return QColor(232, 32, 46);
    case 1:
        return QColor(20, 200, 90).darker(125);
    case 2:
        return QColor(47, 111, 181);
    default:
        return QColor(184, 134, 11);
    }
}

LayoutKey::LayoutKey(int layout, QWidget *parent)
    : QAbstractButton(parent),
      m_layout(layout)
{
    setCheckable(true);
    setMinimumSize(38, 34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints the key when the mouse enters or leaves; paintEvent() reads underMouse() for the
    // hover shade.
    setAttribute(Qt::WA_Hover);
}

void LayoutKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    paintKeyFace(p, face, isChecked(), underMouse(), isDown());
    const QRectF room = face.adjusted(3, 4, -3, -4);
    // The largest 16:9 screen that fits, centred. A key of 38 by 34 has a face of 35 by 31 and
    // room of 29 by 23, so the screen is 29 wide and about 16.3 high.
    const QSizeF size = QSizeF(16, 9).scaled(room.size(), Qt::KeepAspectRatio);
    const QRectF screen(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(screen);
    const VideoLayout::Frame shape = shapeOf ? shapeOf(m_layout) : videoLayoutFrames(m_layout);
    const bool valid = VideoLayoutPanel::validPlaces(m_places, shape.count);
    std::array<int, 4> shownIn{0, 1, 2, 3}; // the video shown in each quad
    // Turns the places round: m_places gives the quad of each video, the painting needs the video
    // of each quad. With three videos, places 1, 2, 0 give shownIn 2, 0, 1. Places that are not
    // valid leave every video in its own quad, which also keeps the index inside the array.
    for (int v = 0; v < 4; ++v)
        if (valid && v < shape.count)
            shownIn[size_t(m_places[size_t(v)])] = v;
    p.setFont(uiFont(shape.count < 3 ? 9 : 8, 600));
    // `order` lists the quads from back to front, so a later one covers an earlier one where they
    // overlap. Entries outside the layout's count are passed over.
    for (int k = 0; k < 4; ++k) {
        const int quad = shape.order[size_t(k)];
        if (quad < 0 || quad >= shape.count)
            continue;
        const int video = shownIn[size_t(quad)];
        QPolygonF polygon;
        // Corners are fractions of the screen: x 0.5 on a screen 29 wide lies 14.5 from its left
        // edge.
        for (const QPointF &c : shape.videos[size_t(quad)].corners)
            polygon << QPointF(screen.left() + screen.width() * c.x(), screen.top() + screen.height() * c.y());
        p.setBrush(layoutVideoColor(video));
        p.setPen(QPen(Qt::black, 0.8));
        p.drawPolygon(polygon);
        const QRectF box = polygon.boundingRect();
        // A quad narrower than 12 pixels stays without its number and is told by its colour alone.
        if (box.width() >= 12) {
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, QString::number(video + 1));
        }
    }
}

MenuKey::MenuKey(QWidget *parent)
    : QToolButton(parent)
{
    setMinimumSize(40, 34);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A press opens the menu at once, so the key needs no click handler of its own.
    setPopupMode(QToolButton::InstantPopup);
}

void MenuKey::paintFace(QPainter &p) const
{
    paintKeyFace(p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), false, underMouse(), isDown());
}

// The place of the picture above the label. A key of 40 by 34 has a face 31 high, which would
// leave 1 pixel, so the minimum of 10 applies; the picture then ends at 17.5 and the label gets
// the 14 pixels from 18.5 to the face's lower edge.
QRectF MenuKey::innerRect() const
{
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    return QRectF(face.left() + 6, face.top() + 6, face.width() - 12, std::max(face.height() - 30, 10.0));
}

int MenuKey::shownRoom() const
{
    // Inside the face, with a pixel each side for the letters' overhang.
    return std::max(0, width() - 5);
}

// Tries 11, 10 and 9 pixels and takes the first that fits. 8 is returned without measuring, so a
// label too wide even for that is still drawn at 8.
QFont MenuKey::shownFont() const
{
    const QString label = shownText();
    for (int size = kLabelPixels; size > kLabelMinPixels; --size)
        if (QFontMetrics(uiFont(size, 600)).horizontalAdvance(label) <= shownRoom())
            return uiFont(size, 600);
    return uiFont(kLabelMinPixels, 600);
}

// The font is fitted to shownText(), not to `text`, so callers must pass the same string, as both
// keys here do.
void MenuKey::paintLabel(QPainter &p, const QString &text) const
{
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QRectF inner = innerRect();
    p.setPen(token("@text", Qt::white));
    p.setFont(shownFont());
    p.drawText(QRectF(face.left(), inner.bottom() + 1, face.width(), face.bottom() - inner.bottom() - 1),
               Qt::AlignCenter, text);
}

void SecondSceneKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFace(p);
    const QRectF inner = innerRect();
    p.setPen(Qt::NoPen);
    p.setBrush(layoutVideoColor(1));
    p.drawRoundedRect(inner, 2, 2);
    p.setPen(Qt::white);
    p.setFont(uiFont(11, 600));
    p.drawText(inner, Qt::AlignCenter, QStringLiteral("2"));
    paintLabel(p, m_label);
}

BackgroundKey::BackgroundKey(QWidget *parent)
    : MenuKey(parent)
{
    setText(VideoLayoutPanel::tr("BG"));
    setToolTip(VideoLayoutPanel::tr("Background behind the two videos"));
}

void BackgroundKey::setBackground(const QColor &color, const QImage &thumbnail)
{
    m_color = color;
    m_thumbnail = thumbnail;
    update();
}

void BackgroundKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFace(p);
    const QRectF inner = innerRect();
    QPainterPath clip;
    clip.addRoundedRect(inner, 2, 2);
    p.save();
    p.setClipPath(clip);
    // The colour goes under the picture and shows through where the picture is transparent, or
    // alone when there is none.
    p.fillRect(inner, m_color);
    if (!m_thumbnail.isNull()) {
        // Cuts the picture to the key's proportions instead of stretching it: the largest centred
        // part with the shape of `inner`. For an inner area of 25 by 10 and a picture of 64 by 64
        // that is 64 by 25.6, starting 19.2 from the top.
        const QSizeF source = inner.size().scaled(QSizeF(m_thumbnail.size()), Qt::KeepAspectRatio);
        const QRectF from(QPointF((m_thumbnail.width() - source.width()) / 2,
                                  (m_thumbnail.height() - source.height()) / 2),
                          source);
        p.drawImage(inner, m_thumbnail, from);
    }
    // Ends the clipping before the border is drawn; otherwise the outer half of its line would be
    // cut away.
    p.restore();
    p.setPen(QPen(token("@muted", QColor(0x92, 0x92, 0x98)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, 2, 2);
    paintLabel(p, text());
}

VideoLayoutPanel::VideoLayoutPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("layoutKeys"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Every layout starts with video v in place v, the same as the default in LayoutKey.
    m_places.fill(VideoLayout::kIdentityPlaces);
    for (const char *name : kLayoutNames)
        m_names.append(tr(name));

    m_keyGroup = new QButtonGroup(this);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < kLayouts; ++i) {
        auto *key = new LayoutKey(i, this);
        key->setObjectName(QStringLiteral("layoutKey%1").arg(i));
        key->setToolTip(
            m_names.at(i) + QLatin1Char('\n')
            + tr("Video 1 is the scene on air. Video 2 is the scene chosen on the green key, videos 3 and 4 "
                 "too.\nRight-click to swap the places of the videos."));
        key->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is built anew for each right-click because its entries hold the places of that
        // moment. popup() returns at once, so the menu deletes itself on closing.
        connect(key, &QWidget::customContextMenuRequested, this, [this, i, key](const QPoint &at) {
            QMenu *menu = keyMenu(i);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(key->mapToGlobal(at));
        });
        // clicked() comes from a click, not from setChecked(), so showLayout() called by the owner
        // does not send layoutChosen back.
        connect(key, &QAbstractButton::clicked, this, [this, i] {
            showLayout(i);
            emit layoutChosen(i);
        });
        // Seven keys to a row: layout 9 stands in the second row, third column.
        grid->addWidget(key, i / 7, i % 7);
        m_keys.append(key);
        m_keyGroup->addButton(key, i);
    }

    m_secondKey = new SecondSceneKey(this);
    m_secondKey->setObjectName(QStringLiteral("secondSceneKey"));
    // Stays empty until showScenes() fills it.
    m_secondKey->setMenu(new QMenu(m_secondKey));

    m_backgroundKey = new BackgroundKey(this);
    m_backgroundKey->setObjectName(QStringLiteral("backgroundKey"));
    auto *bg = new QMenu(m_backgroundKey);
    m_black = bg->addAction(tr("Black"));
    m_black->setCheckable(true);
    m_black->setChecked(true); // the background a studio starts with
    // Chosen again while it is the background, it stays ticked.
    (new QActionGroup(bg))->addAction(m_black);
    connect(m_black, &QAction::triggered, this, &VideoLayoutPanel::blackBackgroundChosen);
    connect(bg->addAction(tr("Color...")), &QAction::triggered, this, &VideoLayoutPanel::colorBackgroundWanted);
    connect(bg->addAction(tr("Image...")), &QAction::triggered, this, &VideoLayoutPanel::imageBackgroundWanted);
    QMenu *videos = bg->addMenu(tr("Video"));
    videos->setObjectName(QStringLiteral("backgroundVideos"));
    // The list is read again at each opening, so videos added meanwhile appear. Without a source,
    // or with an empty list, a disabled line stands in their place.
    connect(videos, &QMenu::aboutToShow, this, [this, videos] {
        videos->clear();
        const QList<QPair<QString, QString>> found =
            backgroundVideos ? backgroundVideos() : QList<QPair<QString, QString>>();
        for (const auto &[name, path] : found)
            connect(videos->addAction(name), &QAction::triggered, this,
                    [this, path] { emit videoBackgroundChosen(path); });
        if (found.isEmpty())
            videos->addAction(tr("No background videos in this version"))->setEnabled(false);
        videos->addSeparator();
        connect(videos->addAction(tr("Color of the video...")), &QAction::triggered, this,
                &VideoLayoutPanel::videoColorWanted);
    });
    bg->addSection(tr("Animation"));
    m_animations = new QActionGroup(this);
    m_animations->setExclusionPolicy(
        QActionGroup::ExclusionPolicy::ExclusiveOptional); // a value outside the list shows none
    for (int ms : kAnimationsMs) {
        QAction *a = bg->addAction(ms == 0 ? tr("No animation") : secondsText(ms / 1000.0, 1));
        a->setCheckable(true);
        a->setData(ms);
        m_animations->addAction(a);
        connect(a, &QAction::triggered, this, [this, ms] { emit animationChosen(ms); });
    }
    m_backgroundKey->setMenu(bg);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    row->addLayout(grid, 6);
    row->addWidget(m_secondKey, 1);
    row->addWidget(m_backgroundKey, 1);
    // Matches m_layout, which starts at 0; no signal is sent for it.
    m_keys.first()->setChecked(true);
}

VideoLayoutPanel::~VideoLayoutPanel() = default;

// Each key gets its own copy of the function. An empty one brings the built-in shapes back.
void VideoLayoutPanel::setShapeSource(std::function<VideoLayout::Frame(int)> shapeOf)
{
    m_shapeOf = std::move(shapeOf);
    for (LayoutKey *key : std::as_const(m_keys))
        key->shapeOf = m_shapeOf;
    updateKeys();
}

VideoLayout::Frame VideoLayoutPanel::shapeOf(int layout) const
{
    return m_shapeOf ? m_shapeOf(layout) : videoLayoutFrames(layout);
}

// True when the first `count` entries hold each place from 0 to count - 1 once. For count 2,
// places 1, 0 pass whatever follows them, while 1, 1 fail at the second entry because place 1 is
// taken.
bool VideoLayoutPanel::validPlaces(const VideoLayout::Places &places, int count)
{
    std::array<bool, 4> seen{};
    for (int v = 0; v < count && v < 4; ++v) {
        const int p = places[size_t(v)];
        if (p < 0 || p >= count || seen[size_t(p)])
            return false;
        seen[size_t(p)] = true;
    }
    return true;
}

// Only shows the layout; the callers that act for the user emit layoutChosen after it.
void VideoLayoutPanel::showLayout(int layout)
{
    m_layout = layout;
    // A layout outside the keys checks none, which the exclusive group alone would not allow.
    m_keyGroup->setExclusive(false);
    for (LayoutKey *key : std::as_const(m_keys))
        key->setChecked(key->layout() == layout);
    m_keyGroup->setExclusive(true);
}

// Updates the panel's copy and the key's together. setPlaces() does not repaint, hence the
// update(). Places are taken as given; the key checks them when it paints. A layout without a key
// is ignored.
void VideoLayoutPanel::showPlaces(int layout, const VideoLayout::Places &places)
{
    if (layout < 0 || layout >= kLayouts)
        return;
    m_places[size_t(layout)] = places;
    m_keys.at(layout)->setPlaces(places);
    m_keys.at(layout)->update();
}

VideoLayout::Places VideoLayoutPanel::places(int layout) const
{
    return layout >= 0 && layout < kLayouts ? m_places[size_t(layout)] : VideoLayout::kIdentityPlaces;
}

// For choices made in the key menu: the picture changes first, then the owner hears of it.
void VideoLayoutPanel::choosePlaces(int layout, const VideoLayout::Places &places)
{
    showPlaces(layout, places);
    emit placesChosen(layout, places);
}

// Expects a layout from 0 to kLayouts - 1, as it indexes m_places. The entries act on the places
// copied when the menu was built, not on later ones.
QMenu *VideoLayoutPanel::keyMenu(int i)
{
    auto *menu = new QMenu(this);
    menu->addAction(m_names.value(i))->setEnabled(false);
    connect(menu->addAction(tr("Put on air")), &QAction::triggered, this, [this, i] {
        showLayout(i);
        emit layoutChosen(i);
    });
    const int count = shapeOf(i).count;
    if (count >= 2) {
        menu->addSection(tr("Places of the videos"));
        const VideoLayout::Places p = m_places[size_t(i)];
        // Each pair once: three videos give 1-2, 1-3 and 2-3. The menu counts videos from 1 and
        // the array from 0, so swapping 1 and 3 turns places 0, 1, 2, 3 into 2, 1, 0, 3.
        for (int a = 1; a < count; ++a)
            for (int b = a + 1; b <= count; ++b)
                connect(menu->addAction(tr("Swap video %1 and video %2").arg(a).arg(b)), &QAction::triggered, this,
                        [this, i, p, a, b] {
                            VideoLayout::Places q = p;
                            std::swap(q[size_t(a - 1)], q[size_t(b - 1)]);
                            choosePlaces(i, q);
                        });
        // With two videos a turn would equal the swap above, so it is offered from three on.
        if (count >= 3)
            connect(menu->addAction(tr("Turn all the videos one place round")), &QAction::triggered, this,
                    [this, i, p, count] {
                        VideoLayout::Places q = p;
                        // With three videos places 0, 1, 2, 3 become 1, 2, 0, 3: the last place
                        // wraps to the first and the unused fourth entry stays.
                        for (int v = 0; v < count; ++v)
                            q[size_t(v)] = (p[size_t(v)] + 1) % count;
                        choosePlaces(i, q);
                    });
        QAction *back = menu->addAction(tr("Back to the first places"));
        back->setEnabled(p != VideoLayout::kIdentityPlaces);
        connect(back, &QAction::triggered, this, [this, i] { choosePlaces(i, VideoLayout::kIdentityPlaces); });
    }
    // Layout 0 offers no shape to edit.
    if (i != 0) {
        menu->addSeparator();
        connect(menu->addAction(tr("Shape of this key...")), &QAction::triggered, this,
                [this, i] { emit shapeEditWanted(i); });
    }
    return menu;
}

// Rows count from 0 and are shown from 1, so row 2 is labelled "3"; -1 stands for the automatic
// choice. Both menus' ticks are set from these arguments, so the owner calls this again after a
// change of scenes or of a choice.
void VideoLayoutPanel::showScenes(const QStringList &names, int secondRow, int video3Row, int video4Row)
{
    m_secondKey->setLabel(secondRow < 0 ? QCoreApplication::translate("VideoLayoutPanel", "PVW") : QString::number(secondRow + 1));
    m_secondKey->setToolTip(tr("Scene that joins the one on air: %1")
                                .arg(secondRow < 0 ? tr("Same as the Preview row") : names.value(secondRow)));
    QMenu *menu = m_secondKey->menu();
    menu->clear();
    // clear() removes the actions but not the groups that `entry` made, which are children of the
    // menu, so they are deleted apart.
    qDeleteAll(menu->findChildren<QActionGroup *>());
    menu->addSection(tr("Scene that joins the one on air"));
    // One choice per menu: the one chosen is ticked, and chosen again it stays so.
    const auto entry = [](QMenu *m, const QString &text, bool checked) {
        QAction *a = m->addAction(text);
        a->setCheckable(true);
        a->setChecked(checked);
        // The first entry of a menu creates the group and later ones join it. Looking at direct
        // children only keeps the group of a submenu apart from that of its parent.
        QActionGroup *one = m->findChild<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly);
        (one ? one : new QActionGroup(m))->addAction(a);
        return a;
    };
    connect(entry(menu, tr("Same as the Preview row"), secondRow == -1), &QAction::triggered, this,
            [this] { emit secondSceneChosen(-1); });
    menu->addSeparator();
    for (int r = 0; r < names.size(); ++r)
        connect(entry(menu, QStringLiteral("%1  %2").arg(r + 1).arg(names.at(r)), r == secondRow), &QAction::triggered,
                this, [this, r] { emit secondSceneChosen(r); });
    const int rows[2] = {video3Row, video4Row};
    for (int k = 0; k < 2; ++k) {
        const int chosen = rows[k];
        // The signal counts videos from 0 and the title from 1: k = 0 sends 2 and reads "Video 3".
        const int video = k + 2;
        QMenu *sub =
            menu->addMenu(tr("Video %1: %2").arg(k + 3).arg(chosen < 0 ? tr("the next scene") : names.value(chosen)));
        connect(entry(sub, tr("The next scene after the ones above"), chosen == -1), &QAction::triggered, this,
                [this, video] { emit videoSceneChosen(video, -1); });
        sub->addSeparator();
        for (int r = 0; r < names.size(); ++r)
            connect(entry(sub, QStringLiteral("%1  %2").arg(r + 1).arg(names.at(r)), r == chosen), &QAction::triggered,
                    this, [this, video, r] { emit videoSceneChosen(video, r); });
    }
}

// setChecked() does not fire triggered(), so no animationChosen goes back to the owner. 500 ms,
// for example, leaves every entry unticked.
void VideoLayoutPanel::showAnimation(int ms)
{
    for (QAction *a : m_animations->actions())
        a->setChecked(a->data().toInt() == ms);
}

void VideoLayoutPanel::showBackground(const QColor &color, const QImage &picture)
{
    // Kept small because the key redraws it at every repaint. Expanding makes the shorter side 64,
    // so 1280 by 640 becomes 128 by 64, and the key crops the rest. A null picture leaves the
    // colour alone.
    m_backgroundKey->setBackground(color,
                                   picture.isNull() ? QImage()
                                                    : picture.scaled(64, 64, Qt::KeepAspectRatioByExpanding,
                                                                     Qt::SmoothTransformation));
}

void VideoLayoutPanel::showBlackBackground(bool black)
{
    // The exclusive group holds the tick against clicks only; setChecked(false) still removes it.
    m_black->setChecked(black);
}

// To be called when the shape source starts to give other shapes: the keys ask for them while
// painting, so a repaint is enough.
void VideoLayoutPanel::updateKeys()
{
    for (LayoutKey *key : std::as_const(m_keys))
        key->update();
}

QMenu *VideoLayoutPanel::secondSceneMenu() const
{
    return m_secondKey->menu();
}

QMenu *VideoLayoutPanel::backgroundMenu() const
{
    return m_backgroundKey->menu();
}
