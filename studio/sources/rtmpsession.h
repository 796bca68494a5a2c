#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The receiving end of one RTMP connection as a publishing camera meets it:
// the handshake, the connect, createStream and publish talk, and, once the
// camera publishes under the stream key, its audio, video and data as an FLV
// stream for the demuxer (as FFmpeg's own RTMP reader hands them on). It is
// fed the peer's bytes and gives back the bytes to send; it owns no socket,
// so one connection can be proven on one thread and read on another.
class RtmpSession
{
public:
    enum class State { Handshake, Talking, Publishing, Refused, Failed };

    // Bytes held for a peer that has not published yet: handshakes and
    // commands are small.
    static constexpr qsizetype kUnprovenBytes = 64 * 1024;
    // Bytes held in unfinished messages of a publishing camera.
    static constexpr qsizetype kPublishingBytes = 32 * 1024 * 1024;
    static constexpr int kMaxChunkStreams = 64;

    // An empty key takes any stream name.
    explicit RtmpSession(const QString &streamKey);

    // The peer's bytes; false once the connection is to be closed (refused,
    // or not speaking RTMP), with what is left to send in output().
    bool feed(const char *data, qsizetype size);
    State state() const { return m_state; }
    bool published() const { return m_state == State::Publishing; }
    // The camera ended its stream (FCUnpublish, deleteStream).
    bool ended() const { return m_ended; }
    // The stream name a refused sender published, never shown.
    QString failure() const { return m_failure; }

    QByteArray takeOutput();
    bool hasOutput() const { return !m_out.isEmpty(); }
    // FLV bytes, the file header first; none until the header's stream
    // flags are known (the metadata or the first audio or video message).
    QByteArray takeFlv();
    bool hasFlv() const { return m_headerDone && !m_flv.isEmpty(); }
    // What the session holds for its peer and has not handed on: unread
    // bytes, unfinished messages, output and FLV not yet taken.
    qsizetype heldBytes() const { return m_in.size() + m_partialBytes + m_out.size() + m_flv.size(); }

private:
    struct ChunkStream
    {
        quint32 timestamp = 0;
        quint32 delta = 0;
        quint32 length = 0;
        quint8 type = 0;
        quint32 streamId = 0;
        bool extended = false;
        bool started = false;   // had a full header
        bool inMessage = false; // partial holds the beginning of a message
        QByteArray partial;
    };

    bool parse();
    // One chunk from m_in at m_pos: 1 taken, 0 more bytes needed, -1 broken.
    int parseChunk();
    void handleMessage(const ChunkStream &cs, const QByteArray &body);
    void handleCommand(const QByteArray &body, int skip);
    void handleData(quint8 type, quint32 timestamp, const QByteArray &body, int skip);
    void appendTag(quint8 type, quint32 timestamp, const char *data, qsizetype size);
    void refuse(const QString &why);
    void fail(const QString &why);
    void send(quint8 csid, quint8 type, quint32 streamId, const QByteArray &body);
    void sendResult(double transaction, const QByteArray &values);
    void sendStatus(const char *level, const char *code, const QString &description);

    QString m_key;
    State m_state = State::Handshake;
    bool m_ended = false;
    bool m_handshakeSent = false;
    QByteArray m_in;
    qsizetype m_pos = 0;
    QByteArray m_out;
    QByteArray m_flv;
    bool m_headerDone = false;
    bool m_hasAudio = false;
    bool m_hasVideo = false;
    quint32 m_inChunk = 128;
    quint32 m_outChunk = 128;
    quint64 m_received = 0;
    quint64 m_acked = 0;
    quint32 m_window = 0;
    qsizetype m_partialBytes = 0;
    QHash<quint32, ChunkStream> m_streams;
    QString m_failure;
};
