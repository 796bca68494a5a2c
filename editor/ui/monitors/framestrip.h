#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <memory>

namespace editor {

// The program monitor's column of one clip's frames around the playhead. A
// click seeks, the wheel steps, a button sets the frames between rows; rows
// with a key frame get a brass mark. Pictures are decoded by one background
// thread into a bounded cache.
class FrameStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCacheLimit = 400;
    // The longest the strip waits for its decode job when it goes away.
    static constexpr int kShutdownWaitMs = 1000;

    struct Row
    {
        qint64 timelineFrame = 0;
        qint64 fileFrame = 0;
        QRectF rect;
    };

    explicit FrameStrip(QWidget *parent = nullptr);
    ~FrameStrip() override;

    void setProject(const Project &project);
    // Folder that relative media paths are read against, as the renderer does.
    void setMediaFolder(const QString &folder);
    void setClip(int clipId);
    void setPlayhead(qint64 frame);
    void setPosition(qint64 frame) { setPlayhead(frame); }
    qint64 position() const { return m_playhead; }
    void setStep(int step);
    int step() const { return m_step; }
    QString stepText() const;
    int clipId() const;
    QSize thumbSize() const;
    QList<Row> rows() const;
    QList<qint64> framesShown() const;
    bool hasFrame(qint64 timelineFrame) const;
    bool hasPicture(qint64 timelineFrame) const { return hasFrame(timelineFrame); }
    QSize sizeHint() const override;

    // For checks: file frames waiting for the decoder, and a hold that keeps
    // the decode job waiting for up to ms before its next picture, as a hung
    // read would (0 lets it go).
    QList<qint64> queuedFrames() const;
    void holdDecoding(int ms);

signals:
    void seekRequested(qint64 timelineFrame);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Shared;
    const Clip *shownClip() const;
    QRectF stepButton() const;
    void requestFrames();
    static void decodeFrames(std::shared_ptr<Shared> shared);

    Project m_project;
    QString m_mediaFolder;
    int m_clip = 0;
    qint64 m_playhead = 0;
    int m_step = 1;
    std::shared_ptr<Shared> m_shared;
};

} // namespace editor
