#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The presenter's reading screen over the newsroom's scripts. Until the
// prompter module fills it, an empty top-level window.
class Prompter : public QWidget
{
    Q_OBJECT
public:
    explicit Prompter(QObject *source, QWidget *parent = nullptr);
    QObject *source() const { return m_source; }
    static constexpr int kMaxSpeed = 10;
    bool running() const { return m_running; }
    void setRunning(bool running);
    int speed() const { return m_speed; }
    // Held to -10..10 (negative scrolls back).
    void setSpeed(int speed);

    // The rundown whose scripts it shows, from the top.
    void setScript(const QString &rundownId);
    QString scriptRundown() const { return m_rundownId; }
    // Resized to size (and kept so), laid out and drawn with its children, straight alpha.
    QImage picture(const QSize &size);

signals:
    void stateChanged();

private:
    QObject *m_source = nullptr;
    bool m_running = false;
    int m_speed = 0;
    QString m_rundownId;
};
