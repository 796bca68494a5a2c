// The remote control page: the web remote's switch, port and PIN.
#include "studio/ui/control/controlwindow.h"

#include "common/look.h"
#include "platform/secretstore.h"
#include "studio/control/remoteserver.h"
#include "studio/ui/links/stationswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSpinBox>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Also the test for stored PINs: a text of any other length is not taken as a PIN, and drawPin()
// has to keep to this length.
constexpr int kPinLength = 6;
constexpr int kDefaultPort = 8740;
constexpr int kPortMin = 1024;
constexpr int kPortMax = 65535;
const QString kRemoteKey = QStringLiteral("control/remote");
const QColor kConnected(0x14, 0xc8, 0x5a);
const QColor kFailing(0xe8, 0x20, 0x2e);

// Scales a 32-bit random number to 100000 up to 999999, so a PIN has six digits and no leading
// zero. A draw of 0 gives 100000 and one of 2147483648, half the range, gives 550000. The product
// needs 64 bits, hence quint64.
QString drawPin()
{
    const quint64 r = QRandomGenerator::system()->generate();
    return QString::number(100000 + r * 900000 / (quint64(1) << 32));
}

// The roles a station PIN can give; the director's is the PIN above.
const char *const kStationRoles[] = {"sound", "graphics", "playout", "camera", "replay", "journalist"};
// Role and PIN are kept as data on the row, because the role column shows a translated name that
// could not be turned back into the role.
constexpr int kRoleData = Qt::UserRole;
constexpr int kPinData = Qt::UserRole + 1;

void addStationRow(QTreeWidget *list, const QString &name, const QString &role, const QString &pin)
{
    // Made with the list as its parent, the item adds itself as the last row and is owned by the
    // list.
    auto *item = new QTreeWidgetItem(list, {name, stationRoleName(role), pin});
    item->setData(0, kRoleData, role);
    item->setData(0, kPinData, pin);
}

// The rows of the list are where the window keeps the station PINs while it is open. Saving,
// handing them to the server and looking for a free PIN all read them through here.
QList<RemoteStationPin> stationPinsOf(const QTreeWidget *list)
{
    QList<RemoteStationPin> pins;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        pins.append({item->text(0), item->data(0, kRoleData).toString(), item->data(0, kPinData).toString()});
    }
    return pins;
}

} // namespace

// Fills the page from the stored settings and connects the signals last, so building it does not
// run applyRemoteSettings(): nothing is written and the server is not started from here.
QWidget *ControlWindow::buildRemotePage()
{
    const QJsonObject stored = storedObject(kRemoteKey);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 14);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(12);

    m_w.remoteOn = new QCheckBox(tr("Let phones, tablets and other computers on this network control the studio"));
    m_w.remoteOn->setObjectName(QStringLiteral("remoteEnabled"));
    m_w.remoteOn->setChecked(stored.value(QLatin1String("enabled")).toBool(false));
    form->addRow(m_w.remoteOn);

    m_w.remotePort = new QSpinBox;
    m_w.remotePort->setObjectName(QStringLiteral("remotePort"));
    m_w.remotePort->setRange(kPortMin, kPortMax);
    // A missing port becomes 8740, and one out of range is pulled in, for example 80 to 1024.
    m_w.remotePort->setValue(std::clamp(stored.value(QLatin1String("port")).toInt(kDefaultPort), kPortMin, kPortMax));
    m_w.remotePort->setFixedWidth(110);
    form->addRow(tr("Port"), m_w.remotePort);

    // A PIN kept in clear by older data reads as itself and is protected
    // when the setting is next written.
    const QString pin = platform::SecretStore::unprotectText(stored.value(QLatin1String("pin")).toString());
    // A PIN that is missing or does not come out six characters long is replaced by a new one. The
    // label holds it, and it is stored when applyRemoteSettings() next runs.
    m_w.remotePin = new QLabel(pin.size() == kPinLength ? pin : drawPin());
    m_w.remotePin->setObjectName(QStringLiteral("remotePin"));
    m_w.remotePin->setFont(uiFont(30, 700, 6));
    m_w.remotePin->setStyleSheet(QStringLiteral("color: #f5a623;"));
    m_w.remotePin->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *newPin = new QPushButton(tr("New PIN"));
    newPin->setFixedSize(130, 34);
    newPin->setToolTip(tr("Every phone and tablet will have to enter the new PIN"));
    auto *pinRow = new QHBoxLayout;
    pinRow->addWidget(m_w.remotePin);
    pinRow->addSpacing(16);
    pinRow->addWidget(newPin);
    pinRow->addStretch();
    form->addRow(tr("PIN"), pinRow);

    // Each station's own PIN: its role comes from the PIN, never from what the phone says.
    m_w.remoteStations = new QTreeWidget;
    m_w.remoteStations->setObjectName(QStringLiteral("remoteStations"));
    m_w.remoteStations->setHeaderLabels({tr("Station"), tr("Role"), tr("PIN")});
    m_w.remoteStations->setRootIsDecorated(false);
    m_w.remoteStations->setFixedHeight(130);
    m_w.remoteStations->header()->setSectionResizeMode(QHeaderView::Stretch);
    for (const QJsonValue &v : stored.value(QLatin1String("stations")).toArray()) {
        const QJsonObject o = v.toObject();
        bool failed = false;
        const QString stationPin =
            platform::SecretStore::unprotectText(o.value(QLatin1String("pin")).toString(), &failed);
        const QString role = o.value(QLatin1String("role")).toString();
        // A row is made only when the PIN could be read, has six characters and carries a role
        // from the list above. An entry that fails any of these gives no station.
        if (!failed && stationPin.size() == kPinLength
            && std::any_of(std::begin(kStationRoles), std::end(kStationRoles),
                           [&role](const char *r) { return role == QLatin1String(r); }))
            addStationRow(m_w.remoteStations, o.value(QLatin1String("name")).toString(), role, stationPin);
    }
    auto *stationName = new QLineEdit;
    stationName->setObjectName(QStringLiteral("remoteStationName"));
    stationName->setPlaceholderText(tr("Name, for example Sound desk"));
    auto *stationRole = new QComboBox;
    stationRole->setObjectName(QStringLiteral("remoteStationRole"));
    // The list shows the translated name and carries the plain role as its data, which is the form
    // that is stored and given to the server.
    for (const char *role : kStationRoles)
        stationRole->addItem(stationRoleName(QLatin1String(role)), QLatin1String(role));
    auto *addStation = new QPushButton(tr("Give a PIN"));
    addStation->setObjectName(QStringLiteral("remoteStationAdd"));
    auto *removeStation = new QPushButton(tr("Take the PIN back"));
    removeStation->setObjectName(QStringLiteral("remoteStationRemove"));
    auto *stationRow = new QHBoxLayout;
    stationRow->addWidget(stationName, 1);
    stationRow->addWidget(stationRole);
    stationRow->addWidget(addStation);
    stationRow->addWidget(removeStation);
    auto *stationBox = new QVBoxLayout;
    stationBox->addWidget(m_w.remoteStations);
    stationBox->addLayout(stationRow);
    form->addRow(tr("Station PINs"), stationBox);

    m_w.remoteAddresses = new QLabel;
    m_w.remoteAddresses->setObjectName(QStringLiteral("remoteAddresses"));
    m_w.remoteAddresses->setFont(uiFont(18, 600));
    m_w.remoteAddresses->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Open in the browser"), m_w.remoteAddresses);
    m_w.remoteStatus = new QLabel;
    m_w.remoteStatus->setObjectName(QStringLiteral("remoteStatus"));
    m_w.remoteStatus->setWordWrap(true); // a refusal names the key file
    form->addRow(tr("State"), m_w.remoteStatus);
    m_w.remoteGuessing = new QLabel;
    m_w.remoteGuessing->setObjectName(QStringLiteral("remoteGuessing"));
    m_w.remoteGuessing->setWordWrap(true);
    m_w.remoteGuessing->setVisible(false);
    setStatusColor(m_w.remoteGuessing, kFailing);
    form->addRow(m_w.remoteGuessing);
    for (const QString &text :
         {tr("On the phone or tablet, connect to the same Wi-Fi or network as this computer, open the address above "
             "in the browser and enter the PIN. Scenes, transitions, the T-bar, going live and recording, graphics, "
             "replay, the audio faders and the PTZ cameras can then be worked from there. To keep it like an app, "
             "choose \"Add to Home screen\" in the browser."),
          tr("The PIN above is the director's and works every key. A station given a PIN of its own works only its "
             "own keys, whatever its page says it is."),
          tr("Only devices of the local network are let in, and a device that enters a wrong PIN five times waits a "
             "minute. Where a firewall runs on this computer (ufw, firewalld), let the remote's port through for the "
             "local "
             "network.")}) {
        auto *hint = new QLabel(text);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
        form->addRow(hint);
    }
    layout->addLayout(form);
    layout->addStretch();

    connect(m_w.remoteOn, &QCheckBox::toggled, this, &ControlWindow::applyRemoteSettings);
    connect(m_w.remotePort, &QSpinBox::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. If the server already
        // listens on this port there is nothing to apply; with the remote off the port is still
        // stored.
        if (!m_remoteServer->isListening() || m_remoteServer->port() != m_w.remotePort->value())
            applyRemoteSettings();
    });
    connect(newPin, &QPushButton::clicked, this, [this] {
        // The new PIN goes into the label first, since applyRemoteSettings() reads it from there
        // to store it and to hand it to the server.
        newRemotePin();
        applyRemoteSettings();
    });
    connect(addStation, &QPushButton::clicked, this, [this, stationName, stationRole] {
        // A PIN alone decides the role, so no two may be equal. The director's and all the
        // stations' PINs are gathered, and new ones are drawn until one is free.
        QSet<QString> taken{remotePin()};
        for (const RemoteStationPin &p : stationPinsOf(m_w.remoteStations))
            taken.insert(p.pin);
        QString fresh = drawPin();
        while (taken.contains(fresh))
            fresh = drawPin();
        const QString role = stationRole->currentData().toString();
        // A name left blank or made of spaces is replaced by the name of the role.
        const QString name =
            stationName->text().trimmed().isEmpty() ? stationRoleName(role) : stationName->text().trimmed();
        addStationRow(m_w.remoteStations, name, role, fresh);
        stationName->clear();
        applyRemoteSettings();
    });
    connect(removeStation, &QPushButton::clicked, this, [this] {
        // Deleting an item takes it out of the list, so applyRemoteSettings() then stores and
        // hands over the stations without it. With no row chosen the pointer is null and delete
        // does nothing.
        delete m_w.remoteStations->currentItem();
        applyRemoteSettings();
    });
    // Only a chosen station's PIN can be taken back.
    const auto showRemovable = [this, removeStation] {
        const bool chosen = m_w.remoteStations->currentItem() != nullptr;
        removeStation->setEnabled(chosen);
        removeStation->setToolTip(chosen ? QString() : tr("Choose a station in the list first"));
    };
    connect(m_w.remoteStations, &QTreeWidget::currentItemChanged, this, showRemovable);
    // The signal comes only when the chosen row changes, so the button's first state is set by
    // this call.
    showRemovable();
    return page;
}

bool ControlWindow::remoteEnabled() const
{
    return m_w.remoteOn->isChecked();
}

int ControlWindow::remotePort() const
{
    return m_w.remotePort->value();
}

// The label is where the PIN is kept, not just where it is shown, so its text must hold the digits
// and nothing else.
QString ControlWindow::remotePin() const
{
    return m_w.remotePin->text();
}

// Changes the controls without applying them: the blocker keeps the tick box from running
// applyRemoteSettings(), and setValue() does not send editingFinished. Storing and starting or
// stopping the server take a separate call to applyRemoteSettings().
void ControlWindow::setRemoteSettings(bool enabled, int port)
{
    const QSignalBlocker blocker(m_w.remoteOn);
    m_w.remoteOn->setChecked(enabled);
    m_w.remotePort->setValue(port);
}

// Only the label changes here. The server goes on with the old PIN until applyRemoteSettings()
// runs.
void ControlWindow::newRemotePin()
{
    m_w.remotePin->setText(drawPin());
    // The guesses were at the old PIN.
    m_w.remoteGuessing->clear();
    m_w.remoteGuessing->setVisible(false);
}

// The warning carries the time of the call and stays on the page until newRemotePin() clears it; a
// later call replaces the text with a newer time.
void ControlWindow::showRemoteGuessing()
{
    m_w.remoteGuessing->setText(tr("Many wrong PINs were tried at %1, from several addresses. The addresses that tried "
                                   "them wait a minute; other devices still come in. Choose a new PIN if this was not "
                                   "you.")
                                    .arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))));
    m_w.remoteGuessing->setVisible(true);
}

// Brings the store, the server and the page in line with the controls. The switch, the port, the
// PINs and the station list all come through here, so the four parts are written together and none
// overwrites the others.
void ControlWindow::applyRemoteSettings()
{
    const int port = m_w.remotePort->value();
    // Has to come before the stations, because the loop below records a problem only while
    // m_remotePinProblem is empty: the director's is shown first, then that of the first station
    // that failed.
    const QJsonValue pin = secretToStore(kRemoteKey, QStringLiteral("pin"), remotePin(), &m_remotePinProblem);
    // Station PINs are kept protected like the director's; one that cannot
    // be is not stored, and works until the studio closes.
    const QList<RemoteStationPin> stationPins = stationPinsOf(m_w.remoteStations);
    QJsonArray stations;
    for (const RemoteStationPin &p : stationPins) {
        QString protectedPin;
        QString why;
        if (platform::SecretStore::protectText(p.pin, &protectedPin, &why))
            stations.append(QJsonObject{{QStringLiteral("name"), p.name},
                                        {QStringLiteral("role"), p.role},
                                        {QStringLiteral("pin"), protectedPin}});
        else if (m_remotePinProblem.isEmpty())
            m_remotePinProblem = why;
    }
    storeJson(kRemoteKey,
              QJsonObject{{QStringLiteral("enabled"), m_w.remoteOn->isChecked()},
                          {QStringLiteral("port"), port},
                          {QStringLiteral("pin"), pin},
                          {QStringLiteral("stations"), stations}});
    // The PINs are handed over before listen(), so a server that is just starting has them before
    // its first device comes.
    m_remoteServer->setPin(remotePin());
    m_remoteServer->setStationPins(stationPins);
    // Emptied on every run, so a failure on one port is not still shown after another port works
    // or the remote is switched off.
    m_remoteError.clear();
    // The server is started again only when it is not listening or the port has changed. A new PIN
    // or station alone leaves it running, and its port is not opened anew.
    if (!m_w.remoteOn->isChecked())
        m_remoteServer->stop();
    else if (!m_remoteServer->isListening() || m_remoteServer->port() != port)
        m_remoteServer->listen(port, &m_remoteError);
    refreshRemoteStatus();
}

// Shows one state, the most pressing first: a failure to listen, then a PIN that could not be
// stored, then connected devices, waiting, and off. A PIN problem is thus told even while devices
// are connected or the remote is off.
void ControlWindow::refreshRemoteStatus()
{
    const bool listening = m_remoteServer->isListening();
    const QStringList addresses = listening ? m_remoteServer->addresses() : QStringList();
    // Blank while the server is off, so the page offers no address that would not answer;
    // otherwise one address to a line.
    m_w.remoteAddresses->setText(!listening                ? QString()
                                     : addresses.isEmpty() ? tr("This computer is not connected to a network")
                                                           : addresses.join(QLatin1Char('\n')));
    QString text;
    QColor color = LookColors::muted;
    if (!m_remoteError.isEmpty()) {
        text = m_remoteError;
        color = kFailing;
    } else if (!m_remotePinProblem.isEmpty()) {
        text = tr("The PIN: %1").arg(m_remotePinProblem);
        color = kFailing;
    } else if (listening && m_remoteServer->deviceCount() > 0) {
        text = tr("Devices connected: %1").arg(m_remoteServer->deviceCount());
        color = kConnected;
    } else if (listening) {
        text = tr("Waiting for a phone or tablet");
    } else {
        text = tr("Off");
    }
    m_w.remoteStatus->setText(text);
    setStatusColor(m_w.remoteStatus, color);
}
