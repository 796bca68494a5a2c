#pragma once

#include <QString>
#include <QWidget>

// The full audio console of the studio.
class AudioConsole : public QWidget
{
    Q_OBJECT
public:
    explicit AudioConsole(QWidget *parent = nullptr);
    // Opens the console on a channel ("master" for the master section).
    void openChannel(const QString &key);
    QString currentChannel() const { return m_channel; }

private:
    QString m_channel;
};
