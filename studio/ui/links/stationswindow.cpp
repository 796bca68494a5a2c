/*
 * Builds a dialog that lists the stations of a RemoteServer, locks them and exchanges short lines
 * with them. The server holds all station state: each refresh rebuilds the table from its list,
 * and the id stored in column 0 is what selection, locking and sending go by. Refreshes come from
 * two timers, a steady one and a one-shot that gathers the server's change signals. Lines from
 * stations arrive by signal, go to the top of the talk list and are passed on through
 * stationSpoke. Without a server the window still opens, shows the hint that the page is off, and
 * its actions return early.
 */
#include "studio/ui/links/stationswindow.h"

#include "common/look.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/control/remoteserver.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Colours the name of an unlocked station heard within kHeardRecentlyMs; the talk colour below
// marks lines that came from stations, so they stand apart from sent ones.
const QColor kHeardColor(0x14, 0xc8, 0x5a);
const QColor kTalkColor(0xf5, 0xa6, 0x23);

// Table cells hold text items, never labels, so names from the network are
// never read as markup.
QTableWidgetItem *cell(const QString &text, const QColor &color)
{
    // Made without a parent; the table takes ownership once setItem places it.
    auto *item = new QTableWidgetItem(text);
    item->setForeground(color);
    return item;
}

} // namespace

QString stationRoleName(const QString &role)
{
    // The map holds untranslated source texts, only marked for translation. The lookup in tr
    // happens on each call, so this static table does not freeze the language of the first call.
    static const QHash<QString, const char *> names{
        {QStringLiteral("director"), QT_TRANSLATE_NOOP("StationsWindow", "Director")},
        {QStringLiteral("sound"), QT_TRANSLATE_NOOP("StationsWindow", "Sound")},
        {QStringLiteral("graphics"), QT_TRANSLATE_NOOP("StationsWindow", "Graphics and CG")},
        {QStringLiteral("playout"), QT_TRANSLATE_NOOP("StationsWindow", "Playout")},
        {QStringLiteral("camera"), QT_TRANSLATE_NOOP("StationsWindow", "Cameras")},
        {QStringLiteral("replay"), QT_TRANSLATE_NOOP("StationsWindow", "Replay and screens")},
        {QStringLiteral("journalist"), QT_TRANSLATE_NOOP("StationsWindow", "Journalist")},
    };
    // An unknown role gives a null pointer, and the role word itself is then shown.
    const char *name = names.value(role);
    return name ? StationsWindow::tr(name) : role;
}

StationsWindow::StationsWindow(ControlWindow *control, QWidget *parent)
    : StationsWindow(control ? control->remoteServer() : nullptr, parent)
{
}

StationsWindow::StationsWindow(RemoteServer *server, QWidget *parent)
    : QDialog(parent),
      m_server(server)
{
    setObjectName(QStringLiteral("stationswindow"));
    setWindowTitle(tr("Stations"));
    resize(980, 640);
    auto *layout = new QVBoxLayout(this);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("stationsHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    m_hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_hint);

    auto *top = new QHBoxLayout;
    auto *networkPage = new QPushButton(tr("Network page and PIN..."), this);
    // Push buttons in a QDialog are auto-default, so Return in the line edit would also click one
    // of them. Every button here turns this off, leaving Return to send the line only.
    networkPage->setAutoDefault(false);
    connect(networkPage, &QPushButton::clicked, this, [this] {
        if (openNetworkPage)
            openNetworkPage();
    });
    top->addWidget(networkPage);
    top->addStretch(1);
    layout->addLayout(top);

    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("stationsTable"));
    m_table->setHorizontalHeaderLabels({tr("Station"), tr("Part"), tr("Address"), tr("Heard"), tr("Last did")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(m_table, 2);

    auto *talkRow = new QHBoxLayout;
    m_lock = new QPushButton(tr("Lock station"), this);
    m_lock->setObjectName(QStringLiteral("stationsLock"));
    m_lock->setToolTip(tr("A locked station still sees the studio but can press nothing"));
    m_lock->setAutoDefault(false);
    talkRow->addWidget(m_lock);
    talkRow->addSpacing(16);
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("stationsLine"));
    m_line->setPlaceholderText(tr("A line to the chosen station, e.g. “Name title in 10 seconds”"));
    talkRow->addWidget(m_line, 1);
    auto *send = new QPushButton(tr("Send"), this);
    send->setObjectName(QStringLiteral("stationsSend"));
    send->setAutoDefault(false);
    auto *sendAll = new QPushButton(tr("Send to all"), this);
    sendAll->setObjectName(QStringLiteral("stationsSendAll"));
    sendAll->setAutoDefault(false);
    talkRow->addWidget(send);
    talkRow->addWidget(sendAll);
    layout->addLayout(talkRow);

    auto *fromStations = new QLabel(tr("From the stations"), this);
    fromStations->setFont(uiFont(12, 700));
    layout->addWidget(fromStations);
    m_talk = new QListWidget(this);
    m_talk->setObjectName(QStringLiteral("stationsTalk"));
    layout->addWidget(m_talk, 1);

    connect(m_lock, &QPushButton::clicked, this, &StationsWindow::toggleLock);
    connect(send, &QPushButton::clicked, this, [this] { talkTo(false); });
    connect(sendAll, &QPushButton::clicked, this, [this] { talkTo(true); });
    // Return goes to the selected station, or to all when no station is selected.
    connect(m_line, &QLineEdit::returnPressed, this, [this] { talkTo(selectedStationId().isEmpty()); });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &StationsWindow::updateLockButton);
    if (m_server) {
        connect(m_server, &RemoteServer::stationsChanged, this, &StationsWindow::scheduleRefresh);
        connect(m_server, &RemoteServer::stationSaid, this, &StationsWindow::addTalkLine);
    }
    // While this one-shot timer is active a refresh is already pending, which is how
    // scheduleRefresh merges changes.
    m_refreshLater = new QTimer(this);
    m_refreshLater->setSingleShot(true);
    connect(m_refreshLater, &QTimer::timeout, this, [this] {
        // Only refreshes caused by changes are recorded here, so the steady timer and direct calls
        // do not use up the per-second limit.
        m_changeRefreshes.append(m_clock.elapsed());
        refresh();
    });
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    // The steady refresh keeps the ages in the Heard column moving even when no station changes.
    // It is skipped while the window is hidden; change-driven refreshes still run then.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    m_timer->start();
    // Must come after the widgets and m_refreshLater exist, because refresh uses them.
    refresh();
}

void StationsWindow::scheduleRefresh()
{
    // A flood of new stations fills the table a few times a second, not once per station.
    if (m_refreshLater->isActive())
        return;
    const qint64 now = m_clock.elapsed();
    // Times are appended in order, so after dropping those a second old or more the first entry is
    // the oldest that still counts.
    m_changeRefreshes.removeIf([now](qint64 at) { return now - at >= 1000; });
    // Below the limit the wait is 0, the next event loop turn. Otherwise it lasts until the oldest
    // run is a second old: with runs at 5000, 5010, 5200 and 5300 and now at 5400, it is 5000 +
    // 1000 - 5400 = 600 ms.
    const qint64 wait = m_changeRefreshes.size() < kRefreshesPerSecond ? 0 : m_changeRefreshes.first() + 1000 - now;
    m_refreshLater->start(int(std::max<qint64>(0, wait)));
}

void StationsWindow::refresh()
{
    // This call reads the current list, so a pending refresh would only repeat it.
    m_refreshLater->stop();
    ++m_refreshes;
    if (m_server && m_server->isListening()) {
        const QStringList addresses = m_server->addresses();
        m_hint->setText(tr("On another computer or tablet on this network open %1 in a browser, enter the PIN and "
                           "choose the part to work. Each part sees only its own keys: sound sees the mixer, "
                           "graphics the titles and CG, playout the clips.")
                            .arg(addresses.isEmpty() ? tr("this computer's address") : addresses.join(tr(" or "))));
        m_hint->setStyleSheet(QString());
    } else {
        m_hint->setText(tr("The network page is off. Switch it on in Control › Remote control, then the other "
                           "computers can join."));
        m_hint->setStyleSheet(QStringLiteral("color: #f5a623;"));
    }

    // Read before clearContents, which deletes the items that carry the id.
    const QString selected = selectedStationId();
    const QList<RemoteStation> stations = m_server ? m_server->stations() : QList<RemoteStation>();
    // Refilling would otherwise fire itemSelectionChanged and run updateLockButton halfway
    // through.
    const QSignalBlocker block(m_table);
    m_table->clearContents();
    // Also covers a missing server, so m_server can be used freely below this branch. The
    // placeholder row carries no id, so selecting it counts as no selection.
    if (stations.isEmpty()) {
        m_table->setRowCount(1);
        m_table->setItem(0, 0, cell(tr("No station has joined yet."), LookColors::muted));
        for (int c = 1; c < 5; ++c)
            m_table->setItem(0, c, cell(QString(), LookColors::muted));
        return;
    }
    m_table->setRowCount(int(stations.size()));
    const qint64 now = m_server->now();
    int selectRow = -1;
    for (int row = 0; row < stations.size(); ++row) {
        const RemoteStation &s = stations[row];
        const qint64 age = now - s.lastSeen;
        // A locked station is muted even if just heard, while the Heard column goes by age alone.
        // An age of 5999 ms still reads "now"; 6000 ms reads "6 s ago".
        const bool quiet = s.locked || age > kHeardRecentlyMs;
        const QColor first = quiet ? LookColors::muted : kHeardColor;
        const QColor other = quiet ? LookColors::muted : LookColors::text;
        QTableWidgetItem *name = cell(s.locked ? s.name + tr("  (locked)") : s.name, first);
        // The id sits apart from the visible text, which may carry the locked suffix.
        name->setData(Qt::UserRole, s.id);
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, cell(stationRoleName(s.role), other));
        m_table->setItem(row, 2, cell(s.address, other));
        m_table->setItem(row, 3, cell(age > kHeardRecentlyMs ? tr("%1 s ago").arg(age / 1000) : tr("now"), other));
        m_table->setItem(row, 4, cell(s.lastAction, other));
        // Matched by id, not row number, so the selection follows a station whose row has moved.
        if (!selected.isEmpty() && s.id == selected)
            selectRow = row;
    }
    if (selectRow >= 0)
        m_table->selectRow(selectRow);
    else
        m_table->clearSelection();
}

QString StationsWindow::selectedStationId() const
{
    // Whole rows are selected, so this returns cells from several columns; only the one in column
    // 0 holds the id.
    const QList<QTableWidgetItem *> items = m_table->selectedItems();
    for (const QTableWidgetItem *item : items)
        if (item->column() == 0)
            return item->data(Qt::UserRole).toString();
    return {};
}

void StationsWindow::talkTo(bool toAll)
{
    const QString text = m_line->text().trimmed();
    const QString id = toAll ? QString() : selectedStationId();
    // An empty id means everyone in sendMessage below, so a missing selection must stop here
    // unless toAll is set. The typed line stays in the field when nothing is sent.
    if (text.isEmpty() || (!toAll && id.isEmpty()) || !m_server)
        return;
    m_server->sendMessage(id, text);
    QString to = tr("all");
    if (!toAll)
        for (const QTableWidgetItem *item : m_table->selectedItems())
            if (item->column() == 0)
                to = item->text();
    m_talk->insertItem(0, tr("%1  → %2: %3").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), to, text));
    m_line->clear();
}

void StationsWindow::addTalkLine(const QString &name, const QString &role, const QString &text)
{
    const QString shown = stationRoleName(role);
    auto *item = new QListWidgetItem(
        tr("%1  %2 (%3): %4").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), name, shown, text));
    item->setForeground(kTalkColor);
    m_talk->insertItem(0, item);
    // The signal's text leaves out the time that the list entry shows.
    emit stationSpoke(tr("%1 (%2): %3").arg(name, shown, text));
}

void StationsWindow::updateLockButton()
{
    // With no station selected the button keeps its last text.
    const QString id = selectedStationId();
    if (id.isEmpty() || !m_server)
        return;
    for (const RemoteStation &s : m_server->stations())
        if (s.id == id)
            m_lock->setText(s.locked ? tr("Unlock station") : tr("Lock station"));
}

void StationsWindow::toggleLock()
{
    const QString id = selectedStationId();
    if (id.isEmpty() || !m_server)
        return;
    // The new state is the opposite of what the server reports now, not of what the button says.
    // If the station has left the list, nothing is toggled.
    for (const RemoteStation &s : m_server->stations())
        if (s.id == id) {
            m_server->setStationLocked(id, !s.locked);
            break;
        }
    refresh();
    // Needed as a separate call, because refresh blocks the table's signals and so does not update
    // the button.
    updateLockButton();
}

QStringList StationsWindow::talkLines() const
{
    QStringList lines;
    for (int i = 0; i < m_talk->count(); ++i)
        lines.append(m_talk->item(i)->text());
    return lines;
}
