/*
 * Offers two ways to bring a meeting in, a window picked by its title or a stream sent to a port
 * and key, and reports the choice by signal. The constructor builds the widgets, then fills them
 * through the same two refresh methods that the owner and the buttons run later. Both lists come
 * from replaceable functions that are asked again on each refresh. The stream key is made with the
 * window and replaced once a request has used it. The two free functions at the end write and
 * recognise the listener path that carries this key.
 */
#include "studio/ui/cameras/meetingstreamwindow.h"

#include "studio/sources/sourceids.h"
#include "studio/ui/onair/outputswindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

namespace {
// The standard RTMP port, so the address also works where a sender leaves the port out.
constexpr int kDefaultPort = 1935;
constexpr int kKeyRandomLength = 16;
// Written by newStreamKey and looked for by isMeetingStreamAddress. If it changes, listener
// addresses made with the former prefix are no longer recognised as meeting streams.
const char kKeyPrefix[] = "zoom";
} // namespace

ZoomWindow::ZoomWindow(QWidget *parent)
    : QDialog(parent, Qt::Window)
    , m_key(newStreamKey())
    , m_windowLister(capturableWindowTitles)
    , m_addressLister(localIPv4Addresses)
{
    setWindowTitle(tr("Zoom meeting"));
    setMinimumWidth(640);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    QVBoxLayout *windowColumn = addGroup(column, tr("1. From the Zoom window on this computer"), tr(
        "The quickest way: join the meeting in the Zoom program on this computer, choose Speaker or "
        "Gallery view, and the Zoom window comes into the program as a picture. Keep the Zoom window "
        "open; it may be behind others. The window brings no sound: add the computer's sound to the "
        "mixer (for example Stereo Mix, or a virtual audio cable that Zoom plays into), or use the "
        "second way, which brings the sound with the picture."));
    auto *listRow = new QHBoxLayout;
    m_windows = new QComboBox(this);
    m_windows->setObjectName(QStringLiteral("meetingWindows"));
    m_windows->setMinimumWidth(360);
    listRow->addWidget(m_windows, 1);
    auto *refresh = new QPushButton(tr("Refresh"), this);
    refresh->setObjectName(QStringLiteral("refreshWindows"));
    listRow->addWidget(refresh);
    windowColumn->addLayout(listRow);
    m_looked = new QLabel(this);
    m_looked->setObjectName(QStringLiteral("lookedAgain"));
    windowColumn->addWidget(m_looked);
    // Kept as a member because refreshWindows switches it on and off together with the list.
    auto *onAir = m_windowOnAir = new QPushButton(tr("Put on air as a scene"), this);
    onAir->setObjectName(QStringLiteral("windowOnAir"));
    windowColumn->addWidget(onAir, 0, Qt::AlignRight);

    QVBoxLayout *streamColumn = addGroup(column, tr("2. From the meeting's live stream"), tr(
        "Without the Zoom program here: the host of the meeting chooses More > Live on Custom Live "
        "Streaming Service and writes the address and key below. Zoom sends the stream from its "
        "servers on the internet, so this computer must be reachable: forward the port on the router "
        "to this computer and use the router's internet address in place of the local one. Custom "
        "live streaming must be allowed in the Zoom account settings."));
    auto *form = new QFormLayout;
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setRange(1024, 65535);
    m_port->setValue(kDefaultPort);
    form->addRow(tr("Port"), m_port);
    m_addresses = new QLabel(this);
    m_addresses->setObjectName(QStringLiteral("addresses"));
    m_addresses->setWordWrap(true);
    m_addresses->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Stream URL"), m_addresses);
    m_keyLabel = new QLabel(m_key, this);
    m_keyLabel->setObjectName(QStringLiteral("streamKey"));
    m_keyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Stream key"), m_keyLabel);
    form->addRow(tr("Live streaming page URL"), new QLabel(tr("any address, for example your website"), this));
    streamColumn->addLayout(form);
    auto *streamRow = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy the address"), this);
    copy->setObjectName(QStringLiteral("copyAddress"));
    streamRow->addWidget(copy);
    streamRow->addStretch(1);
    auto *wait = new QPushButton(tr("Wait for the stream as a scene"), this);
    wait->setObjectName(QStringLiteral("waitForStream"));
    streamRow->addWidget(wait);
    streamColumn->addLayout(streamRow);

    addGroup(column, tr("Program into the meeting"),
             tr("To show Program to the people in the meeting: start Output with Full screen on a "
                "second screen, then in Zoom choose Share Screen and that screen."));

    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press Close.
    close->setAutoDefault(false);
    column->addWidget(close, 0, Qt::AlignRight);

    connect(refresh, &QPushButton::clicked, this, &ZoomWindow::lookAgain);
    // With no meeting window open the list holds a message as its only entry. The enabled check
    // keeps that message from going out as a window title.
    connect(onAir, &QPushButton::clicked, this, [this] {
        const QString title = m_windows->currentText();
        if (m_windows->isEnabled() && !title.isEmpty())
            emit windowRequested(title);
    });
    connect(m_port, &QSpinBox::valueChanged, this, &ZoomWindow::refreshAddresses);
    // The label may show several addresses on separate lines; the copy takes just the first, which
    // refreshAddresses leaves in the property.
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_addresses->property("first").toString());
    });
    connect(wait, &QPushButton::clicked, this, &ZoomWindow::requestStream);
    // Hiding keeps the chosen port, the key and whether it was used for the next showing.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    // These come last because they write to widgets made above. They run with the default listers,
    // so a lister set afterwards shows its results only from the next refresh.
    refreshWindows();
    refreshAddresses();
    // Tall enough for its wrapped hints at its width, which a window's first size does not take into account.
    resize(minimumWidth(), heightForWidth(minimumWidth()));
}

ZoomWindow::~ZoomWindow() = default;

QVBoxLayout *ZoomWindow::addGroup(QVBoxLayout *column, const QString &title, const QString &hint)
{
    auto *group = new QGroupBox(title, this);
    auto *inside = new QVBoxLayout(group);
    inside->addWidget(makeHint(hint));
    column->addWidget(group);
    return inside;
}

QLabel *ZoomWindow::makeHint(const QString &text)
{
    auto *hint = new QLabel(text, this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    return hint;
}

// Only stores the function; the list changes at the next refreshWindows. An empty function counts
// as no windows.
void ZoomWindow::setWindowLister(WindowLister lister)
{
    m_windowLister = std::move(lister);
}

void ZoomWindow::setAddressLister(AddressLister lister)
{
    m_addressLister = std::move(lister);
}

// The order matters: refreshWindows clears the time label, so the new time has to be written after
// it.
void ZoomWindow::lookAgain()
{
    refreshWindows();
    m_looked->setText(tr("Looked again at %1").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

// Rebuilds the list and keeps the user's choice by its title, since positions shift as windows
// open and close.
void ZoomWindow::refreshWindows()
{
    m_looked->clear();
    // Must be read before the clear below, which empties the current text.
    const QString remembered = m_windows->currentText();
    m_windows->clear();
    QStringList titles = meetingWindowFilter(m_windowLister ? m_windowLister() : QStringList());
    // The studio's own windows are no meeting, this one first: its own title holds "Zoom".
    for (const QWidget *own : QApplication::topLevelWidgets())
        if (!own->windowTitle().isEmpty())
            titles.removeAll(own->windowTitle());
    m_windows->setEnabled(!titles.isEmpty());
    // With no meeting window there is nothing to put on air.
    m_windowOnAir->setEnabled(!titles.isEmpty());
    // The list is already disabled here, which is how the on-air button's handler tells the
    // message from a real title.
    if (titles.isEmpty()) {
        m_windows->addItem(tr("Zoom is not open: join the meeting, then press Refresh"));
        return;
    }
    m_windows->addItems(titles);
    // If "Zoom B" was chosen and the titles are now "Zoom A" and "Zoom B", the index is 1 and
    // stays chosen. If it has gone, the index is -1 and the first entry is taken. Of equal titles
    // the first one wins.
    const int again = titles.indexOf(remembered);
    m_windows->setCurrentIndex(again >= 0 ? again : 0);
}

void ZoomWindow::refreshAddresses()
{
    const QStringList lines =
        meetingAddressLines(m_addressLister ? m_addressLister() : QStringList(), m_port->value());
    m_addresses->setText(lines.join(QLatin1Char('\n')));
    // There is at least one line here, because meetingAddressLines falls back to its template when
    // it gets no addresses.
    m_addresses->setProperty("first", lines.value(0));
}

// The first press sends the key already on show and marks it used; the second press makes a new
// key, shows it and sends that. Between presses the label keeps the key last sent, which is the
// one to enter in the meeting.
void ZoomWindow::requestStream()
{
    // Every request opens its own listener path: a key handed out once is
    // not reused for a second scene.
    if (m_keyUsed) {
        m_key = newStreamKey();
        m_keyLabel->setText(m_key);
    }
    // Set before the signal, so a slot that led back here would already get a new key.
    m_keyUsed = true;
    emit streamRequested(m_port->value(), m_key);
}

// Matches "zoom" anywhere in the title and in any letter case. Order and duplicates are kept.
QStringList ZoomWindow::meetingWindowFilter(const QStringList &titles)
{
    QStringList kept;
    for (const QString &title : titles) {
        if (title.contains(QLatin1String("Zoom"), Qt::CaseInsensitive))
            kept.append(title);
    }
    return kept;
}

// Two addresses with port 1935 give two lines, in the order received. The key is not part of them
// because it is entered in a field of its own.
QStringList ZoomWindow::meetingAddressLines(const QStringList &addresses, int port)
{
    QStringList lines;
    for (const QString &address : addresses)
        lines.append(QStringLiteral("rtmp://%1:%2/live").arg(address).arg(port));
    if (lines.isEmpty())
        lines.append(QStringLiteral("rtmp://<IP>:%1/live").arg(port));
    return lines;
}

// The order is the system's, and it decides which address the copy button takes.
QStringList ZoomWindow::localIPv4Addresses()
{
    QStringList found;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
            found.append(a.toString());
    }
    return found;
}

QString ZoomWindow::newStreamKey()
{
    return QLatin1String(kKeyPrefix) + randomPassphrase(kKeyRandomLength);
}

QString zoomListenerAddress(int port, const QString &key)
{
    return QStringLiteral("rtmp://0.0.0.0:%1/live/%2").arg(port).arg(key);
}

// Splits at the last slash: "/live/zoomab" gives "/live" and "zoomab" and matches, while
// "/live/cam1" fails on the prefix. The comparison is case-sensitive, and an address without a
// slash is refused.
bool isMeetingStreamAddress(const QString &address)
{
    const int slash = address.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 && address.mid(slash + 1).startsWith(QLatin1String(kKeyPrefix))
        && address.left(slash).endsWith(QLatin1String("/live"));
}
