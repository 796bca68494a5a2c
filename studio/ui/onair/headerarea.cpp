// The header: brand, version, lamps, status, gauges and the keys of the
// broadcast and the recordings.
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/widgets/clocktext.h"

#include "common/logevent.h"
#include "common/look.h"
#include "common/openaddress.h"
#include "studio/app/database.h"
#include "studio/app/helpwindow.h"
#include "studio/app/studiooptions.h"
#include "studio/ui/onair/tallylamp.h"
#include "studio/ui/widgets/airinfowidget.h"
#include "studio/ui/widgets/resourcegauge.h"
#include "studio/ui/widgets/twolinekey.h"
#include "studio/ui/widgets/wholetextkey.h"
#include "studio/ui/widgets/wholetextlabel.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int kHeaderHeight = 36;
constexpr int kButtonHeight = 30;
constexpr int kAirLampWidth = 104;
constexpr int kRecLampWidth = 52;
constexpr int kRecordTickMs = 1000;
constexpr int kAskSubscribedMs = 600;
constexpr int kStatusTickMs = 1000;
constexpr int kTightKeyPadding = 2; // beside the text of a key made tight, on each side
constexpr int kKeyFrame = 1;
constexpr int kSpacing = 4;
constexpr int kTightSpacing = 2;
constexpr int kSideMargin = 6;
constexpr int kTightSideMargin = 3;
constexpr int kKeyAir = 2;
const QColor kRed(232, 32, 46);
const QColor kBrass(245, 166, 35);

// Minimum widths of the header's keys: a fixed width, or the text's own
// advance plus a margin, at least a floor.
struct KeyWidth
{
    int fixed = 0;
    int margin = 0;
    int floor = 0;
};

// The texts a key takes in turn, each of which it shows whole.
QStringList keyTexts(const QPushButton *b)
{
    const QStringList texts = b->property("keyTexts").toStringList();
    return texts.isEmpty() ? QStringList{b->text()} : texts;
}

// The room a key asks for: its fixed width or its margin and floor around
// its widest text, or tight, little padding and the menu arrow around it; a
// tight key allowed two lines asks for the room of the shorter setting of
// each text.
void sizeHeaderKey(TwoLineKey *b, bool tight, bool twoLines = false)
{
    b->ensurePolished();
    // Tight keys also draw their text with less padding beside it.
    if (!b->property("ownSheet").isValid())
        b->setProperty("ownSheet", b->styleSheet());
    const QString own = b->property("ownSheet").toString();
    b->setStyleSheet(
        tight ? own + QStringLiteral(" QPushButton { padding: 0px %1px; }").arg(kTightKeyPadding)
              : own);
    const QStringList texts = keyTexts(b);
    if (!tight) {
        const int fixed = b->property("keyFixed").toInt();
        if (fixed > 0) {
            b->setMinimumWidth(std::max(fixed, wholeTextWidth(b, texts)));
            return;
        }
        int advance = 0;
        for (const QString &text : texts)
            advance = std::max(advance, b->oneLineAdvance(text));
        b->setMinimumWidth(std::max(advance + b->property("keyMargin").toInt(), b->property("keyFloor").toInt()));
        return;
    }
    int advance = 0;
    for (const QString &text : texts)
        advance = std::max(advance, twoLines ? std::min(b->oneLineAdvance(text), b->twoLineAdvance(text))
                                             : b->oneLineAdvance(text));
    const int arrow = b->menu() ? b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b) : 0;
    b->setMinimumWidth(advance + 2 * (kTightKeyPadding + kKeyFrame) + kKeyAir + arrow);
}

// A header key; a fixed width is its least in the usual look, and the texts
// it takes in turn (its own text unless given) decide its room.
TwoLineKey *headerKey(const QString &text, const char *name, KeyWidth width, const QString &tip,
                      const QStringList &texts = {})
{
    auto *b = new TwoLineKey(text);
    b->setObjectName(QLatin1String(name));
    b->setFixedHeight(kButtonHeight);
    b->setProperty("keyFixed", width.fixed);
    b->setProperty("keyMargin", width.margin);
    b->setProperty("keyFloor", width.floor);
    if (!texts.isEmpty())
        b->setProperty("keyTexts", texts);
    sizeHeaderKey(b, false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

} // namespace

HeaderArea::HeaderArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    m_sampler = [sampler = std::make_shared<ResourceSampler>()] { return sampler->sample(); };
}

QWidget *HeaderArea::build()
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(kHeaderHeight);
    const QString product = QStringLiteral("JORV Tremola %1").arg(studioVersion());

    // The relayout of narrow windows finds the wordmark, detail and gauges by name.
    m_header.wordmark = new QWidget(header);
    m_header.wordmark->setObjectName(QStringLiteral("wordmark"));
    m_header.wordmark->setToolTip(product);
    auto *words = new QHBoxLayout(m_header.wordmark);
    words->setContentsMargins(0, 0, 4, 0);
    words->setSpacing(4);
    auto *jorv = new QLabel(QStringLiteral("JORV"), m_header.wordmark);
    jorv->setFont(uiFont(13, 700, 1.6));
    auto *tremola = new QLabel(QStringLiteral("TREMOLA"), m_header.wordmark);
    tremola->setFont(uiFont(13, 300, 1.6));
    tremola->setStyleSheet(QStringLiteral("color: #f5a623;"));
    words->addWidget(jorv, 0);
    words->addWidget(tremola, 0);

    m_header.airLamp = new TallyLamp(kAirLampWidth, header);
    m_header.airLamp->setText(tr("OFF AIR"));
    // The header's room stays the same as the broadcast connects, starts and ends.
    m_header.airLamp->keepTextsWhole({tr("OFF AIR"), tr("CONNECTING"), tr("ON AIR"), tr("STOPPING")});
    m_header.recLamp = new TallyLamp(kRecLampWidth, header);
    m_header.recLamp->setText(tr("REC"));
    m_header.status = new WholeTextLabel(tr("Off air"), header);
    m_header.status->setObjectName(QStringLiteral("status"));
    m_header.status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_header.statusDetail = new QLabel(header);
    m_header.statusDetail->setObjectName(QStringLiteral("statusDetail"));
    m_header.cpu = new ResourceGauge(QStringLiteral("CPU"), header);
    m_header.gpu = new ResourceGauge(QStringLiteral("GPU"), header);
    m_header.ram = new ResourceGauge(QStringLiteral("RAM"), header);
    const QString gaugeTip = tr("First number: what JORV Tremola is using. After the slash: the whole computer.");
    m_header.cpu->setObjectName(QStringLiteral("cpuGauge"));
    m_header.gpu->setObjectName(QStringLiteral("gpuGauge"));
    m_header.ram->setObjectName(QStringLiteral("ramGauge"));
    for (ResourceGauge *g : {m_header.cpu, m_header.gpu, m_header.ram})
        g->setToolTip(gaugeTip);

    auto *version = new QToolButton(header);
    version->setObjectName(QStringLiteral("versionKey"));
    version->setText(QStringLiteral("v%1").arg(studioVersion()));
    version->setFocusPolicy(Qt::NoFocus);
    version->setCursor(Qt::PointingHandCursor);
    auto *brand = new QToolButton(header);
    brand->setObjectName(QStringLiteral("brandMark"));
    // A missing resource would send the image reader through every format plugin.
    if (const QString path = QStringLiteral(":/brand/jorv-64.png"); QFile::exists(path))
        brand->setIcon(QIcon(path));
    brand->setIconSize(QSize(24, 24));
    brand->setFixedSize(24, 24);
    brand->setAutoRaise(true);
    brand->setFocusPolicy(Qt::NoFocus);
    brand->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    brand->setToolTip(product);

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(kSideMargin, 2, kSideMargin, 2);
    row->setSpacing(kSpacing);
    for (QWidget *w : std::initializer_list<QWidget *>{brand, m_header.wordmark, version, m_header.airLamp,
                                                       m_header.recLamp, m_header.status, m_header.statusDetail,
                                                       m_header.cpu, m_header.gpu, m_header.ram})
        row->addWidget(w, w == m_header.status ? 1 : 0);

    // The Record key keeps each of its texts whole: idle, the running time and
    // saving; the live key each of its own, so the header's room stays the
    // same as the broadcast starts and ends.
    m_header.record = headerKey(tr("Record"), "record", {92},
                                tr("Record to files. What is recorded is chosen in Settings > Recording."),
                                {tr("Record"), tr("Stop %1").arg(elapsedClockText(0)), tr("Saving...")});
    connect(m_header.record, &QPushButton::clicked, this, &HeaderArea::onRecordButton);
    m_header.goLive =
        headerKey(tr("Go Live"), "goLive", {116}, QString(), {tr("Go Live"), tr("Cancel"), tr("End Live")});
    connect(m_header.goLive, &QPushButton::clicked, this, [this] { m_host.goLiveButton(); });
    auto *liveSettings =
        headerKey(tr("Live settings", "header"), "liveSettings", {0, 28, 116},
                  tr("Where the broadcast goes: switch each destination on or off, before or during the broadcast"));
    connect(liveSettings, &QPushButton::clicked, this, [this] { m_host.showLiveWindow(); });
    auto *recordSettings = headerKey(
        tr("Record settings", "header"), "recordSettings", {0, 28, 116},
        tr("What is recorded and where: the folder, the format, the quality, Program, Preview and separate scenes"));
    auto *help = new HelpWindow(m_services.window);
    auto *information = headerKey(tr("Information"), "information", {0, 28, 0},
                                  tr("What every button and window of the program does (F1)"));
    connect(information, &QPushButton::clicked, this, [help] { help->showPage(QStringLiteral("start")); });
    auto *f1 = new QShortcut(QKeySequence::HelpContents, m_services.window);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, information, &QPushButton::click);
    auto *outputSettings = headerKey(tr("Output settings", "header"), "outputSettings", {0, 36, 116},
                                     tr("What Output sends and where: other computers and devices over the network "
                                        "(SRT, UDP, RTP, RTMP) and a screen"));
    outputSettings->setMenu(new QMenu(outputSettings));
    auto *output = headerKey(tr("Output"), "output", {92}, tr("Start or stop Output. It works with or without Go Live."));
    connect(output, &QPushButton::clicked, this, [this] { m_host.showOutputWindow(); });
    auto *settingsKey =
        headerKey(tr("Settings", "header"), "topSettings", {0, 28, 0}, tr("Recording, video, sound, keys and the interface"));
    auto *parts = headerKey(tr("Parts"), "partsButton", {0, 36, 0},
                            tr("Show or hide the parts of the main window: scene pictures, scene keys, scene list, "
                               "audio mixer"));
    parts->setMenu(new QMenu(parts));
    connect(parts->menu(), &QMenu::aboutToShow, this, [this, menu = parts->menu()] {
        m_host.fillPartsMenu(menu);
        offerHiddenHeaderKeys(menu);
    });
    auto *server = headerKey(tr("Server"), "serverButton", {0, 28, 0},
                             tr("This studio as the server of its network cameras: its address, every camera and its "
                                "picture, and adding a camera by its IP address"));
    auto *subscribe = headerKey(QStringLiteral("\u25B6  ") + tr("Subscribe", "header"), "subscribe", {0, 28, 0},
                                tr("The JORV Tremola channel on YouTube: lessons and news. Opens in the browser."));
    subscribe->setFocusPolicy(Qt::NoFocus);
    subscribe->setCursor(Qt::PointingHandCursor);
    subscribe->setStyleSheet(QStringLiteral(
        "QPushButton#subscribe { color: white; font-weight: bold; background: #cc0000; border: 1px solid #8a0000; "
        "border-radius: 3px; }QPushButton#subscribe:hover { background: #e01e1e; }QPushButton#subscribe:pressed { "
        "background: #a00000; }"));
    m_header.subscribe = subscribe;
    // The question comes when the operator returns from the browser, and
    // only while nothing is on air, recording or on an output.
    auto asked = std::make_shared<bool>(false);
    connect(subscribe, &QPushButton::clicked, this, [asked, subscribe] {
        *asked = true;
        openAddress(QUrl(QStringLiteral("https://www.youtube.com/@JORVTremola?sub_confirmation=1")),
                    subscribe->window());
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this, asked](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive || !*asked || !m_host.studioIdle())
            return;
        *asked = false;
        QTimer::singleShot(kAskSubscribedMs, this, &HeaderArea::confirmSubscribed);
    });
    m_header.subscribeWanted = !m_services.database->setting(QStringLiteral("ui/subscribed"), false).toBool();
    subscribe->setVisible(m_header.subscribeWanted);
    // Narrow windows hide these first: the brand mark, which does nothing,
    // then keys whose actions the Parts menu and F1 still reach, then the
    // version key. Subscribe, reached nowhere else, stays, on two lines.
    m_header.yielding = {{brand, QString()},
                         {server, tr("Server")},
                         {information, tr("Information")},
                         {version, tr("Check for updates")}};
    for (QWidget *w : std::initializer_list<QWidget *>{subscribe, server, parts, settingsKey, information,
                                                       outputSettings, output, recordSettings, m_header.record,
                                                       liveSettings, m_header.goLive})
        row->addWidget(w, 0);

    // The Record key shows the recording's running time.
    auto *recordTick = new QTimer(this);
    connect(recordTick, &QTimer::timeout, this, [this] {
        if (m_host.recording() && m_header.record->isEnabled())
            showRecordingState();
        m_host.refreshAirStatistics();
    });
    recordTick->start(kRecordTickMs);

    // Each sample of the studio's load, once it is taken, goes to the gauges.
    connect(&m_resourceWatcher, &QFutureWatcher<ResourceUsage>::finished, this,
            [this] { showResources(m_resourceWatcher.result()); });
    return header;
}

void HeaderArea::fitHeader()
{
    QLayout *row = m_header.goLive->parentWidget()->layout();
    // The status text has no minimum width: it has given way already.
    for (const auto &[item, offer] : m_header.yielding)
        item->show();
    const QList<TwoLineKey *> keys =
        m_header.goLive->parentWidget()->findChildren<TwoLineKey *>(Qt::FindDirectChildrenOnly);
    const auto setTight = [&keys, row](bool tight) {
        for (TwoLineKey *key : keys)
            sizeHeaderKey(key, tight);
        // The tight look also draws the header's items closer together and nearer its ends.
        row->setSpacing(tight ? kTightSpacing : kSpacing);
        const int side = tight ? kTightSideMargin : kSideMargin;
        row->setContentsMargins(side, 2, side, 2);
    };
    const auto tooWide = [this, row] {
        row->invalidate();
        return row->totalMinimumSize().width() > m_services.window->width();
    };
    // Tighter keys first, then keys on two lines, the one that gains the
    // most room first, then the items that give way, in their order.
    setTight(false);
    if (tooWide())
        setTight(true);
    QList<std::pair<int, TwoLineKey *>> gains;
    for (TwoLineKey *key : tooWide() ? keys : QList<TwoLineKey *>()) {
        const int oneLine = key->minimumWidth();
        sizeHeaderKey(key, true, true);
        if (key->minimumWidth() < oneLine)
            gains.append({oneLine - key->minimumWidth(), key});
        sizeHeaderKey(key, true);
    }
    std::stable_sort(gains.begin(), gains.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[gain, key] : gains)
        if (tooWide())
            sizeHeaderKey(key, true, true);
    for (const auto &[item, offer] : m_header.yielding)
        if (tooWide())
            item->hide();
    // With the version gone all the same, the keys take their usual room again.
    if (m_header.yielding.last().first->isHidden())
        setTight(false);
}

void HeaderArea::offerHiddenHeaderKeys(QMenu *menu)
{
    bool first = true;
    for (const auto &[item, offer] : m_header.yielding) {
        if (offer.isEmpty() || !item->isHidden())
            continue;
        if (std::exchange(first, false))
            menu->addSeparator();
        menu->addAction(offer, item, &QAbstractButton::click);
    }
}

void HeaderArea::showResources(const ResourceUsage &usage)
{
    m_lastSample = usage; // what the workspace charts read
    const GaugeReading cpu = cpuReading(usage, QThread::idealThreadCount());
    const GaugeReading gpu = gpuReading(usage);
    const GaugeReading ram = memoryReading(usage);
    m_header.cpu->setValues(cpu.fraction, cpu.value, cpu.detail);
    m_header.gpu->setValues(gpu.fraction, gpu.value, gpu.detail);
    m_header.ram->setValues(ram.fraction, ram.value, ram.detail);
    emit resourcesSampled(usage);
}

void HeaderArea::showAirLamp(StreamEncoder::State state)
{
    struct Look
    {
        StreamEncoder::State state;
        const char *word;
        QColor color;
    };
    static const Look looks[] = {
        {StreamEncoder::Connecting, QT_TR_NOOP("CONNECTING"), kBrass},
        {StreamEncoder::Live, QT_TR_NOOP("ON AIR"), kRed},
        {StreamEncoder::Stopping, QT_TR_NOOP("STOPPING"), kBrass},
    };
    // The live key says what a press does now: cancel the connecting, end the
    // broadcast (the one state it is lit in), or go live. Stopping keeps its
    // word while the key is greyed.
    if (state == StreamEncoder::Connecting)
        m_header.goLive->setText(tr("Cancel"));
    else if (state == StreamEncoder::Live)
        m_header.goLive->setText(tr("End Live"));
    else if (state != StreamEncoder::Stopping)
        m_header.goLive->setText(tr("Go Live"));
    setLit(m_header.goLive, state == StreamEncoder::Live);
    for (const Look &l : looks)
        if (l.state == state) {
            m_header.airLamp->setText(tr(l.word), l.color);
            return;
        }
    m_header.airLamp->setText(tr("OFF AIR"));
}

void HeaderArea::showRecordingState()
{
    if (!m_host.recording()) {
        m_header.record->setText(tr("Record"));
        setLit(m_header.record, false);
        m_header.recLamp->setText(tr("REC"));
        return;
    }
    m_header.record->setText(tr("Stop %1").arg(elapsedClockText(m_host.recordingElapsedMs())));
    setLit(m_header.record, true);
    m_header.recLamp->setText(tr("REC"), kRed);
}

void HeaderArea::onRecordButton()
{
    if (!m_host.recording()) {
        m_host.startRecording();
        return;
    }
    // The operator sees the saving while the files close on the next turn.
    m_header.record->setEnabled(false);
    m_header.record->setText(tr("Saving..."));
    QTimer::singleShot(0, this, [this] {
        m_host.stopRecording();
        m_header.record->setEnabled(true);
    });
}

void HeaderArea::confirmSubscribed()
{
    if (!m_host.studioIdle())
        return;
    const auto answer =
        QMessageBox::question(m_services.window, tr("Subscribe"), tr("Did you subscribe to the channel? Then the Subscribe key is hidden."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_services.database->setSetting(QStringLiteral("ui/subscribed"), true);
    m_header.subscribeWanted = false;
    m_header.subscribe->hide();
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Subscribe key hidden"));
}

QWidget *HeaderArea::widget() const
{
    return m_header.goLive ? m_header.goLive->parentWidget() : nullptr;
}

void HeaderArea::showAirText(const QString &text)
{
    m_header.status->setText(text);
}

void HeaderArea::showAirDetail(const QString &line)
{
    if (line.isEmpty())
        m_header.statusDetail->clear();
    else
        m_header.statusDetail->setText(line);
}

void HeaderArea::enableGoLive(bool on)
{
    m_header.goLive->setEnabled(on);
}

void HeaderArea::setResourceSampler(std::function<ResourceUsage()> sampler)
{
    m_sampler = std::move(sampler);
}

void HeaderArea::startSampling()
{
    auto *statusTick = new QTimer(this);
    connect(statusTick, &QTimer::timeout, this, &HeaderArea::sampleResources);
    statusTick->start(kStatusTickMs);
}

void HeaderArea::sampleResources()
{
    if (m_resourceWatcher.isRunning() || !m_sampler)
        return;
    m_resourceWatcher.setFuture(QtConcurrent::run(m_sampler));
}

bool HeaderArea::waitForSample()
{
    if (!m_resourceWatcher.isRunning())
        return false;
    m_resourceWatcher.waitForFinished();
    return true;
}

AirInfoWidget *HeaderArea::buildAirInfo()
{
    m_airInfo = new AirInfoWidget;
    return m_airInfo;
}
