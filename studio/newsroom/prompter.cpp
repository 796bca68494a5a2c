#include "studio/newsroom/prompter.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>

Prompter::Prompter(QObject *source, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_source(source)
{
    setObjectName(QStringLiteral("prompter"));
    setWindowTitle(tr("Prompter"));
}

void Prompter::setRunning(bool running)
{
    m_running = running;
    emit stateChanged();
    update();
}

void Prompter::setSpeed(int speed)
{
    m_speed = std::clamp(speed, -kMaxSpeed, kMaxSpeed);
    emit stateChanged();
    update();
}

void Prompter::setScript(const QString &rundownId)
{
    m_rundownId = rundownId;
    update();
}

QImage Prompter::picture(const QSize &size)
{
    resize(size);
    if (layout())
        layout()->activate();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), DrawWindowBackground | DrawChildren);
    return image;
}
