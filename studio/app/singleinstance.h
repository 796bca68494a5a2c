#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running studio per data folder and user. The first copy listens on a
// local socket; a later copy tells it to come forward and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (now listening); false when another
    // copy runs and has been asked to come forward.
    bool claim();
    // Stops listening, so a copy started next is the first one.
    void release();

    // The full path of the local socket (in the user's runtime folder).
    static QString serverName(const QString &dataFolder);

signals:
    void activationRequested();

private:
    bool listen();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
