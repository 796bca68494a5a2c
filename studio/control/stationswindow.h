#pragma once

#include <QStringList>
#include <QWidget>

class ControlWindow;
class QListWidget;

// The text the studio shows for a station's role word; other words unchanged.
QString stationRoleName(const QString &role);

// Operator stations on the local network.
class StationsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StationsWindow(ControlWindow *control, QWidget *parent = nullptr);

    // A line from a station, newest at the top of the talk list.
    void addTalkLine(const QString &name, const QString &role, const QString &text);
    // The talk list's lines, newest first.
    QStringList talkLines() const;

signals:
    // A station's talk line ("time  name (role): text") for the operator.
    void stationSpoke(const QString &line);

private:
    QListWidget *m_talk = nullptr;
};
