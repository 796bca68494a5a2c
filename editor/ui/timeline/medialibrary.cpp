/*
 * Shows the project's media as a grid of tiles and turns what the user does there into signals; it
 * does not edit the project itself. Setting a project rebuilds the tiles and asks the cache for
 * each file's picture, and the cache's update signal later redraws the tiles of that path. Each
 * list item carries its media id in Qt::UserRole, and drags, double-clicks, the item menu and
 * selection all go by that id. The list takes files dropped from outside and offers its own tiles
 * for dragging under a private type.
 */
#include "editor/ui/timeline/medialibrary.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "editor/catalog/namedicons.h"
#include "editor/ui/timeline/mediacache.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace editor {

namespace {

constexpr QSize kTile(128, 72);
const QColor kWaveColor(201, 162, 90);
const QColor kAccent(245, 166, 35);

} // namespace

// Whole seconds, cut and not rounded: 65.9 s reads 1:05. From 3600 s on the hours come in front,
// so 3725 s reads 1:02:05.
QString durationText(qint64 us)
{
    const qint64 s = us / 1000000;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(s / 60).arg(two(s % 60));
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two((s / 60) % 60), two(s % 60));
}

MediaList::MediaList(QWidget *parent)
    : QListWidget(parent)
{
}

// The list's own mimeTypes names only the private media type, so the base class would turn files
// away; they are accepted here before it is asked.
void MediaList::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QListWidget::dragEnterEvent(event);
}

// Qt asks again on every move, so files have to be accepted here as well as on entry.
void MediaList::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QListWidget::dragMoveEvent(event);
}

void MediaList::dropEvent(QDropEvent *event)
{
    // A tile dragged back onto the list carries no URLs and is refused, so tiles cannot be
    // reordered or doubled by dropping.
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList paths;
    // Web addresses are left out, so the list sent on may be empty.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    emit filesDropped(paths);
}

QStringList MediaList::mimeTypes() const
{
    return {QString::fromLatin1(kMediaMimeType)};
}

QMimeData *MediaList::mimeData(const QList<QListWidgetItem *> &items) const
{
    // Without data Qt starts no drag.
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // The id travels as decimal text, media 12 as "12". The first item is enough, because the list
    // allows a single selection.
    data->setData(QString::fromLatin1(kMediaMimeType), QByteArray::number(items.first()->data(Qt::UserRole).toInt()));
    return data;
}

// Notices pile up, one to a line, until the user closes them, so a second HDR file does not wipe
// out the notice of the first.
void MediaLibrary::showNotice(const QString &text)
{
    if (text.isEmpty())
        return;
    const QString before = m_noticeText->text();
    m_noticeText->setText(before.isEmpty() ? text : before + QLatin1Char('\n') + text);
    m_notice->show();
}

QString MediaLibrary::notice() const
{
    // isHidden tells whether the frame itself was hidden, so an open notice is still reported
    // while the whole panel is off screen.
    return m_notice->isHidden() ? QString() : m_noticeText->text();
}

// The cache may be null; tiles are then drawn without thumbnails or waveforms.
MediaLibrary::MediaLibrary(MediaCache *cache, QWidget *parent)
    : QWidget(parent),
      m_cache(cache)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *card = nullptr;
    // makeCard hands back the card's inner layout through the pointer, and everything below is
    // added to that.
    outer->addWidget(makeCard(tr("Media"), &card));

    // The keys and the count wrap to a second row in a narrow column.
    auto *buttons = new FlowLayout;
    auto *import = new QPushButton(namedIcon(QStringLiteral("import")), tr("Import..."));
    import->setIconSize(QSize(18, 18));
    import->setMinimumHeight(28);
    import->setToolTip(tr("Bring video, sound and pictures into the project (Ctrl+I)"));
    connect(import, &QPushButton::clicked, this, &MediaLibrary::importRequested);
    auto *make = new QPushButton(namedIcon(QStringLiteral("preset")), tr("New"));
    make->setIconSize(QSize(18, 18));
    make->setMinimumHeight(28);
    make->setToolTip(tr("A 3D title, particles or a 3D camera"));
    auto *menu = new QMenu(make);
    // QT_TR_NOOP only marks the texts for translation; tr looks them up when the action is made.
    const struct
    {
        const char *icon;
        const char *text;
        const char *kind;
    } kinds[] = {{"text", QT_TR_NOOP("3D title"), "text"},
                 {"particles", QT_TR_NOOP("Particles"), "particles"},
                 {"camera", QT_TR_NOOP("3D camera"), "camera"}};
    for (const auto &k : kinds) {
        const QString kind = QString::fromLatin1(k.kind);
        menu->addAction(namedIcon(QString::fromLatin1(k.icon)), tr(k.text), this,
                        [this, kind] { emit generatorRequested(kind); });
    }
    make->setMenu(menu);
    buttons->addWidget(import);
    buttons->addWidget(make);
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("status"));
    buttons->addWidget(m_statusLabel);
    card->addLayout(buttons);

    m_notice = new QFrame;
    m_notice->setObjectName(QStringLiteral("mediaNotice"));
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(6, 4, 2, 4);
    m_noticeText = new QLabel;
    m_noticeText->setWordWrap(true);
    // Plain text keeps a file name with angle brackets from being read as markup.
    m_noticeText->setTextFormat(Qt::PlainText);
    noticeRow->addWidget(m_noticeText, 1);
    auto *dismiss = new QToolButton;
    dismiss->setObjectName(QStringLiteral("mediaNoticeClose"));
    dismiss->setText(QStringLiteral("\u00D7"));
    dismiss->setAutoRaise(true);
    dismiss->setToolTip(tr("Close this notice"));
    noticeRow->addWidget(dismiss, 0, Qt::AlignTop);
    // The text is cleared too, since showNotice appends to what is there and would bring closed
    // notices back.
    connect(dismiss, &QToolButton::clicked, this, [this] {
        m_noticeText->clear();
        m_notice->hide();
    });
    m_notice->hide();
    card->addWidget(m_notice);

    m_list = new MediaList;
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(kTile);
    m_list->setGridSize(QSize(140, 106));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // These have to follow setMovement: Static switches off both dragging and drops, and would
    // undo them if it came later.
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(false);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setToolTip(tr("Double-click to view in the source monitor; drag onto the timeline to edit"));
    card->addWidget(m_list, 1);

    connect(m_list, &MediaList::filesDropped, this, &MediaLibrary::filesDropped);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit openInSource(item->data(Qt::UserRole).toInt()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, &MediaLibrary::showItemMenu);
    if (m_cache)
        connect(m_cache, &MediaCache::updated, this, &MediaLibrary::refreshTiles);
}

// An id with no tile leaves the current item as it is.
void MediaLibrary::selectMedia(int mediaId)
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->data(Qt::UserRole).toInt() == mediaId) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            return;
        }
    }
}

void MediaLibrary::setProject(const Project &project)
{
    // An edit that leaves the media list as it was needs no new tiles.
    if (m_list->count() == project.media.size() && m_project.media == project.media
        && !m_statusLabel->text().isEmpty()) {
        m_project = project;
        return;
    }
    // Clearing the list deletes its items, so the current one is remembered by id and picked again
    // below; 0 stands for none.
    const QListWidgetItem *current = m_list->currentItem();
    const int currentId = current ? current->data(Qt::UserRole).toInt() : 0;
    m_project = project;
    m_list->clear();
    for (const Media &m : m_project.media) {
        // Returns at once. A file not yet decoded gets a plain tile now and its picture through
        // refreshTiles; one already in the cache has its picture straight away.
        if (m_cache)
            m_cache->request(m);
        auto *item = new QListWidgetItem(mediaIcon(m), m.displayName());
        item->setData(Qt::UserRole, m.id);
        QString tip = m.path;
        if (m.hasVideo) {
            tip += QStringLiteral("\n%1\u00d7%2").arg(m.size.width()).arg(m.size.height());
            if (m.fps > 0)
                tip += QStringLiteral("  %1 fps").arg(m.fps, 0, 'f', 2);
        }
        // The sequence text replaces the path and size gathered so far.
        if (m.generator == QLatin1String("sequence"))
            tip = tr("Sequence: drag it onto the timeline to use it as one clip, double-click to open it");
        if (!m.proxy.isEmpty())
            tip += QStringLiteral("\n") + tr("Proxy: %1").arg(m.proxy);
        item->setToolTip(tip);
        m_list->addItem(item);
        if (m.id == currentId)
            m_list->setCurrentItem(item);
    }
    m_statusLabel->setText(tr("%n file(s)", nullptr, int(m_project.media.size())));
}

QIcon MediaLibrary::mediaIcon(const Media &entry) const
{
    QPixmap pm(kTile);
    pm.fill(LookColors::base);
    QPainter p(&pm);
    if (entry.generator.isEmpty()) {
        const QImage thumb = m_cache ? m_cache->thumbnail(entry.path) : QImage();
        if (!thumb.isNull()) {
            const QImage fit = thumb.scaled(kTile, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Centred, with bars where the shape differs: a 4:3 picture becomes 96 by 72 and
            // starts at x = 16.
            p.drawImage((kTile.width() - fit.width()) / 2, (kTile.height() - fit.height()) / 2, fit);
        } else if (!entry.hasVideo) {
            p.setPen(QPen(kWaveColor, 1));
            const auto wave = m_cache ? m_cache->waveform(entry.path) : nullptr;
            if (wave && !wave->empty()) {
                const qint64 n = qint64(wave->size());
                for (int x = 0; x < kTile.width(); ++x) {
                    // Each column reads the one peak at its share of the list: with 1000 peaks,
                    // column 64 reads peak 500. The 64-bit n keeps the product from overflowing on
                    // long files.
                    const float v = (*wave)[size_t(x * n / kTile.width())];
                    // Drawn both ways from the middle row, 36, with 8 pixels kept free at top and
                    // bottom: a peak of 1 gives 28, a line from 8 to 64.
                    const int half = int((kTile.height() - 16) * v) / 2;
                    p.drawLine(x, 36 - half, x, 36 + half);
                }
            }
        }
    } else {
        const QString name = entry.generator == QLatin1String("particles") ? QStringLiteral("particles")
            : entry.generator == QLatin1String("sequence")                 ? QStringLiteral("sequence")
                                                                           : QStringLiteral("camera");
        // A 48 pixel icon in the middle of the 128 by 72 tile.
        p.drawPixmap(40, 12, tintedIcon(name, kAccent).pixmap(48, 48));
    }
    if (entry.generator.isEmpty() && !entry.still) {
        const QString text = durationText(entry.durationUs);
        p.setFont(uiFont(11, 600));
        // The text's rectangle is measured from its baseline, so it is padded first and then moved
        // to 3 pixels from the lower right corner.
        QRect box = p.fontMetrics().boundingRect(text).adjusted(-4, -1, 4, 1);
        box.moveTo(kTile.width() - box.width() - 3, kTile.height() - box.height() - 3);
        p.fillRect(box, QColor(0, 0, 0, 180));
        p.setPen(LookColors::text);
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.setPen(LookColors::line);
    // drawRect's outline reaches one pixel past the given size, hence the minus one to keep the
    // right and bottom edges on the tile.
    p.drawRect(0, 0, kTile.width() - 1, kTile.height() - 1);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pm);
}

// The loop does not stop at the first match, since two entries may share a path. Only icons
// change, so selection and scroll position stay.
void MediaLibrary::refreshTiles(const QString &path)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const Media *m = m_project.mediaById(item->data(Qt::UserRole).toInt());
        if (m && m->path == path)
            item->setIcon(mediaIcon(*m));
    }
}

// Returns null where there is no tile; otherwise the caller owns the menu. The actions hold the id
// and not the media pointer, which a project set in the meantime would leave dangling.
QMenu *MediaLibrary::itemMenu(const QPoint &pos)
{
    QListWidgetItem *item = m_list->itemAt(pos);
    if (!item)
        return nullptr;
    const int id = item->data(Qt::UserRole).toInt();
    const Media *m = m_project.mediaById(id);
    auto *menu = new QMenu;
    const bool sequence = m && m->generator == QLatin1String("sequence");
    menu->addAction(sequence ? tr("Open the sequence") : tr("Open in source monitor"), this,
                    [this, id] { emit openInSource(id); });
    // The same test as MediaArea::makeProxies, so a proxy is offered only for entries that would
    // be accepted there.
    if (m && m->generator.isEmpty() && m->hasVideo && !m->still) {
        menu->addSeparator();
        menu->addAction(tr("Make a proxy"), this, [this, id] { emit proxyRequested(id, true); });
        if (!m->proxy.isEmpty())
            menu->addAction(tr("Forget the proxy"), this, [this, id] { emit proxyRequested(id, false); });
    }
    menu->addSeparator();
    menu->addAction(tr("Remove from project"), this, [this, id] { emit removeRequested(id); });
    return menu;
}

void MediaLibrary::showItemMenu(const QPoint &pos)
{
    // exec returns only when the menu has closed, so the menu outlives its use and is freed at the
    // end of this method.
    std::unique_ptr<QMenu> menu(itemMenu(pos));
    if (menu)
        menu->exec(m_list->viewport()->mapToGlobal(pos));
}

} // namespace editor
