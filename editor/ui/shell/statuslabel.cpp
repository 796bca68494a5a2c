#include "editor/ui/shell/statuslabel.h"

#include "common/look.h"

#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>

namespace editor {

namespace {

// About what a reader takes in a second, and the moment to look up first.
constexpr int kMsPerCharacter = 70;
constexpr int kLookUpMs = 1500;
constexpr int kShortestListRoom = 320;

// A click on an entry of the list chooses it, as on a plain menu entry.
class ClickTriggers : public QObject
{
public:
    ClickTriggers(QAction *action, QObject *parent)
        : QObject(parent),
          m_action(action)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            if (auto *menu = qobject_cast<QMenu *>(static_cast<QWidget *>(watched)->parentWidget()))
                menu->close();
            m_action->trigger();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction *m_action;
};

} // namespace

StatusLabel::StatusLabel(QWidget *parent)
    : QLabel(parent),
      m_whole(new QLabel(this)),
      m_clear(new QTimer(this))
{
    setCursor(Qt::PointingHandCursor);
    m_clear->setSingleShot(true);
    connect(m_clear, &QTimer::timeout, this, &StatusLabel::clearNotice);
    m_whole->setObjectName(QStringLiteral("statusWhole"));
    m_whole->setWordWrap(true);
    m_whole->setCursor(Qt::PointingHandCursor);
    m_whole->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_whole->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; "
                                          "border-radius: 3px; padding: 6px 10px; }")
                               .arg(lookTokenValue(QStringLiteral("@raised")), lookTokenValue(QStringLiteral("@text")),
                                    lookTokenValue(QStringLiteral("@brass"))));
    // Until the owner lays it out, the note belongs to the line and stays hidden.
    m_whole->hide();
    m_whole->installEventFilter(this);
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
    m_whole->setText(text);
    placeWhole();
}

void StatusLabel::clearNotice()
{
    clear();
    setToolTip(tr("Click to read the last notices again"));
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
    // Only a notice the line cuts needs its note; laid out by no one, it has no room of its own.
    const bool laidOut = m_whole->parentWidget() != this;
    const bool wanted = laidOut && !text().isEmpty() && shownText() != text() && isVisible();
    if (wanted != m_whole->isVisible())
        m_whole->setVisible(wanted);
}

bool StatusLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_whole && event->type() == QEvent::MouseButtonRelease)
        m_whole->hide(); // read: the timeline has its room back
    return QLabel::eventFilter(watched, event);
}

void StatusLabel::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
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
    // A long notice wraps at its words in the list, never wider than half the window, and reads whole there.
    const int room = std::max(kShortestListRoom, window()->width() / 2);
    for (const Notice &n : std::as_const(m_notices)) {
        const QString when = locale.toString(n.at.time(), QLocale::ShortFormat);
        auto *a = new QWidgetAction(menu);
        a->setText(QStringLiteral("%1   %2").arg(when, n.text));
        a->setToolTip(n.text);
        auto *entry = new QLabel(a->text(), menu);
        entry->setObjectName(QStringLiteral("lastNotice"));
        entry->setTextFormat(Qt::PlainText);
        entry->setWordWrap(true);
        entry->setContentsMargins(8, 3, 8, 3);
        entry->setFixedWidth(std::min(room, entry->fontMetrics().horizontalAdvance(a->text()) + 16 + 2));
        entry->setCursor(Qt::PointingHandCursor);
        a->setDefaultWidget(entry);
        menu->addAction(a);
        entry->installEventFilter(new ClickTriggers(a, entry));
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
