#include "studio/ui/videocontrols.h"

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

QString videoTime(qint64 ms)
{
    const qint64 s = std::max<qint64>(0, ms) / 1000;
    const qint64 m = s / 60;
    const QString mmss =
        QStringLiteral("%1:%2").arg(m % 60, 2, 10, QLatin1Char('0')).arg(s - 60 * m, 2, 10, QLatin1Char('0'));
    return m < 60 ? mmss : QStringLiteral("%1:%2").arg(m / 60).arg(mmss);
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
    m_play = button(QStringLiteral("\u25B6 ") + tr("Play"));
    m_pause = button(QStringLiteral("\u2016 ") + tr("Pause"));
    m_stop = button(QStringLiteral("\u25A0 ") + tr("Stop"));
    m_repeat = new QCheckBox(tr("Auto repeat"), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setSingleStep(1000);
    m_slider->setPageStep(5000);
    m_slider->setTracking(false);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("videoTime"));
    m_time->setFont(uiFont(13, 700));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString widest =
        tr("%1 / %2   left %3").arg(QStringLiteral("0:00:00"), QStringLiteral("0:00:00"), QStringLiteral("0:00:00"));
    m_time->setMinimumWidth(QFontMetrics(m_time->font()).horizontalAdvance(widest) + 8);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_play);
    top->addWidget(m_pause);
    top->addWidget(m_stop);
    top->addSpacing(10);
    top->addWidget(m_repeat);
    top->addStretch(1);
    column->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(m_slider, 1);
    bottom->addWidget(m_time);
    column->addLayout(bottom);

    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->playVideo(m_id);
    });
    connect(m_pause, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->pauseVideo(m_id);
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->stopVideo(m_id);
    });
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) {
        if (m_hub)
            m_hub->setVideoLoop(m_id, on);
    });
    // Without tracking a drag seeks on release only; clicks, keys and the
    // wheel change the value at once.
    connect(m_slider, &QSlider::valueChanged, this, [this](int ms) {
        if (m_hub && !m_id.isEmpty())
            m_hub->seekVideo(m_id, ms);
    });
    connect(m_slider, &QSlider::sliderMoved, this, [this] { m_time->setText(timeText()); });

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

VideoPlayState VideoControls::state() const
{
    VideoPlayState s;
    s.loop = true;
    if (m_hub && !m_id.isEmpty())
        s = m_hub->videoState(m_id);
    return s;
}

QString VideoControls::timeText() const
{
    const VideoPlayState s = state();
    if (!s.present)
        return tr("Not running");
    const qint64 at = m_slider->isSliderDown() ? m_slider->sliderPosition() : s.position;
    return tr("%1 / %2   left %3").arg(videoTime(at), videoTime(s.duration), videoTime(s.duration - at));
}

void VideoControls::refresh()
{
    const VideoPlayState s = state();
    for (QWidget *w : {static_cast<QWidget *>(m_play), static_cast<QWidget *>(m_pause), static_cast<QWidget *>(m_stop),
                       static_cast<QWidget *>(m_slider)})
        w->setEnabled(s.present);
    {
        const QSignalBlocker block(m_repeat);
        m_repeat->setChecked(s.loop);
    }
    m_repeat->setEnabled(!m_id.isEmpty());
    m_play->setStyleSheet(s.playing ? QStringLiteral("background-color: #1f8a4c; color: white; font-weight: bold;")
                                    : QString());
    m_pause->setStyleSheet(s.present && !s.playing && s.position > 0
                               ? QStringLiteral("background-color: #b58900; color: black; font-weight: bold;")
                               : QString());
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker block(m_slider);
        m_slider->setRange(0, int(s.duration));
        m_slider->setValue(int(s.position));
    }
    m_time->setText(timeText());
}

void VideoControls::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}
