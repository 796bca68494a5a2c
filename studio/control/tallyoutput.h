#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

// Tally out in TSL UMD 3.1 over UDP: scene i is display address i + 1,
// tally 1 Program, tally 2 Preview, the scene name as the display text.
// Sends on every change and repeats the whole state every second.
class TallyOutput : public QObject
{
    Q_OBJECT
public:
    explicit TallyOutput(QObject *parent = nullptr);

    void configure(bool enabled, const QString &host, int port);
    // Indexes are 0-based, -1 for none; kept while tally is off too.
    void setScenes(const QStringList &names, int program, int preview);
    void send();

    // The 18-byte message of one scene.
    static QByteArray message(int index, const QString &name, bool program, bool preview);

private:
    QUdpSocket m_socket;
    QTimer m_repeat;
    bool m_active = false;
    QStringList m_sceneNames;
    int m_programIndex = -1;
    int m_previewIndex = -1;
    QByteArray m_buffer; // the datagrams of one send, side by side
};
