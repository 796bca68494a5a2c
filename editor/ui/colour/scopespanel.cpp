/*
 * Feeds two scope views and a verdict line from the pictures, sound and loudness handed to the
 * panel. A picture is always remembered, but goes to m_feed only while the panel can be seen; the
 * views and the verdict then take their data from the feed, not from the picture given.
 * showEvent() offers the remembered picture again. Sound is passed on only while shown, loudness
 * at all times.
 */
#include "editor/ui/colour/scopespanel.h"

#include "common/look.h"
#include "editor/ui/colour/scopeview.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

namespace editor {

namespace {

QString colourSheet(const QColor &colour)
{
    return QStringLiteral("color: %1;").arg(colour.name(QColor::HexRgb));
}

} // namespace

// Null counts as not shown. isVisible() alone is not enough, since it stays true for a widget
// scrolled out of view; the visible region is then empty.
bool isShownOnScreen(const QWidget *widget)
{
    return widget && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

ScopesPanel::ScopesPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *views = new QHBoxLayout;
    views->setSpacing(6);
    const QStringList names = scopeModeNames();
    for (int i = 0; i < 2; ++i) {
        m_lists[i] = new QComboBox(this);
        m_lists[i]->addItems(names);
        m_lists[i]->setFocusPolicy(Qt::TabFocus);
        m_views[i] = new ScopeView(this);
        // The list index is passed on as the ScopeMode number, so scopeModeNames() must keep the
        // order of that enum.
        const int start = i == 0 ? int(ScopeMode::Waveform) : int(ScopeMode::Vectorscope);
        m_lists[i]->setCurrentIndex(start);
        // Needed because the list is connected only below; setting its index above does not reach
        // the view.
        m_views[i]->setMode(start);
        ScopeView *view = m_views[i];
        // With the view as context, the connection ends when the view is destroyed.
        connect(m_lists[i], &QComboBox::currentIndexChanged, view, [view](int mode) { view->setMode(mode); });
        top->addWidget(m_lists[i]);
        views->addWidget(m_views[i], 1);
    }
    // The format on a line of its own, which wraps in a narrow panel.
    m_format = new QLabel(this);
    m_verdict = new QLabel(this);
    for (QLabel *label : {m_format, m_verdict}) {
        label->setWordWrap(true);
        label->setStyleSheet(colourSheet(LookColors::muted));
    }
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(m_format);
    // The verdict under the format, above the scopes: a short dock scrolls the scopes, never the words.
    m_verdict->setObjectName(QStringLiteral("gamutVerdict"));
    layout->addWidget(m_verdict);
    layout->addLayout(views, 1);
    setFormatText({});
}

void ScopesPanel::checkBroadcastSafe(const QImage &picture)
{
    // Stored before any check, so a picture that comes while hidden is there for showEvent(). That
    // call passes m_lastPicture itself, which makes this a harmless self-assignment.
    m_lastPicture = picture;
    // takeFrame() comes last so that a hidden panel does not offer the feed anything. When it
    // declines, the views and the verdict stay as they were.
    if (picture.isNull() || !isShownOnScreen(this) || !m_feed.takeFrame(picture))
        return;
    for (ScopeView *view : m_views)
        view->setPicture(m_feed.picture());
    const GamutVerdict &v = m_feed.verdict();
    m_verdict->setText(v.text);
    m_verdict->setStyleSheet(colourSheet(v.color));
}

void ScopesPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A paused playhead offers no new frame: the one offered while hidden is
    // measured once the panel has its place on the screen.
    QTimer::singleShot(0, this, [this] { checkBroadcastSafe(m_lastPicture); });
}

void ScopesPanel::setSound(const std::vector<float> &samples, int rate)
{
    m_soundFrames = int(samples.size());
    m_rate = rate;
    // Unlike pictures, the samples are not kept: after being shown, the views wait for the next
    // call.
    if (!isShownOnScreen(this))
        return;
    for (ScopeView *view : m_views)
        view->setAudio(samples, rate);
}

void ScopesPanel::setLoudness(double momentary, double shortTerm, double integrated, double truePeak)
{
    m_integrated = integrated;
    for (ScopeView *view : m_views)
        view->setLoudness(momentary, shortTerm, integrated, truePeak);
}

void ScopesPanel::setColourInfo(const QString &sequence, const QString &clip)
{
    m_sequenceColour = sequence;
    m_clipColour = clip;
    setToolTip(clip.isEmpty() ? sequence : sequence + QLatin1Char('\n') + clip);
}

void ScopesPanel::setFormatText(const QString &text)
{
    // The default goes into the label itself, so formatText() returns it too after an empty text.
    m_format->setText(text.isEmpty() ? tr("Rec.709, 8-bit, legal range out") : text);
}

QString ScopesPanel::formatText() const
{
    return m_format->text();
}

// Empty until a first picture is measured, even though verdict() already has a value.
QString ScopesPanel::verdictText() const
{
    return m_verdict->text();
}

} // namespace editor
