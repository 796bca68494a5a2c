/*
 * Lays a small transport bar over the monitor widget, for the video that the videoId callback
 * names. A timer calls refresh(), which reads the hub's play state and brings visibility, button
 * colours, slider and time text in line with it. User actions go the other way, straight to the
 * hub or to the setFromStart callback, and show up at the next refresh. Signals are blocked while
 * refresh() writes to the controls, so that its own updates do not come back as user commands.
 */
#include "studio/ui/previewvideobar.h"

#include "common/look.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/videocontrols.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace {

// Widths and distances in pixels; the last two are the bar widths above which the time and the
// checkbox are shown.
constexpr int kMonitorMargin = 24;
constexpr int kFromBottom = 64;
constexpr int kTimeFromWidth = 420;
constexpr int kCheckFromWidth = 560;

} // namespace

PreviewVideoBar::PreviewVideoBar(CaptureHub *hub, QWidget *monitor)
    : QWidget(monitor),
      m_hub(hub),
      m_monitor(monitor)
{
    setObjectName(QStringLiteral("previewVideoBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#previewVideoBar { background: rgba(10,11,14,215); border: 1px solid #3a3d44; border-radius: 4px; }"
        "#previewVideoBar QPushButton { min-width: 30px; max-width: 30px; min-height: 24px; max-height: 24px; "
        "padding: 0; }#previewVideoBar QLabel, #previewVideoBar QCheckBox { color: #e8e8ea; background: "
        "transparent; }"));
    auto symbol = [this](const QString &text, const char *name, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        return b;
    };
    m_play = symbol(QStringLiteral("\u25B6"), "videoPlay", tr("Play"));
    m_pause = symbol(QStringLiteral("\u2016"), "videoPause", tr("Pause"));
    m_stop = symbol(QStringLiteral("\u25A0"), "videoStop", tr("Stop: back to the beginning"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setFocusPolicy(Qt::NoFocus);
    // The slider counts in milliseconds, so these steps are 1 and 5 seconds.
    m_slider->setSingleStep(1000);
    m_slider->setPageStep(5000);
    m_slider->setTracking(false);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("videoTime"));
    m_time->setFont(uiFont(11, 700));
    m_fromStartBox = new QCheckBox(tr("On air from the start"), this);
    m_fromStartBox->setObjectName(QStringLiteral("fromStartOnAir"));
    m_fromStartBox->setFocusPolicy(Qt::NoFocus);
    m_fromStartBox->setToolTip(
        tr("When this scene goes on air its video begins from the first frame; off: it goes on from where it is"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(m_play);
    row->addWidget(m_pause);
    row->addWidget(m_stop);
    row->addSpacing(6);
    row->addWidget(m_slider, 1);
    row->addWidget(m_time);
    row->addSpacing(8);
    row->addWidget(m_fromStartBox);

    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->playVideo(m_current);
    });
    connect(m_pause, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->pauseVideo(m_current);
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->stopVideo(m_current);
    });
    connect(m_fromStartBox, &QCheckBox::toggled, this, [this](bool on) {
        if (setFromStart)
            setFromStart(on);
    });
    // Without tracking a drag seeks on release only; clicks, keys and the
    // wheel change the value at once.
    connect(m_slider, &QSlider::valueChanged, this, [this](int ms) {
        if (m_hub && !m_current.isEmpty())
            m_hub->seekVideo(m_current, ms);
    });
    // sliderMoved fires during a drag even without tracking, so the label follows the handle
    // before the seek happens.
    connect(m_slider, &QSlider::sliderMoved, this, [this] { m_time->setText(timeText()); });

    hide();
    // The bar is a child of the monitor and gets no event when the monitor changes size; the
    // filter lets place() follow it.
    if (m_monitor)
        m_monitor->installEventFilter(this);
    auto *timer = new QTimer(this);
    timer->setInterval(kRefreshMs);
    connect(timer, &QTimer::timeout, this, &PreviewVideoBar::refresh);
    timer->start();
}

VideoPlayState PreviewVideoBar::state() const
{
    // Without a hub or a current video the answer is a default state with loop switched on.
    VideoPlayState s;
    s.loop = true;
    if (m_hub && !m_current.isEmpty())
        s = m_hub->videoState(m_current);
    return s;
}

QString PreviewVideoBar::timeText() const
{
    const VideoPlayState s = state();
    // During a drag the label shows where the handle is, not where the video still plays.
    const qint64 at = m_slider->isSliderDown() ? m_slider->sliderPosition() : s.position;
    return tr("%1 / %2").arg(videoTime(at), videoTime(s.duration));
}

void PreviewVideoBar::refresh()
{
    const QString id = videoId ? videoId() : QString();
    if (id != m_current)
        m_current = id;
    const VideoPlayState s = state();
    const bool wanted = !m_current.isEmpty() && s.present;
    // The two are equal just when visibility has to change: wanted but hidden, or unwanted but
    // shown. isHidden() tells only about the bar itself, so a hidden monitor does not cause a new
    // show() on each tick.
    if (wanted == isHidden()) {
        if (wanted) {
            show();
            place();
            raise();
        } else {
            hide();
        }
    }
    if (!wanted)
        return;
    {
        // Without the blocker, setChecked() would fire toggled and write the value back through
        // setFromStart. With no fromStart callback the box shows as checked.
        const QSignalBlocker block(m_fromStartBox);
        m_fromStartBox->setChecked(fromStart ? fromStart() : true);
    }
    m_play->setStyleSheet(s.playing ? QStringLiteral("background-color: #1f8a4c; color: white;") : QString());
    // Pause lights up only when the video stands past its beginning: not playing at 4200 ms is
    // amber, not playing at 0 is plain.
    m_pause->setStyleSheet(!s.playing && s.position > 0 ? QStringLiteral("background-color: #b58900; color: black;")
                                                        : QString());
    // A handle held by the user is left alone, or the refresh would pull it back to the playing
    // position.
    if (!m_slider->isSliderDown()) {
        // setRange() and setValue() can both emit valueChanged, which would seek the video at each
        // refresh.
        const QSignalBlocker block(m_slider);
        m_slider->setRange(0, int(s.duration));
        m_slider->setValue(int(s.position));
    }
    m_time->setText(timeText());
}

void PreviewVideoBar::place()
{
    if (!m_monitor)
        return;
    // A monitor 500 wide gives 476, if that is above kMinWidth: the bar starts at x 12, shows the
    // time (over 420) and hides the checkbox (not over 560).
    const int w = std::max(m_monitor->width() - kMonitorMargin, kMinWidth);
    setGeometry((m_monitor->width() - w) / 2, m_monitor->height() - kFromBottom, w, kHeight);
    m_time->setVisible(w > kTimeFromWidth);
    m_fromStartBox->setVisible(w > kCheckFromWidth);
}

bool PreviewVideoBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_monitor && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // The event is only observed here; the monitor still gets it.
    return QWidget::eventFilter(watched, event);
}
