#pragma once

#include <QImage>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

struct AVBufferPool;
struct AVFrame;

// Pictures converted for the encoders, shared by every encoder handed the same
// picture for the same size and format: Program streamed and recorded at one
// size is converted once, not once per output. The few newest conversions are
// kept; their buffers come from one pool per size and format.
class ConvertedPictures
{
public:
    // Conversions kept for encoders that have not yet come to the picture.
    static constexpr int kKept = 8;
    // Fills a frame of the asked size and format from the picture; an FFmpeg error below 0.
    using Convert = std::function<int(const QImage &picture, AVFrame *into)>;

    ConvertedPictures();
    ~ConvertedPictures();
    ConvertedPictures(const ConvertedPictures &) = delete;
    ConvertedPictures &operator=(const ConvertedPictures &) = delete;

    // The one every encoder of this program shares.
    static ConvertedPictures &shared();

    // Makes out a reference to the picture converted to width x height in
    // format, converting it with convert unless another encoder already did
    // (or is doing it now: then this waits for it). Below 0: convert's error.
    int take(const QImage &picture, int width, int height, int format, const Convert &convert, AVFrame *out);
    // Conversions made so far.
    qint64 conversions() const;

private:
    using Shape = std::tuple<int, int, int>; // width, height, format
    struct Entry;

    AVFrame *allocate(const Shape &shape); // m_mutex held

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Entry>> m_entries; // newest last
    std::map<Shape, AVBufferPool *> m_pools;
    qint64 m_conversions = 0;
};
