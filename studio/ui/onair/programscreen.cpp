/*
 * Shows one picture, scaled to fit and centred on black, in a frameless window, and picks the
 * monitor for it. setPicture keeps the newest picture and asks for a repaint, which paintEvent
 * serves from that copy. screenChoices and programScreenFor read the same Qt screen list, so a
 * name offered by one can be looked up by the other.
 */
#include "studio/ui/onair/programscreen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

ProgramScreen::ProgramScreen()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("JORV Tremola - Output"));
    // Qt skips erasing the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
}

ProgramScreen::~ProgramScreen() = default;

void ProgramScreen::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QRect ProgramScreen::targetRect(const QSize &picture, const QSize &widget)
{
    // A 1000 x 1000 picture in a 1920 x 1080 widget becomes 1080 x 1080 at x = 420.
    const QSize target = picture.scaled(widget, Qt::KeepAspectRatio);
    return QRect((widget.width() - target.width()) / 2, (widget.height() - target.height()) / 2,
                 target.width(), target.height());
}

void ProgramScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(targetRect(m_picture.size(), size()), m_picture);
}

QString screenChoiceText(int position, const QSize &geometry, double ratio)
{
    // Geometry is in device-independent pixels: 1280 x 720 at ratio 1.5 reads 1920 x 1080.
    return ProgramScreen::tr("Screen %1  (%2 x %3)")
        .arg(position + 1)
        .arg(QString::number(geometry.width() * ratio, 'g', 10))
        .arg(QString::number(geometry.height() * ratio, 'g', 10));
}

QList<ScreenChoice> screenChoices()
{
    QList<ScreenChoice> out;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QString text = screenChoiceText(i, screens[i]->geometry().size(), screens[i]->devicePixelRatio());
        if (i == 0)
            text += ProgramScreen::tr(" - the program is here");
        out.append({text, screens[i]->name()});
    }
    return out;
}

QScreen *programScreenFor(const QString &name)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *s : screens) {
        if (s->name() == name)
            return s;
    }
    if (screens.size() >= 2)
        return screens.at(1);
    return screens.isEmpty() ? nullptr : screens.first();
}
