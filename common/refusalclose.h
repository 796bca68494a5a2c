#pragma once

// Closing a connection whose request was refused before its body was read.
// Closed with those bytes unread, the kernel resets the connection, and the
// peer, still sending, loses the answer with it.
class QTcpSocket;

// Once the answer written to the socket is out, shuts the sending side and
// drops what the peer still sends until it closes, or aborts after lingerMs.
// The socket's readyRead must no longer be served by the caller.
void closeAfterRefusal(QTcpSocket *socket, int lingerMs = 2000);
