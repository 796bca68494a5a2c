#include "common/windowplacement.h"

#include <QByteArray>
#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

// fitWindowToScreens, with the whole frame brought inside when the window was
// placed with a guessed frame.
static void fitShownWindow(QWidget *window, const QRect &anchor, bool wholeInside);

namespace {

constexpr int kOffScreenMarginX = 40;
constexpr int kOffScreenMarginY = 20;
// Title bar and borders as window managers usually draw them.
const QMargins kUsualFrame(2, 28, 2, 2);
constexpr quint32 kGeometryMagic = 0x1D9D0CB; // QWidget::saveGeometry's first word

// The area the frame shows most of; the first when it meets none.
QRect areaOf(const QRect &frame, const QList<QRect> &available)
{
    QRect best = available.first();
    qint64 most = -1;
    for (const QRect &area : available) {
        const QRect common = area.intersected(frame);
        const qint64 shown = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (shown > most) {
            most = shown;
            best = area;
        }
    }
    return best;
}

// One side of the window: its length within room, never under its minimum.
int fitLength(int length, int minimum, int room)
{
    return std::max(std::min(length, room), minimum);
}

// The start of a span inside [from, from + room); one longer than the room starts at from.
int fitStart(int start, int length, int from, int room)
{
    return std::max(from, std::min(start, from + room - length));
}

// The frame rectangle a saved geometry holds; empty when it cannot be read.
QRect savedFrame(const QByteArray &saved)
{
    QDataStream in(saved);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame;
    in >> magic >> major >> minor >> frame;
    return in.status() == QDataStream::Ok && magic == kGeometryMagic ? frame : QRect();
}

// The frame around a top-level window as its window manager draws it; null
// while the manager has not framed it yet.
QMargins frameOf(const QWidget *window)
{
    const QRect geometry = window->geometry();
    const QRect frame = window->frameGeometry();
    return QMargins(geometry.left() - frame.left(), geometry.top() - frame.top(), frame.right() - geometry.right(),
                    frame.bottom() - geometry.bottom());
}

const char *const kPlacementWatchName = "fitWhilePlaced";
// Where a window shown again stood when it was last shown, while its manager places it.
const char *const kHeldPlaceName = "placeWhileShownAgain";
const char *const kShownOnceName = "shownOnce";
// How long after a window is shown its manager may still frame and place it.
constexpr int kPlacingMs = 1500;

// Fits a shown window again each time its window manager frames or places
// it, for a moment after it is shown: until then its frame was a guess, and
// a manager may put a window where its title bar stands above the screen or
// its foot below it.
class PlacementWatch : public QObject
{
public:
    PlacementWatch(QWidget *window, const QRect &anchor)
        : QObject(window),
          m_anchor(anchor)
    {
        setObjectName(QLatin1String(kPlacementWatchName));
        window->installEventFilter(this);
        QTimer::singleShot(kPlacingMs, this, [this, window] {
            window->setProperty(kHeldPlaceName, QVariant());
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (frameOf(window).isNull() || m_due)
                break;
            // After the event, which may be one of several the manager sends.
            m_due = true;
            QTimer::singleShot(0, this, [this, window] {
                m_due = false;
                if (window->isVisible())
                    fitShownWindow(window, m_anchor, true);
            });
            break;
        case QEvent::Hide:
            // The next showing is watched afresh.
            window->setProperty(kHeldPlaceName, QVariant());
            window->removeEventFilter(this);
            setObjectName(QString());
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QRect m_anchor;
    bool m_due = false;
};

} // namespace

bool onAScreen(const QRect &frame, const QList<QRect> &available)
{
    const QRect inner = frame.adjusted(kOffScreenMarginX, kOffScreenMarginY, -kOffScreenMarginX, -kOffScreenMarginY);
    return std::any_of(available.begin(), available.end(), [&inner](const QRect &a) { return inner.intersects(a); });
}

QRect placeWindow(const WindowPlace &window, const QList<QRect> &available, const QPoint &centre)
{
    if (available.isEmpty())
        return window.geometry;
    const QMargins &m = window.frame;
    QRect frame = window.geometry.marginsAdded(m);
    if (!onAScreen(frame, available))
        frame.moveCenter(centre);
    const QRect area = areaOf(frame, available);
    const int width = fitLength(window.geometry.width(), window.minimum.width(), area.width() - m.left() - m.right());
    const int height =
        fitLength(window.geometry.height(), window.minimum.height(), area.height() - m.top() - m.bottom());
    // A window on a screen at its own size stays where it stands, even
    // partly off it, as long as its title bar can be reached to move it;
    // one made smaller, off every screen or with its title bar above the
    // area comes inside.
    const bool reached = window.wholeInside ? area.contains(frame) : frame.top() >= area.top();
    if (QSize(width, height) == window.geometry.size() && onAScreen(frame, available) && reached)
        return frame.marginsRemoved(m);
    const int outerWidth = width + m.left() + m.right();
    const int outerHeight = height + m.top() + m.bottom();
    const int x = fitStart(frame.x(), outerWidth, area.x(), area.width());
    const int y = fitStart(frame.y(), outerHeight, area.y(), area.height());
    return QRect(x + m.left(), y + m.top(), width, height);
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

void fitWindowToScreens(QWidget *window, const QRect &anchor)
{
    fitShownWindow(window, anchor, false);
}

static void fitShownWindow(QWidget *window, const QRect &anchor, bool wholeInside)
{
    if (!window || !window->isWindow())
        return;
    // A window shown again takes the place it had, whatever place the manager
    // gives it as it maps it again.
    const QRect held = window->property(kHeldPlaceName).toRect();
    const QRect geometry = held.isValid() ? held : window->geometry();
    QMargins margins = frameOf(window);
    // Before the window manager has framed it the frame is not known yet:
    // room is kept for a usual title bar and borders, and a shown window is
    // fitted again with its real frame as the manager puts it on.
    const bool framed = window->isVisible() && !margins.isNull();
    const bool decorated = !(window->windowFlags() & Qt::FramelessWindowHint);
    if (!framed && decorated)
        margins = kUsualFrame;
    // A frame known from an earlier showing does not tell where the manager
    // puts the window this time.
    if (window->isVisible() && decorated && !wholeInside
        && !window->findChild<QObject *>(QLatin1String(kPlacementWatchName), Qt::FindDirectChildrenOnly))
        new PlacementWatch(window, anchor);
    const WindowPlace place{geometry, window->minimumSize().expandedTo(window->minimumSizeHint()), margins,
                            wholeInside};
    // A window not shown nor placed yet has no place of its own: one beside
    // the anchor stands for it and only its size is taken, so that it still
    // opens where the system puts it. A place restored or given is kept.
    const bool hasPlace = window->isVisible() || window->testAttribute(Qt::WA_Moved);
    WindowPlace placed = place;
    if (!hasPlace)
        placed.geometry.moveCenter(anchor.center());
    const QRect fitted = placeWindow(placed, availableScreenAreas(), anchor.center());
    // Framed, the place is told to the system by the window itself, as the
    // manager framed it: a window the manager placed by itself may stand
    // elsewhere than the program told it, its title bar above the screen.
    // It is told by its inside: a place told by the frame would have the
    // system take the next showing's inside for the frame, and the window
    // open lower by its title bar each time.
    if (wholeInside && framed && window->windowHandle()) {
        if (fitted != window->windowHandle()->geometry())
            window->windowHandle()->setGeometry(fitted);
        return;
    }
    // A window with a place is placed by its inside: a window manager that
    // has not told its frame yet would take a frame's corner for the inside's.
    if (hasPlace && fitted.topLeft() != geometry.topLeft())
        window->setGeometry(fitted);
    else if (fitted.size() != geometry.size())
        window->resize(fitted.size());
}

void holdPlaceOnShowing(QWidget *window)
{
    if (!window || window->isVisible())
        return;
    if (window->property(kShownOnceName).toBool()) {
        const QRect place = window->geometry();
        window->setProperty(kHeldPlaceName, place);
        // Told before the map, by its inside: the manager maps it there
        // rather than where it would place it (or a dialog would centre
        // itself), so that no fit after the map has to arrive in time.
        window->setGeometry(place);
        if (QWindow *handle = window->windowHandle())
            handle->setGeometry(place);
    }
    window->setProperty(kShownOnceName, true);
}

bool restoreWindowOnScreens(QWidget *window, const QByteArray &saved, const QRect &anchor)
{
    // A place on a screen that is gone is not taken at all: the window
    // keeps the place it opens at.
    const QRect frame = savedFrame(saved);
    if (!window || frame.isEmpty() || !onAScreen(frame, availableScreenAreas()) || !window->restoreGeometry(saved))
        return false;
    fitWindowToScreens(window, anchor);
    return true;
}
