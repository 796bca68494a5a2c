/*
 * Turns the stories of one rundown into a single text document and scrolls it past a fixed reading
 * line. rebuild() writes the document and notes where each story starts; storyTop() and storyAt()
 * translate between those notes and pixels, and the jump and step methods rely on them. m_position
 * is the document height that sits at the reading line, and paintEvent() draws from it. tick()
 * moves it, either gliding towards m_target or scrolling at the set speed. Changes in the newsroom
 * and in the window size go through a short timer before the text is laid out again.
 */
#include "studio/newsroom/prompter.h"

#include "studio/model/studioclock.h"
#include "studio/newsroom/newsroom.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

const QString kFamily = QStringLiteral("Segoe UI");
const QColor kHeadingColor(255, 196, 70);
const QColor kScriptColor(245, 245, 240);
const QColor kInstructionColor(90, 200, 230);
const QColor kMarkerColor(232, 32, 46);
const QColor kStateColor(120, 120, 126);
constexpr double kReadingLine = 0.3;
constexpr double kMargin = 0.1;
// Upper limit on the time one tick may account for: after a two second stall the text moves on by
// a tenth of a second's worth instead of leaping past unread lines.
constexpr double kMaxTickSeconds = 0.1;
// Share of the letter size scrolled per second and speed step. At size 64 and speed 3 that is 64 *
// 3 * 0.32, about 61 pixels a second, so larger letters scroll faster in proportion.
constexpr double kPixelsPerStep = 0.32;
// Share of the remaining distance a glide covers per second: a 16 ms tick closes about 14% of it,
// so the motion slows as it nears the story.
constexpr double kGlideRate = 9.0;
constexpr int kMinTextWidth = 200;
constexpr int kMinSmallLetters = 14;

QTextCharFormat charFormat(int pixelSize, int weight, const QColor &color, bool italic = false)
{
    QTextCharFormat f;
    QFont font(kFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    f.setFont(font);
    f.setForeground(color);
    return f;
}

QTextBlockFormat blockFormat(double top, double bottom)
{
    QTextBlockFormat b;
    b.setTopMargin(top);
    b.setBottomMargin(bottom);
    b.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
    return b;
}

} // namespace

// Without a parent this is a window of its own. The newsroom may be null, in which case the
// document holds just the closing notice; a null clock falls back to the system one.
Prompter::Prompter(Newsroom *newsroom, QWidget *parent, std::shared_ptr<const StudioClock> clock)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window),
      m_newsroom(newsroom),
      m_document(new QTextDocument(this)),
      m_tick(new QTimer(this)),
      m_rebuild(new QTimer(this)),
      m_clock(clock ? std::move(clock) : StudioClock::system())
{
    setObjectName(QStringLiteral("prompter"));
    setWindowTitle(tr("Prompter"));
    // Qt no longer clears the background with this set, so paintEvent() has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    resize(1024, 640);
    // With no margin inside the document, its coordinates start at the text; paintEvent() adds the
    // side margin.
    m_document->setDocumentMargin(0);
    m_document->setUndoRedoEnabled(false);
    m_tick->setTimerType(Qt::PreciseTimer);
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, &Prompter::tick);
    m_rebuild->setSingleShot(true);
    m_rebuild->setInterval(kRebuildMs);
    connect(m_rebuild, &QTimer::timeout, this, &Prompter::rebuild);
    // Each change restarts the single-shot timer, so a burst of edits leads to one rebuild,
    // kRebuildMs after the last of them.
    if (m_newsroom)
        connect(m_newsroom, &Newsroom::changed, m_rebuild, qOverload<>(&QTimer::start));
}

Prompter::~Prompter() = default;

void Prompter::restartClock()
{
    m_lastTick = m_clock->steadyMillis();
}

bool Prompter::ticking() const
{
    return m_tick->isActive();
}

void Prompter::setScript(const QString &rundownId)
{
    if (rundownId == m_rundownId)
        return;
    m_rundownId = rundownId;
    m_position = 0;
    m_target = -1;
    rebuild();
}

// Stopping leaves the timer alone: the next tick() ends it, or lets a glide under way finish
// first. The clock is restarted so that time spent paused does not count as scrolling time.
void Prompter::setRunning(bool running)
{
    m_running = running;
    restartClock();
    if (running)
        m_tick->start();
    emit stateChanged();
    update();
}

void Prompter::setSpeed(int speed)
{
    // Negative speeds scroll back towards the start; at 0 the text stands still while the prompter
    // still counts as running.
    m_speed = std::clamp(speed, -kMaxSpeed, kMaxSpeed);
    emit stateChanged();
    update();
}

void Prompter::setFontSize(int size)
{
    m_fontSize = std::clamp(size, kMinFontSize, kMaxFontSize);
    rebuild();
    emit stateChanged();
}

void Prompter::setMirror(bool mirror)
{
    m_mirror = mirror;
    emit stateChanged();
    update();
}

void Prompter::setShowInstructions(bool show)
{
    m_showInstructions = show;
    rebuild();
}

void Prompter::setPosition(double y)
{
    m_position = y;
    clampPosition();
    update();
}

int Prompter::textWidth() const
{
    // Takes a tenth of the width off each side, matching kMargin in paintEvent(): a width of 1024
    // leaves 819 for text.
    return std::max(kMinTextWidth, int(width() - 0.2 * width()));
}

double Prompter::documentHeight() const
{
    return m_document->size().height();
}

void Prompter::clampPosition()
{
    // The upper limit is the full document height, not that height less the window's, so that even
    // the last line can scroll up to the reading line.
    m_position = std::clamp(m_position, 0.0, std::max(0.0, documentHeight()));
}

// An unknown story gives 0, the same as a place at the very top, so callers that must tell the two
// apart check m_anchors first.
double Prompter::storyTop(const QString &storyId) const
{
    const auto it = m_anchors.constFind(storyId);
    if (it == m_anchors.cend())
        return 0;
    return m_document->documentLayout()->blockBoundingRect(m_document->findBlockByNumber(*it)).top();
}

// The last story in reading order that starts at or above y, or an empty string if there is none.
// The two pixels of slack keep a position that rounding left just short of a heading with that
// story.
QString Prompter::storyAt(double y) const
{
    QString found;
    for (const QString &id : m_order)
        if (storyTop(id) <= y + 2)
            found = id;
    return found;
}

QStringList Prompter::blockTexts() const
{
    QStringList texts;
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

void Prompter::rebuild()
{
    // The place is remembered as a story plus a distance, since new letter sizes or edits shift
    // absolute heights. With the position at 500 and the story at 420 the distance is 80; if the
    // story then starts at 600, reading resumes at 680.
    const QString placeStory = storyAt(m_position);
    const bool hadPlace = m_anchors.contains(placeStory);
    const double offset = hadPlace ? m_position - storyTop(placeStory) : 0;

    m_document->clear();
    m_anchors.clear();
    m_order.clear();
    m_document->setTextWidth(textWidth());
    // Sizes follow the script size down to a floor: 64 gives 35 for instructions and 28 for
    // headings, while 24 gives 14 for both.
    const int small = std::max(kMinSmallLetters, int(m_fontSize * 0.55));
    const int headingSize = std::max(kMinSmallLetters, int(m_fontSize * 0.45));
    const QTextCharFormat heading = charFormat(headingSize, 700, kHeadingColor);
    const QTextCharFormat script = charFormat(m_fontSize, 600, kScriptColor);
    const QTextCharFormat instruction = charFormat(small, 600, kInstructionColor, true);
    const QTextBlockFormat headingBlock = blockFormat(0.9 * m_fontSize, 0.35 * m_fontSize);
    const QTextBlockFormat scriptBlock = blockFormat(0, 0.35 * m_fontSize);
    m_document->setDefaultFont(script.font());

    static const QRegularExpression bracket(QStringLiteral("\\[[^\\]]*\\]"));
    QTextCursor cursor(m_document);
    // One edit: the document is laid out once, at the end, not after every piece.
    cursor.beginEditBlock();
    bool first = true;
    const auto startBlock = [&](const QTextBlockFormat &b, const QTextCharFormat &c) {
        // A cleared document still holds one empty block. The first call formats that one, as
        // inserting another would leave a blank line at the top.
        if (first) {
            cursor.setBlockFormat(b);
            cursor.setBlockCharFormat(c);
            first = false;
        } else {
            cursor.insertBlock(b, c);
        }
    };
    int n = 0;
    if (const News::Rundown *show = m_newsroom ? m_newsroom->findRundown(m_rundownId) : nullptr) {
        for (const News::Story &s : show->stories) {
            if (s.floated || s.status == QLatin1String("killed") || s.kind == QLatin1String("break"))
                continue;
            // Counted after the skip above, so the numbers on screen run without gaps and n stays
            // 0 when nothing is to be read.
            ++n;
            startBlock(headingBlock, heading);
            // Anchors are block numbers, which stay valid while later text is appended; pixel
            // heights are not known until the layout is done.
            m_anchors.insert(s.id, cursor.blockNumber());
            m_order.append(s.id);
            // The slug and the kind tag go in through one arg() call, so a percent sign and digit
            // inside a slug is not taken for a placeholder.
            cursor
                .insertText(QStringLiteral("%1.  %2   ·   %3").arg(n).arg(s.slug.toUpper(), Newsroom::kindTag(s.kind)),
                            heading);
            QStringList lines = s.script.split(QLatin1Char('\n'));
            // The out cue is put in brackets so that the loop below styles it as an instruction,
            // and hides it along with the others.
            if ((s.kind == QLatin1String("package") || s.kind == QLatin1String("sot")) && !s.outCue.trimmed().isEmpty())
                lines.append(QStringLiteral("[%1: %2]").arg(tr("OUT"), s.outCue.trimmed()));
            for (const QString &raw : lines) {
                const QString line = raw.trimmed();
                if (line.isEmpty())
                    continue;
                startBlock(scriptBlock, script);
                qsizetype at = 0;
                // Splits the line at its brackets. In "Hello [pause] there" the match spans 6 to
                // 13: "Hello " is written as script, "[pause]" as an instruction if those are
                // shown, and " there" by the step after the loop.
                for (auto it = bracket.globalMatch(line); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    if (m.capturedStart() > at)
                        cursor.insertText(line.mid(at, m.capturedStart() - at), script);
                    if (m_showInstructions)
                        cursor.insertText(m.captured(), instruction);
                    at = m.capturedEnd();
                }
                if (at < line.size())
                    cursor.insertText(line.mid(at), script);
            }
            for (const News::Update &u : s.updates) {
                startBlock(scriptBlock, script);
                cursor.insertText(u.text, script);
            }
        }
    }
    startBlock(headingBlock, heading);
    cursor.insertText(n > 0 ? QStringLiteral("— %1 —").arg(tr("END")) : tr("No stories to read in this rundown."),
                      heading);
    cursor.endEditBlock();

    // Has to follow endEditBlock(), because storyTop() needs the new layout. If the story is gone,
    // the old position is kept and merely clamped to the new height.
    if (hadPlace && m_anchors.contains(placeStory))
        m_position = storyTop(placeStory) + offset;
    clampPosition();
    update();
}

void Prompter::tick()
{
    const qint64 now = m_clock->steadyMillis();
    const double dt = std::min(kMaxTickSeconds, (now - m_lastTick) / 1000.0);
    m_lastTick = now;
    // A glide takes precedence over running: the steady scroll waits until the target is reached
    // and then carries on from there. Zero is a valid target, which is why -1 stands for none.
    if (m_target >= 0) {
        m_position += (m_target - m_position) * std::min(1.0, kGlideRate * dt);
        // Each step covers just a share of the distance, so the last pixel is snapped; otherwise
        // the glide would creep on and keep the timer alive.
        if (std::abs(m_target - m_position) < 1) {
            m_position = m_target;
            m_target = -1;
        }
    } else if (m_running) {
        m_position += m_fontSize * m_speed * kPixelsPerStep * dt;
    }
    clampPosition();
    if (!m_running && m_target < 0)
        m_tick->stop();
    update();
}

void Prompter::jumpToStory(const QString &storyId, bool glide)
{
    if (!m_anchors.contains(storyId))
        return;
    // A hidden prompter jumps straight to the story, since there is nobody to see the glide.
    if (glide && isVisible()) {
        m_target = storyTop(storyId);
        restartClock();
        m_tick->start();
    } else {
        m_position = storyTop(storyId);
        m_target = -1;
        update();
    }
}

void Prompter::stepStory(int step)
{
    if (m_order.isEmpty())
        return;
    const QString current = storyAt(m_position);
    int index = int(m_order.indexOf(current));
    // More than four pixels into a story, stepping back first returns to its own top: from index
    // 2, a step of -1 gives 2 + 1 - 1 = 2. Right at the top it goes to the story before.
    if (step < 0 && index >= 0 && m_position > storyTop(current) + 4)
        ++index;
    index = std::clamp(index + step, 0, int(m_order.size()) - 1);
    jumpToStory(m_order[index], true);
}

void Prompter::showOnScreen(int screen)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screen >= 0 && screen < screens.size()) {
        // There is no window handle until the native window has been created.
        if (windowHandle())
            windowHandle()->setScreen(screens[screen]);
        setGeometry(screens[screen]->geometry());
        showFullScreen();
    } else {
        showNormal();
    }
    raise();
    activateWindow();
    rebuild();
}

QImage Prompter::renderToImage(const QSize &size)
{
    resize(size);
    // Laid out at once, because the rebuild that a resize triggers comes only after a delay. The
    // widget keeps the new size afterwards.
    rebuild();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void Prompter::wheelEvent(QWheelEvent *event)
{
    // One wheel notch reports 120, so it moves the text by one letter size. Turning the wheel also
    // cancels a glide, which would otherwise pull the text back on the next tick.
    m_position -= event->angleDelta().y() * m_fontSize / 120.0;
    clampPosition();
    m_target = -1;
    update();
    event->accept();
}

void Prompter::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        setRunning(!m_running);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setFontSize(m_fontSize + 6);
        break;
    case Qt::Key_Minus:
        setFontSize(m_fontSize - 6);
        break;
    case Qt::Key_M:
        m_mirror = !m_mirror;
        emit stateChanged();
        update();
        break;
    case Qt::Key_Escape:
        if (isFullScreen())
            showNormal();
        else
            close();
        break;
    case Qt::Key_Home:
        m_position = 0;
        update();
        break;
    case Qt::Key_Up:
        setSpeed(m_speed + 1);
        break;
    case Qt::Key_Down:
        setSpeed(m_speed - 1);
        break;
    case Qt::Key_PageUp:
        stepStory(-1);
        break;
    case Qt::Key_PageDown:
        stepStory(1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Prompter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const double line = kReadingLine * h;
    p.save();
    if (m_mirror) {
        // Maps x to w - x, flipping the text left to right. The restore() below ends this, so the
        // marker and the state line choose their side themselves and the state text stays
        // readable.
        p.translate(w, 0);
        p.scale(-1, 1);
    }
    // Puts document height m_position on the reading line: at a window height of 640 the line is
    // at 192, and with a position of 500 the text is shifted by -308.
    p.translate(kMargin * w, line - m_position);
    QAbstractTextDocumentLayout::PaintContext context;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        context.palette.setColor(group, QPalette::Text, kScriptColor);
    // The clip is in document coordinates and covers just the part in the window, sparing the
    // layout from drawing the rest of a long show.
    context.clip = QRectF(0, m_position - line, m_document->textWidth(), h);
    p.setClipRect(context.clip);
    m_document->documentLayout()->draw(&p, context);
    p.restore();

    const double e = std::max(14, m_fontSize / 3);
    const double x = m_mirror ? w - 8 : 8;
    const double tip = m_mirror ? x - 1.4 * e : x + 1.4 * e;
    QPainterPath marker;
    marker.moveTo(x, line - e);
    marker.lineTo(tip, line);
    marker.lineTo(x, line + e);
    marker.closeSubpath();
    p.fillPath(marker, kMarkerColor);
    p.fillRect(QRectF(0, line + 0.8 * m_fontSize, w, 1), QColor(255, 255, 255, 28));

    QFont font(kFamily);
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(kStateColor);
    const QString state = QStringLiteral("%1  %2 %3")
                              .arg(m_running ? QStringLiteral("▶") : QStringLiteral("❚❚"), tr("Speed"))
                              .arg(m_speed);
    p.drawText(rect().adjusted(12, 0, -12, -8), Qt::AlignBottom | (m_mirror ? Qt::AlignLeft : Qt::AlignRight), state);
}

void Prompter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Dragging the window edge restarts the timer again and again, so the text is laid out once
    // the size settles.
    m_rebuild->start();
}

void Prompter::closeEvent(QCloseEvent *event)
{
    // The timer is not stopped here; the next tick() finds the prompter not running and stops it
    // unless a glide is left to finish.
    m_running = false;
    restartClock();
    emit stateChanged();
    update();
    QWidget::closeEvent(event);
}
