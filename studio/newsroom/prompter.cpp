#include "studio/newsroom/prompter.h"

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
