#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class Database;

// Hardware control and device links; it owns the links and the web remote.
class ControlWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ControlWindow(Database *database, QWidget *parent = nullptr);
    // The studio's timecode text at a frame rate; empty while no timecode source is set.
    static QString timecodeText(int fps);
    // The sound inputs the operator set up, as (input number, device id).
    QList<QPair<int, QString>> audioInputs() const { return m_audioInputs; }
    void showPage(int page);

signals:
    // A bound control, a command-port text, a scene button or tally fired an action (value 0..127).
    void actionTriggered(const QString &action, int value);

private:
    QList<QPair<int, QString>> m_audioInputs;
};
