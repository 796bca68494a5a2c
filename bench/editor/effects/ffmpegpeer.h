#pragma once

// An FFmpeg filter graph run on one picture, the peer the effect figures are
// read against: the same decoded source, frame threads as asked.

#include <QImage>
#include <QString>

#include <memory>

namespace benchpeer {

class FilterPeer
{
public:
    // description: the filter chain between the source and the sink, e.g. "gblur=sigma=6".
    FilterPeer(const QImage &source, const QString &description, int threads);
    ~FilterPeer();
    bool ok() const;
    QString why() const;
    // Pushes the source through the graph and pulls the result.
    bool runOnce();

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};

} // namespace benchpeer
