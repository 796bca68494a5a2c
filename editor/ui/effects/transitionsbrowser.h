#pragma once

// The grid of the transitions browser: tiles that drag as a transition id
// and a length, and the stills they show.
#include "editor/model/transition.h"

#include <QImage>
#include <QListWidget>

#include <functional>

namespace editor {

inline constexpr char kTransitionMimeType[] = "application/x-jorv-transition";
inline constexpr QSize kTileSize{144, 81};

// "<id>\n<frames>", as the timeline reads a dropped transition.
QByteArray transitionPayload(const QString &id, qint64 frames);

// A tile's still: the transition made linear, between A and B at a progress.
QImage tilePicture(const Transition &transition, const QImage &a, const QImage &b, double progress);

// Pictures scaled to the tile size, premultiplied, as every tile uses them.
QImage tileSized(const QImage &picture);

class TileList : public QListWidget
{
    Q_OBJECT
public:
    using FramesProvider = std::function<qint64()>;
    explicit TileList(QWidget *parent = nullptr);
    void setFramesProvider(FramesProvider provider) { m_frames = std::move(provider); }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;

private:
    FramesProvider m_frames;
};

} // namespace editor
