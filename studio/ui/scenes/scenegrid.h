#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

class SceneThumbnail;

// Every scene as a live tile with PVW and PGM buttons: the multiviewer of
// Screen 2 that also switches.
class SceneGrid : public QWidget
{
    Q_OBJECT
public:
    explicit SceneGrid(QWidget *parent = nullptr);
    ~SceneGrid() override;
    void setScenes(const QStringList &names, int programRow, int previewRow);
    // An index outside the tiles is ignored.
    void setTilePicture(int index, const QImage &picture);
    void setLevel(int index, float peak);
    QList<SceneThumbnail *> tiles() const { return m_tiles; }

signals:
    void previewRequested(int index);
    void programRequested(int index);
    void tilePainted(int index);
    // The tiles' picture area changed: pictures of this size need no scaling.
    void pictureSizeChanged(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTiles();

    QList<SceneThumbnail *> m_tiles;
    QSize m_pictureSize;
};
