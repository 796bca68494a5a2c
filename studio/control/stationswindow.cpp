#include "studio/control/stationswindow.h"

#include <QColor>
#include <QHash>
#include <QListWidget>
#include <QTime>
#include <QVBoxLayout>

QString stationRoleName(const QString &role)
{
    static const QHash<QString, const char *> names{
        {QStringLiteral("director"), QT_TRANSLATE_NOOP("StationsWindow", "Director")},
        {QStringLiteral("sound"), QT_TRANSLATE_NOOP("StationsWindow", "Sound")},
        {QStringLiteral("graphics"), QT_TRANSLATE_NOOP("StationsWindow", "Graphics and CG")},
        {QStringLiteral("playout"), QT_TRANSLATE_NOOP("StationsWindow", "Playout")},
        {QStringLiteral("camera"), QT_TRANSLATE_NOOP("StationsWindow", "Cameras")},
        {QStringLiteral("replay"), QT_TRANSLATE_NOOP("StationsWindow", "Replay and screens")},
        {QStringLiteral("journalist"), QT_TRANSLATE_NOOP("StationsWindow", "Journalist")},
    };
    const char *name = names.value(role);
    return name ? StationsWindow::tr(name) : role;
}

StationsWindow::StationsWindow(ControlWindow *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("stationswindow"));
    setWindowTitle(tr("Stations"));
    resize(720, 480);
    auto *layout = new QVBoxLayout(this);
    m_talk = new QListWidget(this);
    m_talk->setObjectName(QStringLiteral("stationsTalk"));
    layout->addWidget(m_talk);
}

void StationsWindow::addTalkLine(const QString &name, const QString &role, const QString &text)
{
    const QString shown = stationRoleName(role);
    auto *item = new QListWidgetItem(
        tr("%1  %2 (%3): %4").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), name, shown, text));
    item->setForeground(QColor(0xf5, 0xa6, 0x23));
    m_talk->insertItem(0, item);
    emit stationSpoke(tr("%1 (%2): %3").arg(name, shown, text));
}

QStringList StationsWindow::talkLines() const
{
    QStringList lines;
    for (int i = 0; i < m_talk->count(); ++i)
        lines.append(m_talk->item(i)->text());
    return lines;
}
