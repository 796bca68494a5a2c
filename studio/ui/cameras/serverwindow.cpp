/*
 * Shows the network cameras of the scenes in a table and adds new ones, holding no more than the
 * last list it was given. The owner sets the public hooks after construction; each is tested
 * before its call, and an unset one means no data or no action. refresh() pulls everything again
 * on show, on a timer while visible and after changes made here, and row r then stands for
 * m_cameras[r]. The form goes through addIpCamera() and ipCameraAddress() to the addAddressCamera
 * hook. whatToType() builds the text for cameras that send here, copied in clear and shown masked.
 */
#include "studio/ui/cameras/serverwindow.h"
#include "common/headertitles.h"

#include "common/look.h"
#include "studio/engine/receiver.h"
#include "studio/model/settingsstore.h"
#include "studio/sources/networkinput.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/cameras/receiverinternet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

namespace {

const char *const kRed = "#e8202e";
const char *const kGreen = "#14c85a";

// The header titles and the cells array in refresh() follow this order. ColumnCount must stay
// last, because it serves as the number of columns.
enum Column { ColCamera, ColScene, ColConnects, ColAddress, ColPicture, ColumnCount };

// What to type into a camera, as the table shows it: the key or passphrase
// only as stars (the copy gives them in clear).
QString maskedListener(QString text)
{
    // Stops at the next "&", so other parameters stay readable: "passphrase=abc&x=1" becomes
    // "passphrase=****&x=1".
    static const QRegularExpression passphrase(QStringLiteral("passphrase=[^&]*"));
    // Matches the exact wording that whatToType() produces, three spaces included. If that text
    // changes and this does not, the key shows in clear.
    static const QRegularExpression key(QStringLiteral("(   Key: ).*$"));
    text.replace(passphrase, QStringLiteral("passphrase=****"));
    text.replace(key, QStringLiteral("\\1****"));
    return text;
}

// Takes the names as the protocol box spells them, in capitals. Whatever is not named here, RTSP
// included, gets 554.
int defaultPort(const QString &protocol)
{
    if (protocol == QLatin1String("RTMP"))
        return 1935;
    if (protocol == QLatin1String("SRT"))
        return 9000;
    if (protocol == QLatin1String("HTTP"))
        return 80;
    return 554;
}

} // namespace

// The hooks are still unset while this runs, so it does not fill the table; the first showEvent()
// does.
ServerWindow::ServerWindow(SettingsStore *settings, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m_settings(settings)
{
    setObjectName(QStringLiteral("serverWindow"));
    setWindowTitle(tr("Server"));
    resize(1100, 700);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);

    auto *server = new QGroupBox(tr("This studio is the server"), this);
    auto *sg = new QGridLayout(server);
    sg->setColumnStretch(1, 1);
    sg->addWidget(new QLabel(tr("Address in this network"), server), 0, 0);
    m_localAddress = new QLabel(server);
    m_localAddress->setObjectName(QStringLiteral("serverLocalAddress"));
    m_localAddress->setFont(uiFont(20, 700));
    m_localAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sg->addWidget(m_localAddress, 0, 1);
    auto *copyLocal = new QPushButton(tr("Copy"), server);
    connect(copyLocal, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_localAddress->text()); });
    sg->addWidget(copyLocal, 0, 2);
    sg->addWidget(new QLabel(tr("Address on the internet"), server), 1, 0);
    m_internetAddress = new QLabel(server);
    m_internetAddress->setObjectName(QStringLiteral("serverInternetAddress"));
    m_internetAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sg->addWidget(m_internetAddress, 1, 1);
    auto *internet = new QPushButton(tr("Internet setup..."), server);
    internet->setObjectName(QStringLiteral("serverInternet"));
    internet->setToolTip(tr("For cameras in another place: this studio's address on the internet, the router and the "
                            "firewall"));
    connect(internet, &QPushButton::clicked, this, &ServerWindow::openInternetSetup);
    sg->addWidget(internet, 1, 2);
    box->addWidget(server);

    auto *camerasBox = new QGroupBox(tr("Cameras"), this);
    auto *cb = new QVBoxLayout(camerasBox);
    m_table = new QTableWidget(0, ColumnCount, camerasBox);
    m_table->setObjectName(QStringLiteral("serverCameras"));
    m_table->setHorizontalHeaderLabels(
        {tr("Camera"), tr("Scene"), tr("How it connects"), tr("Address"), tr("Picture")});
    for (int c = 0; c < ColumnCount; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c,
                                                          c == ColAddress ? QHeaderView::Stretch
                                                                          : QHeaderView::ResizeToContents);
    keepHeaderTitlesWhole(m_table->horizontalHeader());
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cb->addWidget(m_table, 1);
    auto *rowButtons = new QHBoxLayout;
    auto *addReceiverButton = new QPushButton(tr("Add a camera that sends here"), camerasBox);
    addReceiverButton->setObjectName(QStringLiteral("serverAddReceiver"));
    addReceiverButton->setToolTip(tr("For a camera or phone that streams by RTMP or SRT: it gets its own port and key, "
                                     "and you type them into the camera"));
    rowButtons->addWidget(addReceiverButton);
    rowButtons->addStretch(1);
    m_copy = new QPushButton(tr("Copy what to type into the camera"), camerasBox);
    m_copy->setObjectName(QStringLiteral("serverCopy"));
    m_settingsButton = new QPushButton(tr("Settings of this camera"), camerasBox);
    m_settingsButton->setObjectName(QStringLiteral("serverSettings"));
    m_copy->setEnabled(false);
    m_settingsButton->setEnabled(false);
    rowButtons->addWidget(m_copy);
    rowButtons->addWidget(m_settingsButton);
    cb->addLayout(rowButtons);
    box->addWidget(camerasBox, 1);
    // The refresh shows a new camera at once instead of at the next timer tick.
    connect(addReceiverButton, &QPushButton::clicked, this, [this] {
        if (addReceiver)
            addReceiver();
        refresh();
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool valid = selectedCamera() >= 0;
        m_copy->setEnabled(valid);
        m_settingsButton->setEnabled(valid);
    });
    // Copies the text in clear, unlike the masked cell that the table shows for the same camera.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        const int i = selectedCamera();
        if (i >= 0)
            QApplication::clipboard()->setText(whatToType(m_cameras.at(i).address));
    });
    connect(m_settingsButton, &QPushButton::clicked, this, [this] {
        const int i = selectedCamera();
        if (i >= 0 && openCameraSettings)
            openCameraSettings(m_cameras.at(i).sceneId, m_cameras.at(i).sourceIndex);
    });
    // click() does nothing on a disabled button, so a double click obeys the same condition as the
    // button.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { m_settingsButton->click(); });

    auto *add = new QGroupBox(tr("Add a camera by its IP address"), this);
    auto *ag = new QGridLayout(add);
    ag->setColumnStretch(1, 1);
    ag->setColumnStretch(3, 2);
    ag->addWidget(new QLabel(tr("Protocol"), add), 0, 0);
    m_protocol = new QComboBox(add);
    m_protocol->setObjectName(QStringLiteral("serverProtocol"));
    // Left untranslated because defaultPort() and ipCameraAddress() compare these texts, and the
    // lower-case form becomes the scheme: "RTSP" gives "rtsp".
    m_protocol->addItems(
        {QStringLiteral("RTSP"), QStringLiteral("RTMP"), QStringLiteral("SRT"), QStringLiteral("HTTP")});
    ag->addWidget(m_protocol, 0, 1);
    ag->addWidget(new QLabel(tr("IP address"), add), 0, 2);
    m_host = new QLineEdit(add);
    m_host->setObjectName(QStringLiteral("serverHost"));
    m_host->setPlaceholderText(tr("for example 192.168.1.64"));
    ag->addWidget(m_host, 0, 3);
    ag->addWidget(new QLabel(tr("Port"), add), 0, 4);
    m_port = new QSpinBox(add);
    m_port->setObjectName(QStringLiteral("serverPort"));
    m_port->setRange(1, 65535);
    // Set by hand, because the first protocol is already chosen before the signal below is
    // connected. It has to match defaultPort() for the first entry.
    m_port->setValue(554);
    ag->addWidget(m_port, 0, 5);
    ag->addWidget(new QLabel(tr("Path"), add), 1, 0);
    m_path = new QLineEdit(add);
    m_path->setObjectName(QStringLiteral("serverPath"));
    m_path->setPlaceholderText(tr("from the camera's manual, for example /stream1"));
    ag->addWidget(m_path, 1, 1, 1, 3);
    ag->addWidget(new QLabel(tr("Name"), add), 1, 4);
    m_name = new QLineEdit(add);
    m_name->setObjectName(QStringLiteral("serverName"));
    m_name->setPlaceholderText(tr("IP camera"));
    ag->addWidget(m_name, 1, 5);
    ag->addWidget(new QLabel(tr("User"), add), 2, 0);
    m_user = new QLineEdit(add);
    m_user->setObjectName(QStringLiteral("serverUser"));
    m_user->setPlaceholderText(tr("if the camera asks for one"));
    ag->addWidget(m_user, 2, 1);
    ag->addWidget(new QLabel(tr("Password"), add), 2, 2);
    m_password = new QLineEdit(add);
    m_password->setObjectName(QStringLiteral("serverPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("if the camera asks for one"));
    ag->addWidget(m_password, 2, 3);
    auto *addButton = new QPushButton(tr("Add"), add);
    addButton->setObjectName(QStringLiteral("serverAddAddress"));
    addButton->setFixedHeight(36);
    addButton->setMinimumWidth(120);
    ag->addWidget(addButton, 2, 4, 1, 2);
    m_previewHint = new QLabel(add);
    m_previewHint->setObjectName(QStringLiteral("hint"));
    ag->addWidget(m_previewHint, 3, 0, 1, 6);
    m_status = new QLabel(add);
    m_status->setObjectName(QStringLiteral("serverStatus"));
    m_status->setWordWrap(true);
    ag->addWidget(m_status, 4, 0, 1, 6);
    box->addWidget(add);
    // Replaces a port typed by hand as well: going from RTSP to SRT sets 9000, whatever the box
    // held.
    connect(m_protocol, &QComboBox::currentTextChanged, this,
            [this](const QString &p) { m_port->setValue(defaultPort(p)); });
    connect(addButton, &QPushButton::clicked, this, [this] {
        addIpCamera(m_protocol->currentText(), m_host->text(), m_port->value(), m_path->text(), m_user->text(),
                    m_password->text(), m_name->text());
    });

    auto *hint =
        new QLabel(tr("Most IP cameras give their picture by RTSP on port 554; the path and the user are in the "
                      "camera's manual or its web page. Phones and cameras that stream by themselves (RTMP or "
                      "SRT): use Add a camera that sends here, then type the address and key into them."),
                   this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    box->addWidget(hint);

    // Runs for the whole life of the window. A hidden window skips the work, and showEvent()
    // catches up, so the table is current from the moment it appears.
    auto *timer = new QTimer(this);
    timer->setInterval(kRefreshMs);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    timer->start();
}

ServerWindow::~ServerWindow() = default;

void ServerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

void ServerWindow::showStatus(const QString &text, const char *color)
{
    m_status->setText(text);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
}

// The row is also the index into m_cameras, which holds as long as the table is not sorted. The
// upper bound matters inside refresh(), where the list is already replaced while the table still
// has its old rows. The result is -1 when there is no usable selection.
int ServerWindow::selectedCamera() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
    return row >= 0 && row < m_cameras.size() ? row : -1;
}

QString ServerWindow::ipCameraAddress(const QString &protocol, const QString &host, int port, const QString &path,
                                      const QString &user, const QString &password)
{
    if (protocol == QLatin1String("SRT")) {
        QString address = QStringLiteral("srt://%1:%2?mode=caller").arg(host).arg(port);
        // Escaped, because a raw "&" would end the parameter: "a&b" is written as "a%26b". An
        // empty password adds neither the passphrase nor the key length.
        if (!password.isEmpty())
            address += QStringLiteral("&passphrase=%1&pbkeylen=16")
                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(password)));
        return address;
    }
    QUrl url;
    url.setScheme(protocol.toLower());
    url.setHost(host);
    url.setPort(port);
    QString p = path.trimmed();
    // A QUrl that has a host is invalid when its path does not begin with a slash.
    if (!p.isEmpty() && !p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    if (protocol == QLatin1String("RTMP") && p.isEmpty())
        p = QStringLiteral("/live");
    url.setPath(p, QUrl::DecodedMode);
    // DecodedMode takes the text literally: a "%" in a user name or password stays a character and
    // is written as "%25", not read as the start of an escape.
    if (!user.isEmpty())
        url.setUserName(user, QUrl::DecodedMode);
    if (!password.isEmpty())
        url.setPassword(password, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

// Checks the host, builds the address and the name, and leaves the decision to the
// addAddressCamera hook. The result is true when the hook accepted the camera; a refused host
// returns before the hook is reached. Each outcome is told in the status line.
bool ServerWindow::addIpCamera(const QString &protocol, const QString &hostText, int port, const QString &path,
                               const QString &user, const QString &password, const QString &nameText)
{
    // Spaces around a pasted host are dropped; one inside it is refused.
    const QString host = hostText.trimmed();
    if (host.isEmpty() || host.contains(QLatin1Char(' '))) {
        showStatus(tr("Type the camera's IP address, for example 192.168.1.64."), kRed);
        return false;
    }
    const QString address = ipCameraAddress(protocol, host, port, path, user, password);
    const QString name = nameText.trimmed().isEmpty() ? tr("IP camera %1").arg(host) : nameText.trimmed();
    QString why;
    // An unset hook counts as a refusal without a reason, which gives the shorter message.
    const bool added = addAddressCamera && addAddressCamera(name, address, &why);
    if (!added) {
        // Told only what happened: the fields stay for another try.
        showStatus(why.isEmpty() ? tr("%1 is not added.").arg(name) : tr("%1 is not added: %2").arg(name, why), kRed);
        refresh();
        return false;
    }
    showStatus(
        tr("%1 is added. Its picture comes in a few seconds; if it does not, check the address, the path and the "
           "password.")
            .arg(name),
        kGreen);
    // Protocol, port, path and user stay in the form, ready for another camera of the same kind.
    // The message stays too, since refresh() does not touch the status line.
    m_host->clear();
    m_password->clear();
    m_name->clear();
    refresh();
    return true;
}

// An address that the studio fetches from is returned unchanged. For a listener, RTMP gives a
// server and a key, SRT one address with the passphrase in its query. The result carries secrets
// in clear, so refresh() passes it through maskedListener() before showing it.
QString ServerWindow::whatToType(const QString &address) const
{
    if (!isListenerAddress(address))
        return address;
    // The internet address is used when the switch is on and an address is stored; in all other
    // cases the addresses in the local network are given.
    const bool internet = m_settings && m_settings->setting(QStringLiteral("receiver/internet"), false).toBool();
    const QString publicHost =
        m_settings ? m_settings->setting(QStringLiteral("receiver/publicHost")).toString().trimmed() : QString();
    const QString host = internet && !publicHost.isEmpty() ? publicHost : receiver::lanAddresses();
    const QString r = receiver::receiverAddress(address, host);
    if (address.startsWith(QLatin1String("srt://"))) {
        const QString p = receiver::srtPassphrase(address);
        return p.isEmpty() ? r : QStringLiteral("%1?passphrase=%2").arg(r, p);
    }
    // maskedListener() finds the key by this exact wording and spacing.
    return QStringLiteral("Server: %1   Key: %2").arg(r, receiver::listenerStreamKey(address));
}

QString ServerWindow::maskAddress(const QString &address)
{
    return maskedNetworkAddress(address);
}

// The dialog needs just the scheme and port, so the first listener in the list decides what it
// advises. Without any listener, an RTMP one on the first port stands in.
void ServerWindow::openInternetSetup()
{
    QString listener = receiver::listenerUrl(false, receiver::kRtmpFirstPort, QStringLiteral("cam1"), QString());
    for (const Camera &c : std::as_const(m_cameras))
        if (isListenerAddress(c.address)) {
            listener = c.address;
            break;
        }
    if (!m_settings)
        return;
    // A null m_clock is allowed: the dialog then takes the system clock. The callback shows the
    // new address as soon as the dialog closes.
    ReceiverInternet::open(this, m_settings, listener, m_clock, [this] { refresh(); });
}

void ServerWindow::refresh()
{
    m_localAddress->setText(receiver::lanAddresses());
    const QString publicHost =
        m_settings ? m_settings->setting(QStringLiteral("receiver/publicHost")).toString().trimmed() : QString();
    m_internetAddress->setText(publicHost.isEmpty() ? tr("Not set: Internet setup finds it") : publicHost);
    m_previewHint->setText(
        tr("New cameras go into the scene in Preview: %1").arg(previewSceneName ? previewSceneName() : QString()));
    // Must be read before m_cameras is replaced, since selectedCamera() checks the row against
    // that list.
    const int selected = selectedCamera();
    m_cameras = cameras ? cameras() : QList<Camera>();
    m_table->setRowCount(int(m_cameras.size()));
    const QColor muted = QColor::fromString(lookTokenValue(QStringLiteral("@muted")));
    for (int r = 0; r < m_cameras.size(); ++r) {
        const Camera &c = m_cameras.at(r);
        const bool listener = isListenerAddress(c.address);
        const bool srt = c.address.startsWith(QLatin1String("srt://"));
        // A negative age counts as no picture. With the limit at 2999, an age of 0 to 2999 ms
        // counts as coming and 3000 does not.
        const bool comes = c.msSinceLastFrame >= 0 && c.msSinceLastFrame <= kPictureMs;
        // Listed in the order of Column. The address cell of a listener shows what to type into
        // the camera, that of a fetched camera its own address, both masked.
        const QString cells[ColumnCount] = {c.name, c.sceneName,
                                            listener ? tr("Sends to this studio (%1, port %2)")
                                                           .arg(srt ? QStringLiteral("SRT") : QStringLiteral("RTMP"))
                                                           .arg(QUrl(c.address).port())
                                                     : tr("Taken by its address"),
                                            listener ? maskedListener(whatToType(c.address)) : maskAddress(c.address),
                                            comes ? tr("\u25cf Comes")
                                                  : (listener ? tr("Waiting for the camera") : tr("No picture"))};
        for (int col = 0; col < ColumnCount; ++col) {
            // Items are reused from one refresh to the next; a cell without one gets a new item,
            // which the table then owns.
            QTableWidgetItem *item = m_table->item(r, col);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(r, col, item);
            }
            item->setText(cells[col]);
            if (col == ColPicture)
                item->setForeground(comes ? QColor(QLatin1String(kGreen))
                                          : (muted.isValid() ? muted : QColor(0x92, 0x92, 0x98)));
        }
    }
    // The same row is selected again; if the list has become too short for it, the selection is
    // cleared.
    if (selected >= 0 && selected < m_cameras.size())
        m_table->selectRow(selected);
    else
        m_table->clearSelection();
    // Set here as well, because selecting a row that is already selected emits no
    // itemSelectionChanged.
    const bool valid = selectedCamera() >= 0;
    m_copy->setEnabled(valid);
    m_settingsButton->setEnabled(valid);
}
