/*
 * Builds the window where the broadcast destinations are set up and where their state is followed
 * on air. The tiles, the editor and the saved sets all work on one array of destinations: the
 * editor loads the selected entry, writes it back on each user edit and signals the change, and
 * tiles and summary are redrawn from the array. setSettings() fills the window and settings()
 * reads it back. Going live and ending are signals; the answer comes in through setAirState() and
 * setDestinationState(). While m_loading is set, values filled in by code are neither stored nor
 * signalled as edits.
 */
#include "studio/engine/ui/livewindow.h"
#include "common/unittexts.h"

#include "common/keptwhole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Negative, so that neither can meet a preset's row number, which is kept in the same item data
// and counts from 0.
constexpr int kQualitySame = -1;
constexpr int kQualityCustom = -2;
constexpr char kYoutubeBackup[] = "rtmp://b.rtmp.youtube.com/live2?backup=1";
// refreshTile() puts the state's colour into %1 and the border colour into %2. The names after #
// have to match the object names given in the constructor, or the rules apply to nothing.
constexpr char kTileStyle[] =
    "QFrame#destinationKey { background-color: %1; border: 2px solid %2; border-radius: 4px; }"
    "QFrame#destinationKey QLabel { color: white; background: transparent; }"
    "QFrame#destinationKey QLabel#destinationFormat { color: #f5c26b; font-size: 11px; "
    "font-weight: bold; }";

// One row of the resolution box in the custom quality dialog. The label is only shown; height and
// vertical are what is stored. For an upright picture the height is the long side: "1080 x 1920
// (9:16)" has 1920.
struct ResolutionChoice
{
    const char *label;
    int height;
    bool vertical;
};
// The dialog fills its box from this table and reads the choice back by the same index, so the box
// must keep the table's order. The two rate tables below are used in the same way.
constexpr ResolutionChoice kResolutions[] = {
    {"5760 x 3240 (6K)", 3240, false}, {"5120 x 2880 (5K)", 2880, false},
    {"3840 x 2160 (4K)", 2160, false}, {"2560 x 1440 (2K)", 1440, false},
    {"1920 x 1080 (Full HD)", 1080, false}, {"1280 x 720 (HD)", 720, false},
    {"852 x 480", 480, false}, {"640 x 360", 360, false}, {"426 x 240", 240, false},
    {"2160 x 3840 (9:16)", 3840, true}, {"1440 x 2560 (9:16)", 2560, true},
    {"1080 x 1920 (9:16)", 1920, true}, {"720 x 1280 (9:16)", 1280, true},
};
constexpr int kFrameRates[] = {24, 25, 30, 50, 60};
constexpr int kAudioRates[] = {64, 96, 128, 160, 192, 256, 320};

// The broadcast's and each destination's state, numbered as the encoder's states.
enum class AirState { Idle = 0, Connecting = 1, Live = 2, Stopping = 3, Failed = 4 };

// A failed broadcast counts as idle, so the big key offers to go live again. Stopping belongs
// neither here nor to isConnectingOrLive(): the two are not opposites, and a new check has to
// decide which one it means.
bool isIdle(int airState)
{
    return AirState(airState) == AirState::Idle || AirState(airState) == AirState::Failed;
}

bool isConnectingOrLive(int airState)
{
    return AirState(airState) == AirState::Connecting || AirState(airState) == AirState::Live;
}

// Every word a tile's state line shows.
QStringList tileWords()
{
    // refreshTile() picks its word from these. A word added there but not here could need more
    // height than is held for it, and the tile would jump.
    return {LiveWindow::tr("Connecting..."), LiveWindow::tr("ON AIR"), LiveWindow::tr("Lost"),
            LiveWindow::tr("Waiting"),       LiveWindow::tr("Ready"),  LiveWindow::tr("Off"),
            LiveWindow::tr("Not ready"),     LiveWindow::tr("Failed")};
}

// The state line keeps the room its tallest word takes at the line's width,
// so a tile keeps its height, and its key its place, whatever it says.
void holdStateRoom(QLabel *state)
{
    // Each word is measured wrapped at the label's present width, in a rectangle too tall to limit
    // it. If one word breaks into two lines and the others fit in one, two lines are held. The
    // result depends on width and font, not on height, so a resize caused by the new minimum gives
    // the same number and settles.
    const QFontMetrics fm(state->font());
    int tallest = 0;
    for (const QString &word : tileWords())
        tallest = std::max(tallest, fm.boundingRect(QRect(0, 0, state->width(), 10000),
                                                    int(state->alignment()) | Qt::TextWordWrap, word)
                                        .height());
    state->setMinimumHeight(tallest);
}

} // namespace

// Creates the widgets from top to bottom and makes most connections at the end, so that filling a
// box here does not run a slot while other widgets do not exist yet. The tile keys, the check box
// that shows the key and the framing sliders are connected where they are made. The last lines
// bring everything to the off-air state.
LiveWindow::LiveWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Live"));
    resize(1120, 760);
    // The destinations and their settings scroll on a small screen; the
    // summary and the key that goes live stay in view below them.
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // 1. Tiles
    auto *tiles = new QGridLayout;
    tiles->setSpacing(6);
    for (int i = 0; i < kSlots; ++i) {
        Tile &t = m_tiles[size_t(i)];
        t.frame = new QFrame(this);
        t.frame->setObjectName(QStringLiteral("destinationKey"));
        t.frame->setCursor(Qt::PointingHandCursor);
        t.frame->setMinimumHeight(118);
        // A frame has no click signal, so eventFilter() turns a mouse press on it into a
        // selection.
        t.frame->installEventFilter(this);
        auto *box = new QVBoxLayout(t.frame);
        box->setContentsMargins(6, 6, 6, 6);
        box->setSpacing(2);
        t.number = new QLabel(QString::number(i + 1), t.frame);
        t.number->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
        t.platform = new QLabel(t.frame);
        t.format = new QLabel(t.frame);
        t.format->setObjectName(QStringLiteral("destinationFormat"));
        // Eight tiles side by side fit a narrow screen.
        t.format->setWordWrap(true);
        t.status = new QLabel(t.frame);
        t.status->setWordWrap(true);
        // The label gets its width from the layout and changes it with the window, so the height
        // held for its words is worked out again in eventFilter() on each resize.
        t.status->installEventFilter(this);
        for (QLabel *l : {t.number, t.platform, t.format, t.status}) {
            l->setAlignment(Qt::AlignCenter);
            // Presses on the text land on the frame below, where the filter is waiting for them.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->addWidget(l);
        }
        t.toggle = new QPushButton(t.frame);
        t.toggle->setCheckable(true);
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter typed in a
        // text field would then click one of them.
        t.toggle->setAutoDefault(false);
        t.toggle->setFixedHeight(28);
        box->addWidget(t.toggle);
        // clicked comes from the user's press and not from setChecked(), so refreshTile() can set
        // the key without coming back here. The array is changed first, because the calls after it
        // read the new value from there.
        connect(t.toggle, &QPushButton::clicked, this, [this, i](bool on) {
            m_destinations[size_t(i)].enabled = on;
            selectDestination(i);
            refreshTile(i);
            refreshSummary();
            emit edited();
            emit destinationToggled(i, on);
        });
        tiles->addWidget(t.frame, 0, i);
        tiles->setColumnStretch(i, 1);
    }
    column->addLayout(tiles);

    // 2. Editor
    auto *editor = new QGroupBox(this);
    auto *editorBox = new QVBoxLayout(editor);
    m_editorTitle = new QLabel(editor);
    m_editorTitle->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    editorBox->addWidget(m_editorTitle);
    m_form = new QWidget(editor);
    auto *form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);

    m_platform = new QComboBox(m_form);
    // The platform's id travels as item data. loadEditor() finds the row by that id and
    // storeEditor() stores it, so the order of the presets can differ from the ids.
    for (const PlatformPreset &p : platformPresets)
        m_platform->addItem(platformDisplayName(p.id), p.id);
    m_platform->setMaxVisibleItems(17);
    form->addRow(tr("Platform"), m_platform);

    m_server = new QLineEdit(m_form);
    form->addRow(tr("Server"), m_server);

    auto *keyRow = new QHBoxLayout;
    m_key = new QLineEdit(m_form);
    m_key->setObjectName(QStringLiteral("streamKey"));
    m_key->setEchoMode(QLineEdit::Password);
    m_showKeys = new QCheckBox(tr("Show keys"), m_form);
    connect(m_showKeys, &QCheckBox::toggled, this, [this](bool on) {
        // Changes how the key is drawn, not the text that storeEditor() reads.
        m_key->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    keyRow->addWidget(m_key, 1);
    keyRow->addWidget(m_showKeys);
    form->addRow(tr("Stream key"), keyRow);

    m_backup = new QLineEdit(m_form);
    m_backup->setToolTip(tr("Where the program goes by itself when the main server fails twice in a "
                            "row, with the same key. YouTube's backup server: ")
                         + QLatin1String(kYoutubeBackup) + tr(". Leave empty if there is none."));
    form->addRow(tr("Backup server"), m_backup);

    m_quality = new QComboBox(m_form);
    // loadEditor() relies on this order: the broadcast's own quality at index 0, then the presets,
    // then the custom entry as the last one. Preset row 3 is therefore at index 4.
    m_quality->addItem(tr("Same as the broadcast"), kQualitySame);
    for (int row = 0; row < int(qualityPresets.size()); ++row)
        m_quality->addItem(qualityPresetLabel(row), row);
    m_quality->addItem(tr("Custom..."), kQualityCustom);
    m_quality->setMaxVisibleItems(30);
    m_quality->view()->setMinimumWidth(420);
    form->addRow(tr("Quality"), m_quality);

    m_surround = new QCheckBox(tr("Surround sound (5.1 / 7.1)"), m_form);
    m_surround->setObjectName(QStringLiteral("liveSurround"));
    m_surround->setToolTip(tr("JORV Surround Audio: this destination gets the 5.1 or 7.1 mix chosen "
                              "in the Surround window. Switch it on only for a site that accepts "
                              "multichannel sound (YouTube does); otherwise it gets stereo."));
    form->addRow(QString(), m_surround);

    auto *framing = new QHBoxLayout;
    m_lookX = makeFramingSlider(0, 100, tr("Which part of the picture this destination shows, left "
                                           "to right. For 9:16 it chooses the part of the wide picture."));
    m_lookX->setObjectName(QStringLiteral("lookX"));
    framing->addWidget(new QLabel(tr("Left"), m_form));
    framing->addWidget(m_lookX, 1);
    framing->addWidget(new QLabel(tr("Right"), m_form));
    form->addRow(tr("Framing"), framing);

    auto *closer = new QHBoxLayout;
    m_lookZoom = makeFramingSlider(100, 300, tr("How close: 100 % is the whole picture"));
    m_lookZoom->setObjectName(QStringLiteral("lookZoom"));
    m_lookY = makeFramingSlider(0, 100, tr("Top to bottom, when the picture is taken closer"));
    m_lookY->setObjectName(QStringLiteral("lookY"));
    closer->addWidget(m_lookZoom, 2);
    closer->addWidget(new QLabel(tr("Up / down"), m_form));
    closer->addWidget(m_lookY, 1);
    form->addRow(tr("Closer"), closer);

    m_clean = new QCheckBox(tr("Without the logo and overlays of the broadcast"), m_form);
    m_clean->setObjectName(QStringLiteral("lookClean"));
    m_clean->setToolTip(tr("This destination leaves out what is in Logo and overlays; its own "
                           "graphics can go in their place"));
    form->addRow(QString(), m_clean);

    auto *graphicsRow = new QHBoxLayout;
    m_graphics = new QComboBox(m_form);
    m_graphics->setObjectName(QStringLiteral("lookGraphics"));
    m_graphics->setToolTip(tr("A scene of the rundown laid over this destination only: a vertical "
                              "lower third, a sign for one site. Make it like a logo scene: only "
                              "what goes over the picture."));
    auto *asAir = new QPushButton(tr("As the air"), m_form);
    asAir->setAutoDefault(false);
    asAir->setToolTip(tr("This destination shows the air exactly as it is"));
    graphicsRow->addWidget(m_graphics, 1);
    graphicsRow->addWidget(asAir);
    form->addRow(tr("Its own graphics"), graphicsRow);
    editorBox->addWidget(m_form);

    m_warning = new QLabel(editor);
    m_warning->setStyleSheet(QStringLiteral("color: #e0a030;"));
    m_warning->setWordWrap(true);
    editorBox->addWidget(m_warning);
    column->addWidget(editor);

    // 3. Stream
    auto *stream = new QGroupBox(tr("Stream"), this);
    // The saved sets take a line of their own, so that longer wordings fit the window.
    auto *streamBox = new QVBoxLayout(stream);
    auto *streamRow = new QHBoxLayout;
    auto *savedRow = new QHBoxLayout;
    streamBox->addLayout(streamRow);
    streamBox->addLayout(savedRow);
    streamRow->addWidget(new QLabel(tr("Encoder"), stream));
    m_encoder = new QComboBox(stream);
    // The second argument is the value that settings() hands out and setSettings() looks up. The
    // shown name can be reworded or translated; the value has to stay.
    m_encoder->addItem(tr("Automatic"), QStringLiteral("auto"));
    m_encoder->addItem(tr("NVIDIA (NVENC)"), QStringLiteral("nvenc"));
    m_encoder->addItem(tr("Intel (Quick Sync)"), QStringLiteral("qsv"));
    m_encoder->addItem(tr("AMD (AMF)"), QStringLiteral("amf"));
    m_encoder->addItem(tr("Linux (VA-API)"), QStringLiteral("vaapi"));
    m_encoder->addItem(tr("Processor (software)"), QStringLiteral("software"));
    m_encoder->setToolTip(tr("Which part of the computer encodes the picture. The chosen one is "
                             "tried first; if this computer does not have it, the program takes the "
                             "next one that works."));
    streamRow->addWidget(m_encoder);
    streamRow->addSpacing(16);
    m_reconnect = new QCheckBox(tr("Reconnect by itself"), stream);
    m_reconnect->setToolTip(tr("When a destination loses its connection during the broadcast, the "
                               "program joins it again, every few seconds, and goes to its backup "
                               "server after two failures"));
    streamRow->addWidget(m_reconnect);
    streamRow->addStretch();
    savedRow->addWidget(new QLabel(tr("Saved destinations"), stream));
    m_savedSets = new QComboBox(stream);
    m_savedSets->setMinimumWidth(180);
    m_savedSets->setToolTip(tr("A saved set of all 8 destinations: sites, keys, backup servers and "
                               "qualities"));
    savedRow->addWidget(m_savedSets);
    auto *saveAs = new QPushButton(tr("Save as..."), stream);
    saveAs->setAutoDefault(false);
    saveAs->setToolTip(tr("Keeps the 8 destinations as they are now under a name, to bring them "
                          "back in one step"));
    savedRow->addWidget(saveAs);
    m_deleteSet = new QPushButton(tr("Delete"), stream);
    m_deleteSet->setAutoDefault(false);
    savedRow->addWidget(m_deleteSet);
    savedRow->addStretch();
    column->addWidget(stream);

    // 4. Stream health, in view with the summary below the scrolled part:
    // what the broadcast is doing is read while it runs, not scrolled to.
    auto *health = new QGroupBox(tr("Stream health"), this);
    auto *healthBox = new QVBoxLayout(health);
    m_health = new QLabel(health);
    m_health->setObjectName(QStringLiteral("streamHealth"));
    m_health->setWordWrap(true);
    m_health->setTextInteractionFlags(Qt::TextSelectableByMouse);
    healthBox->addWidget(m_health);

    // 5. Clock on air
    auto *clock = new QGroupBox(tr("Clock on air"), this);
    auto *clockRow = new QHBoxLayout(clock);
    m_clockOn = new QCheckBox(tr("Show the time on air"), clock);
    m_clockOn->setToolTip(tr("The computer's clock, over every scene of the broadcast and the "
                             "recordings of Program"));
    clockRow->addWidget(m_clockOn);
    clockRow->addSpacing(16);
    clockRow->addWidget(new QLabel(tr("Corner"), clock));
    m_clockCorner = new QComboBox(clock);
    // The position in this list is the stored corner number, 0 to 3. Moving an entry would change
    // what the numbers already stored mean.
    m_clockCorner->addItems({tr("Top left"), tr("Top right"), tr("Bottom left"), tr("Bottom right")});
    clockRow->addWidget(m_clockCorner);
    clockRow->addSpacing(16);
    m_clockSeconds = new QCheckBox(tr("With seconds"), clock);
    clockRow->addWidget(m_clockSeconds);
    clockRow->addSpacing(16);
    m_clockDate = new QCheckBox(tr("With the date"), clock);
    m_clockDate->setToolTip(tr("The day and month beside the time"));
    clockRow->addWidget(m_clockDate);
    clockRow->addSpacing(16);
    clockRow->addWidget(new QLabel(tr("Size"), clock));
    m_clockSize = new QSpinBox(clock);
    // The range also holds back stored values: setValue(1) shows 2 and setValue(50) shows 20.
    m_clockSize->setRange(2, 20);
    m_clockSize->setSuffix(QStringLiteral(" %"));
    m_clockSize->setToolTip(tr("Height of the clock, in % of the picture"));
    clockRow->addWidget(m_clockSize);
    clockRow->addStretch();
    column->addWidget(clock);

    // 6. Help
    auto *help = new QLabel(
        tr("Switch on every place the broadcast should go, up to 8 at once. If one connection is "
           "lost, the others stay on air. During the broadcast each one can be switched on or off "
           "by itself.")
            + QLatin1Char('\n')
            + tr("The YouTube key is in YouTube Studio: Create > Go live > Stream key. YouTube "
                 "accepts up to 4K.")
            + QLatin1Char('\n')
            + tr("The Facebook key is in Facebook: Live Producer > Streaming software. Facebook "
                 "accepts up to 1080p.")
            + QLatin1Char('\n')
            + tr("Twitch key: Creator Dashboard > Settings > Stream. Every other site shows its own "
                 "server address and key in its live or creator dashboard: paste both here.")
            + QLatin1Char('\n')
            + tr("Channels with the same quality share one encoding; every different quality takes "
                 "more of the computer's power."),
        this);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
    column->addWidget(help);
    column->addStretch();

    // 8. Bottom row
    auto *bottom = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setStyleSheet(QStringLiteral("font-weight: bold;"));
    bottom->addWidget(m_summary, 1);
    m_goLive = new QPushButton(this);
    // Enter typed in the server or key field must not start or end the broadcast.
    m_goLive->setAutoDefault(false);
    m_goLive->setFixedHeight(44);
    m_goLive->setMinimumWidth(200);
    bottom->addWidget(m_goLive);
    outer->addWidget(health);
    outer->addLayout(bottom);

    // Connections
    connect(m_platform, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        // First the server field is brought in line with the new platform, then the result is
        // stored. The other way round, the tile's check and the edited signal would still see the
        // address of the previous site.
        platformChanged();
        storeEditor();
    });
    // textEdited reports typing, not setText(), so loadEditor() and platformChanged() can fill
    // these fields freely. The check boxes in the next lines do report changes made by code, and
    // there m_loading or a signal blocker has to stop them.
    for (QLineEdit *edit : {m_server, m_key, m_backup})
        connect(edit, &QLineEdit::textEdited, this, &LiveWindow::storeEditor);
    connect(m_surround, &QCheckBox::toggled, this, &LiveWindow::storeEditor);
    connect(m_clean, &QCheckBox::toggled, this, &LiveWindow::storeEditor);
    connect(m_graphics, &QComboBox::activated, this, &LiveWindow::storeEditor);
    // activated also comes when the user picks the entry that is already chosen, so "Custom..."
    // can be picked again to change the figures. It does not come from setCurrentIndex(), which
    // keeps the dialog from opening while the editor is being loaded.
    connect(m_quality, &QComboBox::activated, this, [this] {
        if (m_quality->currentData().toInt() == kQualityCustom && !m_loading)
            editCustomQuality();
        else
            storeEditor();
    });
    connect(asAir, &QPushButton::clicked, this, &LiveWindow::resetFraming);
    // This signal comes for changes by code too, so setSettings() needs m_loading here: otherwise
    // loading the settings would be reported as an edit.
    connect(m_encoder, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            emit edited();
    });
    connect(m_reconnect, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            emit edited();
    });
    // Row 0 is the hint text and not a set. Picking the set that is already shown applies it
    // again, which brings back its destinations after they were changed by hand.
    connect(m_savedSets, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            applySet(m_savedSets->itemText(index));
    });
    connect(saveAs, &QPushButton::clicked, this, &LiveWindow::askSaveSet);
    connect(m_deleteSet, &QPushButton::clicked, this, &LiveWindow::askDeleteSet);
    connect(m_clockOn, &QCheckBox::toggled, this, &LiveWindow::clockChanged);
    connect(m_clockCorner, &QComboBox::currentIndexChanged, this, &LiveWindow::clockChanged);
    connect(m_clockSeconds, &QCheckBox::toggled, this, &LiveWindow::clockChanged);
    connect(m_clockDate, &QCheckBox::toggled, this, &LiveWindow::clockChanged);
    connect(m_clockSize, &QSpinBox::valueChanged, this, &LiveWindow::clockChanged);
    // One key does both jobs, chosen by the state at the moment of the click. The click changes
    // nothing in the window itself: the wording turns when setAirState() reports the new state.
    connect(m_goLive, &QPushButton::clicked, this, [this] {
        if (isIdle(m_airState))
            emit goLiveRequested();
        else
            emit endLiveRequested();
    });

    // clockChanged() is called for its other effect, greying out the clock's fields while the
    // clock is off; the flag keeps it from signalling an edit. The flag is cleared before
    // setAirState(), which fills the editor through loadEditor().
    m_loading = true;
    clockChanged();
    refreshSavedSets();
    m_loading = false;
    refreshStatus(QString());
    setAirState(0);
}

LiveWindow::~LiveWindow() = default;

// Connected after the range is set on purpose. A new slider stands at 0, so a range of 100 to 300
// moves it to 100 and sends valueChanged; connected earlier, storeEditor() would run in the
// constructor before the widgets it reads exist. Needs m_form as its parent.
QSlider *LiveWindow::makeFramingSlider(int min, int max, const QString &tooltip)
{
    auto *s = new QSlider(Qt::Horizontal, m_form);
    s->setRange(min, max);
    s->setToolTip(tooltip);
    connect(s, &QSlider::valueChanged, this, &LiveWindow::storeEditor);
    return s;
}

// Serves two kinds of watched widgets: the state labels, for their size and font, and the tile
// frames, for the mouse. Size events go on to the base class, while a press on a frame is used up
// here.
bool LiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
        for (const Tile &t : m_tiles)
            if (watched == t.status)
                holdStateRoom(t.status);
    // A press on the tile's switch goes to that button and not to the frame; its own click handler
    // selects the tile.
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kSlots; ++i) {
            if (watched == m_tiles[size_t(i)].frame) {
                selectDestination(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString LiveWindow::tileStatus(int index) const
{
    return m_tiles[size_t(index)].status->text();
}

QString LiveWindow::destinationProblem(int index) const
{
    const LiveDestination &d = m_destinations[size_t(index)];
    // A destination that is switched off has no problem to report, however incomplete it is, so
    // its tile and the editor's warning stay quiet until it is switched on.
    return d.enabled ? ::destinationProblem(d, index, m_broadcast) : QString();
}

QString LiveWindow::tileFormat(int index) const
{
    return m_tiles[size_t(index)].format->text();
}

// Redraws one tile from the stored destination, its sender state, the last failure and the
// broadcast's quality. It writes nothing back, so it can be called after any change. The sender's
// state decides first; with Idle, Stopping or an unknown number the default branch looks at the
// destination itself.
void LiveWindow::refreshTile(int i)
{
    const LiveDestination &d = m_destinations[size_t(i)];
    Tile &t = m_tiles[size_t(i)];
    QString word;
    QString background;
    const QString problem = destinationProblem(i);
    switch (AirState(m_senderStates[size_t(i)])) {
    case AirState::Connecting:
        word = tr("Connecting...");
        background = QStringLiteral("#b8860b");
        break;
    case AirState::Live:
        word = tr("ON AIR");
        background = QStringLiteral("#1f8a4c");
        break;
    case AirState::Failed:
        word = tr("Lost");
        background = QStringLiteral("#b3261e");
        break;
    default:
        // The tile says what its tool tip and the editor's warning below say:
        // a refusal of the last try first, then what the destination still lacks.
        if (d.enabled && !m_failures[size_t(i)].isEmpty()) {
            // Differs from "Lost", which needs the sender state Failed. This word appears after
            // that state was put back to Idle, because the failure text is kept.
            word = tr("Failed");
            background = QStringLiteral("#b3261e");
        } else if (d.enabled && !problem.isEmpty()) {
            word = tr("Not ready");
            background = QStringLiteral("#6b5418");
        } else if (d.enabled) {
            // The same ready destination reads "Waiting" while the broadcast is connecting or live
            // and its own sender is not, and "Ready" otherwise.
            word = isConnectingOrLive(m_airState) ? tr("Waiting") : tr("Ready");
            background = QStringLiteral("#2a4058");
        } else {
            word = tr("Off");
            background = QStringLiteral("#202227");
        }
    }
    t.platform->setText(platformDisplayName(d.platform));
    // The tile shows the quality worked out from the destination and the broadcast together. A
    // picture of 1920 by 1080 with a short side of 1080 at 30 frames begins "1920x1080 · 1080p30",
    // and the bitrate follows.
    const StreamQuality q = effectiveQuality(d, m_broadcast);
    const QSize size = pictureSize(q);
    // The card's narrow line breaks between the parts only, never inside a figure and its unit.
    QString format = QStringLiteral("%1 · %2p%3 · %4")
                         .arg(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))
                         .arg(shortSide(q))
                         .arg(q.fps)
                         .arg(keptWhole(bitrateText(q.kbps)));
    if (d.ownPicture())
        format += QStringLiteral(" · ") + keptWhole(tr("own picture"));
    t.format->setText(format);
    // Height 0 in a destination means that it has no quality of its own and follows the broadcast.
    t.format->setToolTip(d.qh == 0 ? tr("Same as the studio") : QString());
    t.status->setText(word);
    t.frame->setToolTip(m_failures[size_t(i)].isEmpty() ? problem : m_failures[size_t(i)]);
    t.frame->setStyleSheet(QString::fromLatin1(kTileStyle)
                               .arg(background, i == m_selected ? QStringLiteral("#e0a030")
                                                                : QStringLiteral("#3a3d44")));
    {
        const QSignalBlocker block(t.toggle);
        t.toggle->setChecked(d.enabled);
    }
    t.toggle->setText(d.enabled ? tr("Switch off") : tr("Switch on"));
}

void LiveWindow::refreshTiles()
{
    for (int i = 0; i < kSlots; ++i)
        refreshTile(i);
}

QString LiveWindow::summaryText() const
{
    return m_summary->text();
}

// Off air it counts what is switched on; otherwise it sets the live senders against that number.
// With three switched on and two live it reads "ON AIR 2 of 3".
void LiveWindow::refreshSummary()
{
    int on = 0;
    int live = 0;
    for (int i = 0; i < kSlots; ++i) {
        on += m_destinations[size_t(i)].enabled ? 1 : 0;
        live += AirState(m_senderStates[size_t(i)]) == AirState::Live ? 1 : 0;
    }
    if (isIdle(m_airState))
        m_summary->setText(tr("%1 of 8 switched on").arg(on));
    else
        m_summary->setText(tr("ON AIR %1 of %2").arg(live).arg(on));
}

void LiveWindow::selectDestination(int index)
{
    if (index < 0 || index >= kSlots)
        return;
    m_selected = index;
    // All tiles are redrawn, not just the new one, because the tile selected before has to lose
    // its highlighted border.
    refreshTiles();
    loadEditor();
}

// Words the last entry of the quality box. matched means that another entry already describes the
// quality, so the plain "Custom..." is enough. Without a match, and with a height in m_custom, the
// entry shows the figures themselves.
void LiveWindow::fillQualityCustomItem(bool matched)
{
    const int last = m_quality->count() - 1;
    m_quality->setItemText(last, (!matched && m_custom.height != 0)
                                     ? tr("Custom: %1").arg(qualityText(m_custom))
                                     : tr("Custom..."));
}

// Copies the selected destination into the editor. Setting the sliders and check boxes sends their
// change signals, and without m_loading the first of them would make storeEditor() write the
// fields not yet loaded, still those of the previous destination, into this one. The flag is a
// plain bool that ends up false here, so this must not be called in the middle of another load.
void LiveWindow::loadEditor()
{
    m_loading = true;
    const LiveDestination &d = m_destinations[size_t(m_selected)];
    m_editorTitle->setText(tr("Destination %1").arg(m_selected + 1));
    m_platform->setCurrentIndex(m_platform->findData(d.platform));
    // platformChanged() compares with this number. Set beforehand, it makes the load look like no
    // change of platform, and the stored address is kept.
    m_shownPlatform = d.platform;
    m_key->setText(d.key);
    m_backup->setText(d.backup);

    int qualityIndex = 0;
    bool matched = false;
    // A stored quality is compared with the presets as a whole. If preset row 3 equals it, index 4
    // is chosen; if none does, the index stays on the custom entry at the end.
    if (d.qh != 0) {
        qualityIndex = m_quality->count() - 1;
        for (int row = 0; row < int(qualityPresets.size()); ++row) {
            if (qualityPresets[size_t(row)].quality == d.quality()) {
                qualityIndex = row + 1;
                matched = true;
                break;
            }
        }
    }
    m_custom = d.quality();
    fillQualityCustomItem(matched || d.qh == 0);
    m_quality->setCurrentIndex(qualityIndex);

    m_lookX->setValue(d.fx);
    m_lookY->setValue(d.fy);
    m_lookZoom->setValue(d.fz);
    m_clean->setChecked(d.fc);
    m_surround->setChecked(d.su);

    m_graphics->clear();
    m_graphics->addItem(tr("None"), QStringLiteral("0"));
    if (sceneList) {
        for (const auto &scene : sceneList())
            m_graphics->addItem(scene.second, QString::number(scene.first));
    }
    int g = m_graphics->findData(QString::number(d.fg));
    // A stored scene that is no longer in the list gets an entry of its own. Without it the box
    // would fall back to "None", and the next edit of any field would store 0 and lose the number.
    if (g < 0 && d.fg > 0) {
        m_graphics->addItem(tr("A scene that was deleted"), QString::number(d.fg));
        g = m_graphics->count() - 1;
    }
    m_graphics->setCurrentIndex(std::max(0, g));

    platformChanged();
    m_loading = false;

    refreshWarning();
}

// The form is locked while this destination connects or is live, whatever the others do. The
// warning label and the tile's switch lie outside the form, so the reason can be read and the
// destination switched off. When it is not locked, the last failure goes before what is still
// lacking.
void LiveWindow::refreshWarning()
{
    if (isConnectingOrLive(m_senderStates[size_t(m_selected)])) {
        m_form->setEnabled(false);
        m_warning->setText(tr("This destination is on air. Switch it off to change it; the others "
                              "keep going."));
    } else {
        m_form->setEnabled(true);
        const QString failure = m_failures[size_t(m_selected)];
        m_warning->setText(failure.isEmpty() ? destinationProblem(m_selected) : failure);
    }
}

// Fits the server field, hints and tool tips to the chosen platform. It runs after a choice by the
// user and at the end of each loadEditor(), with m_shownPlatform telling the two apart.
void LiveWindow::platformChanged()
{
    const int next = m_platform->currentData().toInt();
    const PlatformPreset &newRow = platformPreset(next);
    const PlatformPreset &oldRow = platformPreset(m_shownPlatform);
    LiveDestination &d = m_destinations[size_t(m_selected)];
    if (!newRow.fixedServer && !oldRow.fixedServer && next != m_shownPlatform)
        d.url.clear(); // an address pasted for one site is not kept for another
    m_shownPlatform = next;
    // A fixed address is only displayed. The read-only flag tells storeEditor() to leave the
    // destination's own address alone, so going from a pasted site to a fixed one and back shows
    // the pasted address again.
    if (newRow.fixedServer) {
        m_server->setReadOnly(true);
        m_server->setEnabled(false);
        m_server->setText(QString::fromLatin1(newRow.fixedServer));
    } else {
        m_server->setReadOnly(false);
        m_server->setEnabled(true);
        m_server->setText(d.url);
    }
    const QString name = platformDisplayName(newRow.id);
    if (next == 1)
        m_server->setPlaceholderText(QStringLiteral("rtmp://server/live   srt://server:9000   "
                                                    "rtsp://server:8554/live   /srv/web/live/index.m3u8"));
    else
        m_server->setPlaceholderText(tr("Paste the server address from %1").arg(name));
    m_backup->setPlaceholderText((next == 0 || next == 30)
                                     ? QString::fromLatin1(kYoutubeBackup)
                                     : tr("Optional: a second server for the same stream"));
    const QString tip = newRow.newAddressEachBroadcast
        ? tr("%1 gives a new address and key for every broadcast. Paste them here before going live.")
              .arg(name)
        : QString();
    m_server->setToolTip(tip);
    m_key->setToolTip(tip);
}

// Writes the whole editor into the selected destination after any single edit, then redraws its
// tile and warning and signals the edit. The fields are not loaded again, so the text being typed
// stays as it is, even though the stored copy is trimmed.
void LiveWindow::storeEditor()
{
    if (m_loading)
        return;
    LiveDestination &d = m_destinations[size_t(m_selected)];
    d.platform = m_platform->currentData().toInt();
    if (!m_server->isReadOnly())
        d.url = m_server->text().trimmed();
    d.key = m_key->text().trimmed();
    d.backup = m_backup->text().trimmed();
    d.su = m_surround->isChecked();
    const int q = m_quality->currentData().toInt();
    // Height 0 stands for "same as the broadcast". A value from 0 up is a row of the presets; a
    // number beyond them leaves the stored quality unchanged.
    if (q == kQualitySame)
        d.setQuality({0, false, 0, 0, 0});
    else if (q == kQualityCustom)
        d.setQuality(m_custom);
    else if (q >= 0 && q < int(qualityPresets.size()))
        d.setQuality(qualityPresets[size_t(q)].quality);
    d.fx = m_lookX->value();
    d.fy = m_lookY->value();
    d.fz = m_lookZoom->value();
    d.fc = m_clean->isChecked();
    bool ok = false;
    // The scene number is kept in the box as decimal text. Text that does not read as a number
    // gives 0, which is also the value of "None".
    const qint64 fg = m_graphics->currentData().toString().toLongLong(&ok, 10);
    d.fg = ok ? fg : 0;
    refreshTile(m_selected);
    refreshWarning();
    emit edited();
}

// Runs when the custom entry is picked. The dialog works on m_custom; the destination itself is
// written by the storeEditor() call at the end.
void LiveWindow::editCustomQuality()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Custom quality"));
    auto *form = new QFormLayout(&dialog);
    auto *resolution = new QComboBox(&dialog);
    for (const ResolutionChoice &r : kResolutions)
        resolution->addItem(QString::fromLatin1(r.label));
    auto *rate = new QComboBox(&dialog);
    for (int f : kFrameRates)
        rate->addItem(frameRateText(f));
    auto *video = new QSpinBox(&dialog);
    video->setRange(200, 200000);
    video->setSingleStep(500);
    video->setSuffix(QLatin1Char(' ') + tr("kbps"));
    auto *audio = new QComboBox(&dialog);
    for (int a : kAudioRates)
        audio->addItem(QStringLiteral("AAC ") + bitrateText(a));
    form->addRow(tr("Resolution"), resolution);
    form->addRow(tr("Frame rate"), rate);
    form->addRow(tr("Video bitrate"), video);
    form->addRow(tr("Audio bitrate"), audio);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    // With no quality to start from, the dialog opens at 1080 lines, 30 frames, 6000 kbps of video
    // and 160 kbps of sound.
    const StreamQuality start = m_custom.height != 0 ? m_custom : StreamQuality{1080, false, 30, 6000, 160};
    int r = 0;
    for (int i = 0; i < int(std::size(kResolutions)); ++i)
        if (kResolutions[i].height == start.height && kResolutions[i].vertical == start.vertical)
            r = i;
    resolution->setCurrentIndex(r);
    // A rate missing from the table makes find() return the end, index 5 of 5, and the remainder
    // turns that into 0: 48 frames would open at 24. The audio rate below is found in the same
    // way.
    rate->setCurrentIndex(std::max(0, int(std::find(std::begin(kFrameRates), std::end(kFrameRates), start.fps)
                                          - std::begin(kFrameRates)) % int(std::size(kFrameRates))));
    video->setValue(start.kbps);
    audio->setCurrentIndex(std::max(0, int(std::find(std::begin(kAudioRates), std::end(kAudioRates), start.audioKbps)
                                           - std::begin(kAudioRates)) % int(std::size(kAudioRates))));
    if (dialog.exec() == QDialog::Accepted) {
        const ResolutionChoice &res = kResolutions[resolution->currentIndex()];
        // Figures that equal a preset are shown as custom for now; the next loadEditor() finds the
        // match and selects the preset's row.
        m_custom = {res.height, res.vertical, kFrameRates[rate->currentIndex()], video->value(),
                    kAudioRates[audio->currentIndex()]};
        fillQualityCustomItem(false);
        m_quality->setCurrentIndex(m_quality->count() - 1);
    } else if (m_custom.height == 0) {
        // Cancelled with nothing to fall back on: the box returns to "Same as the broadcast" and
        // does not stay on a custom entry without figures.
        m_quality->setCurrentIndex(0);
    }
    storeEditor();
}

// The signals are blocked so that five changes make one edit. Otherwise each slider move would
// store and signal a framing that is half old and half new.
void LiveWindow::resetFraming()
{
    {
        const QSignalBlocker a(m_lookX), b(m_lookY), c(m_lookZoom), d(m_clean), e(m_graphics);
        m_lookX->setValue(50);
        m_lookY->setValue(50);
        m_lookZoom->setValue(100);
        m_clean->setChecked(false);
        m_graphics->setCurrentIndex(0);
    }
    storeEditor();
}

// Rebuilds the box from m_sets and keeps the chosen name if it still exists. After a deletion the
// name is not found, the search gives -1 and the hint in row 0 is shown.
void LiveWindow::refreshSavedSets()
{
    const QString remembered = m_savedSets->currentText();
    {
        const QSignalBlocker block(m_savedSets);
        m_savedSets->clear();
        m_savedSets->addItem(m_sets.isEmpty() ? tr("None saved yet") : tr("Choose..."));
        for (const DestinationSet &set : m_sets)
            m_savedSets->addItem(set.name);
        const int found = m_savedSets->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_savedSets->setCurrentIndex(std::max(0, found));
    }
    m_deleteSet->setEnabled(!m_sets.isEmpty());
}

void LiveWindow::askSaveSet()
{
    // The chosen set's name is offered first, so confirming it as it stands replaces that set. A
    // name of blanks only is trimmed to nothing and saves nothing.
    const QString current = m_savedSets->currentIndex() > 0 ? m_savedSets->currentText() : QString();
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Save the destinations"), tr("Name"),
                                               QLineEdit::Normal, current, &ok)
                             .trimmed();
    if (ok && !name.isEmpty())
        saveSet(name);
}

// Stores all destinations under the name. A set with exactly the same name, capitals included, is
// overwritten in its place; otherwise a new one goes to the end of the list.
void LiveWindow::saveSet(const QString &name)
{
    QJsonArray array;
    for (const LiveDestination &d : m_destinations)
        array.append(destinationToJson(d));
    bool found = false;
    for (DestinationSet &set : m_sets) {
        if (set.name == name) {
            set.destinations = array;
            found = true;
        }
    }
    if (!found)
        m_sets.append({name, array});
    refreshSavedSets();
    // Comes after the rebuild, because a new name is not in the box before it.
    m_savedSets->setCurrentIndex(m_savedSets->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    emit edited();
}

void LiveWindow::askDeleteSet()
{
    // Row 0 is the hint, so there is no set to delete.
    if (m_savedSets->currentIndex() <= 0)
        return;
    const QString name = m_savedSets->currentText();
    if (QMessageBox::question(this, tr("Delete"), tr("Delete the saved destinations \"%1\"?").arg(name),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_sets.removeIf([&](const DestinationSet &s) { return s.name == name; });
    refreshSavedSets();
    emit edited();
}

// Replaces every destination at once, which is why it is refused while the broadcast is connecting
// or live. An unknown name changes nothing.
void LiveWindow::applySet(const QString &name)
{
    if (isConnectingOrLive(m_airState)) {
        QMessageBox::information(this, tr("Saved destinations"),
                                 tr("End the broadcast first: saved destinations replace all 8 at once."));
        return;
    }
    const auto it = std::find_if(m_sets.cbegin(), m_sets.cend(),
                                 [&](const DestinationSet &s) { return s.name == name; });
    if (it == m_sets.cend())
        return;
    // Slots beyond the stored entries go back to defaults and do not keep their old contents: a
    // set with 5 entries clears destinations 6 to 8. Entries beyond the last slot are ignored.
    for (int i = 0; i < kSlots; ++i)
        m_destinations[size_t(i)] = i < it->destinations.size()
            ? destinationFromJson(it->destinations.at(i).toObject())
            : LiveDestination();
    refreshTiles();
    loadEditor();
    setAirState(m_airState);
    emit edited();
}

// Switches a destination from outside the window. Unlike a click on the tile's switch it sends
// neither edited nor destinationToggled, so a caller that answers those signals does not set off a
// loop.
void LiveWindow::setDestinationEnabled(int index, bool on)
{
    if (index < 0 || index >= kSlots)
        return;
    m_destinations[size_t(index)].enabled = on;
    refreshTile(index);
    setAirState(m_airState);
}

// Takes a sender's report. The broadcast's own state has to be reported first: while that is idle,
// the setAirState() call below puts each sender back to Idle and the state given here is not
// shown.
void LiveWindow::setDestinationState(int index, int state, const QString &detail)
{
    if (index < 0 || index >= kSlots)
        return;
    m_senderStates[size_t(index)] = state;
    // The text outlives the state. When the broadcast ends the states return to Idle but this
    // stays, and the tile turns from "Lost" to "Failed". A report of any other state for this slot
    // clears it.
    m_failures[size_t(index)] = AirState(state) == AirState::Failed ? detail : QString();
    setAirState(m_airState);
}

// The one place where the whole window is brought up to date, so the setters above call it with
// the unchanged state just to redraw. It also loads the editor again from the stored destination.
void LiveWindow::setAirState(int state)
{
    m_airState = state;
    // Without a broadcast no sender can be running, so states left from the last one must not
    // colour the tiles or lock the form.
    if (isIdle(state))
        m_senderStates.fill(int(AirState::Idle));
    if (isIdle(state)) {
        m_goLive->setText(tr("Go live on all switched on"));
        m_goLive->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: #b3261e; color: white; font-weight: bold; }"));
    } else {
        m_goLive->setText(tr("End the whole broadcast"));
        m_goLive->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: #3a3d44; color: white; font-weight: bold; }"));
    }
    refreshTiles();
    refreshSummary();
    loadEditor();
}

void LiveWindow::refreshStatus(const QString &text)
{
    // An empty text means off air and brings back the explanation of what will be shown here.
    if (text.isEmpty()) {
        m_health->setText(tr("Off air. While on air: time on air, bitrate sent, frames per second, "
                             "dropped frames, the encoder in use and how many times a destination "
                             "was joined again."));
        m_health->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
    } else {
        m_health->setText(text);
        m_health->setStyleSheet(QStringLiteral("font-family: Consolas, monospace;"));
    }
}

void LiveWindow::clockChanged()
{
    const bool on = m_clockOn->isChecked();
    // The list's type is written out because the four widgets are of different classes, and their
    // common base cannot be deduced from the braces.
    for (QWidget *w : std::initializer_list<QWidget *>{m_clockCorner, m_clockSeconds, m_clockDate, m_clockSize})
        w->setEnabled(on);
    if (!m_loading)
        emit edited();
}

// Takes over stored settings without signalling an edit. m_loading covers the clock, encoder,
// reconnect box and saved sets; the editor is loaded after the flag is cleared, as loadEditor()
// sets and clears it itself.
void LiveWindow::setSettings(const BroadcastSettings &b)
{
    m_destinations = b.destinations;
    m_broadcast = {b.height, false, b.fps, b.kbps, b.audioKbps};
    m_loading = true;
    m_clockOn->setChecked(b.clockOnAir);
    m_clockCorner->setCurrentIndex(std::clamp(b.clockCorner, 0, 3));
    m_clockSeconds->setChecked(b.clockSeconds);
    m_clockDate->setChecked(b.clockDate);
    m_clockSize->setValue(b.clockSize);
    // Called directly because a check box set to the value it already has sends no signal, and the
    // clock's fields must match it in any case.
    clockChanged();
    // "mf" in stored settings names the by-name-only row, here VA-API.
    const QString encoder = b.encoder == QLatin1String("mf") ? QStringLiteral("vaapi") : b.encoder;
    // An encoder name that is not in the box gives -1, which becomes row 0, "Automatic".
    m_encoder->setCurrentIndex(std::max(0, m_encoder->findData(encoder)));
    m_reconnect->setChecked(b.reconnect);
    m_sets = b.profiles;
    refreshSavedSets();
    m_loading = false;
    refreshTiles();
    refreshSummary();
    loadEditor();
}

// Writes just the fields this window edits. The broadcast's height, frame rate and bitrates are
// read in setSettings() but not returned, so the caller should pass settings that already hold
// them.
void LiveWindow::settings(BroadcastSettings &b) const
{
    b.destinations = m_destinations;
    b.encoder = m_encoder->currentData().toString();
    b.reconnect = m_reconnect->isChecked();
    b.profiles = m_sets;
    b.clockOnAir = m_clockOn->isChecked();
    b.clockCorner = m_clockCorner->currentIndex();
    b.clockSeconds = m_clockSeconds->isChecked();
    b.clockDate = m_clockDate->isChecked();
    b.clockSize = m_clockSize->value();
}
