// Ready-made sources by preset word: local and graphic sources, and the
#include "common/openfailure.h"
// receivers of pictures from the network and from other programs.
#include "studio/ui/content/contentarea.h"

#include "common/loopwait.h"
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"
#include "studio/engine/qrcode.h"
#include "studio/engine/receiver.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/guests/pelmo.h"
#include "studio/sources/ndi.h"
#include "studio/sources/sourceids.h"

#include <QApplication>
#include <QCameraDevice>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QInputDialog>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThreadPool>
#include <QUdpSocket>
#include <QUrl>
#include <QtConcurrent>

namespace {

// Both port ranges hold 100 numbers with both ends included. pickListenerPort walks them upwards,
// so the first receiver normally gets the first number of its range.
constexpr int kFirstRtmpPort = 1935;
constexpr int kLastRtmpPort = 2034;
constexpr int kFirstSrtPort = 9001;
constexpr int kLastSrtPort = 9100;
constexpr int kGuestSlots = 8;
constexpr int kNdiSearchMs = 2000;
// One look at the search result every 50 ms gives 20 * 2000 / 50 = 800 looks, so the wait gives up
// after about 40 seconds although the search itself takes two.
constexpr int kNdiSliceMs = 50;
// The search ends by itself after kNdiSearchMs; a pool busy with other work may start it late.
constexpr int kNdiLooks = 20 * kNdiSearchMs / kNdiSliceMs;
constexpr int kGfxTimerCategory = 7;
constexpr int kGfxTimerFirstType = 1700;
// Counted back from the end of the design list: with 12 designs, row 7 is preselected.
// presetGfxTimer clamps the result to 0 for lists shorter than this.
constexpr int kGfxTimerPreselectFromEnd = 5;
constexpr double kGfxDefaultX = 0.05;
constexpr double kGfxDefaultY = 0.93;
constexpr QRectF kGuestRect{0.52, 0.1, 0.44, 0.44};
constexpr int kBoxQrSide = 168;

const char *const kRelayHosts[] = {"vdo.ninja", "obs.ninja"};
const char kRelayName[] = "VDO.Ninja";

// Probes by really listening on the port and letting it go again. The answer therefore holds for
// the moment of the call only; nothing reserves the port for the receiver.
bool tcpPortFree(int port)
{
    QTcpServer server;
    const bool ok = server.listen(QHostAddress::AnyIPv4, quint16(port));
    server.close();
    return ok;
}

// The UDP counterpart of tcpPortFree, needed because SRT runs over UDP: a port can be taken for
// one protocol and free for the other.
bool udpPortFree(int port)
{
    QUdpSocket socket;
    const bool ok = socket.bind(QHostAddress::AnyIPv4, quint16(port));
    socket.close();
    return ok;
}

// The expression is built once, on the first call. It is not anchored, so a word counts anywhere
// in the device description and in either case: "USB HDMI Adapter" matches through "hdmi".
const QRegularExpression &captureCardPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("decklink|blackmagic|ultrastudio|intensity|aja|kona|corvid|io 4k|magewell|pro capture|usb "
                       "capture|elgato|cam link|avermedia|live gamer|datavideo|yuan|stream ?deck|sdi|hdmi"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Fills in only what every preset needs. Colour, text and rectangle keep the defaults of Source
// until the caller sets them, which has to happen before the source goes to the database.
Source sourceOf(SourceKind kind, const QString &name, const QString &path)
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.path = path;
    return s;
}

} // namespace

// Gathers what the listeners in all scenes already occupy, so that a new one can avoid it. Network
// sources that are not listeners, such as guests or NDI, are passed over.
ListenerUse listenerUse(const QList<Scene> &scenes)
{
    ListenerUse use;
    for (const Scene &scene : scenes)
        for (const Source &s : scene.sources) {
            if (s.kind != int(SourceKind::Network) || !isListenerAddress(s.path))
                continue;
            const QUrl url(s.path);
            // An address without a port adds -1, which lies outside both port ranges and so blocks
            // nothing.
            use.ports.insert(url.port(-1));
            use.labels.insert(s.name);
            // The name is the second part of the path: "/live/cam1" splits at the slashes into "",
            // "live" and "cam1", and index 2 is "cam1". SRT addresses are left out of this set.
            if (!s.path.startsWith(QLatin1String("srt://")))
                use.names.insert(url.path().section(QLatin1Char('/'), 2, 2));
        }
    return use;
}

// Takes the lowest port that no scene names and that passes the probe. The scenes are asked first,
// because a listener that is not running leaves its port looking free to the probe.
int pickListenerPort(int first, int last, const QSet<int> &used, const std::function<bool(int)> &isFree)
{
    for (int port = first; port <= last; ++port)
        if (!used.contains(port) && isFree(port))
            return port;
    // With no port left, the caller still gets a number inside the range, but not a free one.
    return first;
}

// A number is free only if neither its stream name nor its label is in use: with "cam1" among the
// names and "Network camera 2" among the labels, the answer is 3. Labels are compared in the
// current interface language, as tr gives them.
int firstFreeCameraNumber(const QSet<QString> &usedNames, const QSet<QString> &usedLabels)
{
    int n = 1;
    while (usedNames.contains(QStringLiteral("cam%1").arg(n))
           || usedLabels.contains(ContentArea::tr("Network camera %1").arg(n)))
        ++n;
    return n;
}

// Reads the slot from a guest path, with 0 meaning "not a guest", so callers can use the result as
// a condition. "guest:3" gives 3; "guest:9", "guest:0" and "guest:x" all give 0.
int guestSlotOf(const QString &path)
{
    if (!path.startsWith(QLatin1String("guest:")))
        return 0;
    bool ok = false;
    const int slot = path.mid(6).toInt(&ok);
    return ok && slot >= 1 && slot <= kGuestSlots ? slot : 0;
}

// Rectangles for the given number of guests in one scene, in guest order. presetVideoCall reads
// them by index and takes the last for the newcomer, so there has to be one for each guest.
QList<QRectF> guestPlaces(int count)
{
    if (count <= 1)
        return {kGuestRect};
    // As a Multi-Scene of as many scenes lays them out: two side by side,
    // then a 2 x 2 and a 3 x 3 grid, each picture 16:9 in its cell.
    constexpr double kWide = 16.0 / 9.0;
    // parsePlaces takes its scenes as a comma-separated list of ids. The numbers here stand for no
    // real scenes; for three guests the list is "1,2,3".
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids << QString::number(i);
    QList<QRectF> places;
    for (const ScenePlace &place : parsePlaces(ids.join(QLatin1Char(',')), kWide, kWide))
        places.append(place.rect);
    return places;
}

// Looks through all scenes, not just the selected one, so a slot is not given out twice. When
// slots 1 to 8 are all used the result is 9, and the caller must compare it with kGuestSlots.
int firstFreeGuestSlot(const QList<Scene> &scenes)
{
    QSet<int> used;
    for (const Scene &scene : scenes)
        for (const Source &s : scene.sources)
            if (s.kind == int(SourceKind::Network))
                if (const int slot = guestSlotOf(s.path))
                    used.insert(slot);
    // The loop must end, because guestSlotOf lets only 1 to kGuestSlots into the set.
    int slot = 1;
    while (used.contains(slot))
        ++slot;
    return slot;
}

bool isRelayHost(const QString &host)
{
    for (const char *h : kRelayHosts)
        if (host.contains(QLatin1String(h)))
            return true;
    return false;
}

// Adds the flag with the separator the link needs: "?view=abc" becomes "?view=abc&cleanoutput",
// while a link without a query gets "?cleanoutput". A link that already carries the word comes
// back unchanged.
QString relayCleanLink(const QString &link)
{
    if (link.contains(QLatin1String("cleanoutput")))
        return link;
    return link + (link.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
        + QLatin1String("cleanoutput");
}

// Carries the stream's link to the local player page in the fragment of a file address. The link
// is percent-encoded first, so its own "?", "&" and "#" stay part of the fragment; the page undoes
// this with decodeURIComponent. The two sides must change together.
QString whepPlayerAddress(const QString &pageFile, const QString &link)
{
    QUrl url = QUrl::fromLocalFile(pageFile);
    url.setFragment(QString::fromLatin1(QUrl::toPercentEncoding(link)), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// The page offers to receive one video and one audio track, posts the offer to the address in its
// fragment and takes the reply as the answer. The offer is sent only once, so it waits until ICE
// gathering is complete, or for 2 seconds at most. Any failure closes the connection and starts
// afresh after 3 seconds. The test against pc keeps late events of a dropped connection from
// starting a second retry.
QByteArray whepPlayerPage()
{
    return QByteArrayLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>WHEP</title>
<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#000}
video{width:100%;height:100%;object-fit:contain;background:#000}</style></head>
<body><video id="v" autoplay playsinline></video>
<script>
const address = decodeURIComponent(location.hash.slice(1));
const video = document.getElementById('v');
let pc = null;
function again() {
  if (pc) { try { pc.close(); } catch (e) {} pc = null; }
  setTimeout(start, 3000);
}
async function start() {
  try {
    pc = new RTCPeerConnection();
    const connection = pc;
    connection.addTransceiver('video', {direction: 'recvonly'});
    connection.addTransceiver('audio', {direction: 'recvonly'});
    const stream = new MediaStream();
    video.srcObject = stream;
    connection.ontrack = e => { stream.addTrack(e.track); video.play().catch(() => {}); };
    connection.onconnectionstatechange = () => {
      const s = connection.connectionState;
      if (connection === pc && (s === 'failed' || s === 'closed' || s === 'disconnected')) again();
    };
    await connection.setLocalDescription(await connection.createOffer());
    await new Promise(done => {
      if (connection.iceGatheringState === 'complete') return done();
      const t = setTimeout(done, 2000);
      connection.addEventListener('icegatheringstatechange', () => {
        if (connection.iceGatheringState === 'complete') { clearTimeout(t); done(); }
      });
    });
    const reply = await fetch(address, {method: 'POST', headers: {'Content-Type': 'application/sdp'},
                                        body: connection.localDescription.sdp});
    if (!reply.ok) throw new Error('WHEP ' + reply.status);
    await connection.setRemoteDescription({type: 'answer', sdp: await reply.text()});
  } catch (e) {
    again();
  }
}
start();
</script></body></html>
)");
}

// -- the dialogs --

void ContentArea::setContentDialogs(ContentDialogs dialogs)
{
    m_contentDialogs = std::move(dialogs);
}

void ContentArea::setVideoInputLister(std::function<QList<VideoInputEntry>()> lister)
{
    m_videoInputLister = std::move(lister);
}

// A lister, if set, replaces the system's cameras entirely. Otherwise the list is read afresh on
// each call, so devices plugged in since the last call are included.
QList<ContentArea::VideoInputEntry> ContentArea::videoInputs() const
{
    if (m_videoInputLister)
        return m_videoInputLister();
    QList<VideoInputEntry> inputs;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        inputs.append({QString::fromUtf8(device.id()), device.description(), device.isDefault()});
    return inputs;
}

// An empty string means the dialog was cancelled.
QString ContentArea::askOpenFile(const QString &title, const QString &filter)
{
    if (m_contentDialogs.openFile)
        return m_contentDialogs.openFile(title, filter);
    return QFileDialog::getOpenFileName(m_host.sourcesWindow(), title, QString(), filter);
}

QStringList ContentArea::askOpenFiles(const QString &title, const QString &filter)
{
    if (m_contentDialogs.openFiles)
        return m_contentDialogs.openFiles(title, filter);
    return QFileDialog::getOpenFileNames(m_host.sourcesWindow(), title, QString(), filter);
}

QString ContentArea::askFolder(const QString &title)
{
    if (m_contentDialogs.folder)
        return m_contentDialogs.folder(title);
    return QFileDialog::getExistingDirectory(m_host.sourcesWindow(), title, QString());
}

// The list is not editable, so an accepted answer is one of the items. The answer is written on
// cancel too, so callers must go by the returned value and not by the text.
bool ContentArea::askItem(const QString &title, const QString &label, const QStringList &items, int current,
                          QString *answer)
{
    if (m_contentDialogs.item)
        return m_contentDialogs.item(title, label, items, current, answer);
    bool ok = false;
    *answer = QInputDialog::getItem(m_host.sourcesWindow(), title, label, items, current, false, &ok);
    return ok;
}

// An accepted answer may still be empty or blank; callers trim and check it themselves.
bool ContentArea::askText(const QString &title, const QString &label, const QString &initial, QString *answer)
{
    if (m_contentDialogs.text)
        return m_contentDialogs.text(title, label, initial, answer);
    bool ok = false;
    *answer = QInputDialog::getText(m_host.sourcesWindow(), title, label, QLineEdit::Normal, initial, &ok);
    return ok;
}

// Blocks until the message is closed. A non-empty code is shown as a QR picture in place of the
// warning or information icon; a replacement message function is not given the code.
void ContentArea::tellContent(bool warning, const QString &title, const QString &text, const QString &code)
{
    if (m_contentDialogs.message) {
        m_contentDialogs.message(warning, title, text);
        return;
    }
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, title, text, QMessageBox::Ok,
                    m_host.sourcesWindow());
    if (!code.isEmpty()) {
        QPixmap picture(kBoxQrSide, kBoxQrSide);
        picture.fill(Qt::white);
        QPainter p(&picture);
        encodeQr(code.toUtf8()).paintQr(&p, QRectF(picture.rect()), Qt::black, Qt::white);
        // Painting has to be finished before the pixmap is handed to the box.
        p.end();
        box.setIconPixmap(picture);
    }
    box.exec();
}

// -- the dispatcher --

void ContentArea::addSourcePreset(const QString &preset)
{
    // Presets go into the selected scene, and without one nothing happens. The branches are given
    // its id rather than the pointer, so they do not depend on the pointer staying valid while
    // their dialogs are open.
    const Scene *scene = m_host.selectedScene();
    if (!scene)
        return;
    const qint64 id = scene->id;
    // Each branch answers whether the common ending follows.
    using Branch = std::function<bool()>;
    const std::pair<const char *, Branch> branches[] = {
        {"powerpoint",
         [this] {
             addPresentation();
             return false;
         }},
        {"virtualset", [this, id] { return presetVirtualSet(id); }},
        {"studio3d",
         [this] {
             if (m_studio3DOpener)
                 m_studio3DOpener();
             return false;
         }},
        {"receiver", [this, id] { return presetReceiver(id); }},
        {"obs", [this, id] { return presetObs(id); }},
        {"sdi", [this, id] { return presetCaptureCard(id); }},
        {"spout", [this, id] { return presetSpout(id); }},
        {"ndi", [this, id] { return presetNdi(id); }},
        {"webrtc", [this, id] { return presetWebRtc(id); }},
        {"scenemic", [this, id] { return presetSceneMicrophone(id); }},
        {"gfxtimer", [this, id] { return presetGfxTimer(id); }},
        {"donationgoal",
         [this, id] {
             Source s = sourceOf(SourceKind::Donations, tr("Donation goal"), QStringLiteral("goal"));
             s.color = QColor(0, 200, 120);
             s.rect = QRectF(0.03, 0.04, 0.4, 0.1);
             m_services.database->addSource(id, s);
             return true;
         }},
        {"donationlist",
         [this, id] {
             Source s = sourceOf(SourceKind::Donations, tr("Last donations"), QStringLiteral("recent"));
             s.text = tr("Last donations");
             s.color = QColor(0, 200, 120);
             s.rect = QRectF(0.72, 0.25, 0.25, 0.3);
             m_services.database->addSource(id, s);
             return true;
         }},
        {"ticker",
         [this] {
             if (m_host.tickerWindow())
                 m_host.openToolWindow(m_host.tickerWindow());
             return false;
         }},
        {"gfx",
         [this] {
             if (m_host.gfxWindow())
                 m_host.openToolWindow(m_host.gfxWindow());
             return false;
         }},
        {"multiscene",
         [this] {
             // The flag is up only while addSource runs, so a plain scene-in-scene added later
             // does not count as a multi-scene request.
             m_multiSceneRequest = true;
             addSource(int(SourceKind::SceneInScene));
             m_multiSceneRequest = false;
             return false;
         }},
        {"st2110", [this, id] { return presetSt2110(id); }},
        {"videocall", [this, id] { return presetVideoCall(id); }},
    };
    for (const auto &[word, branch] : branches)
        if (preset == QLatin1String(word)) {
            if (branch())
                endAdding(0);
            return;
        }
    // Reached only by a word that is not in the table: nothing is added, but the adding is still
    // ended.
    endAdding(0);
}

// -- local and graphic branches --

bool ContentArea::presetVirtualSet(qint64 sceneId)
{
    const QString file = askOpenFile(tr("Choose the picture of the set"),
                                     tr("Images and animations (*.png *.jpg *.jpeg *.bmp *.gif *.apng *.mov *.webm)"));
    if (file.isEmpty())
        return false;
    m_services.database->addSource(sceneId,
                                   sourceOf(SourceKind::Image, tr("Set"), m_services.database->importMedia(file)));
    // The system's default camera is preferred, then the first in the list. With no camera at all
    // the path stays empty and the source is added all the same.
    QString camera;
    const QList<VideoInputEntry> inputs = videoInputs();
    for (const VideoInputEntry &input : inputs)
        if (input.isDefault)
            camera = input.id;
    if (camera.isEmpty() && !inputs.isEmpty())
        camera = inputs.first().id;
    Source cam = sourceOf(SourceKind::Camera, tr("Camera in the set"), camera);
    ColorKey key;
    key.enabled = true;
    // The key settings travel as a string in the text field of the camera source.
    cam.text = ColorKey::toString(key);
    m_services.database->addSource(sceneId, cam);
    return true;
}

// Adds the first video input whose description looks like a capture card, as an ordinary camera
// named after the device. Further cards are not offered here.
bool ContentArea::presetCaptureCard(qint64 sceneId)
{
    for (const VideoInputEntry &input : videoInputs())
        if (captureCardPattern().match(input.description).hasMatch()) {
            m_services.database->addSource(sceneId, sourceOf(SourceKind::Camera, input.description, input.id));
            return true;
        }
    tellContent(false, tr("Capture card"),
                tr("No SDI or HDMI capture card was found. Install the driver of the card's maker (Blackmagic Desktop "
                   "Video, AJA, Magewell...) and connect the card: its inputs then appear here and in Camera."));
    return false;
}

// Pairs of the id that is stored in the source and the label that the user sees. The studio's own
// microphone comes first if it is on the mixer, which also makes it the preselected row.
QList<QPair<QString, QString>> ContentArea::sceneMicrophoneChoices() const
{
    QList<QPair<QString, QString>> choices;
    if (m_host.microphoneOnMixer())
        choices.append({QStringLiteral("microphone"), tr("Microphone")});
    choices.append(m_host.mixerInputLabels());
    return choices;
}

bool ContentArea::presetSceneMicrophone(qint64 sceneId)
{
    const QList<QPair<QString, QString>> choices = sceneMicrophoneChoices();
    if (choices.isEmpty()) {
        tellContent(false, tr("Microphone"),
                    tr("Add the microphone to the mixer first: + Microphone on the mixer, or the Audio inputs page of "
                       "Control."));
        return false;
    }
    QStringList labels;
    for (const auto &c : choices)
        labels.append(c.second);
    QString label;
    if (!askItem(tr("Microphone in this scene"), tr("This microphone goes on air only while this scene is on air:"),
                 labels, 0, &label))
        return false;
    // The dialog gives back a label only, so the id is found through it. If two inputs share a
    // label, the first is taken.
    const auto chosen =
        std::find_if(choices.begin(), choices.end(), [&label](const auto &c) { return c.second == label; });
    if (chosen == choices.end())
        return false;
    m_services.database->addSource(sceneId, sourceOf(SourceKind::SceneMicrophone, label, chosen->first));
    return true;
}

// The row in the design list is also the offset of the item type: row 3 is type kGfxTimerFirstType
// + 3 = 1703. The names must therefore be listed in type order, without gaps or sorting.
bool ContentArea::presetGfxTimer(qint64 sceneId)
{
    const int count = gfxExtendedCount(kGfxTimerCategory);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(gfxTemplateName(kGfxTimerFirstType + i));
    QString name;
    if (!askItem(tr("Timer"), tr("Design"), names, std::max(0, count - kGfxTimerPreselectFromEnd), &name)
        || name.isEmpty())
        return false;
    const int index = int(names.indexOf(name));
    if (index < 0)
        return false;
    GfxItem item = GfxItem::defaults(kGfxTimerFirstType + index);
    QString countFrom;
    // The field starts with the design's own time. Cancelling here drops the whole timer, while an
    // accepted empty field is stored as empty.
    if (!askText(tr("Timer"), tr("Count down from (mm:ss; empty: counts up)"), item.text2, &countFrom))
        return false;
    item.text2 = countFrom.trimmed();
    Source s = sourceOf(SourceKind::Gfx, name, item.toJson());
    // The position goes into the text field as "x;y", here "0.05;0.93". QString::arg formats the
    // numbers with a decimal point whatever the system language.
    s.text = QStringLiteral("%1;%2").arg(kGfxDefaultX, 0, 'g', 6).arg(kGfxDefaultY, 0, 'g', 6);
    m_services.database->addSource(sceneId, s);
    return true;
}

// -- network, stream and call branches --

bool ContentArea::presetReceiver(qint64 sceneId)
{
    const ListenerUse use = listenerUse(m_host.scenes());
    const int n = firstFreeCameraNumber(use.names, use.labels);
    const int port = pickListenerPort(kFirstRtmpPort, kLastRtmpPort, use.ports, tcpPortFree);
    // The listener is open to every address: its key must be one nobody can guess.
    m_services.database->addSource(sceneId,
                                   sourceOf(SourceKind::Network, tr("Network camera %1").arg(n),
                                            receiver::listenerUrl(false, port, receiver::makeStreamKey(), {})));
    return true;
}

bool ContentArea::presetObs(qint64 sceneId)
{
    // SRT this time, so both the port range and the probe differ from presetReceiver.
    const int port = pickListenerPort(kFirstSrtPort, kLastSrtPort, listenerUse(m_host.scenes()).ports, udpPortFree);
    const QString listener = receiver::listenerUrl(true, port, {}, receiver::makePassphrase());
    m_services.database->addSource(sceneId, sourceOf(SourceKind::Network, QStringLiteral("OBS Studio"), listener));
    // The source is in place, so the adding ends before the message below blocks. This is why the
    // branch returns false.
    endAdding(0);
    // The listener lets in only a sender with its password: the address OBS
    // is given carries it, as the form's QR code does.
    const QString publicHost = m_services.database->setting(QStringLiteral("receiver/publicHost")).toString().trimmed();
    // The public host is used only if reception from the internet is switched on and a host is
    // entered; otherwise the address is built from the machine's LAN addresses. The same link is
    // shown as text and as the QR code.
    const bool internet = m_services.database->setting(QStringLiteral("receiver/internet"), false).toBool();
    const QString server =
        receiver::receiverLink(listener, internet && !publicHost.isEmpty() ? publicHost : receiver::lanAddresses());
    tellContent(false, QStringLiteral("OBS Studio"),
                tr("In OBS: Settings > Stream > Service: Custom, Server: %1 (the SRT address with its password, as "
                   "this window shows it for the camera), Stream key empty, then Start Streaming. OBS's Virtual "
                   "Camera also works: add it as a Camera.")
                    .arg(server),
                server);
    return false;
}

// A single sender is added without a question. The sender is remembered by name behind the
// "spout:" prefix.
bool ContentArea::presetSpout(qint64 sceneId)
{
    const QStringList senders = spoutSenderNames();
    if (senders.isEmpty()) {
        tellContent(false, QStringLiteral("Spout"),
                    tr("No program is sending over Spout now. Start the sender (in Unreal Engine, Resolume, "
                       "TouchDesigner, OBS with its Spout plugin...) and add it again."));
        return false;
    }
    QString name = senders.first();
    if (senders.size() > 1 && !askItem(QStringLiteral("Spout"), tr("Sender"), senders, 0, &name))
        return false;
    m_services.database->addSource(sceneId, sourceOf(SourceKind::Network, name, QStringLiteral("spout:") + name));
    return true;
}

// The search blocks its thread for about 2 seconds, so it runs in the thread pool while the window
// polls for its end. The branch returns false in all cases, because addFoundNdiSource ends the
// adding once the result is there.
bool ContentArea::presetNdi(qint64 sceneId)
{
    const QString title = QStringLiteral("NDI®");
    QString reason;
    if (!ndiAvailable(&reason)) {
        tellContent(false, title, reason);
        return false;
    }
    // The interface stays alive during the search, so the preset can be chosen again; the flag
    // lets only one search run at a time.
    if (m_searchingNdi)
        return false;
    m_searchingNdi = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QFuture<QStringList> search =
        QtConcurrent::run(QThreadPool::globalInstance(), [] { return findNdiSources(kNdiSearchMs); });
    waitFromEventLoop(
        this, kNdiSliceMs, kNdiLooks, [search] { return search.isFinished(); },
        [this, sceneId, search](bool came) {
            // Cursor and flag are reset before the result is handled, because that may open a
            // dialog. The result is read only if the search has finished, since QFuture::result
            // would otherwise block the interface; a search that ran out of looks counts as
            // nothing found.
            QApplication::restoreOverrideCursor();
            m_searchingNdi = false;
            addFoundNdiSource(sceneId, came ? search.result() : QStringList());
        });
    return false;
}

void ContentArea::addFoundNdiSource(qint64 sceneId, const QStringList &found)
{
    const QString title = QStringLiteral("NDI®");
    if (found.isEmpty()) {
        tellContent(false, title, tr("No NDI® source was found on this network"));
        return;
    }
    QString name = found.first();
    if (found.size() > 1 && !askItem(title, tr("Source"), found, 0, &name))
        return;
    // The scene may have gone while the network was searched.
    const QList<Scene> &scenes = m_host.scenes();
    // The id is looked up again in the current scenes, after the dialog as well as the search.
    // Nothing is stored for a scene that is no longer there.
    if (name.isEmpty()
        || std::none_of(scenes.cbegin(), scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; }))
        return;
    m_services.database->addSource(sceneId, sourceOf(SourceKind::Network, name, QStringLiteral("ndi:") + name));
    endAdding(0);
}

// Both kinds of link end as a web page source. A relay link is opened directly, while any other
// http or https link is taken as a WHEP address and played through the local page.
bool ContentArea::presetWebRtc(qint64 sceneId)
{
    const QString title = QStringLiteral("WebRTC");
    QString answer;
    if (!askText(title,
                 tr("A WHEP link (https://.../whep) or a view link of %1 (https://vdo.ninja/?view=...):")
                     .arg(QLatin1String(kRelayName)),
                 QString(), &answer))
        return false;
    const QString link = answer.trimmed();
    if (link.isEmpty())
        return false;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        tellContent(false, title, tr("This is not a web address. It starts with https://"));
        return false;
    }
    Source s = sourceOf(SourceKind::WebPage, QString(), QString());
    if (isRelayHost(url.host())) {
        s.name = QLatin1String(kRelayName);
        s.path = relayCleanLink(link);
    } else {
        // All WHEP sources share this one page, which is rewritten each time. They differ only in
        // the fragment of their address, so the page must not contain anything that belongs to a
        // single stream.
        const QString page = QDir(m_services.database->folder()).filePath(QStringLiteral("webrtc/whep.html"));
        // Opening a file for writing does not create its folder, so this has to come first.
        QDir().mkpath(QFileInfo(page).absolutePath());
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            tellContent(true, title, OpenFailure::reason(file, OpenFailure::Way::Write));
            return false;
        }
        file.write(whepPlayerPage());
        file.close();
        s.name = title;
        s.path = whepPlayerAddress(page, link);
    }
    m_services.database->addSource(sceneId, s);
    return true;
}

// The source refers to the SDP file by its path; unlike the set's picture, the file does not go
// through importMedia. It is named without the last suffix: "hall.cam1.sdp" gives "hall.cam1".
bool ContentArea::presetSt2110(qint64 sceneId)
{
    const QString file = askOpenFile(tr("SDP file of the stream"), tr("Session descriptions (*.sdp)"));
    if (file.isEmpty())
        return false;
    m_services.database->addSource(sceneId,
                                   sourceOf(SourceKind::Network, QFileInfo(file).completeBaseName(),
                                            QDir::toNativeSeparators(file)));
    return true;
}

// The slot is chosen across all scenes, but only the guests of this scene are laid out again. The
// port is opened before anything is stored, so a failure leaves the scene as it was.
bool ContentArea::presetVideoCall(qint64 sceneId)
{
    const QString title = tr("Video call");
    const int slot = firstFreeGuestSlot(m_host.scenes());
    if (slot > kGuestSlots) {
        tellContent(false, title, tr("All %1 guests are already in the scenes.").arg(kGuestSlots));
        return false;
    }
    QString why;
    if (!Pelmo::start(&why)) {
        tellContent(true, title, tr("The studio could not open its port (%1).").arg(why));
        return false;
    }
    // The guests already in the scene move over to give the new one a place of its own.
    QList<Source> guests;
    for (const Scene &scene : m_host.scenes())
        if (scene.id == sceneId)
            for (const Source &layer : scene.sources)
                if (layer.kind == int(SourceKind::Network) && guestSlotOf(layer.path))
                    guests.append(layer);
    // One place more than there are guests: with one guest present, two places are made, the first
    // for that guest and the second for the new one. The first guest of a scene gets kGuestRect.
    const QList<QRectF> places = guestPlaces(int(guests.size()) + 1);
    for (qsizetype i = 0; i < guests.size(); ++i)
        guests[i].rect = places[i];
    if (!guests.isEmpty())
        m_services.database->updateSources(guests);
    Source s = sourceOf(SourceKind::Network, tr("Guest %1").arg(slot), QStringLiteral("guest:%1").arg(slot));
    s.rect = places.last();
    m_services.database->addSource(sceneId, s);
    // The adding is ended here, before the call window opens, so the branch returns false.
    endAdding(0);
    m_host.openVideoCall(slot);
    return false;
}
