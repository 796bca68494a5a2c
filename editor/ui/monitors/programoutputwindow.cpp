/*
 * Paints the last picture it was given, scaled to fit on black, with guides and a timecode line on
 * top. It knows no player: the owner pushes picture, timecode and guides through the setters, and
 * keys go back through the play and step callbacks, either of which may be unset. Pointer movement
 * restarts a clock that decides how long the timecode line stays.
 */
#include "editor/ui/monitors/programoutputwindow.h"

#include "common/look.h"
#include "editor/ui/monitors/aspectguides.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace editor {

namespace {

constexpr qint64 kTimeLineMs = 3000;
constexpr int kStripHeight = 60;
constexpr int kBigStep = 25;

} // namespace

OutputWindow::OutputWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("programOutput"));
    setWindowTitle(tr("Program output"));
    // Without tracking, move events arrive only while a button is held, and moving the pointer
    // alone would not bring the time line back.
    setMouseTracking(true);
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The clock must run before elapsed() is read; starting it here also counts as a first
    // movement.
    m_mouse.start();
}

OutputWindow::~OutputWindow() = default;

void OutputWindow::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void OutputWindow::setTimecode(const QString &text)
{
    m_timecode = text;
    // Repaints only the bottom strip, not the whole picture, for each new timecode. Its 60 pixels
    // must cover the text line in paintEvent, which begins 56 pixels above the bottom.
    if (m_showTime)
        update(0, height() - kStripHeight, width(), kStripHeight);
}

void OutputWindow::setGuides(int guides)
{
    m_guides = guides;
    update();
}

bool OutputWindow::timeLineShown() const
{
    return m_showTime && (m_picture.isNull() || m_mouse.elapsed() < kTimeLineMs);
}

QRectF OutputWindow::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // Fits the picture inside the window and centres it: 1920x1080 in a 1920x1200 window keeps its
    // size and leaves bars of 60 pixels above and below.
    const QSizeF size = QSizeF(m_picture.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void OutputWindow::showOn(QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
}

void OutputWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRectF picture = pictureRect();
    if (!picture.isEmpty()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(picture, m_picture);
        p.setBrush(Qt::NoBrush);
        if (m_guides & 1) {
            p.setPen(QPen(QColor(255, 255, 255, 140), 1));
            p.drawRect(actionSafeRect(picture));
            p.setPen(QPen(QColor(245, 166, 35, 200), 1));
            p.drawRect(titleSafeRect(picture));
        }
        // Guide numbers count from 1, so 0x300 gives 3 and picks entry 2 of the list. Zero or a
        // number beyond the list draws nothing.
        const int number = (m_guides >> 8) & 15;
        if (number >= 1 && number <= safeAreaGuides().size()) {
            p.setPen(QPen(QColor(120, 200, 255, 200), 1, Qt::DashLine));
            p.drawRect(guideRect(picture, safeAreaGuides().at(number - 1).ratio));
        }
    }
    if (timeLineShown()) {
        const QRect line(24, height() - 56, width() - 48, 40);
        p.setFont(uiFont(18, 600));
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_timecode);
        p.setFont(uiFont(13, 600));
        p.setPen(QColor(255, 255, 255, 120));
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                   tr("Esc: close   Space: play   arrows: frame by frame   T: time on/off"));
    }
}

void OutputWindow::keyPressEvent(QKeyEvent *event)
{
    // Shift turns a single-frame step into 25 frames, in either direction.
    const int big = event->modifiers() & Qt::ShiftModifier ? kBigStep : 1;
    switch (event->key()) {
    case Qt::Key_Right:
        if (m_onStep)
            m_onStep(big);
        return;
    case Qt::Key_Left:
        if (m_onStep)
            m_onStep(-big);
        return;
    case Qt::Key_Space:
        if (m_onPlay)
            m_onPlay();
        return;
    case Qt::Key_T:
        m_showTime = !m_showTime;
        update();
        return;
    case Qt::Key_Escape:
    case Qt::Key_F11:
        close();
        return;
    default:
        // Other keys go to the base class, so they can still travel on to the parent.
        QWidget::keyPressEvent(event);
    }
}

void OutputWindow::mouseMoveEvent(QMouseEvent *event)
{
    m_mouse.restart();
    setCursor(Qt::ArrowCursor);
    update();
    QWidget::mouseMoveEvent(event);
}

void OutputWindow::mouseDoubleClickEvent(QMouseEvent *)
{
    close();
}

void OutputWindow::closeEvent(QCloseEvent *event)
{
    emit closed();
    QWidget::closeEvent(event);
}

} // namespace editor
