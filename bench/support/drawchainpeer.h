#pragma once

#include <QSize>
#include <QString>

#include <memory>

// FFmpeg drawing on a BGRA frame through a filter chain (drawbox, drawtext):
// the peer the studio's graphics figures are read against.
class DrawChainPeer
{
public:
    // chain: the filters between the source and the sink; one filter thread.
    DrawChainPeer(QSize size, const QString &chain, int fps);
    ~DrawChainPeer();
    bool ok() const;
    QString why() const;
    // The next frame through the chain, the frame cleared first when asked;
    // frame times start at firstFrame.
    void drawNext(bool clear);
    void setFirstFrame(qint64 frame);

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};
