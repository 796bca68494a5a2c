/*
 * Draws a preview of a virtual studio beside a dialog that edits it. The dialog holds its state in
 * m_set, m_key and m_shots; a control the user moves is read into them, and refresh() carries them
 * back to the controls with m_loading raised so that this does not count as an edit. m_creating
 * parts the two uses: newSet() starts a set that goes out whole through createRequested(),
 * openStudio() takes one that has scenes, and from then on each edit goes out as changed(). The
 * preview draws the set with a grey figure between its two layers, and gives way to live pictures
 * as long as they keep coming.
 */
#include "studio/ui/cameras/virtualstudiowindow.h"

#include "common/namelist.h"

#include <QBoxLayout>
#include <QCameraDevice>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Bounds the shot list, the shot boxes and each loop that reads m_shotBoxes by index, so the boxes
// and the loops must change together.
constexpr int kShots = 4;
// Also the index of the separator in the style list, which puts the 3D entry after it at index 6.
constexpr int kStyles = 5;
constexpr int kWalls = 4;
// A repaint every 40 ms gives at most 25 pictures a second.
constexpr int kRepaintMs = 40;

// A scroll area as wide as the settings it holds with the bar beside them,
// so that only its height gives way and nothing is cut at the side.
class SettingsScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // The width comes from the settings and the height from the plain scroll area, so a layout may
    // squeeze the height and let the bar appear, but not the width.
    QSize minimumSizeHint() const override
    {
        return QSize(widthWithBar(widget() ? widget()->minimumSizeHint() : QSize()),
                     QScrollArea::minimumSizeHint().height());
    }
    // The preferred height is that of the whole content plus the frame above and below, so no
    // scrolling is needed where the screen has room.
    QSize sizeHint() const override
    {
        const QSize inside = widget() ? widget()->sizeHint() : QSize();
        return QSize(widthWithBar(inside), inside.height() + 2 * frameWidth());
    }

private:
    // Counts the bar's preferred width whether or not the bar is visible, so the settings still
    // fit when it appears and takes its share of the viewport.
    int widthWithBar(const QSize &inside) const
    {
        return inside.width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    }
};

QSlider *slider(int lo, int hi, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(lo, hi);
    return s;
}

QLabel *hintLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("hint"));
    l->setWordWrap(true);
    return l;
}

} // namespace

StudioPreview::StudioPreview(QWidget *parent)
    : QWidget(parent)
{
    // The size is 16:9, and the dialog limits the hint under the preview to the same 576 pixels.
    setFixedSize(576, 324);
    m_clock.start();
    // The steady repaint moves the drawn set's animation and also ends the live view: once
    // pictures stop, the next tick finds the last one too old and draws the set again, with no
    // further call needed.
    auto *timer = new QTimer(this);
    timer->setInterval(kRepaintMs);
    connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer->start();
}

void StudioPreview::show(const VirtualSet &set, int shot)
{
    m_set = set;
    m_shot = shot;
    update();
}

// Asks for no repaint, since the timer shows the picture on its next tick. A null picture ends the
// live view at once, whatever its time stamp.
void StudioPreview::setPicture(const QImage &picture)
{
    m_live = picture;
    m_liveAt = m_clock.elapsed();
}

// Live means that a picture is there and is younger than kLiveMs on m_clock, the clock that
// stamped it.
bool StudioPreview::showsLive() const
{
    return !m_live.isNull() && m_clock.elapsed() - m_liveAt < kLiveMs;
}

void StudioPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF all(rect());
    p.fillRect(all, Qt::black);
    if (showsLive()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the whole widget, so one of another shape than 16:9 appears
        // distorted.
        p.drawImage(all, m_live);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(QRectF(10, 10, 74, 24), 4, 4);
        p.setBrush(QColor(20, 200, 90));
        p.drawEllipse(QPointF(24, 22), 5, 5);
        p.setPen(Qt::white);
        p.drawText(QRectF(32, 10, 50, 24), Qt::AlignVCenter, VirtualStudioWindow::tr("LIVE"));
        return;
    }
    // One time is read for both layers, so the parts behind and in front of the figure show the
    // same moment of the animation.
    const qint64 now = m_clock.elapsed();
    m_set.forLayer(0, m_shot).paint(&p, all, now);
    // The rectangle comes as fractions of the picture and is scaled to the widget: an x of 0.25
    // and a width of 0.5 give a left edge at 144 and a width of 288 of the 576 pixels. The
    // figure's measures below are fractions of this rectangle, so it follows the size and place
    // sliders.
    const QRectF f = m_set.presenterRect(m_shot);
    const QRectF P(all.left() + f.x() * all.width(), all.top() + f.y() * all.height(), f.width() * all.width(),
                   f.height() * all.height());
    const double w = P.width(), h = P.height(), cx = P.center().x();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 156, 168, 230));
    p.drawEllipse(QPointF(cx, P.top() + 0.2 * h), 0.065 * w, 0.085 * h);
    QPainterPath body;
    body.moveTo(cx - 0.06 * w, P.top() + 0.29 * h);
    body.cubicTo(cx - 0.2 * w, P.top() + 0.31 * h, cx - 0.21 * w, P.top() + 0.45 * h, cx - 0.19 * w, P.top() + h);
    body.lineTo(cx + 0.19 * w, P.top() + h);
    body.cubicTo(cx + 0.21 * w, P.top() + 0.45 * h, cx + 0.2 * w, P.top() + 0.31 * h, cx + 0.06 * w,
                 P.top() + 0.29 * h);
    body.closeSubpath();
    p.drawPath(body);
    // Has to come after the figure, because this layer covers it; layer 0 was painted before it
    // for the opposite reason.
    m_set.forLayer(1, m_shot).paint(&p, all, now);
    p.setPen(QColor(255, 255, 255, 50));
    p.setBrush(Qt::NoBrush);
    // An outline is drawn one pixel beyond the width and height of its rectangle, so the right and
    // bottom edges would fall outside the widget without the -1.
    p.drawRect(all.adjusted(0, 0, -1, -1));
}

// Builds the controls first, connects them next and fills them last through newSet(). That order
// matters because refresh() touches nearly every control made here.
VirtualStudioWindow::VirtualStudioWindow(QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("virtualStudioWindow"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(14);

    auto *left = new QVBoxLayout;
    m_preview = new StudioPreview(this);
    left->addWidget(m_preview);
    auto *shotRow = new QHBoxLayout;
    shotRow->addWidget(new QLabel(tr("Show the shot"), this));
    m_shot = new QComboBox(this);
    m_shot->setObjectName(QStringLiteral("studioShot"));
    for (int s = 0; s < kShots; ++s)
        m_shot->addItem(VirtualSet::shotName(s), s);
    shotRow->addWidget(m_shot);
    shotRow->addStretch(1);
    left->addLayout(shotRow);
    QLabel *figure =
        hintLabel(tr("The grey figure stands where the presenter will be. Film the presenter in front of a "
                     "green (or blue) screen with the camera chosen here; the studio is drawn around them."),
                  this);
    figure->setMaximumWidth(576);
    left->addWidget(figure);
    auto *shots = new QGroupBox(tr("Shots"), this);
    auto *shotsBox = new QVBoxLayout(shots);
    for (int s = 0; s < kShots; ++s) {
        auto *box = new QCheckBox(VirtualSet::shotName(s), shots);
        box->setObjectName(QStringLiteral("studioShotBox%1").arg(s));
        shotsBox->addWidget(box);
        m_shotBoxes.append(box);
        // Ticking a box of an open studio asks for a scene of that shot. The box then locks, so a
        // shot is not taken back here. m_shots gets the shot before the signal goes out, so a
        // refresh() set off by a slot finds it there and leaves the box ticked.
        connect(box, &QCheckBox::toggled, this, [this, s, box](bool on) {
            if (m_loading || m_creating || !on || m_shots.contains(s))
                return;
            m_shots.append(s);
            box->setEnabled(false);
            emit addShotRequested(m_set, camera(), keyText(), s);
        });
    }
    shotsBox->addWidget(hintLabel(tr("Each shot is a scene of the rundown; take them as any other scene, with any "
                                     "transition."),
                                  shots));
    left->addWidget(shots);
    left->addStretch(1);
    outer->addLayout(left);

    // The settings scroll in a window shorter than they are, the window's own
    // keys staying below them: the window fits a laptop's screen with its title bar.
    auto *settings = new QWidget(this);
    auto *right = new QVBoxLayout(settings);
    right->setContentsMargins(0, 0, 0, 0);
    auto *open3D = new QPushButton(tr("Real 3D studio: camera anywhere, light, shadows, reflections..."), this);
    open3D->setObjectName(QStringLiteral("studioOpen3D"));
    open3D->setMinimumHeight(34);
    open3D->setStyleSheet(QStringLiteral("QPushButton#studioOpen3D { background: #1d5fbf; color: white; border-radius: "
                                         "4px; font-weight: 600; padding: 0 10px; }QPushButton#studioOpen3D:hover { "
                                         "background: #2a72dc; }"));
    right->addWidget(open3D);

    auto *studio = new QGroupBox(tr("Studio"), this);
    auto *sf = new QFormLayout(studio);
    m_nameLabel = new QLabel(tr("Name"), studio);
    m_name = new QLineEdit(studio);
    m_name->setObjectName(QStringLiteral("studioName"));
    sf->addRow(m_nameLabel, m_name);
    m_style = new QComboBox(studio);
    m_style->setObjectName(QStringLiteral("studioStyle"));
    for (int s = 0; s < kStyles; ++s)
        m_style->addItem(VirtualSet::styleName(s), s);
    m_style->insertSeparator(kStyles);
    // The data -1 marks an entry that is no style of a drawn set; changeStyle() takes any negative
    // number as the way to the 3D studio.
    m_style->addItem(tr("3D studio (real 3D)..."), -1);
    sf->addRow(tr("Set"), m_style);
    m_wall = new QComboBox(studio);
    m_wall->setObjectName(QStringLiteral("studioWall"));
    for (int w = 0; w < kWalls; ++w)
        m_wall->addItem(VirtualSet::wallName(w), w);
    sf->addRow(tr("Walls"), m_wall);
    m_accent = new QPushButton(studio);
    m_accent->setObjectName(QStringLiteral("studioAccent"));
    m_accent->setFixedHeight(28);
    sf->addRow(tr("Main colour"), m_accent);
    m_light = slider(40, 140, studio);
    m_light->setObjectName(QStringLiteral("studioLight"));
    sf->addRow(tr("Light"), m_light);
    m_beams = new QCheckBox(tr("Moving light beams"), studio);
    sf->addRow(QString(), m_beams);
    m_logo = new QLineEdit(studio);
    m_logo->setObjectName(QStringLiteral("studioLogo"));
    m_logo->setPlaceholderText(tr("The channel's name or logo text"));
    sf->addRow(tr("Logo"), m_logo);
    m_headline = new QLineEdit(studio);
    m_headline->setObjectName(QStringLiteral("studioHeadline"));
    sf->addRow(tr("Big screen text"), m_headline);
    auto *pictureRow = new QHBoxLayout;
    m_pictureLabel = new QLabel(studio);
    m_pictureLabel->setObjectName(QStringLiteral("hint"));
    pictureRow->addWidget(m_pictureLabel, 1);
    auto *choose = new QPushButton(tr("Choose..."), studio);
    auto *clear = new QPushButton(tr("Clear"), studio);
    pictureRow->addWidget(choose);
    pictureRow->addWidget(clear);
    sf->addRow(tr("Big screen picture"), pictureRow);
    right->addWidget(studio);

    auto *presenter = new QGroupBox(tr("Presenter"), this);
    auto *pf = new QFormLayout(presenter);
    m_camera = new QComboBox(presenter);
    m_camera->setObjectName(QStringLiteral("studioCamera"));
    keepNamesShort(m_camera);
    m_camera->addItem(tr("No camera yet"), QString());
    // The cameras are listed once, when the window is built. One connected later is not in the
    // list, and openStudio() adds an entry for it when a studio uses it.
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    for (const QCameraDevice &c : inputs)
        m_camera->addItem(c.description(), QString::fromUtf8(c.id()));
    pf->addRow(tr("Camera"), m_camera);
    m_across = slider(0, 100, presenter);
    m_across->setObjectName(QStringLiteral("studioAcross"));
    pf->addRow(tr("Place across"), m_across);
    m_up = slider(-30, 80, presenter);
    m_up->setObjectName(QStringLiteral("studioUp"));
    pf->addRow(tr("Place up and down"), m_up);
    m_size = slider(30, 120, presenter);
    m_size->setObjectName(QStringLiteral("studioSize"));
    pf->addRow(tr("Size"), m_size);
    right->addWidget(presenter);

    auto *keyBox = new QGroupBox(tr("Chroma key"), this);
    auto *kf = new QFormLayout(keyBox);
    m_behind = new QComboBox(keyBox);
    m_behind->setObjectName(QStringLiteral("studioBehind"));
    // The colour names are in lower case because refresh() looks them up by QColor::name(), which
    // writes them so, and the search minds the case. The entry for another colour has empty data
    // and must stay last, as refresh() takes the last index for it.
    m_behind->addItem(tr("Green screen"), QStringLiteral("#00b140"));
    m_behind->addItem(tr("Blue screen"), QStringLiteral("#0047bb"));
    m_behind->addItem(tr("Other colour..."), QString());
    kf->addRow(tr("Behind the presenter"), m_behind);
    m_strength = slider(1, 100, keyBox);
    m_strength->setObjectName(QStringLiteral("studioStrength"));
    kf->addRow(tr("Strength"), m_strength);
    m_soft = slider(0, 100, keyBox);
    m_soft->setObjectName(QStringLiteral("studioSoft"));
    kf->addRow(tr("Soft edge"), m_soft);
    m_spill = slider(0, 100, keyBox);
    m_spill->setObjectName(QStringLiteral("studioSpill"));
    kf->addRow(tr("Remove colour spill"), m_spill);
    m_sides = slider(0, 45, keyBox);
    m_sides->setObjectName(QStringLiteral("studioSides"));
    kf->addRow(tr("Cut the sides"), m_sides);
    kf->addRow(hintLabel(tr("Raise Strength until the screen is gone, then soften the edge. Spill takes the green off "
                            "hair and shoulders; Cut the sides hides the edges of a small screen."),
                         keyBox));
    auto *keyMore = new QPushButton(tr("Chroma key settings..."), keyBox);
    keyMore->setObjectName(QStringLiteral("studioKeyMore"));
    keyMore->setToolTip(tr("Every setting of the key with the live camera: pick the colour from the picture, see the "
                           "matte, brightness and contrast"));
    kf->addRow(keyMore);
    right->addWidget(keyBox);
    right->addStretch(1);
    auto *scroll = new SettingsScroll(this);
    scroll->setObjectName(QStringLiteral("studioSettings"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // No sideways bar is needed, as SettingsScroll asks for the full width of its content.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(settings);
    auto *column = new QVBoxLayout;
    column->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_create = new QPushButton(tr("Create studio"), this);
    m_create->setObjectName(QStringLiteral("studioCreate"));
    m_create->setFixedHeight(36);
    m_close = new QPushButton(this);
    m_close->setFixedHeight(36);
    buttons->addWidget(m_create);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    outer->addLayout(column, 1);

    // The preview follows the choice in both uses, but shotShown() waits for an open studio,
    // because a new set has no scenes to show yet.
    connect(m_shot, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        m_preview->show(m_set, currentShot());
        if (!m_creating)
            emit shotShown(m_set.studio, currentShot());
    });
    connect(m_accent, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_set.accent, this, tr("Main colour"));
        if (!c.isValid())
            return;
        // The colour has no control that readControls() could read it from, so it goes straight
        // into m_set, and refresh() paints the button. The picture below is handled in the same
        // way.
        m_set.accent = c;
        refresh();
        emitChanged();
    });
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Picture for the big screen"), QString(),
                                                          tr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp)"));
        if (file.isEmpty())
            return;
        m_set.picture = file;
        refresh();
        emitChanged();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_set.picture.clear();
        refresh();
        emitChanged();
    });
    // This signal comes from the user's choice and not from setCurrentIndex(), so refresh() can
    // set the list without changing the style. It also comes when the present style is chosen
    // again, which brings back that style's preset.
    connect(m_style, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            changeStyle(m_style->itemData(index).toInt());
    });
    const auto read = [this] { readControls(); };
    connect(m_wall, &QComboBox::activated, this, read);
    connect(m_camera, &QComboBox::activated, this, read);
    // The sliders and the beams box signal changes made by code too, so m_loading has to hold
    // readControls() back while refresh() sets them. The text fields use textEdited(), which
    // setText() does not send.
    for (QSlider *s : {m_light, m_strength, m_soft, m_spill, m_sides, m_across, m_up, m_size})
        connect(s, &QSlider::valueChanged, this, read);
    connect(m_beams, &QCheckBox::toggled, this, read);
    connect(m_logo, &QLineEdit::textEdited, this, read);
    connect(m_headline, &QLineEdit::textEdited, this, read);
    connect(m_behind, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        if (m_behind->itemData(index).toString().isEmpty()) {
            const QColor c = QColorDialog::getColor(m_key.color, this, tr("Colour of the screen behind the presenter"));
            if (c.isValid())
                m_key.color = c;
            // Runs after a cancelled dialog too: the list already stands on the entry for another
            // colour and must return to the colour that is kept.
            refresh();
            emitChanged();
            return;
        }
        readControls();
    });
    connect(keyMore, &QPushButton::clicked, this, [this] { emit keySettingsRequested(camera(), keyText()); });
    connect(open3D, &QPushButton::clicked, this, [this] {
        close();
        emit studio3DRequested();
    });
    connect(m_create, &QPushButton::clicked, this, &VirtualStudioWindow::create);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    newSet();
}

VirtualStudioWindow::~VirtualStudioWindow() = default;

QString VirtualStudioWindow::camera() const
{
    return m_camera->currentData().toString();
}

// Works on a copy and switches the key on in it, so the text sent out always describes an active
// key.
QString VirtualStudioWindow::keyText() const
{
    ColorKey k = m_key;
    k.enabled = true;
    return ColorKey::toString(k);
}

int VirtualStudioWindow::currentShot() const
{
    return m_shot->currentData().toInt();
}

// m_creating must be set before refresh(), which decides by it what is visible and how the boxes
// stand. The first camera is chosen when there is one, since index 0 is the entry for no camera.
void VirtualStudioWindow::newSet()
{
    m_creating = true;
    m_shots.clear();
    m_set = VirtualSet::preset(0);
    m_set.layer = 0;
    m_key = ColorKey();
    m_key.enabled = true;
    setWindowTitle(tr("New virtual studio"));
    m_loading = true;
    m_name->setText(tr("Studio"));
    m_camera->setCurrentIndex(m_camera->count() > 1 ? 1 : 0);
    m_loading = false;
    refresh();
}

void VirtualStudioWindow::openStudio(const VirtualSet &set, const QString &cameraId, const QString &key,
                                     const QList<int> &shots)
{
    m_creating = false;
    m_set = set;
    m_set.layer = 0;
    m_shots = shots;
    m_key = ColorKey::fromString(key);
    m_key.enabled = true;
    setWindowTitle(tr("Virtual studio"));
    m_loading = true;
    int index = m_camera->findData(cameraId);
    // A camera that is not in the list gets its own entry under its id. Without it the list would
    // fall back to no camera, and the next edit would send an empty id out with changed().
    if (index < 0 && !cameraId.isEmpty()) {
        m_camera->addItem(tr("Camera that is not connected"), cameraId);
        index = m_camera->count() - 1;
    }
    m_camera->setCurrentIndex(index < 0 ? 0 : index);
    // refresh() raises and drops m_loading itself and does not nest, so the flag is already down
    // again when it returns.
    m_loading = false;
    refresh();
}

void VirtualStudioWindow::setPicture(const QImage &picture)
{
    m_preview->setPicture(picture);
}

// Takes over a whole key, including parts that have no slider here; readControls() later
// overwrites just the fields it has controls for. An open studio gets the key out at once through
// changed().
void VirtualStudioWindow::setKey(const ColorKey &key)
{
    m_key = key;
    m_key.enabled = true;
    refresh();
    emitChanged();
}

void VirtualStudioWindow::createNamed(const QString &name)
{
    setSetName(name);
    m_create->click();
}

void VirtualStudioWindow::setSetName(const QString &name)
{
    m_name->setText(name);
}

// Sets one control by name as if the user had done it; false means an unknown name or a refused
// value. Lists and text fields send no edit signal when set by code, so those branches call
// changeStyle() or readControls() themselves. A number that cannot be read counts as 0, so a style
// of "abc" selects style 0.
bool VirtualStudioWindow::setSetting(const QString &key, const QString &value)
{
    if (key == QLatin1String("style")) {
        const int index = m_style->findData(value.toInt());
        if (index < 0)
            return false;
        m_style->setCurrentIndex(index);
        changeStyle(value.toInt());
    } else if (key == QLatin1String("wall")) {
        const int index = m_wall->findData(value.toInt());
        if (index < 0)
            return false;
        m_wall->setCurrentIndex(index);
        readControls();
    } else if (key == QLatin1String("accent")) {
        const QColor c = QColor::fromString(value);
        if (!c.isValid())
            return false; // never stored: the set would draw with no colour
        m_set.accent = c;
        refresh();
        emitChanged();
    } else if (key == QLatin1String("logo")) {
        m_logo->setText(value);
        readControls();
    } else if (key == QLatin1String("headline")) {
        m_headline->setText(value);
        readControls();
    } else if (key == QLatin1String("across")) {
        // The slider's own signal leads to readControls(). It limits the value to its range, so
        // 150 becomes 100, and a value equal to the present one sends nothing.
        m_across->setValue(value.toInt());
    } else if (key == QLatin1String("shot")) {
        m_shot->setCurrentIndex(value.toInt());
    } else if (key == QLatin1String("beams")) {
        m_beams->setChecked(value == QLatin1String("1"));
    } else {
        return false;
    }
    return true;
}

void VirtualStudioWindow::readControls()
{
    // Without this return the first slider set by refresh() would read every control back, and the
    // old headline still in its field would overwrite the new one in m_set.
    if (m_loading)
        return;
    m_set.wall = m_wall->currentData().toInt();
    m_set.light = m_light->value();
    m_set.beams = m_beams->isChecked();
    m_set.logo = m_logo->text();
    m_set.headline = m_headline->text();
    // The sliders hold whole percents and the set holds fractions: 45 becomes 0.45, and -30 on the
    // up slider becomes -0.3.
    m_set.px = m_across->value() / 100.0;
    m_set.ptop = m_up->value() / 100.0;
    m_set.psize = m_size->value() / 100.0;
    const QString behind = m_behind->currentData().toString();
    // Empty data is the entry for another colour, whose value exists only in m_key, so it is left
    // as it is.
    if (!behind.isEmpty())
        m_key.color = QColor::fromString(behind);
    m_key.tolerance = m_strength->value();
    m_key.softness = m_soft->value();
    m_key.spill = m_spill->value();
    // One slider cuts left and right equally; the top and bottom cuts of the key stay untouched.
    m_key.cropLeft = m_key.cropRight = m_sides->value();
    m_preview->show(m_set, currentShot());
    emitChanged();
}

void VirtualStudioWindow::emitChanged()
{
    // A new set has no scenes to update, so its edits stay in the window until create() sends the
    // whole set.
    if (!m_creating && !m_loading)
        emit changed(m_set, camera(), keyText());
}

void VirtualStudioWindow::refresh()
{
    m_loading = true;
    m_nameLabel->setVisible(m_creating);
    m_name->setVisible(m_creating);
    m_create->setVisible(m_creating);
    m_close->setText(m_creating ? tr("Cancel") : tr("Close"));
    m_style->setCurrentIndex(m_style->findData(m_set.style));
    m_wall->setCurrentIndex(m_wall->findData(m_set.wall));
    m_accent->setStyleSheet(QStringLiteral("background:%1; border:1px solid #666;").arg(m_set.accent.name()));
    m_light->setValue(m_set.light);
    m_beams->setChecked(m_set.beams);
    // setText() moves the cursor to the end, so a field that already holds the text is left alone
    // and typing in the middle of a word is not disturbed.
    if (m_logo->text() != m_set.logo)
        m_logo->setText(m_set.logo);
    if (m_headline->text() != m_set.headline)
        m_headline->setText(m_set.headline);
    m_pictureLabel->setText(m_set.picture.isEmpty() ? tr("Moving pattern") : QFileInfo(m_set.picture).fileName());
    // A colour that is neither preset gives -1: #123456 then selects the last entry and is named
    // in its text. When a preset matches, that text returns to its plain form.
    const int behind = m_behind->findData(m_key.color.name());
    const int other = m_behind->count() - 1;
    m_behind->setCurrentIndex(behind < 0 ? other : behind);
    m_behind->setItemText(other, behind < 0 ? tr("Other colour: %1").arg(m_key.color.name()) : tr("Other colour..."));
    m_strength->setValue(m_key.tolerance);
    m_soft->setValue(m_key.softness);
    m_spill->setValue(m_key.spill);
    // The key has four cuts and the window one slider, so the largest is shown: 5 on the left and
    // 12 at the top read as 12.
    m_sides->setValue(std::max({m_key.cropLeft, m_key.cropTop, m_key.cropRight, m_key.cropBottom}));
    // Rounded and not cut off, because 0.29 * 100 comes out just below 29 in floating point and
    // would put the slider at 28.
    m_across->setValue(int(std::lround(m_set.px * 100)));
    m_up->setValue(int(std::lround(m_set.ptop * 100)));
    m_size->setValue(int(std::lround(m_set.psize * 100)));
    for (int s = 0; s < kShots; ++s) {
        QCheckBox *box = m_shotBoxes.at(s);
        if (m_creating) {
            box->setEnabled(true);
            box->setChecked(s <= 2);
        } else {
            // A shot that has a scene is ticked and locked, the others can still be added.
            // setChecked() does send toggled(), and only m_loading keeps the boxes from asking for
            // scenes here.
            box->setChecked(m_shots.contains(s));
            box->setEnabled(!m_shots.contains(s));
        }
    }
    m_loading = false;
    m_preview->show(m_set, currentShot());
}

void VirtualStudioWindow::changeStyle(int style)
{
    if (style < 0) {
        m_loading = true;
        // The list already stands on the 3D entry, so it goes back to the set's own style and is
        // right when the window is opened again.
        m_style->setCurrentIndex(m_style->findData(m_set.style));
        m_loading = false;
        close();
        emit studio3DRequested();
        return;
    }
    // Has to be read before m_set is replaced, as it depends on the old style. A headline still
    // equal to the old preset's gives way to the new one, while a text the user wrote is kept.
    const QString oldPresetHeadline = VirtualSet::preset(m_set.style).headline;
    // Walls, colour, light, beams and the presenter's place all come from the new preset; only the
    // studio name, logo, picture and a changed headline carry over. The key is not part of the set
    // and stays.
    VirtualSet next = VirtualSet::preset(style);
    next.studio = m_set.studio;
    next.logo = m_set.logo;
    next.picture = m_set.picture;
    if (m_set.headline != oldPresetHeadline)
        next.headline = m_set.headline;
    next.layer = 0;
    m_set = next;
    refresh();
    emitChanged();
}

void VirtualStudioWindow::create()
{
    QList<int> shots;
    for (int s = 0; s < kShots; ++s)
        if (m_shotBoxes.at(s)->isChecked())
            shots.append(s);
    // A studio needs at least one shot, so with no box ticked shot 0 is made.
    if (shots.isEmpty())
        shots = {0};
    // Outer blanks are dropped, so "  News " becomes "News", and a name of blanks alone falls back
    // to the default.
    const QString name = m_name->text().trimmed().isEmpty() ? tr("Studio") : m_name->text().trimmed();
    emit createRequested(name, m_set, camera(), keyText(), shots);
    // From here the window edits the studio it has just sent out: refresh() hides the name and the
    // create key and locks the boxes of the shots made, and later edits go out as changed().
    m_creating = false;
    m_shots = shots;
    refresh();
    setWindowTitle(tr("Virtual studio"));
}
