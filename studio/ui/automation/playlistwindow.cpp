/*
 * Plays a list of scenes one after another, edits that list in a table and keeps it as JSON in the
 * settings database. m_current is both the position on air and the running flag: -1 means stopped.
 * playItem() makes an item current, stamps its start on the steady clock and emits sceneWanted(),
 * leaving the switch itself to the receiver. While running, the timer calls tick(), which writes
 * the countdown, decides whether the item is over and, if so, calls next() to play the following
 * item or stop. Table rows are tied to list positions, so a change of order or length must be
 * followed by rebuildTable().
 */
#include "studio/ui/automation/playlistwindow.h"

#include "studio/app/database.h"
#include "studio/model/studioclock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kItemsKey = QStringLiteral("playlist/items");
const QString kLoopKey = QStringLiteral("playlist/loop");
constexpr int kTickMs = 100;
// Length of an item added from a menu, of a stored item without a usable length, and of one
// switched back from video length.
constexpr int kDefaultSeconds = 10;
constexpr int kMaxSeconds = 86400;
constexpr qint64 kVideoGraceMs = 1000; // a video item never ends in its first second
constexpr qint64 kVideoEndMs = 150;    // close enough to a video's end
constexpr qint64 kNoVideoMs = 10000;   // how long an item waits for video that never shows
const QColor kOnAirColor(239, 83, 80);

// Gives 0 for a value that is neither a string nor a number.
qint64 readId(const QJsonValue &v)
{
    // Written as a number; a string, as earlier builds wrote it, is read too.
    if (v.isString())
        return v.toString().toLongLong();
    // Whole numbers are taken exactly (identifiers past 2^53 included), others truncated.
    const double d = v.toDouble(0);
    // Converting a double outside the qint64 range is undefined, so the fallback is clamped just
    // inside it first; 7.9 becomes 7.
    const double kept = std::isfinite(d) ? std::clamp(std::trunc(d), -9.2e18, 9.2e18) : 0.0;
    return v.toInteger(qint64(kept));
}

// Rounds up to whole seconds, so the display reaches 00:00 only when no time is left: 9001 ms
// gives g = 10000 and "00:10", 1 ms gives "00:01". Minutes are not split into hours, so 86400 s
// reads "1440:00".
QString clockText(qint64 remaining)
{
    if (remaining < 0)
        return QStringLiteral("--:--");
    const qint64 g = std::max<qint64>(remaining, 0) + 999;
    const qint64 minutes = g / 60000;
    const qint64 seconds = g / 1000 - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

} // namespace

PlaylistWindow::PlaylistWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("playlistwindow"));
    setWindowTitle(tr("Playlist"));
    resize(720, 480);

    m_table = new QTableWidget(0, 5);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("#"), tr("Scene"), tr("Time on air"), tr("Transition"), QString()});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setColumnWidth(0, 36);
    m_table->setColumnWidth(2, 150);
    m_table->setColumnWidth(3, 110);
    m_table->setColumnWidth(4, 130);
    m_table->verticalHeader()->setDefaultSectionSize(34);

    auto *top = new QHBoxLayout;
    m_startStop = new QPushButton;
    m_previous = new QPushButton(tr("Previous"));
    m_next = new QPushButton(tr("Next"));
    // Push buttons in a QDialog are auto-default, so Enter pressed in a spin box could click one
    // of them; this turns that off.
    for (QPushButton *b : {m_startStop, m_previous, m_next}) {
        b->setFixedHeight(48);
        b->setAutoDefault(false);
    }
    top->addWidget(m_startStop, 2);
    top->addWidget(m_previous, 1);
    top->addWidget(m_next, 1);

    auto *bottom = new QHBoxLayout;
    m_add = new QPushButton(tr("Add scene"));
    m_add->setFixedHeight(32);
    m_add->setAutoDefault(false);
    auto *addMenu = new QMenu(m_add);
    m_add->setMenu(addMenu);
    // Filled each time it opens, so it lists the scenes known at that moment and not those of
    // construction time.
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] { fillAddMenu(addMenu); });
    bottom->addWidget(m_add);
    bottom->addSpacing(12);
    m_loop = new QCheckBox(tr("Start again after the last scene"));
    // Restored before toggled is connected below, so loading the setting does not write it
    // straight back. Without a database the loop is on.
    m_loop->setChecked(m_database ? m_database->setting(kLoopKey, true).toBool() : true);
    bottom->addWidget(m_loop);
    bottom->addStretch();

    m_status = new QLabel(tr("Right-click the list to add scenes."));
    m_status->setStyleSheet(QStringLiteral("color: #9aa0a6;"));

    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_table, 1);
    box->addLayout(bottom);
    box->addWidget(m_status);

    // Only set up here; playFrom() starts it and stop() stops it, so nothing ticks while the
    // playlist is idle.
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &PlaylistWindow::tick);
    connect(m_startStop, &QPushButton::clicked, this, [this] {
        if (running())
            stop();
        else
            playFrom(std::max(0, m_table->currentRow()));
    });
    connect(m_previous, &QPushButton::clicked, this, &PlaylistWindow::previous);
    connect(m_next, &QPushButton::clicked, this, &PlaylistWindow::next);
    connect(m_loop, &QCheckBox::toggled, this, [this](bool on) {
        if (m_database)
            m_database->setSetting(kLoopKey, on);
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) { playFrom(row); });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const int row = m_table->rowAt(at.y());
        const bool onItem = row >= 0 && row < m_items.size();
        // popup() below returns at once, so the menu lives on the heap and deletes itself when
        // closed. Its actions hold the row number, not the item, and the list may change while the
        // menu is open; the methods they call check or clamp the number.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillAddMenu(menu->addMenu(tr("Add scene")));
        if (onItem) {
            m_table->selectRow(row);
            menu->addSeparator();
            connect(menu->addAction(tr("Play from here")), &QAction::triggered, this, [this, row] { playFrom(row); });
            QAction *up = menu->addAction(tr("Move up"));
            up->setEnabled(row > 0);
            connect(up, &QAction::triggered, this, [this, row] { moveItem(row, -1); });
            QAction *down = menu->addAction(tr("Move down"));
            down->setEnabled(row < m_items.size() - 1);
            connect(down, &QAction::triggered, this, [this, row] { moveItem(row, 1); });
            QAction *video = menu->addAction(tr("As long as its video"));
            video->setCheckable(true);
            // Set before the connection is made, so showing the present state does not count as a
            // change.
            video->setChecked(m_items[row].seconds == 0);
            connect(video, &QAction::toggled, this, [this, row](bool on) {
                if (row >= m_items.size())
                    return;
                // A length of 0 stands for "as long as its video". Unticking gives the default 10
                // seconds, since the earlier length is not kept.
                m_items[row].seconds = on ? 0 : kDefaultSeconds;
                saveItems();
                rebuildTable();
            });
            connect(menu->addAction(tr("Remove")), &QAction::triggered, this, [this, row] { removeItem(row); });
        }
        if (!m_items.isEmpty()) {
            menu->addSeparator();
            connect(menu->addAction(tr("Clear the playlist")), &QAction::triggered, this, &PlaylistWindow::clearItems);
        }
        menu->popup(m_table->viewport()->mapToGlobal(at));
    });

    // Comes last because rebuildTable() writes to the buttons and runs tick(), which reads the
    // table and the loop box. Nothing is on air yet, so tick() returns early and the hint in the
    // status line stays.
    readItems();
    rebuildTable();
}

PlaylistWindow::~PlaylistWindow() = default;

void PlaylistWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
    // Readings of two steady clocks cannot be compared, so an item on air starts its time afresh
    // on the new clock.
    m_onAirSince = m_clock->steadyMillis();
}

qint64 PlaylistWindow::elapsed() const
{
    return m_clock->steadyMillis() - m_onAirSince;
}

void PlaylistWindow::setLoop(bool on)
{
    // Goes through the check box, whose toggled signal also stores the setting; setting the same
    // value again stores nothing.
    m_loop->setChecked(on);
}

QString PlaylistWindow::statusText() const
{
    return m_status->text();
}

QString PlaylistWindow::onAirText() const
{
    // Empty when stopped; otherwise the countdown text that tick() last wrote into the on-air row.
    if (m_current < 0 || m_current >= m_table->rowCount() || !m_table->item(m_current, 4))
        return QString();
    return m_table->item(m_current, 4)->text();
}

void PlaylistWindow::readItems()
{
    m_items.clear();
    if (!m_database)
        return;
    // An absent or unreadable setting parses to an empty array and so to an empty playlist.
    const QJsonArray array = QJsonDocument::fromJson(m_database->setting(kItemsKey).toByteArray()).array();
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        Item item;
        item.sceneId = readId(o.value(QLatin1String("s")));
        // Missing fields fall back to the values a newly added item gets: 10 seconds, with a fade.
        item.seconds = o.value(QLatin1String("t")).toInt(kDefaultSeconds);
        item.fade = o.value(QLatin1String("f")).toBool(true);
        m_items.append(item);
    }
}

void PlaylistWindow::saveItems()
{
    if (!m_database)
        return;
    QJsonArray array;
    for (const Item &item : std::as_const(m_items))
        array.append(QJsonObject{{QStringLiteral("s"), item.sceneId},
                                 {QStringLiteral("t"), item.seconds},
                                 {QStringLiteral("f"), item.fade}});
    m_database->setSetting(kItemsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The caller picks the fallback: the table shows "(scene)" for an unknown id, the status line
// shows nothing.
QString PlaylistWindow::sceneName(qint64 id, const QString &missing) const
{
    for (const auto &s : m_scenes)
        if (s.first == id)
            return s.second;
    return missing;
}

void PlaylistWindow::appendAndSelect(qint64 sceneId)
{
    m_items.append({sceneId, kDefaultSeconds, true});
    saveItems();
    rebuildTable();
    m_table->selectRow(int(m_items.size()) - 1);
}

void PlaylistWindow::fillAddMenu(QMenu *menu)
{
    menu->clear();
    for (const auto &s : std::as_const(m_scenes)) {
        const qint64 id = s.first;
        connect(menu->addAction(s.second), &QAction::triggered, this, [this, id] { appendAndSelect(id); });
    }
    if (m_scenes.isEmpty()) {
        menu->addAction(tr("No scenes yet"))->setEnabled(false);
        return;
    }
    menu->addSeparator();
    // Appends the whole scene list in its order, then saves and rebuilds once instead of once per
    // scene. Scenes already in the playlist are added again, as an item may repeat.
    connect(menu->addAction(tr("All scenes")), &QAction::triggered, this, [this] {
        for (const auto &s : std::as_const(m_scenes))
            m_items.append({s.first, kDefaultSeconds, true});
        saveItems();
        rebuildTable();
    });
}

void PlaylistWindow::addItem(qint64 sceneId, int seconds)
{
    // A negative length becomes 0, which means video length.
    m_items.append({sceneId, std::max(0, seconds), true});
    saveItems();
    rebuildTable();
    m_table->selectRow(int(m_items.size()) - 1);
}

void PlaylistWindow::setScenes(const QList<QPair<qint64, QString>> &scenes)
{
    // A rebuild replaces the spin boxes and combo boxes, so an unchanged list must not disturb one
    // that is being edited.
    if (scenes == m_scenes)
        return;
    m_scenes = scenes;
    QList<Item> kept;
    int current = m_current;
    bool dropOnAir = false;
    for (int i = 0; i < m_items.size(); ++i) {
        const bool known =
            std::any_of(scenes.begin(), scenes.end(), [&](const auto &s) { return s.first == m_items[i].sceneId; });
        if (known) {
            kept.append(m_items[i]);
        } else if (i < m_current) {
            // Each dropped item ahead of the one on air moves that one up by a place: with A, B, C
            // and C on air at 2, losing A leaves C at 1.
            --current;
        } else if (i == m_current) {
            dropOnAir = true;
        }
    }
    // An empty scene list (a studio still loading) never empties a playlist.
    if (!scenes.isEmpty() || m_items.isEmpty()) {
        // Compared before m_items is replaced; afterwards the sizes would be equal and the shorter
        // list would not be saved.
        const bool changed = kept.size() != m_items.size();
        m_items = kept;
        if (dropOnAir) {
            // The scene on air is itself gone, so playback ends instead of jumping to a neighbour.
            // m_items is already the new list, so the rebuild inside stop() shows the right rows.
            stop();
        } else {
            m_current = current;
        }
        if (changed)
            saveItems();
    }
    rebuildTable();
}

// Shared start of playFrom(), next() and previous(). The index must be valid, as it is not checked
// here. All on-air state is reset before the signal goes out, so what was seen of the previous
// item's video cannot end this one.
void PlaylistWindow::playItem(int index)
{
    m_current = index;
    m_videoSeen = false;
    m_lastRemaining = -1;
    m_onAirSince = m_clock->steadyMillis();
    m_table->selectRow(index);
    emit sceneWanted(m_items[index].sceneId, m_items[index].fade);
}

void PlaylistWindow::playFrom(int index)
{
    if (m_items.isEmpty())
        return;
    // Read before playItem(), which sets m_current and thereby makes running() true. Jumping to
    // another item while playing so emits no second runningChanged().
    const bool wasRunning = running();
    playItem(std::clamp(index, 0, int(m_items.size()) - 1));
    m_timer->start();
    rebuildTable();
    if (!wasRunning)
        emit runningChanged(true);
}

// May be called when already stopped: it still refreshes the table and the status line, but
// runningChanged() goes out only when something was playing.
void PlaylistWindow::stop()
{
    const bool wasRunning = running();
    m_current = -1;
    m_timer->stop();
    rebuildTable();
    m_status->setText(tr("Stopped. The scene on air stays."));
    if (wasRunning)
        emit runningChanged(false);
}

void PlaylistWindow::next()
{
    if (!running())
        return;
    int index = m_current + 1;
    if (index >= m_items.size()) {
        if (!m_loop->isChecked()) {
            stop();
            return;
        }
        // A looped list of one item wraps onto itself: the item restarts and sceneWanted() is
        // emitted for it again.
        index = 0;
    }
    playItem(index);
    // Shows the new countdown without waiting for the timer. tick() can itself have called next(),
    // but the item has only just begun, so neither a one-second item nor a video in its grace
    // period is over yet and the calls do not go on nesting.
    tick();
}

void PlaylistWindow::previous()
{
    if (!running())
        return;
    // Wraps from the first item to the last whatever the loop box says; that box governs only
    // running off the end.
    const int index = m_current - 1 < 0 ? int(m_items.size()) - 1 : m_current - 1;
    playItem(index);
    tick();
}

void PlaylistWindow::moveItem(int index, int step)
{
    const int target = index + step;
    if (index < 0 || index >= m_items.size() || target < 0 || target >= m_items.size())
        return;
    m_items.swapItemsAt(index, target);
    // m_current follows the item, not the row, so playback goes on undisturbed: with 2 on air,
    // moving item 1 down makes it 1. The start time is untouched and the countdown continues.
    if (m_current == index)
        m_current = target;
    else if (m_current == target)
        m_current = index;
    saveItems();
    rebuildTable();
    m_table->selectRow(target);
}

void PlaylistWindow::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Removing the item on air stops the playlist, while it is still in the list. Removing an
    // earlier one shifts the position: 3 on air and item 1 removed gives 2.
    if (index == m_current)
        stop();
    else if (index < m_current)
        --m_current;
    m_items.removeAt(index);
    saveItems();
    rebuildTable();
}

void PlaylistWindow::clearItems()
{
    // Stopped first, so that m_current is -1 before the list it points into is emptied.
    stop();
    m_items.clear();
    saveItems();
    rebuildTable();
}

// Creates every row anew and brings the buttons into line with running(). It ends in tick(), which
// can move on to the next item if the current one is over, so m_items and m_current must agree
// before it is called.
void PlaylistWindow::rebuildTable()
{
    // While set, the handlers below ignore value changes, so widgets being replaced cannot write
    // into an item that now sits at their old position.
    m_rebuilding = true;
    m_table->setRowCount(int(m_items.size()));
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        m_table->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_table->setItem(i, 1, new QTableWidgetItem(sceneName(item.sceneId, tr("(scene)"))));
        m_table->setItem(i, 4, new QTableWidgetItem);
        auto *seconds = new QSpinBox;
        seconds->setRange(0, kMaxSeconds);
        seconds->setSuffix(tr(" s"));
        // Qt shows this text in place of the minimum, here 0, the value that means video length.
        seconds->setSpecialValueText(tr("Video length"));
        seconds->setValue(item.seconds);
        connect(seconds, &QSpinBox::valueChanged, this, [this, i](int value) {
            if (m_rebuilding || i >= m_items.size())
                return;
            // Written in place without a rebuild, which would destroy the spin box being typed in.
            // For the item on air it counts from the same start: cut to 5 seconds after 7 have
            // passed, it ends at the next tick.
            m_items[i].seconds = value;
            saveItems();
        });
        m_table->setCellWidget(i, 2, seconds);
        auto *transition = new QComboBox;
        transition->addItems({tr("Cut"), tr("Fade")});
        transition->setCurrentIndex(item.fade ? 1 : 0);
        connect(transition, &QComboBox::currentIndexChanged, this, [this, i](int index) {
            if (m_rebuilding || i >= m_items.size())
                return;
            // Read when the item next goes on air; changing it during play does not send the scene
            // again.
            m_items[i].fade = index == 1;
            saveItems();
        });
        m_table->setCellWidget(i, 3, transition);
    }
    m_rebuilding = false;
    if (running()) {
        m_startStop->setText(tr("Stop the playlist"));
        m_startStop->setStyleSheet(
            QStringLiteral("background-color: #c62828; color: white; font-weight: bold; font-size: 14px;"));
    } else {
        m_startStop->setText(tr("Start the playlist"));
        m_startStop->setStyleSheet(
            QStringLiteral("background-color: #1f8a4c; color: white; font-weight: bold; font-size: 14px;"));
    }
    m_startStop->setEnabled(!m_items.isEmpty());
    m_next->setEnabled(running());
    m_previous->setEnabled(running());
    // The cells in the last column are new and empty, so the countdown is written back at once.
    tick();
}

void PlaylistWindow::tick()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QTableWidgetItem *cell = m_table->item(row, 4);
        // Wipes the countdown left in a row that is no longer on air. This comes before the early
        // return, so it also clears the row after stop().
        if (row != m_current && cell && !cell->text().isEmpty()) {
            cell->setText(QString());
            cell->setData(Qt::ForegroundRole, QVariant());
        }
    }
    if (m_current < 0 || m_current >= m_items.size())
        return;
    const Item &item = m_items[m_current];
    const qint64 t = elapsed();
    bool done = false;
    qint64 remaining = -1;
    if (item.seconds >= 1) {
        // A 10 s item at t = 9950 has 50 ms left and shows 00:01; at t = 10000 nothing is left and
        // it is done.
        remaining = qint64(item.seconds) * 1000 - t;
        done = remaining <= 0;
    } else {
        const qint64 r = videoRemaining ? videoRemaining(item.sceneId) : -1;
        // The time left normally falls, so a rise of more than a second means the video looped
        // between ticks: 400 ms last time and 7900 ms now ends the item. The margin keeps small
        // upward wobbles from counting.
        if (m_videoSeen && r >= 0 && r > m_lastRemaining + 1000) {
            done = t > kVideoGraceMs; // the video started over
        } else if (r >= 0) {
            m_videoSeen = true;
            // The end window of 150 ms is wider than the 100 ms tick, so a punctual tick lands in
            // it before the video is over.
            done = t > kVideoGraceMs && r <= kVideoEndMs;
        } else if (!m_videoSeen) {
            // No time left was ever reported, for want of a video or of the callback; the item
            // gives way after 10 seconds so the playlist does not hang on it.
            done = t > kNoVideoMs;
        }
        // Stored after the comparison above, which needs the value from the previous tick.
        m_lastRemaining = r;
        remaining = r;
    }
    if (QTableWidgetItem *cell = m_table->item(m_current, 4)) {
        cell->setText(QStringLiteral("ON AIR  %1").arg(clockText(remaining)));
        cell->setForeground(kOnAirColor);
    }
    int next = m_current + 1;
    if (next >= m_items.size())
        next = m_loop->isChecked() ? 0 : -1;
    m_status->setText(next < 0 ? tr("This is the last scene.")
                               : tr("Next: %1").arg(sceneName(m_items[next].sceneId, QString())));
    // Kept last: next() changes m_current and runs tick() for the new item, so writing the cell or
    // status line after it would put old values over new ones.
    if (done)
        this->next();
}
