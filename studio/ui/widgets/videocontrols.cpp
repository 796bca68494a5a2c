/*
 * Lets the user run one video of the hub with keys, a seek slider and a repeat box, and shows how
 * far it has played. Input goes straight to the hub; the lit keys, the handle and the times follow
 * when refresh() reads the state back, on a timer, on showing and on a change of video. The
 * capture id is asked for at each use, so another video needs no new wiring.
 */
#include "studio/ui/widgets/videocontrols.h"

#include "common/look.h"
#include "studio/sources/capturehub.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Parts of a second are cut off. 3,725,000 ms is 3725 s and 62 minutes; 62 % 60 and 3725 - 3720
// give "02:05", and the full hour in front makes it "1:02:05".
QString videoTime(qint64 ms)
{
    const qint64 s = std::max<qint64>(0, ms) / 1000;
    const qint64 m = s / 60;
    const QString mmss =
        QStringLiteral("%1:%2").arg(m % 60, 2, 10, QLatin1Char('0')).arg(s - 60 * m, 2, 10, QLatin1Char('0'));
    return m < 60 ? mmss : QStringLiteral("%1:%2").arg(m / 60).arg(mmss);
}

// The buttons and the slider must exist before this call, and `id` before the first signal. The
// lambdas keep `this`, so the struct has to stay at its address until `owner` is gone, which ends
// the connections.
void VideoTransport::wire(QObject *owner, const std::function<void()> &moved)
{
    slider->setSingleStep(1000);
    slider->setPageStep(5000);
    slider->setTracking(false);
    QObject::connect(play, &QPushButton::clicked, owner, [this] {
        if (hub)
            hub->playVideo(id());
    });
    QObject::connect(pause, &QPushButton::clicked, owner, [this] {
        if (hub)
            hub->pauseVideo(id());
    });
    QObject::connect(stop, &QPushButton::clicked, owner, [this] {
        if (hub)
            hub->stopVideo(id());
    });
    // Without tracking a drag seeks on release only; clicks, keys and the
    // wheel change the value at once.
    QObject::connect(slider, &QSlider::valueChanged, owner, [this](int ms) {
        const QString video = id();
        if (hub && !video.isEmpty())
            hub->seekVideo(video, ms);
    });
    QObject::connect(slider, &QSlider::sliderMoved, owner, moved);
}

VideoPlayState VideoTransport::state() const
{
    VideoPlayState s;
    // Stands when there is no hub or no id: Auto repeat then shows ticked.
    s.loop = true;
    const QString video = id();
    if (hub && !video.isEmpty())
        s = hub->videoState(video);
    return s;
}

void VideoTransport::show(const VideoPlayState &s, bool bold)
{
    const QString weight = bold ? QStringLiteral(" font-weight: bold;") : QString();
    play->setStyleSheet(s.playing ? QStringLiteral("background-color: #1f8a4c; color: white;") + weight : QString());
    pause->setStyleSheet(s.present && !s.playing && s.position > 0
                             ? QStringLiteral("background-color: #b58900; color: black;") + weight
                             : QString());
    // Left alone while held, or each refresh would pull the handle from under the mouse. The
    // blocker keeps valueChanged from turning the position just read into a seek. The range goes
    // first, because setValue() clamps to it.
    if (!slider->isSliderDown()) {
        const QSignalBlocker block(slider);
        slider->setRange(0, int(s.duration));
        slider->setValue(int(s.position));
    }
}

qint64 VideoTransport::shownPosition(const VideoPlayState &s) const
{
    // With tracking off, value() keeps the old position during a drag, while sliderPosition()
    // follows the hand.
    return slider->isSliderDown() ? slider->sliderPosition() : s.position;
}

VideoControls::VideoControls(CaptureHub *hub, QWidget *parent)
    : QWidget(parent),
      m_hub(hub)
{
    setObjectName(QStringLiteral("videoControls"));
    auto button = [this](const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setFixedSize(86, 36);
        b->setAutoDefault(false);
        return b;
    };
    m_transport.hub = hub;
    m_transport.id = [this] { return m_id; };
    m_transport.play = button(QStringLiteral("\u25B6 ") + tr("Play"));
    m_transport.pause = button(QStringLiteral("\u2016 ") + tr("Pause"));
    m_transport.stop = button(QStringLiteral("\u25A0 ") + tr("Stop"));
    m_repeat = new QCheckBox(tr("Auto repeat"), this);
    m_transport.slider = new QSlider(Qt::Horizontal, this);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("videoTime"));
    m_time->setFont(uiFont(13, 700));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for hours in all three times, so that the slider beside the label keeps its length as
    // the digits change.
    const QString widest =
        tr("%1 / %2   left %3").arg(QStringLiteral("0:00:00"), QStringLiteral("0:00:00"), QStringLiteral("0:00:00"));
    m_time->setMinimumWidth(QFontMetrics(m_time->font()).horizontalAdvance(widest) + 8);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_transport.play);
    top->addWidget(m_transport.pause);
    top->addWidget(m_transport.stop);
    top->addSpacing(10);
    top->addWidget(m_repeat);
    top->addStretch(1);
    column->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(m_transport.slider, 1);
    bottom->addWidget(m_time);
    column->addLayout(bottom);

    m_transport.wire(this, [this] { m_time->setText(timeText()); });
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) {
        if (m_hub)
            m_hub->setVideoLoop(m_id, on);
    });

    auto *timer = new QTimer(this);
    timer->setInterval(kRefreshMs);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible() || m_id.isEmpty())
            refresh();
    });
    timer->start();
    refresh();
}

void VideoControls::setVideo(const QString &captureId)
{
    m_id = captureId;
    refresh();
}

QString VideoControls::timeText() const
{
    const VideoPlayState s = m_transport.state();
    if (!s.present)
        return tr("Not running");
    const qint64 at = m_transport.shownPosition(s);
    // At 65,000 of 200,000 ms this reads "01:05 / 03:20   left 02:15".
    return tr("%1 / %2   left %3").arg(videoTime(at), videoTime(s.duration), videoTime(s.duration - at));
}

void VideoControls::refresh()
{
    const VideoPlayState s = m_transport.state();
    for (QWidget *w : {static_cast<QWidget *>(m_transport.play), static_cast<QWidget *>(m_transport.pause),
                       static_cast<QWidget *>(m_transport.stop), static_cast<QWidget *>(m_transport.slider)})
        w->setEnabled(s.present);
    {
        // toggled() fires for setChecked() too; unblocked, showing the state would write it back
        // to the hub.
        const QSignalBlocker block(m_repeat);
        m_repeat->setChecked(s.loop);
    }
    // Repeat needs an id but no running video, so it can be set beforehand.
    m_repeat->setEnabled(!m_id.isEmpty());
    m_transport.show(s, true);
    m_time->setText(timeText());
}

void VideoControls::showEvent(QShowEvent *event)
{
    // Spares a panel just shown the wait of up to kRefreshMs for fresh figures.
    QWidget::showEvent(event);
    refresh();
}
