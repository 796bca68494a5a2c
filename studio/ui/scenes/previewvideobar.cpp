/*
 * Lays a strip of video controls over the bottom of the monitor widget it is given as parent. A
 * repeating timer drives refresh(), which asks the owner's videoId callback for the current video,
 * reads the transport's state and from that decides whether the strip is shown. The buttons,
 * slider and time label work through the shared transport, which looks up the video through
 * m_current. The owner's callbacks may be unset; each is tested before it is called. An event
 * filter on the monitor keeps the strip placed when the monitor is resized or shown.
 */
#include "studio/ui/scenes/previewvideobar.h"

#include "common/look.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/widgets/videocontrols.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kMonitorMargin = 24;
constexpr int kFromBottom = 64;
constexpr int kTimeFromWidth = 420;
constexpr int kCheckFromWidth = 560;

} // namespace

PreviewVideoBar::PreviewVideoBar(CaptureHub *hub, QWidget *monitor)
    : QWidget(monitor),
      m_monitor(monitor)
{
    m_transport.hub = hub;
    // Reads m_current at the time of the call, so the controls follow a change of video without
    // being wired again.
    m_transport.id = [this] { return m_current; };
    setObjectName(QStringLiteral("previewVideoBar"));
    // A QWidget subclass paints no style sheet background of its own without this attribute.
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
    m_transport.play = symbol(QStringLiteral("\u25B6"), "videoPlay", tr("Play"));
    m_transport.pause = symbol(QStringLiteral("\u2016"), "videoPause", tr("Pause"));
    m_transport.stop = symbol(QStringLiteral("\u25A0"), "videoStop", tr("Stop: back to the beginning"));
    m_transport.slider = new QSlider(Qt::Horizontal, this);
    m_transport.slider->setFocusPolicy(Qt::NoFocus);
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
    row->addWidget(m_transport.play);
    row->addWidget(m_transport.pause);
    row->addWidget(m_transport.stop);
    row->addSpacing(6);
    row->addWidget(m_transport.slider, 1);
    row->addWidget(m_time);
    row->addSpacing(8);
    row->addWidget(m_fromStartBox);

    m_transport.wire(this, [this] { m_time->setText(timeText()); });
    connect(m_fromStartBox, &QCheckBox::toggled, this, [this](bool on) {
        if (setFromStart)
            setFromStart(on);
    });

    // An explicit hide keeps the bar from appearing together with its parent; refresh() shows it
    // when there is a video.
    hide();
    if (m_monitor)
        m_monitor->installEventFilter(this);
    auto *timer = new QTimer(this);
    timer->setInterval(kRefreshMs);
    connect(timer, &QTimer::timeout, this, &PreviewVideoBar::refresh);
    timer->start();
}

QString PreviewVideoBar::timeText() const
{
    const VideoPlayState s = m_transport.state();
    return tr("%1 / %2").arg(videoTime(m_transport.shownPosition(s)), videoTime(s.duration));
}

void PreviewVideoBar::refresh()
{
    const QString id = videoId ? videoId() : QString();
    if (id != m_current)
        m_current = id;
    const VideoPlayState s = m_transport.state();
    const bool wanted = !m_current.isEmpty() && s.present;
    // True just when the visibility has to change: wanted but hidden, or shown but not wanted.
    // isHidden() tells the bar's own state even while the monitor itself is not on screen.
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
        // Setting the box from the owner's value must not come back through toggled and call
        // setFromStart.
        const QSignalBlocker block(m_fromStartBox);
        m_fromStartBox->setChecked(fromStart ? fromStart() : true);
    }
    m_transport.show(s, false);
    m_time->setText(timeText());
}

void PreviewVideoBar::place()
{
    if (!m_monitor)
        return;
    // A monitor 600 wide gives a bar of 576 with 12 at either side, wide enough for the time and
    // the check box; at 580 the bar is 556 and the check box goes.
    const int w = std::max(m_monitor->width() - kMonitorMargin, kMinWidth);
    setGeometry((m_monitor->width() - w) / 2, m_monitor->height() - kFromBottom, w, kHeight);
    m_time->setVisible(w > kTimeFromWidth);
    m_fromStartBox->setVisible(w > kCheckFromWidth);
}

bool PreviewVideoBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_monitor && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}
