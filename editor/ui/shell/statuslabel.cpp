#include "editor/ui/shell/statuslabel.h"

#include "common/look.h"

#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace editor {

namespace {

// About what a reader takes in a second, and the moment to look up first.
constexpr int kMsPerCharacter = 70;
constexpr int kLookUpMs = 1500;
constexpr int kWholeMargin = 8;
constexpr int kShortestListRoom = 320;

} // namespace

StatusLabel::StatusLabel(QWidget *parent)
    : QLabel(parent),
      m_clear(new QTimer(this))
{
    setCursor(Qt::PointingHandCursor);
    m_clear->setSingleShot(true);
    connect(m_clear, &QTimer::timeout, this, &StatusLabel::clearNotice);
}

int StatusLabel::readingMs(const QString &text, int shortest)
{
    return std::max(shortest, kLookUpMs + kMsPerCharacter * int(text.size()));
}

void StatusLabel::showText(const QString &text)
{
    // A notice said again (a step folded into the last) is listed once.
    if (!text.isEmpty() && (m_notices.isEmpty() || m_notices.constFirst().text != text)) {
        m_notices.prepend({QDateTime::currentDateTime(), text});
        while (m_notices.size() > kKeptNotices)
            m_notices.removeLast();
    }
    present(text);
}

void StatusLabel::present(const QString &text)
{
    setText(text);
    setToolTip(text);
    m_clear->start(readingMs(text, m_shortestMs));
    if (!m_whole) {
        // A window of its own over the window's top, as a tool tip is: it
        // covers no widget of the window, and the window keeps its layout.
        m_whole = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_whole->setObjectName(QStringLiteral("statusWhole"));
        m_whole->setWordWrap(true);
        m_whole->setCursor(Qt::PointingHandCursor);
        m_whole->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; "
                                              "border-radius: 3px; padding: 6px 10px; }")
                                   .arg(lookTokenValue(QStringLiteral("@raised")),
                                        lookTokenValue(QStringLiteral("@text")),
                                        lookTokenValue(QStringLiteral("@brass"))));
        m_whole->installEventFilter(this);
        window()->installEventFilter(this);
    }
    m_whole->setText(text);
    placeWhole();
}

void StatusLabel::clearNotice()
{
    clear();
    setToolTip(tr("Click to read the last notices again"));
    if (m_whole)
        m_whole->hide();
}

QStringList StatusLabel::lastNotices() const
{
    QStringList out;
    for (const Notice &n : m_notices)
        out << n.text;
    return out;
}

QString StatusLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QString shown = shownText();
    // Elided, it takes the whole width, so it reads from its start.
    const Qt::Alignment align = shown == text() ? alignment() : (Qt::AlignLeft | Qt::AlignVCenter);
    style()->drawItemText(&p, contentsRect(), int(align), palette(), isEnabled(), shown, foregroundRole());
}

void StatusLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    placeWhole();
}

void StatusLabel::placeWhole()
{
    if (!m_whole)
        return;
    // Only a notice the line cuts needs its note.
    QWidget *bar = parentWidget();
    if (text().isEmpty() || shownText() == text() || !isVisible() || !bar || window()->isMinimized()) {
        m_whole->hide();
        return;
    }
    m_whole->ensurePolished();
    const int width = std::max(0, bar->width() - 2 * kWholeMargin);
    const QPoint at = bar->mapToGlobal(QPoint(kWholeMargin, mapTo(bar, QPoint(0, height())).y() + 2));
    m_whole->setGeometry(QRect(at, QSize(width, m_whole->heightForWidth(width))));
    m_whole->show();
    m_whole->raise();
}

bool StatusLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_whole && event->type() == QEvent::MouseButtonRelease) {
        m_whole->hide(); // read: out of the way of the timeline
    } else if (m_whole && watched == window()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
            placeWhole();
            break;
        // Not over another program's window.
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            m_whole->hide();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void StatusLabel::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    if (m_whole)
        m_whole->hide();
}

void StatusLabel::fillLastNotices(QMenu *menu)
{
    menu->clear();
    if (m_notices.isEmpty()) {
        menu->addAction(tr("No notices yet"))->setEnabled(false);
        return;
    }
    const QLocale locale;
    // A long notice is cut in the list, never wider than the window: choosing it shows it whole.
    const int room = std::max(kShortestListRoom, window()->width() / 2);
    for (const Notice &n : std::as_const(m_notices)) {
        const QString when = locale.toString(n.at.time(), QLocale::ShortFormat);
        const QString entry = menu->fontMetrics().elidedText(n.text, Qt::ElideRight, room);
        QAction *a = menu->addAction(QStringLiteral("%1   %2").arg(when, entry));
        a->setToolTip(n.text);
        const QString text = n.text;
        connect(a, &QAction::triggered, this, [this, text] { present(text); });
    }
}

void StatusLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("lastNotices"));
    fillLastNotices(&menu);
    menu.exec(mapToGlobal(QPoint(0, height())));
}

} // namespace editor
