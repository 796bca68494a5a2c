/*
 * Makes the stills of the tiles and the drag data that carries a transition id and a length to a
 * drop.
 */
#include "editor/ui/effects/transitionsbrowser.h"

#include "editor/effects/transitionrenderer.h"

#include <QMimeData>

namespace editor {

namespace {

constexpr uint32_t kTileSeed = 3;

} // namespace

QByteArray transitionPayload(const QString &id, qint64 frames)
{
    return (id + QLatin1Char('\n') + QString::number(frames)).toUtf8();
}

QImage tilePicture(const Transition &transition, const QImage &a, const QImage &b, double progress)
{
    Transition linear = transition;
    // Progress then goes through uneased, so tiles with different easing stand at the same point
    // for one progress.
    linear.ease = 0;
    return transitionRenderer(linear, a, b, progress, kTileSeed);
}

QImage tileSized(const QImage &picture)
{
    return picture.scaled(kTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TileList::TileList(QWidget *parent)
    : QListWidget(parent)
{
}

QMimeData *TileList::mimeData(const QList<QListWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // Only the first item is dragged. Its length is asked for when the drag data is made, and is 0
    // without a provider.
    data->setData(QString::fromLatin1(kTransitionMimeType),
                  transitionPayload(items.first()->data(Qt::UserRole).toString(), m_frames ? m_frames() : 0));
    return data;
}

QStringList TileList::mimeTypes() const
{
    return {QString::fromLatin1(kTransitionMimeType)};
}

} // namespace editor
