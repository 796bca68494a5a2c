/*
 * Builds the playout window from three panes (clip library, rundown table, instant keys) under a
 * row of readouts, and passes the user's actions on to a player and a library that it owns. Edits
 * made here follow one path: change the player's rundown or keys, save, then redraw the widgets
 * from that state, so the widgets hold no truth of their own beyond the selection and the filters.
 * A repeating timer drives the player through tick(), which also brings back the texts to show.
 * Clip lengths and pictures arrive later by signal from the library, and the redraws they cause
 * are gathered by a short timer.
 */
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/widgets/wholetextkey.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/playout/cliplibrary.h"
#include "studio/playout/mediafilecheck.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmapCache>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Measures a clip for its length and picture; a pipe gives its data once, to
// the player at its turn, so it is never read ahead.
void measure(ClipLibrary &library, const QString &path)
{
    // isFile() is false for a pipe, a folder and a path that no longer exists, so for these no
    // probe is asked for.
    if (QFileInfo(path).isFile())
        library.requestProbe(path);
}

const QColor kBlockRow(29, 78, 150);
const QColor kOnAirRow(232, 32, 46);
const QColor kNextRow(20, 150, 70);
const QColor kMissingText(255, 120, 120);
const QColor kClipLeftColour(232, 32, 46);
// The rundown table shows the same cached picture at 64 x 36, which is this size divided by 1.5,
// so one cached pixmap serves the table, the list and the keys without changing shape.
constexpr QSize kLargestIcon(96, 54); // the library list's and the keys' icon size
constexpr int kMediaRefreshMs = 250;
const QString kRedKey = QStringLiteral("QPushButton { background: #c62828; color: white; text-align: left; padding: 4px; }");
const QString kPlainKey = QStringLiteral("QPushButton { text-align: left; padding: 4px; }");
const QString kShownBank = QStringLiteral("QPushButton { background: #f5a623; color: #0d0d0f; font-weight: bold; }");
constexpr int kPadNameChars = 22;

// The local files of dragged data, in order; what they hold decides on the drop.
QStringList localPathsFromMime(const QMimeData *data)
{
    // Web links and other non-local URLs are dropped, duplicates are kept, and null data gives an
    // empty list, which the callers read as nothing to accept.
    QStringList paths;
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

// The rundown table: dropped video files land before the row under the drop.
class DropTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    // Receives the paths and the row under the drop, or -1 when the drop lands below the last row;
    // that is the same -1 the library pane passes when it adds clips without a place.
    std::function<void(const QStringList &, int)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override { acceptVideo(e); }
    void dragMoveEvent(QDragMoveEvent *e) override { acceptVideo(e); }
    void dropEvent(QDropEvent *e) override
    {
        // Drop positions in a scrolling view are relative to its viewport, which is also what
        // rowAt() expects, so no mapping is needed. The base handler is not called, which keeps
        // the table from inserting items of its own.
        const int row = rowAt(e->position().toPoint().y());
        if (onDrop)
            onDrop(localPathsFromMime(e->mimeData()), row);
        e->acceptProposedAction();
    }

private:
    // Enter and move need the same answer, since the view's own move handler would judge the data
    // by the types its model takes. Any local file is accepted here, even one that is not a video;
    // the refusal, with its reason, comes after the drop.
    static void acceptVideo(QDropEvent *e)
    {
        if (!localPathsFromMime(e->mimeData()).isEmpty()) {
            e->setDropAction(e->proposedAction());
            e->accept();
        }
    }
};

// Library items drag out as local-file URLs: onto the rundown, a key or another program.
class LibraryList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    // The type offered must match what mimeData() fills in: setUrls() stores its list as
    // text/uri-list, which other programs understand as files.
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        QList<QUrl> urls;
        // Qt::UserRole holds the full path that refreshLibrary() stored, whereas the visible text
        // is only a caption. The empty library's hint has no path, but it has no item flags
        // either, so it can't be dragged.
        for (const QListWidgetItem *item : items)
            urls << QUrl::fromLocalFile(item->data(Qt::UserRole).toString());
        auto *data = new QMimeData;
        data->setUrls(urls);
        return data;
    }
};

// An instant-clip key: the first video file dropped on it becomes its clip.
class PadKey : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // Called only for a drop that holds at least one local file; whether the file is a video is
    // judged by dropOnPad(), which this is connected to.
    std::function<void(const QString &)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (!localPathsFromMime(e->mimeData()).isEmpty())
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent *e) override
    {
        const QStringList paths = localPathsFromMime(e->mimeData());
        if (!paths.isEmpty() && onDrop)
            onDrop(paths.first());
        e->acceptProposedAction();
    }
};

// What a block row does, for the user who expects it to start its clips at its time.
QString blockTip()
{
    return QCoreApplication::translate("PlayoutWindow",
                                       "A block's time plans the rundown: the Starts column shows whether its clips "
                                       "come late or early. Nothing starts, stops or waits at that time.");
}

// Adds a framed value with its caption to the row and returns the value label alone. The frame is
// that label's parent, which the constructor relies on to set a tooltip over the whole readout.
QLabel *makeReadout(const QString &caption, const QColor &colour, QWidget *parent, QBoxLayout *row)
{
    auto *frame = new QFrame(parent);
    frame->setStyleSheet(
        QStringLiteral("QFrame { background: #050506; border: 1px solid #2a2a2e; border-radius: 4px; }"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(0);
    auto *value = new QLabel(QStringLiteral("--:--:--"), frame);
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(30);
    mono.setWeight(QFont::Bold);
    value->setFont(mono);
    // QLabel derives from QFrame, so the frame's style rule would also draw its border around both
    // labels; "border: none" here and on the caption prevents that.
    value->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(colour.name()));
    auto *label = new QLabel(caption, frame);
    label->setFont(uiFont(10, 600, 1.2));
    label->setStyleSheet(QStringLiteral("border: none; color: #8c8c92;"));
    layout->addWidget(value);
    layout->addWidget(label);
    row->addWidget(frame);
    return value;
}

QString folderName(const QString &path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).fileName();
}

// QPixmapCache is shared by the whole application, so the prefix keeps these entries apart from
// others. The key is the picture file's path, not its content: a picture rewritten under the same
// name keeps showing the old icon until the entry is removed, as the mediaChanged handler does.
QString iconCacheKey(const QString &pictureFile)
{
    return QStringLiteral("playout-icon:") + pictureFile;
}

// Every refresh shows a picture per row: decoding each stored JPEG again
// made a 500-row refresh cost ~50 ms, so the icons are kept in Qt's
// bounded pixmap cache at the largest size any view shows.
QIcon thumbnailIcon(const ClipLibrary &library, const QString &path)
{
    const QString key = iconCacheKey(library.info(path).pic);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // The picture is fitted inside 96 x 54, not stretched to it: 1920 x 1080 becomes 96 x 54,
        // while 640 x 480 is limited by its height and becomes 72 x 54.
        pixmap = QPixmap::fromImage(
            library.thumbnail(path).scaled(kLargestIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, pixmap);
    }
    return QIcon(pixmap);
}

} // namespace

// The length lookup given to the player captures the library's raw pointer at this moment, so
// m_library has to be initialised before m_player and must stay alive for as long as the player
// may call it.
PlayoutWindow::PlayoutWindow(const StudioContext &context, Database *database, const QString &, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_database(database)
    , m_library(std::make_unique<ClipLibrary>(context, *database))
    , m_player(std::make_unique<PlayoutPlayer>(
          context.clock(), *database, [lib = m_library.get()](const QString &path) { return lib->lengthOf(path); }))
{
    setObjectName(QStringLiteral("playoutwindow"));
    setWindowTitle(tr("Playout"));
    resize(1600, 900);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_clipLeft = makeReadout(tr("CLIP LEFT"), kClipLeftColour, this, top);
    m_blockLeft = makeReadout(tr("BLOCK LEFT"), QColor(245, 166, 35), this, top);
    m_endsAt = makeReadout(tr("RUNDOWN ENDS AT"), QColor(120, 190, 255), this, top);
    // The end counts the clips back to back: a block's time holds none back.
    m_endsAt->parentWidget()->setToolTip(
        tr("When the clips left have played one after another, from now or from the clip on air. Block times "
           "hold no clip back: the rundown starts with PLAY, and each clip goes on to the next with Automatic."));
    m_time = makeReadout(tr("TIME"), QColor(20, 200, 90), this, top);
    top->addSpacing(12);
    m_status = new QLabel(this);
    m_status->setFont(uiFont(16, 700, 0));
    m_status->setWordWrap(true);
    top->addWidget(m_status, 1);
    layout->addLayout(top);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildLibraryPane());
    splitter->addWidget(buildRundownPane());
    splitter->addWidget(buildPadsPane());
    splitter->setSizes({420, 760, 380});
    layout->addWidget(splitter, 1);

    connect(m_player.get(), &PlayoutPlayer::changed, this, &PlayoutWindow::changed);
    // The player asks for this when its own state has changed the look of rows or keys; the
    // library list shows nothing of that state and is left alone.
    connect(m_player.get(), &PlayoutPlayer::refreshRequested, this, [this] {
        refreshRundown();
        refreshPads();
    });
    // A scan measures up to 5000 files: the views are redrawn once per
    // quarter second while results arrive and once when the last one is in,
    // not once per result.
    auto *mediaRefresh = new QTimer(this);
    mediaRefresh->setSingleShot(true);
    mediaRefresh->setInterval(kMediaRefreshMs);
    const auto refreshMedia = [this] {
        refreshLibrary();
        refreshRundown();
        refreshPads();
    };
    connect(mediaRefresh, &QTimer::timeout, this, refreshMedia);
    // The order matters: the stale icon leaves the cache before any redraw can pick it up, and the
    // new length is in the rundown before the table is projected again. The database is written
    // only when takeLength() reports a change.
    connect(m_library.get(), &ClipLibrary::mediaChanged, this, [this, mediaRefresh](const QString &path) {
        QPixmapCache::remove(iconCacheKey(m_library->pictureFileFor(path)));
        if (m_player->rundown().takeLength(path, m_library->lengthOf(path)))
            m_player->rundown().save(*m_database);
        // A running timer is left to finish rather than restarted, or a steady stream of results
        // would push the redraw back for ever. Results at 0, 100 and 200 ms share the redraw at
        // 250 ms; one at 300 ms starts the next wait, which ends at 550 ms.
        if (!mediaRefresh->isActive())
            mediaRefresh->start();
    });
    // Stopping the timer first avoids a second, identical redraw shortly after this final one.
    connect(m_library.get(), &ClipLibrary::probesDone, this, [mediaRefresh, refreshMedia] {
        mediaRefresh->stop();
        refreshMedia();
    });
    // This timer runs whether or not the window is shown, so closing or hiding the window does not
    // hold the player still.
    auto *timer = new QTimer(this);
    timer->setInterval(PlayoutPlayer::kTickMs);
    connect(timer, &QTimer::timeout, this, &PlayoutWindow::tick);
    timer->start();

    // All three panes must exist by now, since these calls write into their widgets. The rescan
    // comes first because it fills the folder choice that filters the library list, and the
    // closing tick() replaces the placeholder readouts at once instead of one interval later.
    rescanLibrary();
    refreshRundown();
    refreshPads();
    tick();
}

// Defaulted here rather than in the class because std::unique_ptr needs the complete ClipLibrary
// and PlayoutPlayer types to delete them.
PlayoutWindow::~PlayoutWindow() = default;

QWidget *PlayoutWindow::buildLibraryPane()
{
    auto *pane = new QWidget(this);
    auto *v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("Clip library"), pane);
    title->setFont(uiFont(13, 700, 0));
    v->addWidget(title);
    m_search = new QLineEdit(pane);
    m_search->setPlaceholderText(tr("Find a clip by name"));
    m_search->setClearButtonEnabled(true);
    v->addWidget(m_search);
    // Left empty until rescanLibrary() fills it. Entry 0 is then "All folders", so the folder with
    // index n in the library stands at n + 1 here.
    m_folderList = new QComboBox(pane);
    v->addWidget(m_folderList);
    auto *list = new LibraryList(pane);
    m_libraryList = list;
    list->setIconSize(kLargestIcon);
    list->setDragEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSpacing(2);
    // Names and the empty library's hint wrap within the pane rather than run past it.
    list->setWordWrap(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setToolTip(tr("Double-click to add to the rundown, or drag onto the rundown or an instant key"));
    v->addWidget(list, 1);
    // The folders' keys above the one that fills the rundown, to keep the pane narrow.
    auto *row = new QGridLayout;
    auto *addFolder = new QPushButton(tr("Add folder..."), pane);
    auto *removeFolder = new QPushButton(tr("Remove folder"), pane);
    auto *toRundown = new QPushButton(tr("To rundown"), pane);
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter in the search field
    // could press one of them. The other panes switch it off for the same reason.
    for (QPushButton *b : {addFolder, removeFolder, toRundown})
        b->setAutoDefault(false);
    m_removeFolder = removeFolder;
    m_toRundown = toRundown;
    connect(list, &QListWidget::itemSelectionChanged, this, &PlayoutWindow::refreshKeys);
    row->addWidget(addFolder, 0, 0);
    row->addWidget(removeFolder, 0, 1);
    row->addWidget(toRundown, 1, 0, 1, 2);
    v->addLayout(row);

    connect(m_search, &QLineEdit::textChanged, this, &PlayoutWindow::refreshLibrary);
    connect(m_folderList, &QComboBox::currentIndexChanged, this, &PlayoutWindow::refreshLibrary);
    connect(m_folderList, &QComboBox::currentIndexChanged, this, &PlayoutWindow::refreshKeys);
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The empty library's hint is an item without flags and without a path; it must not be
        // added as a clip.
        if (item->flags() != Qt::NoItemFlags)
            addClips({item->data(Qt::UserRole).toString()}, -1);
    });
    connect(addFolder, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder of clips"));
        // A cancelled chooser gives an empty string, and a folder the library does not take leaves
        // the list as it is; neither leads to a rescan.
        if (!folder.isEmpty() && m_library->addFolder(folder))
            rescanLibrary();
    });
    connect(removeFolder, &QPushButton::clicked, this, [this] {
        // Undoes the offset of the "All folders" entry: choice 2 is the library's folder 1. Choice
        // 0 would give -1, and refreshKeys() keeps the key disabled for it.
        if (m_library->removeFolder(m_folderList->currentIndex() - 1))
            rescanLibrary();
    });
    connect(toRundown, &QPushButton::clicked, this, [this] {
        QStringList paths;
        for (const QListWidgetItem *item : m_libraryList->selectedItems())
            paths << item->data(Qt::UserRole).toString();
        addClips(paths, -1);
    });
    return pane;
}

QWidget *PlayoutWindow::buildRundownPane()
{
    auto *pane = new QWidget(this);
    auto *v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    // The five columns are picture, start, clip, length and folder. The count and order are
    // repeated in refreshRundown(), in its cells, its spans and its column widths, so they have to
    // change together.
    auto *table = new DropTable(0, 5, pane);
    m_table = table;
    table->setHorizontalHeaderLabels({QString(), tr("Starts"), tr("Clip"), tr("Length"), tr("Folder")});
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(40);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setIconSize(QSize(64, 36));
    table->setAcceptDrops(true);
    // The rows are drawn on the viewport, a child widget that receives the drag events, so it has
    // to accept drops as well as the table itself.
    table->viewport()->setAcceptDrops(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->onDrop = [this](const QStringList &paths, int row) { addClips(paths, row); };
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { playFrom(row); });
    connect(table, &QTableWidget::itemSelectionChanged, this, &PlayoutWindow::refreshKeys);
    v->addWidget(table, 1);

    auto *transport = new QHBoxLayout;
    auto button = [&](const QString &text, const QString &style, const QString &tip) {
        auto *b = new QPushButton(text, pane);
        if (!style.isEmpty())
            b->setStyleSheet(style);
        b->setToolTip(tip);
        b->setFixedHeight(52);
        b->setFont(uiFont(15, 700, 1));
        b->setAutoDefault(false);
        transport->addWidget(b);
        return b;
    };
    QPushButton *play = button(tr("▶  PLAY"), QStringLiteral("QPushButton { background: #1f8a4c; color: white; }"),
                               tr("Plays from the chosen clip, or carries on after a pause"));
    QPushButton *pause = button(tr("❚❚  PAUSE"), QStringLiteral("QPushButton { background: #1d5fa8; color: white; }"), {});
    QPushButton *stopKey = button(tr("■  STOP"), QStringLiteral("QPushButton { background: #c77d12; color: white; }"),
                                  tr("Takes the clip off air: Program shows through again"));
    QPushButton *nextKey = button(tr("NEXT  ▶▶"), {}, tr("Goes to the next clip at once"));
    play->setObjectName(QStringLiteral("play"));
    pause->setObjectName(QStringLiteral("pause"));
    // The selection is read at the moment of the click, and selectedRow() gives -1 when no row is
    // chosen; it is then up to the player where to begin.
    connect(play, &QPushButton::clicked, this, [this] { m_player->play(selectedRow()); });
    connect(pause, &QPushButton::clicked, this, [this] { m_player->togglePause(); });
    connect(stopKey, &QPushButton::clicked, this, &PlayoutWindow::stop);
    connect(nextKey, &QPushButton::clicked, this, &PlayoutWindow::next);
    v->addLayout(transport);

    auto *edit = new QHBoxLayout;
    auto editButton = [&](const QString &text) {
        auto *b = new QPushButton(text, pane);
        b->setAutoDefault(false);
        edit->addWidget(b);
        return b;
    };
    QPushButton *newBlock = editButton(tr("New block..."));
    newBlock->setToolTip(blockTip());
    QPushButton *up = editButton(tr("Up"));
    QPushButton *down = editButton(tr("Down"));
    QPushButton *remove = editButton(tr("Remove"));
    QPushButton *clear = editButton(tr("Clear"));
    m_play = play;
    m_pause = pause;
    m_stopKey = stopKey;
    m_nextKey = nextKey;
    m_up = up;
    m_down = down;
    m_remove = remove;
    m_clear = clear;
    edit->addStretch();
    v->addLayout(edit);
    // The switches on a row of their own, so the pane keeps a narrow least width in every language.
    auto *switches = new QHBoxLayout;
    m_auto = new QCheckBox(tr("Automatic"), pane);
    m_auto->setToolTip(tr("Each clip goes on to the next by itself; off: it stops after each clip"));
    m_auto->setChecked(m_player->automatic());
    m_loop = new QCheckBox(tr("Start again at the end"), pane);
    m_loop->setChecked(m_player->loopAtEnd());
    switches->addWidget(m_auto);
    switches->addWidget(m_loop);
    switches->addStretch();
    v->addLayout(switches);

    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) { m_player->setAutomatic(on); });
    connect(m_loop, &QCheckBox::toggled, this, [this](bool on) { m_player->setLoopAtEnd(on); });
    connect(newBlock, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("New block"), tr("Starts at (HH:mm, or empty to follow on)"),
                                                   QLineEdit::Normal,
                                                   Rundown::presetBlockText(m_context.clock().localNow()), &ok);
        if (ok)
            addBlock(text);
    });
    // The common end of each rundown edit: without a change nothing is saved or redrawn. A
    // negative select leaves the selection to refreshRundown(), which keeps the same row number,
    // so after a removal the following row is the chosen one.
    auto edited = [this](bool changed, int select) {
        if (!changed)
            return;
        m_player->rundown().save(*m_database);
        refreshRundown();
        if (select >= 0)
            m_table->selectRow(select);
    };
    // The handlers copy edited, since the local lambda is gone once this method returns. The
    // redraw happens inside edited, after its arguments are worked out, so selectedRow() still
    // gives the old row: with row 3 moved up, row 2 is selected afterwards.
    connect(up, &QPushButton::clicked, this,
            [this, edited] { edited(m_player->rundown().moveUp(selectedRow()), selectedRow() - 1); });
    connect(down, &QPushButton::clicked, this,
            [this, edited] { edited(m_player->rundown().moveDown(selectedRow()), selectedRow() + 1); });
    connect(remove, &QPushButton::clicked, this,
            [this, edited] { edited(m_player->rundown().remove(selectedRow()), -1); });
    connect(clear, &QPushButton::clicked, this, [this, edited] {
        // current() is a row of the rundown, so the clip must stop before the rows vanish;
        // otherwise the player would go on with an index into an empty list.
        if (m_player->current() >= 0)
            m_player->stop();
        m_player->rundown().clear();
        edited(true, -1);
    });
    return pane;
}

QWidget *PlayoutWindow::buildPadsPane()
{
    auto *pane = new QWidget(this);
    auto *v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("Instant clips"), pane);
    title->setFont(uiFont(13, 700, 0));
    v->addWidget(title);
    auto *hint = new QLabel(tr("Drag a clip onto a key. A key plays at once over the rundown."), pane);
    hint->setWordWrap(true);
    m_padHint = hint;
    v->addWidget(hint);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    // Each handler captures i by value, as the loop variable is gone when it runs. Keys count from
    // 0 in the code and from 1 on screen.
    for (int i = 0; i < PlayoutPlayer::kKeys; ++i) {
        auto *key = new PadKey(pane);
        key->setMinimumSize(150, 86);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        key->setIconSize(kLargestIcon);
        key->setAutoDefault(false);
        key->setAcceptDrops(true);
        key->setContextMenuPolicy(Qt::CustomContextMenu);
        key->onDrop = [this, i](const QString &path) { dropOnPad(i, path); };
        // An empty key stays pressable, for it takes drops; it says what it needs.
        connect(key, &QPushButton::clicked, this, [this, i] { pressPad(i); });
        connect(key, &QWidget::customContextMenuRequested, this, [this, key, i](const QPoint &at) {
            QMenu menu(this);
            menu.addAction(tr("Choose a file..."), this, [this, i] {
                const QString file = QFileDialog::getOpenFileName(this, tr("Instant clip"), QString(),
                                                                  MediaFiles::chooserFilter(MediaFileKind::Video));
                if (!file.isEmpty())
                    dropOnPad(i, file);
            });
            // An empty path is how a key is emptied; dropOnPad() skips its file check for it.
            menu.addAction(tr("Empty this key"), this, [this, i] { dropOnPad(i, QString()); });
            menu.exec(key->mapToGlobal(at));
        });
        // Two keys to a row, filled from left to right: index 5 goes to row 2, column 1, and reads
        // 6 on screen.
        grid->addWidget(key, i / 2, i % 2);
        m_padKeys << key;
    }
    v->addLayout(grid, 1);
    auto *banks = new QHBoxLayout;
    banks->setSpacing(3);
    // The key of the bank shown stands pressed: one bank at a time.
    auto *bankGroup = new QButtonGroup(pane);
    for (int j = 0; j < PlayoutPlayer::kBanks; ++j) {
        auto *b = new QPushButton(QString::number(j + 1), pane);
        b->setFixedSize(std::max(30, wholeTextWidth(b, {b->text()})), 26);
        b->setAutoDefault(false);
        b->setCheckable(true);
        bankGroup->addButton(b);
        // Connected to clicked, not toggled: refreshPads() checks the shown bank's key from code,
        // and that must not call setBank() again.
        connect(b, &QPushButton::clicked, this, [this, j] { m_player->setBank(j); });
        banks->addWidget(b);
        m_bankButtons << b;
    }
    banks->addStretch();
    v->addLayout(banks);
    m_back = new QCheckBox(tr("Back to the rundown after an instant clip"), pane);
    m_back->setChecked(true);
    connect(m_back, &QCheckBox::toggled, this, [this](bool on) { m_player->setBackToRundown(on); });
    v->addWidget(m_back);
    return pane;
}

// Plays the key's clip, or explains in the hint line why nothing happens. The hint goes back to
// its usual text with the next key that does hold a clip.
void PlayoutWindow::pressPad(int key)
{
    if (m_player->padPath(key).isEmpty()) {
        m_padHint->setText(tr("Key %1 holds no clip yet: drag one from the library onto it, or right-click it to "
                              "choose a file.")
                               .arg(key + 1));
        return;
    }
    m_padHint->setText(tr("Drag a clip onto a key. A key plays at once over the rundown."));
    playPad(key);
}

// Works out which keys make sense from the rundown, the player and both selections. It changes
// only enabled states and is called on each tick, so it has to stay cheap and must not alter any
// selection.
void PlayoutWindow::refreshKeys()
{
    // The selection and folder signals are connected while the panes are still being built, so a
    // call may come before the widgets used below exist.
    if (!m_play || !m_removeFolder)
        return;
    const Rundown &rundown = m_player->rundown();
    bool anyClip = false;
    // Blocks only plan times and can't be played, so a rundown made of blocks alone counts as
    // having no clip.
    for (const Rundown::Item &item : rundown.items())
        anyClip = anyClip || !item.block;
    const bool onAir = m_player->onAir();
    const int r = selectedRow();
    const int current = m_player->current();
    const int size = int(rundown.size());
    // A paused clip can carry on even when the rundown holds no clip, for instance after an
    // instant clip was paused.
    m_play->setEnabled(anyClip || m_player->paused());
    m_pause->setEnabled(onAir);
    m_stopKey->setEnabled(onAir);
    m_nextKey->setEnabled(onAir || anyClip);
    // The row on air keeps its place, so neither it nor a neighbour that would trade places with
    // it may move. With row 2 on air, row 3 can't go up and row 1 can't go down, while row 4 may
    // still go up to 3.
    m_up->setEnabled(r > 0 && r != current && r != current + 1);
    m_down->setEnabled(r >= 0 && r < size - 1 && r != current && r + 1 != current);
    m_remove->setEnabled(r >= 0 && r != current);
    // Allowed even on air, because the Clear handler stops the running clip first.
    m_clear->setEnabled(size > 0);
    m_removeFolder->setEnabled(m_folderList->currentIndex() >= 1);
    bool picked = false;
    for (const QListWidgetItem *item : m_libraryList->selectedItems())
        picked = picked || item->flags() != Qt::NoItemFlags;
    m_toRundown->setEnabled(picked);
}

// Sets or empties a key on the user's behalf: it checks the file, stores it, asks for its
// measurement and saves the keys. A refused file leaves the key's present clip untouched.
void PlayoutWindow::dropOnPad(int key, const QString &path)
{
    QString why;
    if (!path.isEmpty() && !MediaFiles::takes(path, MediaFileKind::Video, &why)) {
        tellRefused({QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), why)});
        return;
    }
    // When the player does not take the change, nothing is measured or saved.
    if (!m_player->setPad(key, path))
        return;
    if (!path.isEmpty())
        measure(*m_library, path);
    m_player->savePads();
}

// Unlike dropOnPad(), this shows no message on a refusal and does not save the keys.
void PlayoutWindow::setPad(int key, const QString &path)
{
    // The scripted commands' keys are checked here too; nothing is stored.
    if (m_player->setPad(key, path) && !path.isEmpty())
        measure(*m_library, path);
}

// Puts files into the rundown before row at, reports those that are no video, then saves and
// redraws. A mixed drop is not refused as a whole: the good files go in and the others are named
// in one message.
void PlayoutWindow::addClips(const QStringList &paths, int at)
{
    const QStringList added = m_player->rundown().addClips(
        paths, at, [this](const QString &path) { return m_library->lengthOf(path); });
    // A new clip may have no known length yet. The probe's result comes back through mediaChanged,
    // where takeLength() puts it into the rundown.
    for (const QString &path : added)
        measure(*m_library, path);
    QStringList refused;
    QString why;
    // Only files that fail the video check are reported. A path left out for another reason passes
    // takes() and is not called a wrong file.
    for (const QString &path : paths)
        if (!added.contains(path) && !MediaFiles::takes(path, MediaFileKind::Video, &why))
            refused << QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), why);
    if (!refused.isEmpty())
        tellRefused(refused);
    m_player->rundown().save(*m_database);
    refreshRundown();
}

void PlayoutWindow::tellRefused(const QStringList &files)
{
    // Not modal: a drop must not hold the playout while it is on air.
    auto *box =
        new QMessageBox(QMessageBox::Information, tr("Playout"),
                        tr("Only video files can go into the playout: %1").arg(files.join(QStringLiteral(", "))),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("playoutRefused"));
    // open() returns at once and no pointer to the box is kept, so the box has to delete itself
    // when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void PlayoutWindow::addBlock(const QString &text)
{
    m_player->rundown().addBlock(text, selectedRow());
    m_player->rundown().save(*m_database);
    refreshRundown();
}

// The table allows a single selected row, so the first range is the whole selection. The -1 for no
// selection is relied on by callers, which test for r >= 0.
int PlayoutWindow::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void PlayoutWindow::rescanLibrary()
{
    m_library->rescan();
    // Clearing and refilling the box would emit currentIndexChanged along the way and rebuild the
    // library list from a half-filled choice. With signals blocked the list is rebuilt once, by
    // the call at the end; the Remove folder key, which misses the signal too, follows on the next
    // tick.
    const QSignalBlocker block(m_folderList);
    const int remembered = m_folderList->currentIndex();
    m_folderList->clear();
    m_folderList->addItem(tr("All folders"));
    // The path travels as item data because only the folder's last name is shown, and two folders
    // may share it. "All folders" carries no data, so refreshLibrary() reads an empty path for it.
    for (const QString &folder : m_library->folders())
        m_folderList->addItem(QFileInfo(folder).fileName(), folder);
    // The choice is kept by position, not by folder. On the first run it is -1 and becomes 0; if
    // the last of three folders is removed, choice 3 becomes 2, the last entry left.
    m_folderList->setCurrentIndex(std::clamp(remembered, 0, m_folderList->count() - 1));
    refreshLibrary();
}

void PlayoutWindow::refreshLibrary()
{
    m_libraryList->clear();
    for (const QString &path : m_library->filtered(m_search->text().trimmed(), m_folderList->currentData().toString())) {
        // Passing the list as parent appends the item and makes the list its owner, so clear()
        // frees it on the next refresh.
        auto *item = new QListWidgetItem(thumbnailIcon(*m_library, path), m_library->itemText(path), m_libraryList);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    // The hint is for a library without folders. A search that finds nothing in existing folders
    // leaves the list empty instead.
    if (m_library->folders().isEmpty() && m_libraryList->count() == 0) {
        auto *hint = new QListWidgetItem(tr(ClipLibrary::kEmptyHint), m_libraryList);
        hint->setFlags(Qt::NoItemFlags);
    }
}

// Rewrites the table from the rundown, reusing its rows. Selection is remembered by row number, so
// callers that move a clip select its new row afterwards.
void PlayoutWindow::refreshRundown()
{
    const int remembered = selectedRow();
    Rundown &rundown = m_player->rundown();
    // Gives one view for each item in the same order, which is why rows[i] and items()[i] can be
    // read side by side below.
    const QList<Rundown::RowView> rows = rundown.project(
        m_context.clock(), m_player->startedSteady(), [this](const QString &path) { return m_library->lengthOf(path); });
    m_table->setRowCount(rundown.size());
    for (int i = 0; i < rundown.size(); ++i) {
        const Rundown::Item &item = rundown.items()[i];
        const Rundown::RowView &view = rows[i];
        // A row that showed a block keeps its five-column span even when a clip now stands there,
        // which would hide all cells but the first. The test comes first because Qt warns when a
        // single-cell span is set where there is none.
        if (m_table->columnSpan(i, 0) > 1)
            m_table->setSpan(i, 0, 1, 1);
        QColor background = Qt::transparent;
        QColor text = LookColors::text;
        using Look = Rundown::RowView::Look;
        switch (view.look) {
        case Look::Block: background = kBlockRow; text = Qt::white; break;
        case Look::OnAir: background = kOnAirRow; text = Qt::white; break;
        case Look::Next: background = kNextRow; text = Qt::white; break;
        case Look::Played: text = LookColors::muted; break;
        case Look::Missing: text = kMissingText; break;
        case Look::Plain: break;
        }
        // A block has its title in column 0, which is then widened over the whole row; a clip
        // leaves that column without text for its picture.
        const QStringList cells = item.block ? QStringList{view.title, {}, {}, {}, {}}
                                             : QStringList{{}, view.starts, item.name, view.length, view.folder};
        for (int c = 0; c < 5; ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            if (c == 0 && !item.block)
                cell->setIcon(thumbnailIcon(*m_library, item.path));
            cell->setBackground(background);
            cell->setForeground(text);
            if (item.block)
                cell->setToolTip(blockTip());
            // The table takes ownership of the new cell and deletes the one it replaces.
            m_table->setItem(i, c, cell);
        }
        if (item.block)
            m_table->setSpan(i, 0, 1, 5);
    }
    m_table->setColumnWidth(0, 76);
    m_table->setColumnWidth(1, 90);
    m_table->setColumnWidth(3, 90);
    // The rundown may have become shorter, and the remembered row may then no longer exist.
    if (remembered >= 0 && remembered < rundown.size())
        m_table->selectRow(remembered);
    // Selecting the row that is already selected emits no signal, yet the row on air or the number
    // of rows may have changed, so the keys are brought up to date directly.
    refreshKeys();
}

void PlayoutWindow::refreshPads()
{
    for (int k = 0; k < PlayoutPlayer::kKeys; ++k) {
        QPushButton *key = m_padKeys[k];
        const QString path = m_player->padPath(k);
        if (path.isEmpty()) {
            key->setText(tr("%1\nempty").arg(k + 1));
            key->setIcon(QIcon());
        } else {
            const qint64 ms = m_library->info(path).ms;
            // The name and length are filled in by one two-argument arg() call, so a "%3" inside a
            // file name is not mistaken for the place of the length. A length below 1 ms counts as
            // not known yet and leaves that line empty.
            key->setText(QStringLiteral("%1  %2\n%3")
                             .arg(k + 1)
                             .arg(QFileInfo(path).completeBaseName().left(kPadNameChars),
                                  ms >= 1 ? Rundown::formatLength(ms) : QString()));
            key->setIcon(thumbnailIcon(*m_library, path));
        }
        // Set for every key each time, so a key whose clip has ended loses its red again.
        key->setStyleSheet(m_player->padOnAir(k) ? kRedKey : kPlainKey);
    }
    for (int j = 0; j < m_bankButtons.size(); ++j) {
        m_bankButtons[j]->setStyleSheet(j == m_player->bank() ? kShownBank : QString());
        if (j == m_player->bank())
            m_bankButtons[j]->setChecked(true);
    }
}

// Moves the player on by one step and shows what it reports. The player's step comes first and
// happens even when the window is hidden; only the drawing of the table depends on visibility.
void PlayoutWindow::tick()
{
    const PlayoutPlayer::Readouts r = m_player->tick();
    // When the player reports that it has ended, the other fields are not used and the readouts
    // keep their last texts.
    if (r.ended)
        return;
    m_time->setText(r.time);
    m_clipLeft->setText(r.clipLeft);
    // Blinking is a change of colour between ticks: the player switches the flag, and the style is
    // set again each time so that the normal colour returns.
    m_clipLeft->setStyleSheet(
        QStringLiteral("border: none; color: %1;").arg(r.clipLeftBlink ? QStringLiteral("#ffffff") : kClipLeftColour.name()));
    m_blockLeft->setText(r.blockLeft);
    m_endsAt->setText(r.endsAt);
    m_status->setText(r.status);
    m_status->setStyleSheet(r.statusOnAir ? QStringLiteral("color: #ff5a5a;") : QString());
    if (r.refreshTable && isVisible())
        refreshRundown();
    // A clip can start, end or pause without a click in this window, so the keys are checked on
    // each tick and not only after a selection change.
    refreshKeys();
}

// The order is that of the screen from left to right: clip left, block left, end, time, status.
// Callers tell the texts apart by position alone, so a new readout belongs at the end.
QStringList PlayoutWindow::readoutTexts() const
{
    return {m_clipLeft->text(), m_blockLeft->text(), m_endsAt->text(), m_time->text(), m_status->text()};
}
