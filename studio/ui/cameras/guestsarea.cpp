/*
 * Shows the operator the link a guest opens to join a video call, and makes scenes for guests and
 * Zoom meetings. openVideoCall asks a provider of callbacks for the link and the network's state,
 * waits from the event loop while the network is unknown, and then showVideoCall puts up a box
 * whose buttons may open it again. The link and addresses are masked unless the Show link button
 * set a flag that the next box uses up. While m_askingStatus is set, further requests are dropped.
 * The meeting scenes go through one helper that stores scene and layer before the host reloads.
 */
#include "studio/ui/cameras/guestsarea.h"

#include "common/loopwait.h"
#include "studio/app/database.h"
#include "studio/guests/pelmo.h"
#include "studio/ui/cameras/meetingstreamwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kGuestSlots = 8;
constexpr int kMeetingMessageMs = 10000;
constexpr int kMeetingWindowMessageMs = 8000;
constexpr char kMeetingStreamName[] = "zoom";
constexpr QChar kBullet(0x2022);
constexpr char kAgreementAddress[] = "https://letsencrypt.org/repository/";
// Together these bound the wait for the network: 80 looks 100 ms apart come to about 8 seconds.
constexpr int kNetworkWaitMs = 100;
constexpr int kNetworkWaits = 80;
// The video call's link is hidden by default so the dialog can be shown on
// air or on a shared screen.
bool g_showOnce = false; // consumed by the next opening

} // namespace

GuestsArea::GuestsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

QString hiddenAddress()
{
    // Four groups of three bullets whatever the real address is, so the mask does not show how
    // long its parts are.
    const QString three(3, kBullet);
    return QStringList{three, three, three, three}.join(QLatin1Char('.'));
}

QString videoCallShownLink(const QString &link, bool show)
{
    if (show)
        return link;
    // The masked form is put together from scheme, host, port and path, so a query or fragment is
    // left out. Only the part after the last slash is covered, one bullet for each character:
    // /call/abc123 keeps /call/ and ends in six bullets. A path ending in a slash has nothing to
    // cover. QUrl gives -1 when the link names no port, and then none is printed.
    const QUrl url(link);
    QString host = url.host();
    if (!host.isEmpty())
        host = hiddenAddress();
    const QString port = url.port() >= 1 ? QStringLiteral(":%1").arg(url.port()) : QString();
    QString path = url.path(QUrl::FullyDecoded);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString token = path.mid(slash + 1);
    if (!token.isEmpty())
        path = path.left(slash + 1) + QString(token.size(), kBullet);
    return url.scheme() + QStringLiteral("://") + host + port + path;
}

QString videoCallDetails(const VideoCallStatus &status, bool show)
{
    const QString hidden = hiddenAddress();
    QString network;
    switch (status.network) {
    case VideoCallStatus::Network::Checking:
        network = GuestsArea::tr("The internet address is still being found: the link may change.");
        break;
    case VideoCallStatus::Network::Mapped:
        network = GuestsArea::tr("The router opened port %1: the link works from anywhere on the internet.")
                      .arg(status.publicPort);
        break;
    case VideoCallStatus::Network::Unmapped:
        network = GuestsArea::tr("The router did not open port %1 by itself (%2). If guests cannot join from outside, "
                                 "in the router's settings send port %1, TCP and UDP, to this computer (%3), port %4.")
                      .arg(status.publicPort)
                      .arg(status.message, show || status.localAddress.isEmpty() ? status.localAddress : hidden)
                      .arg(status.port);
        break;
    case VideoCallStatus::Network::LocalOnly:
        network = GuestsArea::tr("The link works only for guests on this network (%1). Ask the internet provider for "
                                 "a public address for guests to join from outside.")
                      .arg(status.message);
        break;
    }
    QString certificate;
    // The order of these cases matters. A trusted certificate counts only if it was issued for the
    // present public address; after an address change the text falls through to the later cases.
    // An error from Let's Encrypt is shown only to someone who agreed, and not while a new attempt
    // is busy.
    if (status.trusted && status.certificateAddress == status.publicAddress)
        certificate =
            GuestsArea::tr("Browsers trust this studio until %1 (a Let's Encrypt certificate, renewed by "
                           "itself every few days).")
                .arg(QLocale::system().toString(QDateTime::fromSecsSinceEpoch(status.expiry), QLocale::ShortFormat));
    else if (status.busy)
        certificate = GuestsArea::tr("The certificate is being received from Let's Encrypt.");
    else if (!status.agreed || status.certificateMessage.isEmpty())
        certificate = GuestsArea::tr("The guest's browser warns once that the connection is not private: the guest "
                                     "presses Advanced, then Continue.");
    else
        certificate = GuestsArea::tr("Let's Encrypt did not give the certificate: %1").arg(status.certificateMessage);
    QString details = network + QStringLiteral("\n\n") + certificate;
    if (!status.storeProblem.isEmpty())
        details += QStringLiteral("\n\n")
            + GuestsArea::tr("The link: %1")
                  .arg(GuestsArea::tr("Not stored, so it lasts only until the studio closes: %1")
                           .arg(status.storeProblem));
    // Masking runs over the finished text because the messages from the router, the certificate
    // and the store may contain the addresses too. Empty addresses are skipped: replacing an empty
    // string would put the mask between all the characters.
    if (!show)
        for (const QString &address : {status.publicAddress, status.localAddress})
            if (!address.isEmpty())
                details.replace(address, hidden);
    return details;
}

// Until a provider with a status callback is set, openVideoCall shows nothing. The other callbacks
// may stay empty, since each is tested before it is called.
void GuestsArea::setVideoCallProvider(VideoCallProvider provider)
{
    m_videoCallProvider = std::move(provider);
}

GuestsArea::VideoCallProvider GuestsArea::serverProvider()
{
    VideoCallProvider provider;
    provider.networkKnown = [] { return Pelmo::networkStatus().state != 0; };
    provider.status = [](int slot) {
        VideoCallStatus status;
        status.link = Pelmo::link(slot);
        const Pelmo::NetworkStatus network = Pelmo::networkStatus();
        // The order of this table has to follow the server's state numbers, where 0 means still
        // checking, as networkKnown also assumes. State 2 gives Unmapped, and a number beyond the
        // table, such as 7, is clamped to LocalOnly.
        static const VideoCallStatus::Network kStates[] = {VideoCallStatus::Network::Checking,
                                                           VideoCallStatus::Network::Mapped,
                                                           VideoCallStatus::Network::Unmapped,
                                                           VideoCallStatus::Network::LocalOnly};
        status.network = kStates[std::clamp(network.state, 0, 3)];
        status.publicAddress = network.publicAddress;
        status.localAddress = network.localAddress;
        status.message = network.message;
        status.publicPort = Pelmo::publicPort();
        status.port = Pelmo::port();
        const Pelmo::CertificateStatus certificate = Pelmo::certificateStatus();
        status.agreed = certificate.letsEncryptAgreed;
        status.trusted = certificate.trusted;
        status.busy = certificate.busy;
        status.expiry = certificate.expires;
        status.certificateAddress = certificate.address;
        status.certificateMessage = certificate.error;
        status.storeProblem = Pelmo::storeProblem();
        return status;
    };
    provider.agree = [](bool agreed) { Pelmo::setLetsEncryptAgreed(agreed); };
    provider.renew = [](int slot) { Pelmo::renewLink(slot); };
    provider.connected = [](int slot) { return Pelmo::isConnected(slot); };
    return provider;
}

void GuestsArea::openVideoCall(int slot)
{
    // A call asked for while one waits for the network (a timer, a remote
    // command, a second click) is not opened beside it.
    if (m_askingStatus)
        return;
    m_videoCallSlot = slot;
    if (!m_videoCallProvider.status)
        return;
    // A provider without networkKnown goes straight to the box. Otherwise the flag and the busy
    // cursor set here stay until the callback in awaitNetwork undoes both, so the two places have
    // to change together.
    if (m_videoCallProvider.networkKnown && !m_videoCallProvider.networkKnown()) {
        m_askingStatus = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        awaitNetwork(slot, kNetworkWaits);
        return;
    }
    showVideoCall(slot);
}

void GuestsArea::awaitNetwork(int slot, int looks)
{
    // The menu or the link's box whose click asked is deleted once closed.
    waitFromEventLoop(this, kNetworkWaitMs, looks, m_videoCallProvider.networkKnown, [this, slot](bool) {
        QApplication::restoreOverrideCursor();
        m_askingStatus = false;
        showVideoCall(slot);
    });
}

void GuestsArea::showVideoCall(int slot)
{
    // The guest-call server hands over the link and what it knows of the network.
    m_askingStatus = true;
    const VideoCallStatus status = m_videoCallProvider.status(slot);
    m_askingStatus = false;
    // Reading the flag clears it, so a revealed link lasts for one box and the next opening is
    // masked again.
    const bool show = std::exchange(g_showOnce, false);
    const QString shown = videoCallShownLink(status.link, show);
    const QString details = videoCallDetails(status, show);

    // Shown without blocking the window's event loop: the studio keeps running
    // while the operator reads the link.
    auto *box = new QMessageBox(status.network == VideoCallStatus::Network::Mapped ? QMessageBox::Information
                                                                                   : QMessageBox::Warning,
                                tr("Video call"),
                                tr("Send this link to guest %1. The guest opens it in a browser on a phone or a "
                                   "computer, allows the camera and microphone, and presses Join. The picture and "
                                   "sound come straight to this studio.")
                                    .arg(slot),
                                QMessageBox::NoButton, m_host.dialogParent());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("videoCallBox"));
    const QString informative = shown + QStringLiteral("\n\n") + details;
    // Escaping comes before the line breaks are turned into tags; the other way round the tags
    // would appear as text. It also keeps characters in server messages from being read as markup.
    box->setInformativeText(informative.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The certificate is offered only where a public address is known and the router case applies,
    // not while checking or when the link is local.
    if (!status.publicAddress.isEmpty()
        && (status.network == VideoCallStatus::Network::Mapped
            || status.network == VideoCallStatus::Network::Unmapped)) {
        auto *agree =
            new QCheckBox(tr("No warning: get a certificate from Let's Encrypt (I accept their Subscriber Agreement)"),
                          box);
        agree->setToolTip(tr("Let's Encrypt gives free certificates browsers trust. Their agreement: ")
                          + QLatin1String(kAgreementAddress));
        // Set before the signal is connected, so showing the stored choice does not report it back
        // as a new one.
        agree->setChecked(status.agreed);
        connect(agree, &QCheckBox::toggled, this, [this](bool on) {
            if (m_videoCallProvider.agree)
                m_videoCallProvider.agree(on);
        });
        box->setCheckBox(agree);
    }
    QPushButton *copy = box->addButton(tr("Copy link"), QMessageBox::AcceptRole);
    QPushButton *reveal = show ? nullptr : box->addButton(tr("Show link"), QMessageBox::ActionRole);
    QPushButton *renew = box->addButton(tr("New link"), QMessageBox::ActionRole);
    box->addButton(QMessageBox::Close);
    // The buttons are answered after this function has returned, so the link is captured by value.
    // Copy link uses the real one even while the box shows bullets.
    const QString link = status.link;
    auto answered = [this, box, copy, reveal, renew, link, slot] {
        // Null when the box was closed without a button. Since reveal is null too in a box that
        // already shows the link, it is tested before the comparison; otherwise closing that box
        // would open it again.
        QAbstractButton *clicked = box->clickedButton();
        if (clicked == copy) {
            QApplication::clipboard()->setText(link);
        } else if (reveal && clicked == reveal) {
            g_showOnce = true;
            openVideoCall(slot);
        } else if (clicked == renew) {
            // The box is opened anew after renewing so that it reads the changed link, which is
            // masked because the flag is not set here.
            if (m_videoCallProvider.renew)
                m_videoCallProvider.renew(slot);
            openVideoCall(slot);
        }
    };
    // A provider may answer the box itself. It is then handled at once and never opened, so
    // finished is not connected and the box is deleted by hand.
    if (m_videoCallProvider.answer) {
        m_videoCallProvider.answer(box);
        answered();
        delete box;
        return;
    }
    connect(box, &QMessageBox::finished, this, answered);
    box->open();
}

QMenu *GuestsArea::guestMenu()
{
    auto *menu = new QMenu(m_services.window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(tr("Add a guest to the scene")), &QAction::triggered, this,
            [this] { m_host.addSourcePreset(QStringLiteral("videocall")); });
    menu->addSeparator();
    // A set, because one guest may be a layer in several scenes. Layers with slots 5, 2 and 5 give
    // one entry each for guests 2 and 5, in that order; guestSlotOf returning 0 marks a network
    // layer that is no guest.
    QSet<int> used;
    for (const Scene &scene : m_host.scenes())
        for (const Source &s : scene.sources)
            if (s.kind == int(SourceKind::Network))
                if (const int slot = guestSlotOf(s.path))
                    used.insert(slot);
    for (int slot = 1; slot <= kGuestSlots; ++slot) {
        if (!used.contains(slot))
            continue;
        const bool connected =
            m_videoCallProvider.connected ? m_videoCallProvider.connected(slot) : Pelmo::isConnected(slot);
        // The reason is asked for only when the guest is not connected; an empty one means the
        // guest is simply awaited.
        const QString problem = connected ? QString() : Pelmo::callProblem(slot);
        const QString state = connected ? tr("connected")
            : problem.isEmpty()         ? tr("waiting")
                                        : tr("not connected: %1").arg(problem);
        connect(menu->addAction(tr("Guest %1 (%2): link").arg(slot).arg(state)), &QAction::triggered, this,
                [this, slot] { openVideoCall(slot); });
    }
    return menu;
}

void GuestsArea::onMeetingStreamRequested(int port)
{
    addZoomStreamScene(port, QLatin1String(kMeetingStreamName));
}

void GuestsArea::addZoomStreamScene(int port, const QString &key)
{
    // The listener waits under the key the meeting's host was given, so a
    // stream sent with another key is not taken.
    Source stream;
    stream.kind = int(SourceKind::Network);
    stream.name = QStringLiteral("Zoom live stream");
    stream.path = zoomListenerAddress(port, key);
    addMeetingScene(stream, tr("Waiting for the Zoom stream on port %1.").arg(port), kMeetingMessageMs);
}

void GuestsArea::addZoomWindowScene(const QString &title)
{
    if (title.isEmpty())
        return;
    Source window;
    window.kind = int(SourceKind::ProgramWindow);
    window.name = tr("Zoom window");
    window.path = title; // the window capture finds its window by the title in the path
    addMeetingScene(window, tr("The Zoom window is a scene in the rundown."), kMeetingWindowMessageMs);
}

void GuestsArea::addMeetingScene(const Source &layer, const QString &done, int ms)
{
    // Each call makes another scene, even for the same meeting. The layer is stored before the
    // reload so that the host reads the scene complete.
    const qint64 sceneId = m_services.database->addScene(tr("Zoom meeting"));
    if (sceneId <= 0) {
        m_host.showStatus(tr("The meeting's scene could not be made."), ms);
        return;
    }
    m_services.database->addSource(sceneId, layer);
    m_host.reloadScenes(sceneId);
    m_host.refreshInputs();
    m_host.showStatus(done, ms);
}

void GuestsArea::refreshGuestState()
{
    const bool active = Pelmo::anyGuest();
    // Only a change between no guest and some guest goes further: a second guest joining the first
    // does not update the audio again. The new state is stored before the host is told, so it is
    // already current during that call.
    if (active == m_guestActive)
        return;
    m_guestActive = active;
    m_host.updateAudioActivity();
}
