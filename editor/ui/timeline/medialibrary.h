#pragma once

#include "editor/model/project.h"

#include <QIcon>
#include <QListWidget>
#include <QWidget>

class QLabel;

namespace editor {

class MediaCache;

// The drag format of a media tile: the media id in decimal digits.
inline constexpr char kMediaMimeType[] = "application/x-jorv-media";

// The duration badge: m:ss below an hour, h:mm:ss from one hour.
QString durationText(qint64 us);

// The tile list: drag source of media ids, drop target of files.
class MediaList : public QListWidget
{
    Q_OBJECT
public:
    explicit MediaList(QWidget *parent = nullptr);

    // The drag payload: only the media format, with the first tile's id.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;

signals:
    void filesDropped(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// Every media entry of the project as a picture tile. It changes nothing
// itself: imports, opening, proxies and removal leave as signals.
class MediaLibrary : public QWidget
{
    Q_OBJECT
public:
    explicit MediaLibrary(MediaCache *cache, QWidget *parent = nullptr);

    void setProject(const Project &project);
    QIcon mediaIcon(const Media &entry) const;
    MediaList *list() const { return m_list; }
    QLabel *statusLabel() const { return m_statusLabel; }
    // A notice about what came in (an HDR file shown mapped to SDR), read
    // whole above the tiles until the user closes it; notices add up.
    void showNotice(const QString &text);
    QString notice() const;
    // The context menu of the tile at pos (list coordinates); null when none.
    // The caller owns it.
    QMenu *itemMenu(const QPoint &pos);
    // Makes the tile of mediaId the current one and scrolls to it.
    void selectMedia(int mediaId);

signals:
    void importRequested();
    void filesDropped(const QStringList &paths);
    void openInSource(int mediaId);
    void removeRequested(int mediaId);
    void proxyRequested(int mediaId, bool make);
    void generatorRequested(const QString &kind);

private:
    void showItemMenu(const QPoint &pos);
    void refreshTiles(const QString &path);

    MediaCache *m_cache;
    MediaList *m_list = nullptr;
    QLabel *m_statusLabel = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    Project m_project;
};

} // namespace editor
