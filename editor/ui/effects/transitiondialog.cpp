/*
 * Lets a user build one transition by hand while a looping preview plays it, and draws the sample
 * pictures used by the preview and by lists of stills. The widgets hold the state: result() reads
 * them, with the chosen colour, into a fresh Transition, and update() hands that to the preview.
 * The preview turns its tick count into a progress and asks the shared renderer for a picture.
 * saveToMine() puts the same result in the store. Two free functions choose what to open on for a
 * clip and fit the answer to its length.
 */
#include "editor/ui/effects/transitiondialog.h"

#include "common/look.h"
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitionkinds.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/model/project.h"
#include "editor/ui/effects/effectrowwidgets.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr QSize kDrawing{480, 270};
constexpr QSize kPreviewPictures{320, 180};
constexpr int kTickMs = 40;
constexpr int kLeadTicks = 12;
constexpr int kTailTicks = 13;
constexpr uint32_t kPreviewSeed = 17;

// The position in this list is the value result() puts in Transition::ease, so the order must not
// change: 0 is linear, 3 eases in and out. The constructor must translate with the same context as
// is marked here.
const char *const kEases[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Linear"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Ease in"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Ease out"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Ease in and out"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Hold"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Overshoot"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Bounce"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Elastic"),
};

QImage canvas(QSize size, QPainter &p, QImage &img)
{
    img = QImage(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void begin(QPainter &p, const QImage &img)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Only the width sets the scale: 320 wide gives 2/3, which fills 180 of height. Other shapes
    // than 16:9 are cut off or stay transparent at the bottom.
    const double s = double(img.width()) / kDrawing.width();
    p.scale(s, s);
}

// Kinds for which the soft edge box is enabled; result() passes its value on for the others too.
bool softnessKind(const QString &k)
{
    return k == QLatin1String("wipe") || k == QLatin1String("iris") || k == QLatin1String("diamond")
        || k == QLatin1String("clock") || k == QLatin1String("barn") || k == QLatin1String("luma");
}

} // namespace

QImage samplePicture(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (img.isNull())
        return img;
    QPainter p(&img);
    begin(p, img);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(40, 110, 200));
    sky.setColorAt(1, QColor(250, 180, 120));
    p.fillRect(QRectF(0, 0, 480, 180), sky);
    QRadialGradient sun(QPointF(340, 150), 60);
    sun.setColorAt(0, QColor(255, 245, 200, 255));
    sun.setColorAt(1, QColor(255, 180, 90, 0));
    p.fillRect(QRectF(0, 0, 480, 270), sun);
    p.fillRect(QRectF(0, 180, 480, 90), QColor(40, 120, 60));
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(80, 120, 90, 70), QColor(200, 60, 50));
    QPainterPath roof;
    roof.moveTo(70, 122);
    roof.lineTo(125, 85);
    roof.lineTo(180, 122);
    p.fillPath(roof, QColor(90, 40, 30));
    return img;
}

QImage sampleTransitionPicture(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (img.isNull())
        return img;
    QPainter p(&img);
    begin(p, img);
    QLinearGradient card(0, 0, 480, 270);
    card.setColorAt(0, QColor(58, 46, 30));
    card.setColorAt(1, QColor(24, 22, 28));
    p.fillRect(QRectF(0, 0, 480, 270), card);
    const QColor brass(245, 166, 35);
    p.setPen(QPen(brass, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 474, 264));
    p.setFont(uiFont(64, 700));
    p.drawText(QRectF(0, 0, 480, 270), Qt::AlignCenter, QStringLiteral("JORV"));
    return img;
}

QImage transitionStill(const Transition &transition, QSize size, double progress, uint32_t seed)
{
    // Lists ask for many stills of one size: the two samples are drawn once per size.
    static QHash<quint64, std::pair<QImage, QImage>> samples;
    // Width in the upper 32 bits, height in the lower. The quint32 cast keeps a negative height
    // from spreading its sign over the width.
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    auto it = samples.find(key);
    if (it == samples.end())
        it = samples.insert(key, {samplePicture(size), sampleTransitionPicture(size)});
    return transitionRenderer(transition, it->first, it->second, progress, seed);
}

// -- preview --

TransitionPreview::TransitionPreview(QWidget *parent)
    : QWidget(parent),
      m_a(samplePicture(kPreviewPictures)),
      m_b(sampleTransitionPicture(kPreviewPictures)),
      m_timer(new QTimer(this))
{
    setMinimumSize(kPreviewPictures);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        ++m_tick;
        QWidget::update();
    });
    m_timer->start();
}

TransitionPreview::~TransitionPreview() = default;

void TransitionPreview::setTransition(const Transition &transition)
{
    m_transition = transition;
    // Each change is shown from the start, with its lead of plain A.
    m_tick = 0;
    QWidget::update();
}

QImage TransitionPreview::frame() const
{
    // A length of 25 gives a loop of 12 + 25 + 13 = 50 ticks, with e from -12 to 37. The clamp
    // holds the loop between 30 and 150 ticks, so 250 frames are played in 125.
    const int64_t d = std::clamp<int64_t>(m_transition.length, 5, 125);
    const int64_t e = int64_t(m_tick) % (d + kLeadTicks + kTailTicks) - kLeadTicks;
    // The half takes the middle of a tick: with d = 25, e = 0 gives 0.02, e = 24 gives 0.98, and
    // the tail from 25 on is held at 1.
    const double x = std::clamp((double(e) + 0.5) / double(d), 0.0, 1.0);
    if (e < 0)
        return m_a;
    // Nothing to render, so a plain cut: with length 0, d is 5 and B comes at e = 2, where x is
    // 0.5.
    if (m_transition.kind.isEmpty() || m_transition.length <= 0)
        return x < 0.5 ? m_a : m_b;
    return transitionRenderer(m_transition, m_a, m_b, x, kPreviewSeed);
}

void TransitionPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::deep.isValid() ? LookColors::deep : QColor(6, 7, 8));
    const QSize box = QSize(16, 9).scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
    p.fillRect(target, Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame());
}

// -- dialog --

TransitionDialog::TransitionDialog(const Transition &transition, int fps, QWidget *parent,
                                   std::shared_ptr<MyTransitionsStore> mine)
    : QDialog(parent),
      m_fps(fps < 2 ? 1 : fps),
      m_mine(std::move(mine))
{
    setWindowTitle(tr("Custom transition"));
    auto *outer = new QHBoxLayout(this);
    auto *form = new QFormLayout;
    auto *right = new QVBoxLayout;
    outer->addLayout(form, 1);
    outer->addLayout(right, 0);

    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("kind"));
    for (const QString &k : Transitions::kinds())
        m_kind->addItem(Transitions::kindNames(k), k);
    m_direction = new QComboBox;
    m_direction->setObjectName(QStringLiteral("direction"));
    m_length = new QDoubleSpinBox;
    m_length->setObjectName(QStringLiteral("length"));
    m_length->setRange(0.1, 10);
    m_length->setSingleStep(0.1);
    m_length->setDecimals(2);
    m_length->setSuffix(tr(" s"));
    m_ease = new QComboBox;
    m_ease->setObjectName(QStringLiteral("easing"));
    for (const char *e : kEases)
        m_ease->addItem(QCoreApplication::translate("editor::EffectControls", e));
    m_softness = new QSpinBox;
    m_softness->setObjectName(QStringLiteral("softness"));
    m_softness->setRange(0, 100);
    m_softness->setSuffix(QStringLiteral(" %"));
    m_colorButton = new QToolButton;
    m_colorButton->setObjectName(QStringLiteral("colour"));
    m_colorButton->setFixedSize(46, 22);
    auto *pictureRow = new QHBoxLayout;
    m_picture = new QLineEdit;
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setPlaceholderText(tr("A grey picture: dark parts change first"));
    m_browse = new QToolButton;
    m_browse->setText(QStringLiteral("..."));
    pictureRow->addWidget(m_picture, 1);
    pictureRow->addWidget(m_browse, 0);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(tr("Name for My transitions"));
    auto *save = new QPushButton(tr("Save to My transitions"));
    save->setObjectName(QStringLiteral("saveMine"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);

    form->addRow(tr("Kind"), m_kind);
    form->addRow(tr("Direction"), m_direction);
    form->addRow(tr("Length"), m_length);
    form->addRow(tr("Easing"), m_ease);
    form->addRow(tr("Soft edge"), m_softness);
    form->addRow(tr("Colour"), m_colorButton);
    form->addRow(tr("Picture"), pictureRow);
    form->addRow(tr("Name"), m_name);
    form->addRow(QString(), save);
    form->addRow(m_status);

    m_preview = new TransitionPreview;
    m_preview->setFixedSize(384, 216);
    right->addWidget(m_preview);
    right->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Use on the clip"));
    right->addWidget(buttons);

    Transition start = transition;
    // Without a kind or a length the form starts from a dissolve of m_fps frames, which is one
    // second.
    if (start.kind.isEmpty() || start.length < 1) {
        start = Transition();
        start.kind = QStringLiteral("dissolve");
        start.length = m_fps;
        start.ease = 3;
        start.softness = 10;
        start.color = QColor(0, 0, 0);
    }
    // Values go in before the signals are connected, so filling the form does not run update()
    // each time; the call at the end covers them. An unknown kind gives -1 and falls to the first.
    m_kind->setCurrentIndex(std::max(0, m_kind->findData(start.kind)));
    // Called by hand, as the kind signal is not connected yet; it fills the directions before one
    // is picked.
    refreshKind();
    // For an empty list the upper bound would be -1, below the lower one, which std::clamp does
    // not allow.
    if (m_direction->count() > 0)
        m_direction->setCurrentIndex(std::clamp(start.direction, 0, m_direction->count() - 1));
    // Two decimals are off by at most 0.005 s, under half a frame below 100 fps, so lengths within
    // the box's range come back unchanged: 40 frames at 30 fps show as 1.33, and 39.9 rounds to
    // 40.
    m_length->setValue(double(start.length) / m_fps);
    m_ease->setCurrentIndex(std::clamp(start.ease, 0, 7));
    m_softness->setValue(start.softness);
    m_color = start.color;
    m_picture->setText(start.image);
    m_name->setText(start.name);

    // Directions first: update() reads the direction box through result(), so it must already hold
    // the new kind's words.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        refreshKind();
        update();
    });
    // Inside this class update() hides QWidget::update(); a plain repaint has to be asked for by
    // its full name.
    connect(m_direction, &QComboBox::currentIndexChanged, this, &TransitionDialog::update);
    connect(m_ease, &QComboBox::currentIndexChanged, this, &TransitionDialog::update);
    connect(m_length, &QDoubleSpinBox::valueChanged, this, &TransitionDialog::update);
    connect(m_softness, &QSpinBox::valueChanged, this, &TransitionDialog::update);
    connect(m_picture, &QLineEdit::textChanged, this, &TransitionDialog::update);
    connect(m_colorButton, &QToolButton::clicked, this, &TransitionDialog::chooseColor);
    connect(m_browse, &QToolButton::clicked, this, &TransitionDialog::browsePicture);
    connect(save, &QPushButton::clicked, this, &TransitionDialog::saveToMine);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    update();
}

TransitionDialog::~TransitionDialog() = default;

void TransitionDialog::refreshKind()
{
    const QString kind = m_kind->currentData().toString();
    const QStringList words = Transitions::directionWords(kind);
    // Read before clear() resets it. The old position is kept as far as the new list goes: 3 in a
    // list of two becomes 1, and -1 becomes 0.
    const int remembered = m_direction->currentIndex();
    // Clearing and refilling would otherwise run update() halfway through; the callers run it
    // afterwards.
    const QSignalBlocker block(m_direction);
    m_direction->clear();
    m_direction->addItems(words);
    m_direction->setEnabled(!words.isEmpty());
    m_direction->setCurrentIndex(words.isEmpty() ? -1 : std::clamp(remembered, 0, int(words.size()) - 1));
    m_softness->setEnabled(softnessKind(kind));
    m_colorButton->setEnabled(kind == QLatin1String("dip") || kind == QLatin1String("lightLeak"));
    const bool luma = kind == QLatin1String("luma");
    m_picture->setEnabled(luma);
    m_browse->setEnabled(luma);
}

Transition TransitionDialog::result() const
{
    Transition t;
    t.kind = m_kind->currentData().toString();
    t.direction = std::max(0, m_direction->currentIndex());
    // Halves round up: 0.5 s at 25 fps is 12.5 and becomes 13.
    t.length = std::max<int64_t>(1, std::llround(m_length->value() * m_fps));
    t.ease = std::max(0, m_ease->currentIndex());
    t.softness = m_softness->value();
    t.color = m_color;
    // The path stays in the box when another kind is chosen, so going back to luma finds it again,
    // but only luma carries it out.
    t.image = t.kind == QLatin1String("luma") ? m_picture->text().trimmed() : QString();
    t.name = m_name->text().trimmed();
    return t;
}

// Runs after a change to the form and clears the status, since a message about an earlier save no
// longer fits. The name box is not connected, so typing a name leaves preview and message alone.
void TransitionDialog::update()
{
    m_colorButton->setStyleSheet(colorSwatchStyle(m_color));
    m_preview->setTransition(result());
    m_status->clear();
}

void TransitionDialog::chooseColor()
{
    const QColor c = QColorDialog::getColor(m_color, this, tr("Colour"));
    if (!c.isValid())
        return;
    m_color = c;
    update();
}

void TransitionDialog::browsePicture()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Picture"), QDir::currentPath(),
                                                      tr("Pictures (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
    // Cancel gives an empty path and keeps the old text; a new text reaches update() through
    // textChanged.
    if (!path.isEmpty())
        m_picture->setText(path);
}

bool TransitionDialog::saveToMine()
{
    Transition t = result();
    if (t.name.isEmpty()) {
        // Only kind and direction are set, so the name is made from these. It is written to the
        // name box before the store is tried and stays there if saving fails.
        Transition plain;
        plain.kind = t.kind;
        plain.direction = t.direction;
        t.name = Transitions::displayName(plain);
        const QSignalBlocker block(m_name);
        m_name->setText(t.name);
    }
    QString why;
    if (!m_mine) {
        m_status->setText(tr("My transitions cannot be reached in this window."));
        return false;
    }
    if (!m_mine->add(t.name, t, &why)) {
        m_status->setText(why.isEmpty() ? m_mine->error() : why);
        return false;
    }
    QString text = tr("Saved to My transitions: %1").arg(t.name);
    // A file that could not be read was kept aside: say where it went.
    if (const QString aside = m_mine->error(); !aside.isEmpty())
        text += QLatin1Char('\n') + aside;
    m_status->setText(text);
    return true;
}

QString TransitionDialog::statusText() const
{
    return m_status->text();
}

Transition transitionToEdit(const Clip &clip, int32_t fps)
{
    if (clip.transition.isSet())
        return clip.transition;
    // 30 frames at 25 fps give 15, 200 give 25, and a single frame gives 1. With kind and length
    // set, the dialog skips its own default, so easing and softness are those of a plain
    // Transition.
    Transition start;
    start.kind = QStringLiteral("dissolve");
    start.length = std::max<int64_t>(1, std::min<int64_t>(clip.length / 2, fps));
    return start;
}

Transition transitionForClip(Transition made, const Clip &clip)
{
    // The inner max keeps the upper bound at 1 or more for an empty clip, as std::clamp needs. 40
    // frames on a clip of 30 become 30.
    made.length = std::clamp<int64_t>(made.length, 1, std::max<int64_t>(clip.length, 1));
    return made;
}

} // namespace editor
