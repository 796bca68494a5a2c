/*
 * Lets the operator place mixer channels in a 5.1 or 7.1 sound field, and keeps the format, the
 * placings and the listening card in the settings. A drag in the field or a move of a slider or
 * the speaker list ends in applyControls, which builds one pan and hands it to setPan; that stores
 * it, passes it to the audio engine and shows it again. m_updating marks the times when code and
 * not the operator moves the controls, so that showing a pan does not store one. Levels run the
 * other way, from takeLevels to the speaker bars. The callbacks isBusy, channels and
 * outputsChanged are tested before use and may stay unset.
 */
#include "studio/ui/sound/surroundwindow.h"

#include "common/look.h"
#include "common/namelist.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"

#include <QAudioDevice>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These keys are both written and read back here, so a changed key would leave the operator's
// stored choice unread.
const QString kFormatKey = QStringLiteral("surround/format");
const QString kPansKey = QStringLiteral("surround/pans");
const QString kRecordKey = QStringLiteral("surround/record");
const QString kMonitorKey = QStringLiteral("surround/monitor");
// The share of its height a bar keeps at each call of take, about 1.7 dB down: a bar at 1.0 stands
// at 0.82 after one quiet tick and at 0.67 after two.
constexpr float kMeterFall = 0.82f;
constexpr int kDevicePollMs = 1000;
// The room in pixels around the circle. The speaker boxes sit on its edge and reach 15 outwards,
// and the word "Screen" starts 34 above it, so a smaller margin would cut them off.
constexpr double kFieldMargin = 36;
const QColor kRed(0xe8, 0x20, 0x2e);
const QColor kAmber(0xf5, 0xa6, 0x23);
const QColor kGreen(0x14, 0xc8, 0x5a);

QColor token(const char *name)
{
    return QColor(lookTokenValue(QLatin1String(name)));
}

// The layout to draw and to name speakers by. In stereo (0) there is none, so the 5.1 one stands
// in and the field and speaker list are not empty: 0 gives 6, 8 stays 8.
int layoutOf(int channels)
{
    return isSurroundChannelCount(channels) ? channels : 6;
}

} // namespace

PanField::PanField(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("surroundField"));
    setMinimumSize(220, 220);
    setToolTip(tr("Drag the dot: at the edge the sound comes from that side, in the middle from every speaker"));
}

PanField::~PanField() = default;

void PanField::setLayoutChannels(int channels)
{
    m_layout = channels;
    update();
}

void PanField::setPan(const SurroundPan &pan)
{
    m_pan = pan;
    update();
}

void PanField::setActive(bool on)
{
    m_active = on;
    update();
}

// At the minimum size of 220 by 220 this is 110 - 36 = 74 pixels.
double PanField::radius() const
{
    return std::min(width(), height()) * 0.5 - kFieldMargin;
}

// Turns a point of the widget into a place in the unit circle, with x to the right and y towards
// the screen. With a radius of 74 and the centre at (110, 110), the point (147, 110) becomes x
// 0.5, y 0.
void PanField::setFromPoint(const QPointF &point)
{
    if (!m_active)
        return;
    const QPointF c = QRectF(rect()).center();
    // Keeps the divisor positive should the widget ever be no larger than its margins.
    const double r = std::max(1.0, radius());
    double x = (point.x() - c.x()) / r;
    // Widget y grows downwards and the pan's y grows towards the screen, hence the minus.
    double y = -(point.y() - c.y()) / r;
    const double d = std::hypot(x, y);
    // Outside the circle the dot stays on the edge in the direction of the mouse: (3, 4) has
    // length 5 and becomes (0.6, 0.8).
    if (d > 1) {
        x /= d;
        y /= d;
    }
    m_pan.x = x;
    m_pan.y = y;
    // Dragging takes the channel off a single speaker; -1 means placed freely.
    m_pan.s = -1;
    update();
    emit moved(x, y);
}

// A press moves the dot at once, so it need not be hit exactly before dragging.
void PanField::mousePressEvent(QMouseEvent *event)
{
    setFromPoint(event->position());
}

void PanField::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        setFromPoint(event->position());
}

// Draws the circle and the speakers first and the channel's dot last, so that the dot lies on top
// where they meet.
void PanField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = radius();
    p.setPen(QPen(LookColors::line, 1));
    p.setBrush(LookColors::deep);
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r / 2, r / 2);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.setPen(LookColors::muted);
    p.drawText(QRectF(c.x() - 80, c.y() - r - 34, 160, 16), Qt::AlignCenter, tr("Screen"));

    const int n = layoutOf(m_layout);
    const QStringList names = surroundChannelNames(n);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    p.setFont(small);
    for (int i = 0; i < n; ++i) {
        const double angle = surroundSpeakerAngle(n, i);
        QPointF centre;
        // A speaker without a direction has no place on the circle, so its box goes inside, a
        // little right of the middle and towards the screen.
        if (std::isnan(angle)) {
            centre = QPointF(c.x() + 0.22 * r, c.y() - 0.62 * r);
        } else {
            // Angles run clockwise from the screen, so sine gives x and cosine gives y: 30 degrees
            // lies at half the radius to the right and 0.87 of it up.
            const double t = angle * M_PI / 180.0;
            centre = QPointF(c.x() + std::sin(t) * r, c.y() - std::cos(t) * r);
        }
        const QRectF box(centre.x() - 15, centre.y() - 9, 30, 18);
        const bool pinned = i == m_pan.s;
        p.setPen(QPen(pinned ? LookColors::brass : LookColors::line, 1.5));
        p.setBrush(pinned ? LookColors::brass.darker(160) : LookColors::raised);
        p.drawRoundedRect(box, 3, 3);
        p.setPen(pinned ? LookColors::text : LookColors::muted);
        p.drawText(box, Qt::AlignCenter, names.value(i));
    }
    // A channel pinned to one speaker is shown by that speaker's highlighted box, and an inactive
    // field has no channel to show; neither gets a dot.
    if (!m_active || m_pan.s != -1)
        return;
    const QPointF dot(c.x() + m_pan.x * r, c.y() - m_pan.y * r);
    // The two side dots keep the main dot's distance from the middle and are turned by the width
    // to either side. At the front edge (0, 1) with width 30 they lie at -30 and 30 degrees; in
    // the exact middle the distance is 0 and all three fall together.
    const double dist = std::min(std::hypot(m_pan.x, m_pan.y), 1.0);
    const double phi = std::atan2(m_pan.x, m_pan.y);
    for (int j : {-1, 1}) {
        const double a = phi + j * m_pan.w * M_PI / 180.0;
        const QPointF side(c.x() + std::sin(a) * r * dist, c.y() - std::cos(a) * r * dist);
        p.setPen(QPen(LookColors::brass, 1, Qt::DashLine));
        p.drawLine(dot, side);
        p.setPen(Qt::NoPen);
        p.setBrush(LookColors::brass.darker(130));
        p.drawEllipse(side, 4, 4);
    }
    p.setPen(QPen(LookColors::ink, 2));
    p.setBrush(LookColors::brass);
    p.drawEllipse(dot, 8, 8);
}

SpeakerMeters::SpeakerMeters(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("surroundMeters"));
    setMinimumHeight(120);
}

SpeakerMeters::~SpeakerMeters() = default;

// The old levels are dropped because the same index may mean another speaker in the new layout.
void SpeakerMeters::setCount(int count)
{
    m_count = count;
    m_levels.fill(0);
    update();
}

// A louder level shows at once and a quieter one lets the bar sink by kMeterFall. The caller's
// array must hold a value for each entry of m_levels, also those beyond the speakers shown.
void SpeakerMeters::take(const float levels[8])
{
    for (size_t i = 0; i < m_levels.size(); ++i)
        m_levels[i] = std::max(levels[i], m_levels[i] * kMeterFall);
    update();
}

void SpeakerMeters::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::deep);
    // Returning here also keeps a count of 0 out of the division below.
    if (!isSurroundChannelCount(m_count)) {
        p.setPen(LookColors::muted);
        p.drawText(rect(), Qt::AlignCenter, tr("Stereo only. Choose 5.1 or 7.1 to mix in surround."));
        return;
    }
    const double d = double(width()) / m_count;
    const QStringList names = surroundChannelNames(m_count);
    for (int i = 0; i < m_count; ++i) {
        const QRectF bar(0.3 * d + i * d, 6, 0.4 * d, height() - 26);
        p.fillRect(bar, LookColors::raised);
        // The bar shows -60 to 0 dB, and silence takes -60 because the logarithm of 0 has no
        // finite value. A level of 0.5 is about -6 dB: the bar fills 0.9 of its height, in amber
        // since that is above -9.
        const float level = m_levels[size_t(i)];
        const double db = level > 0 ? 20.0 * std::log10(level) : -60.0;
        const double f = std::clamp((db + 60) / 60, 0.0, 1.0);
        p.fillRect(QRectF(bar.left(), bar.bottom() - f * bar.height(), bar.width(), f * bar.height()),
                   db > -1       ? kRed
                       : db > -9 ? kAmber
                                 : kGreen);
        p.setPen(LookColors::text);
        p.drawText(QRectF(i * d, height() - 18, d, 16), Qt::AlignCenter, names.value(i));
    }
}

SurroundWindow::SurroundWindow(Database *database, AudioCapture *audio, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_audio(audio)
{
    setObjectName(QStringLiteral("surroundWindow"));
    setWindowTitle(tr("JORV Surround Audio"));
    resize(760, 560);
    auto *box = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *formatRow = new QHBoxLayout;
    m_formats = new QButtonGroup(this);
    m_formats->setExclusive(true);
    for (const auto &[text, id] :
         {std::pair{tr("Stereo"), 0}, std::pair{QStringLiteral("5.1"), 6}, std::pair{QStringLiteral("7.1"), 8}}) {
        auto *b = new QPushButton(text);
        b->setObjectName(QStringLiteral("surroundFormat%1").arg(id));
        b->setCheckable(true);
        b->setMinimumWidth(80);
        m_formats->addButton(b, id);
        formatRow->addWidget(b);
    }
    auto *later = new QLabel(tr("7.1.4: later"));
    later->setStyleSheet(fillLookTokens(QStringLiteral("color: @muted;")));
    formatRow->addWidget(later);
    formatRow->addStretch();
    form->addRow(tr("Format"), formatRow);
    m_record = new QCheckBox(tr("Record in surround (program and ISO program, and a surround WAV in multitrack)"));
    m_record->setObjectName(QStringLiteral("surroundRecord"));
    form->addRow(QString(), m_record);
    auto *listenRow = new QHBoxLayout;
    m_devices = new QComboBox;
    keepNamesShort(m_devices);
    m_devices->setObjectName(QStringLiteral("surroundDevice"));
    listenRow->addWidget(m_devices, 1);
    m_listen = new QPushButton(tr("Listen"));
    m_listen->setObjectName(QStringLiteral("surroundListen"));
    m_listen->setCheckable(true);
    m_listen->setToolTip(tr("Plays the surround mix on this sound card, each speaker on its own output"));
    listenRow->addWidget(m_listen);
    form->addRow(tr("Listen on"), listenRow);
    box->addLayout(form);

    m_meters = new SpeakerMeters;
    box->addWidget(m_meters);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Mixer channels")));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("surroundChannels"));
    m_list->setMinimumWidth(200);
    left->addWidget(m_list, 1);
    m_assign = new QPushButton(tr("Device channels to speakers"));
    m_assign->setObjectName(QStringLiteral("surroundAssign"));
    m_assign->setToolTip(tr("For a multichannel sound card split into its channels in the mixer: channel 1 to L, 2 "
                            "to R, 3 to C, 4 to LFE and so on"));
    left->addWidget(m_assign);
    columns->addLayout(left);
    auto *right = new QVBoxLayout;
    m_title = new QLabel;
    m_title->setFont(uiFont(13, 600));
    right->addWidget(m_title);
    m_field = new PanField;
    right->addWidget(m_field, 1);
    auto *controls = new QFormLayout;
    m_width = new QSlider(Qt::Horizontal);
    m_width->setObjectName(QStringLiteral("surroundWidth"));
    m_width->setRange(0, 180);
    m_width->setToolTip(tr("How far apart the left and right of the channel are, in degrees each side. 0: one "
                           "point; 30: as the front speakers"));
    controls->addRow(tr("Width"), m_width);
    m_lfe = new QSlider(Qt::Horizontal);
    m_lfe->setObjectName(QStringLiteral("surroundLfe"));
    m_lfe->setRange(0, 100);
    m_lfe->setToolTip(tr("How much of the channel also goes to the subwoofer (only its low end, under 120 Hz)"));
    controls->addRow(tr("Subwoofer"), m_lfe);
    auto *speakerRow = new QHBoxLayout;
    m_speaker = new QComboBox;
    m_speaker->setObjectName(QStringLiteral("surroundSpeaker"));
    speakerRow->addWidget(m_speaker, 1);
    m_front = new QPushButton(tr("Front"));
    m_front->setToolTip(tr("Back to the front speakers, as in stereo"));
    speakerRow->addWidget(m_front);
    controls->addRow(tr("Speaker"), speakerRow);
    right->addLayout(controls);
    columns->addLayout(right, 1);
    box->addLayout(columns, 1);
    m_explain = new QLabel;
    m_explain->setWordWrap(true);
    m_explain->setStyleSheet(fillLookTokens(QStringLiteral("color: @muted;")));
    box->addWidget(m_explain);

    // idClicked comes from a click and not from setChecked, so neither putting the old key back
    // nor showFormat leads here again.
    connect(m_formats, &QButtonGroup::idClicked, this, [this](int id) {
        // Refused, the format in force stays chosen and the reason stays in view.
        if (!setFormat(id))
            if (QAbstractButton *b = m_formats->button(m_format))
                b->setChecked(true);
    });
    // loadSettings also sets this box; the guard keeps that from being stored and announced as the
    // operator's choice.
    connect(m_record, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        if (m_database)
            m_database->setSetting(kRecordKey, on);
        emit recordChanged(on);
    });
    // toggled also fires when code changes the key, which setFormat and setListening rely on to
    // stop or start the monitor.
    connect(m_listen, &QPushButton::toggled, this, &SurroundWindow::listen);
    // activated does not fire when fillDevices selects a row, so a refreshed list leaves the
    // stored card as it was. While listening, a new choice restarts the monitor on that card.
    connect(m_devices, &QComboBox::activated, this, [this](int index) {
        if (m_database)
            m_database->setSetting(kMonitorKey, m_devices->itemData(index).toString());
        if (m_listen->isChecked())
            listen(true);
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &SurroundWindow::showChannel);
    // valueChanged also fires when showPan sets the sliders; applyControls turns those calls away
    // by m_updating.
    connect(m_width, &QSlider::valueChanged, this, &SurroundWindow::applyControls);
    connect(m_lfe, &QSlider::valueChanged, this, &SurroundWindow::applyControls);
    connect(m_speaker, &QComboBox::activated, this, &SurroundWindow::applyControls);
    // Row 0 carries -1, placed freely. Without this step applyControls would read the speaker
    // still chosen in the list and pin the channel there again, undoing the drag.
    connect(m_field, &PanField::moved, this, [this] {
        if (m_updating)
            return;
        {
            const QSignalBlocker block(m_speaker);
            m_speaker->setCurrentIndex(0);
        }
        applyControls();
    });
    connect(m_front, &QPushButton::clicked, this, [this] {
        if (!m_selected.isEmpty())
            setPan(m_selected, SurroundPan());
    });
    connect(m_assign, &QPushButton::clicked, this, [this] {
        const int n = assignDeviceChannels();
        m_explain->setText(n == 0 ? tr("No split device channels. In the mixer, add the sound card and split it "
                                       "into its channels first.")
                                  : tr("%n device channel(s) sent to their speakers.", nullptr, n));
    });
    // A sound card plugged in or out is offered at once. Not every backend
    // reports the change, so the list is also compared while the window shows.
    auto *devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::audioOutputsChanged, this, &SurroundWindow::fillDevices);
    // Made here but started in showEvent and stopped in hideEvent, so a hidden window does no
    // polling.
    m_devicePoll = new QTimer(this);
    m_devicePoll->setInterval(kDevicePollMs);
    connect(m_devicePoll, &QTimer::timeout, this, &SurroundWindow::fillDevices);
    connect(m_devicePoll, &QTimer::timeout, this, &SurroundWindow::refreshFormatKeys);

    // Both calls fill widgets and read their state, so they come after all of them are made.
    fillDevices();
    loadSettings();
}

SurroundWindow::~SurroundWindow() = default;

// Fills the list and the keys at once, as the first tick of the poll comes a second later.
void SurroundWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fillDevices();
    refreshFormatKeys();
    m_devicePoll->start();
}

void SurroundWindow::hideEvent(QHideEvent *event)
{
    m_devicePoll->stop();
    QDialog::hideEvent(event);
}

void SurroundWindow::fillDevices()
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    QStringList ids;
    for (const QAudioDevice &d : outputs)
        ids.append(QString::fromUtf8(d.id()));
    // The poll mostly finds the same cards; leaving here spares the combo box a rebuild, which
    // could disturb an operator who has it open.
    if (ids == deviceIds() && m_devices->count() == outputs.size() && !ids.isEmpty())
        return;
    // A rebuild keeps the card now selected; an empty combo box, as at the first fill, takes the
    // stored one.
    const QString current = m_devices->count() ? m_devices->currentData().toString()
                                               : (m_database ? m_database->setting(kMonitorKey).toString() : QString());
    const QSignalBlocker block(m_devices);
    m_devices->clear();
    for (const QAudioDevice &d : outputs)
        m_devices->addItem(QStringLiteral("%1 (%2 ch)").arg(d.description()).arg(deviceChannels(d)),
                           QString::fromUtf8(d.id()));
    // Looked up by id, since a card plugged in or out shifts the rows. If the card is gone, the
    // first row stays selected.
    const int index = m_devices->findData(current);
    if (index >= 0)
        m_devices->setCurrentIndex(index);
}

QStringList SurroundWindow::deviceIds() const
{
    QStringList ids;
    for (int i = 0; i < m_devices->count(); ++i)
        ids.append(m_devices->itemData(i).toString());
    return ids;
}

// Chooses a card as the operator would: setCurrentIndex alone does not emit activated, so it is
// emitted by hand to store the card and restart a running monitor. An unknown id changes nothing.
void SurroundWindow::chooseDevice(const QString &deviceId)
{
    const int index = m_devices->findData(deviceId);
    if (index < 0)
        return;
    m_devices->setCurrentIndex(index);
    emit m_devices->activated(index);
}

QString SurroundWindow::explanation() const
{
    return m_explain->text();
}

bool SurroundWindow::listening() const
{
    return m_listen->isChecked();
}

// listen runs inside setChecked and releases the key again when the monitor cannot start, so
// comparing afterwards tells whether the wish was met.
bool SurroundWindow::setListening(bool on)
{
    m_listen->setChecked(on);
    return m_listen->isChecked() == on;
}

// The box keeps its tick in stereo, where it is greyed, so the format has to be asked too.
bool SurroundWindow::recordsSurround() const
{
    return isSurroundChannelCount(m_format) && m_record->isChecked();
}

// Takes 6 or 8 and treats any other count as stereo, so 2 becomes 0. Returns false when the format
// has to stay as it is.
bool SurroundWindow::setFormat(int channels)
{
    const int f = isSurroundChannelCount(channels) ? channels : 0;
    // Tested before isBusy, so choosing the format in force succeeds on air as well.
    if (f == m_format)
        return true;
    if (isBusy && isBusy()) {
        m_explain->setText(busyText());
        return false;
    }
    // Releasing the key stops the monitor through listen while the old layout is still set; the
    // operator starts it again for the new one.
    if (m_listen->isChecked())
        m_listen->setChecked(false);
    m_format = f;
    if (m_audio)
        m_audio->setSurroundLayout(f);
    if (m_database)
        m_database->setSetting(kFormatKey, f);
    showFormat();
    showChannel();
    // Comes last, so that whoever receives it finds the engine, the settings and the window
    // already on the new format.
    emit formatChanged(f);
    return true;
}

QString SurroundWindow::busyText()
{
    return tr("The sound format cannot change on air or while recording. Stop first, then choose it.");
}

// Called by the poll, as isBusy has to be asked and announces nothing. The keys may thus lag by up
// to a second, which is why setFormat asks again.
void SurroundWindow::refreshFormatKeys()
{
    // On air or recording, the other formats are greyed, with the reason as their tip.
    const bool busy = isBusy && isBusy();
    for (QAbstractButton *b : m_formats->buttons()) {
        const bool chosen = m_formats->id(b) == m_format;
        b->setEnabled(chosen || !busy);
        b->setToolTip(busy && !chosen ? busyText() : QString());
    }
}

// Brings the widgets that depend on the format in line with m_format. The channel's own controls
// follow in showChannel, which has to run afterwards.
void SurroundWindow::showFormat()
{
    if (QAbstractButton *b = m_formats->button(m_format))
        b->setChecked(true);
    m_meters->setCount(m_format);
    m_field->setLayoutChannels(m_format);
    const bool surround = isSurroundChannelCount(m_format);
    m_record->setEnabled(surround);
    m_listen->setEnabled(surround);
    m_assign->setEnabled(surround);
    {
        const QSignalBlocker block(m_speaker);
        // The rows differ between layouts, so the old row is kept as far as it exists: row 8 of a
        // list of nine becomes row 6 in one of seven. showChannel then selects the row the
        // channel's pan asks for.
        const int previous = std::max(0, m_speaker->currentIndex());
        m_speaker->clear();
        m_speaker->addItem(tr("Placed freely"), -1);
        const QStringList names = surroundChannelNames(layoutOf(m_format));
        for (int i = 0; i < names.size(); ++i)
            m_speaker->addItem(tr("Only %1").arg(names[i]), i);
        m_speaker->setCurrentIndex(std::min(previous, m_speaker->count() - 1));
    }
    m_explain->setText(surround ? tr("Destinations get surround only where Surround sound is on in the Live window; "
                                     "the others keep stereo.")
                                : tr("Stereo: the air is mixed in stereo as before. In 5.1 or 7.1 the stereo mix "
                                     "stays the same for every stereo destination."));
}

// Each setValue may emit valueChanged while the other controls still show the old pan; without
// m_updating, applyControls would store a mixture of both. The flag's former value is put back
// because showChannel calls this with it already set.
void SurroundWindow::showPan(const SurroundPan &pan)
{
    const bool was = m_updating;
    m_updating = true;
    m_field->setPan(pan);
    m_width->setValue(int(pan.w));
    // Rounded, as a share such as 0.29 times 100 can come out just under 29 and would lose a step
    // if cut off.
    m_lfe->setValue(int(std::lround(pan.l * 100)));
    // A speaker that the present list does not have falls back to row 0, placed freely; the stored
    // pan stays as it is.
    m_speaker->setCurrentIndex(std::max(0, m_speaker->findData(pan.s)));
    m_updating = was;
}

// Takes the selection from the list into m_selected and shows that channel. A channel without a
// stored pan gets the default one, and with no channel or in stereo the controls are disabled.
void SurroundWindow::showChannel()
{
    QListWidgetItem *item = m_list->currentItem();
    m_selected = item ? item->data(Qt::UserRole).toString() : QString();
    m_updating = true;
    m_title->setText(item ? item->text() : tr("No channel"));
    showPan(m_pans.value(m_selected));
    m_updating = false;
    const bool on = !m_selected.isEmpty() && isSurroundChannelCount(m_format);
    m_front->setEnabled(on && !(m_pans.value(m_selected) == SurroundPan()));
    m_field->setActive(on);
    m_field->setEnabled(on);
    m_width->setEnabled(on);
    m_lfe->setEnabled(on);
    m_speaker->setEnabled(on);
}

// The one way to change a pan while the window is in use. The channel need not be the selected
// one: assignDeviceChannels sets others, and then the controls are left alone.
void SurroundWindow::setPan(const QString &channelId, const SurroundPan &pan)
{
    m_pans.insert(channelId, pan);
    if (m_audio)
        m_audio->setSurroundPan(channelId, pan);
    savePans();
    if (channelId == m_selected) {
        showPan(pan);
        // Front on a channel already at the front would change nothing.
        m_front->setEnabled(isSurroundChannelCount(m_format) && !(pan == SurroundPan()));
    }
}

// Builds the whole pan anew from the controls. The place in the field is kept even when a speaker
// is pinned, so going back to placed freely finds the dot where it was.
void SurroundWindow::applyControls()
{
    if (m_updating || m_selected.isEmpty())
        return;
    SurroundPan pan;
    pan.x = m_field->pan().x;
    pan.y = m_field->pan().y;
    pan.w = m_width->value();
    pan.l = m_lfe->value() / 100.0;
    pan.s = m_speaker->currentData().toInt();
    setPan(m_selected, pan);
}

// Writes all pans as one JSON object by channel id. Those equal to the default are left out, as a
// missing entry reads back as the default; a channel put back to the front so drops out of the
// settings.
void SurroundWindow::savePans()
{
    if (!m_database)
        return;
    QJsonObject object;
    const SurroundPan plain;
    for (auto it = m_pans.cbegin(); it != m_pans.cend(); ++it)
        if (!(it.value() == plain))
            object.insert(it.key(), it.value().toJson());
    m_database->setSetting(kPansKey, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// Fills the pans directly and not through setPan, which would write the settings again for each
// one read. Missing or unreadable JSON gives an empty object and so no pans.
void SurroundWindow::loadSettings()
{
    m_updating = true;
    m_pans.clear();
    if (m_database) {
        const QJsonObject object = QJsonDocument::fromJson(m_database->setting(kPansKey).toString().toUtf8()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const SurroundPan pan = SurroundPan::fromJson(it.value().toObject());
            m_pans.insert(it.key(), pan);
            if (m_audio)
                m_audio->setSurroundPan(it.key(), pan);
        }
        const int stored = m_database->setting(kFormatKey, 0).toInt();
        // A stored count that is no surround layout is taken as stereo.
        m_format = isSurroundChannelCount(stored) ? stored : 0;
        m_record->setChecked(m_database->setting(kRecordKey, false).toBool());
    }
    if (m_audio)
        m_audio->setSurroundLayout(m_format);
    m_updating = false;
    // The format goes first, since setChannels ends in showChannel, which enables the controls by
    // m_format.
    showFormat();
    setChannels();
}

// Rebuilds the list from the channels callback and keeps the selected channel if it is still
// there, else takes the first row.
void SurroundWindow::setChannels()
{
    if (!channels) {
        showChannel();
        return;
    }
    {
        // Without the blocker, clearing the list would call showChannel, which empties m_selected
        // before the loop can compare with it. The one call at the end takes its place.
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (const auto &c : channels()) {
            auto *item = new QListWidgetItem(c.second);
            item->setData(Qt::UserRole, c.first);
            m_list->addItem(item);
            if (c.first == m_selected)
                m_list->setCurrentItem(item);
        }
        if (!m_list->currentItem() && m_list->count())
            m_list->setCurrentRow(0);
    }
    showChannel();
}

// The change of row leads to showChannel by the list's signal; an id not in the list leaves the
// selection alone.
void SurroundWindow::selectChannel(const QString &channelId)
{
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == channelId)
            m_list->setCurrentRow(i);
}

// Pins split device channels to the speaker of the same number and returns how many were pinned, 0
// in stereo.
int SurroundWindow::assignDeviceChannels()
{
    if (!isSurroundChannelCount(m_format) || !channels)
        return 0;
    // The last number is the channel on the card, counted from 1: "input:3:2" gives 2 and goes to
    // speaker index 1, while "input:3" is not split and is passed over.
    static const QRegularExpression split(QStringLiteral("^input:\\d+:(\\d+)$"));
    int pinned = 0;
    for (const auto &c : channels()) {
        const QRegularExpressionMatch m = split.match(c.first);
        if (!m.hasMatch())
            continue;
        const int k = m.captured(1).toInt();
        // Channels beyond the layout keep their pan: channel 7 is skipped in 5.1 and pinned in
        // 7.1.
        if (k < 1 || k > m_format)
            continue;
        // Starts from the pan the channel has, so its width, subwoofer share and free place
        // survive the pinning.
        SurroundPan pan = m_pans.value(c.first);
        pan.s = k - 1;
        setPan(c.first, pan);
        ++pinned;
    }
    showChannel();
    return pinned;
}

void SurroundWindow::takeLevels(const float levels[8])
{
    if (!isVisible())
        return;
    m_meters->take(levels);
}

// Stops the monitor before anything else, so a call while it plays is a restart, as when another
// card is chosen.
void SurroundWindow::listen(bool on)
{
    if (m_audio)
        m_audio->stopSurroundMonitor();
    if (on) {
        // Stands as the reason when there is no audio engine to give another.
        QString why = tr("The sound card is not connected.");
        if (!m_audio || !m_audio->startSurroundMonitor(m_devices->currentData().toString(), &why)) {
            m_explain->setText(why);
            // Blocked so that releasing the key does not call listen again from within itself.
            const QSignalBlocker block(m_listen);
            m_listen->setChecked(false);
        }
    }
    // Told after a failed start too, since a monitor that played before has been stopped by then.
    if (outputsChanged)
        outputsChanged();
}
