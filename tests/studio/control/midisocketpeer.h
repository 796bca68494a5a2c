#pragma once

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

// The far end of the socket MIDI stand-in: listens where $JORV_MIDI_SOCKET
// points while it lives; each input or output that opens is one connection.
struct MidiSocketPeer
{
    QTemporaryDir dir;
    QLocalServer server;
    MidiSocketPeer()
    {
        QVERIFY(server.listen(dir.filePath("midi")));
        qputenv("JORV_MIDI_SOCKET", QFile::encodeName(dir.filePath("midi")));
    }
    ~MidiSocketPeer() { qunsetenv("JORV_MIDI_SOCKET"); }
    // The next connection, in the order the ports were opened; null after 2 s.
    QLocalSocket *accept()
    {
        if (!server.hasPendingConnections() && !server.waitForNewConnection(2000))
            return nullptr;
        return server.nextPendingConnection();
    }
};
