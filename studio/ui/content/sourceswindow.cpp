/*
 * Lets the user edit the sources of one scene and asks the main window for whatever changes the
 * scene's structure. The window works on its own copy, m_sources, which setScene replaces;
 * m_currentIndex points into it, or is -1 when nothing is selected. Data goes one way through
 * loadForm, which fills the widgets from the current source, and back through applyForm, which
 * reads them with formValues, stores the result and emits sourceChanged. m_filling is the shared
 * flag that keeps the first direction from setting off the second. Adding, deleting and reordering
 * are emitted as requests, and the copy follows at the next setScene. The constructor builds the
 * first three pages and addPages the other four, in the order of the page numbers.
 */
#include "studio/ui/content/sourceswindow.h"

#include "common/look.h"
#include "common/namelist.h"
#include "common/toolwindow.h"
#include "studio/app/database.h"
#include "studio/engine/receiver.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/model/sourcekind.h"
#include "studio/model/subtitlelook.h"
#include "studio/playout/mediafilecheck.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/cameras/receiverform.h"
#include "studio/ui/content/cameramodelchooser.h"
#include "studio/ui/content/chromakeywindow.h"
#include "studio/ui/widgets/formnote.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/widgets/soundtracks.h"
#include "studio/ui/widgets/sourcelooks.h"
#include "studio/ui/widgets/videocontrols.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Also the factor for the fixed height of the page list in syncPages, so entries and list have to
// use the same number.
constexpr int kPageEntryHeight = 44;
constexpr int kButtonHeight = 38;
constexpr double kPercent = 100;

// The position in this array is the page number. The page list and the tab bar are filled from it,
// and addSection has to be called in the same order, or a tab would open another page's frame.
const char *const kPageNames[] = {
    QT_TRANSLATE_NOOP("SourcesWindow", "General"), QT_TRANSLATE_NOOP("SourcesWindow", "Position"),
    QT_TRANSLATE_NOOP("SourcesWindow", "Layers"),  QT_TRANSLATE_NOOP("SourcesWindow", "Scene picture"),
    QT_TRANSLATE_NOOP("SourcesWindow", "Browser"), QT_TRANSLATE_NOOP("SourcesWindow", "Video"),
    QT_TRANSLATE_NOOP("SourcesWindow", "Audio"),
};

// The Add source menu: a kind number, a preset word, or a separator (both empty).
struct AddEntry
{
    // Null marks a separator; buildAddMenu tests this field before it looks at the other two.
    const char *label;
    // Turned into the stored kind number through SourceKinds::byId when the entry is chosen. While
    // it is set, the preset is not read.
    const char *kindId;
    // Read when kindId is null, and sent on unchanged as the word in addPresetRequested.
    const char *preset;
};

// The menu shows the entries in this order. The labels are only marked for translation here;
// buildAddMenu translates them when it runs, since a static table is filled before a translator
// can be installed.
const AddEntry kAddEntries[] = {
    {QT_TRANSLATE_NOOP("SourcesWindow", "Camera"), "camera", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Virtual set (green screen)"), nullptr, "virtualset"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "3D studio"), nullptr, "studio3d"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "IP camera / stream (RTSP, SRT, RTMP)"), "network", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Receive from a camera (RTMP / SRT)"), nullptr, "receiver"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Video call (guest link)"), nullptr, "videocall"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "SDI / HDMI capture card (Blackmagic, AJA, Magewell...)"), nullptr, "sdi"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "SMPTE ST 2110 / AES67 (SDP file)"), nullptr, "st2110"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "OBS Studio (over SRT)"), nullptr, "obs"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Spout (Unreal Engine, Resolume, TouchDesigner...)"), nullptr, "spout"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "NDI® (sources of the network)"), nullptr, "ndi"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "WebRTC (WHEP links, browser relay)"), nullptr, "webrtc"},
    {nullptr, nullptr, nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Video file"), "video-file", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Audio files (up to 6 at once)"), "sound-file", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Microphone (only in this scene)"), nullptr, "scenemic"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Image"), "image", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Slideshow / photos"), "slideshow", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "PowerPoint presentation"), nullptr, "powerpoint"},
    {nullptr, nullptr, nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Screen"), "screen", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Program window"), "program-window", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Browser"), "web-page", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Another scene (scene in scene)"), "scene-in-scene", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Multi-Scene (several scenes together)"), nullptr, "multiscene"},
    {nullptr, nullptr, nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Name title (lower third)"), "name-title", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Subtitles"), "subtitles", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Clock"), "clock", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Weather"), "weather", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "QR code"), "qr-code", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Donation goal (bar)"), nullptr, "donationgoal"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Last donations (list)"), nullptr, "donationlist"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Ticker (opens its window)"), nullptr, "ticker"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "GFX graphics (opens the GFX window)"), nullptr, "gfx"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Timer (a GFX design in the scene)"), nullptr, "gfxtimer"},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Text"), "text", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Solid color"), "solid-color", nullptr},
    {QT_TRANSLATE_NOOP("SourcesWindow", "Test pattern"), "test-pattern", nullptr},
};

// Member functions call it as ::tr, because a plain tr inside the class would find the member that
// comes with QObject. The fixed context has to match the one in the QT_TRANSLATE_NOOP marks, or
// the lookup falls back to the English text.
QString tr(const char *text)
{
    return QCoreApplication::translate("SourcesWindow", text);
}

QString mutedStyle()
{
    return QStringLiteral("color: %1;").arg(LookColors::muted.name());
}

// Picks a text colour that can be read on the background: lightness 255 (white) gets black text,
// lightness 32 (a dark grey) gets white. QColor::name() leaves out alpha, so a half-transparent
// colour is shown solid.
QString colorStyle(const QColor &c)
{
    return QStringLiteral("background-color: %1; color: %2;")
        .arg(c.name(), c.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white"));
}

// The range lets a source hang over the edges of the scene or be larger than it. One decimal means
// the box rounds: a stored 0.3333 is shown as 33.3 % and read back by formValues as 0.333.
QDoubleSpinBox *percentBox(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(-100, 200);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" %"));
    box->setSingleStep(1);
    return box;
}

// Selects the entry whose data is the value; a stored value without an entry
// gets one marked "not connected", so editing another field keeps it.
void selectStored(QComboBox *box, const QString &value)
{
    int at = box->findData(value);
    // For an empty value without a match nothing is added; at stays -1 and the box ends with no
    // selection.
    if (at < 0 && !value.isEmpty()) {
        box->addItem(QCoreApplication::translate("SourcesWindow", "%1 (not connected)").arg(value), value);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

} // namespace

// The widgets are built first, then the signals are connected, and loadForm comes last because it
// writes to nearly every field and indexes m_pageContents for General and Position. Those two
// pages must therefore have been added by then.
SourcesWindow::SourcesWindow(QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("sourcesWindow"));
    setWindowTitle(QCoreApplication::translate("SourcesWindow", "Sources"));
    resize(1120, 680);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Sidebar: hidden page list, layers, Add source.
    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(176);
    auto *side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    m_pageList = new QListWidget(sidebar);
    m_pageList->setObjectName(QStringLiteral("pages"));
    m_pageList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const char *name : kPageNames) {
        auto *item = new QListWidgetItem(::tr(name), m_pageList);
        item->setSizeHint(QSize(0, kPageEntryHeight));
    }
    // The layers have their place in the sidebar, so this page is not offered: isPageOffered
    // refuses it as well. Its entry stays so that the numbers of the later pages do not shift.
    m_pageList->item(Layers)->setHidden(true);
    // Although out of sight, the list holds the page state: its current row is the chosen page and
    // its hidden items are the pages not offered. The tab bar is brought in line with it by
    // syncPages.
    m_pageList->hide();
    side->addWidget(m_pageList);

    auto *header = new QLabel(::tr("Layers").toUpper(), sidebar);
    header->setObjectName(QStringLiteral("layersHeader"));
    header->setToolTip(::tr("Top of the list is in front. Click a layer to see its settings; the box shows or hides "
                            "it. Drag a layer up or down with the mouse to put it more in front or behind."));
    side->addWidget(header);
    m_layers = new QListWidget(sidebar);
    m_layers->setObjectName(QStringLiteral("layers"));
    m_layers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layers->setTextElideMode(Qt::ElideRight);
    // A drop moves the row inside the list's own model, which raises the rowsMoved signal that
    // layerMoved is connected to.
    m_layers->setDragDropMode(QAbstractItemView::InternalMove);
    m_layers->setDefaultDropAction(Qt::MoveAction);
    m_layers->setDropIndicatorShown(true);
    side->addWidget(m_layers, 1);
    auto *add = new QToolButton(sidebar);
    add->setObjectName(QStringLiteral("addSource"));
    add->setText(::tr("Add source"));
    add->setFixedHeight(kPageEntryHeight);
    add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    add->setPopupMode(QToolButton::InstantPopup);
    buildAddMenu(add);
    side->addWidget(add);
    outer->addWidget(sidebar);

    // Main column.
    auto *main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("sourceTitle"));
    titleBar->setFixedHeight(46);
    auto *title = new QHBoxLayout(titleBar);
    title->setContentsMargins(12, 6, 8, 6);
    m_picker = new QComboBox(titleBar);
    m_picker->setObjectName(QStringLiteral("sourcePicker"));
    m_picker->setMinimumWidth(320);
    title->addWidget(m_picker);
    title->addStretch(1);
    m_delete = new QPushButton(::tr("Delete"), titleBar);
    m_delete->setObjectName(QStringLiteral("deleteSource"));
    m_delete->setFixedWidth(110);
    // Push buttons in a QDialog are auto-default, so pressing Enter in a text field could click
    // one. For this button that would ask to delete the source; the other buttons of the window
    // switch it off for the same reason.
    m_delete->setAutoDefault(false);
    title->addWidget(m_delete);
    main->addWidget(titleBar, 0);

    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(10, 0, 10, 0);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("sourceTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    for (const char *name : kPageNames)
        m_tabs->addTab(::tr(name));
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    main->addLayout(tabRow, 0);

    auto *pages = new QWidget(this);
    pages->setObjectName(QStringLiteral("sourcePages"));
    m_pageColumn = new QVBoxLayout(pages);
    m_pageColumn->setContentsMargins(0, 4, 0, 8);
    m_pageColumn->setSpacing(2);
    // Stays the last item of the column. addSection inserts its frames in front of it, so the
    // pages are pushed to the top.
    m_pageColumn->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sourceSections"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(pages);
    main->addWidget(m_scroll, 3);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("sourcePicture"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 8, 0);
    bottomRow->setSpacing(8);
    m_monitor = new PreviewWidget(bottom);
    bottomRow->addWidget(m_monitor, 1);
    m_level = new QSlider(Qt::Vertical, bottom);
    m_level->setObjectName(QStringLiteral("sourceLevel"));
    // Whole decibels; gains from the mixer are rounded to fit in loadForm and showChannelGain.
    m_level->setRange(-60, 6);
    m_level->setToolTip(::tr("Level of this source"));
    bottomRow->addWidget(m_level);
    main->addWidget(bottom, 2);
    outer->addLayout(main, 1);

    addSection(buildSourceForm(), ::tr("General"));
    addSection(buildPositionPage(), ::tr("Position"));
    // An empty widget that takes up page number 2. Without it the next section added would land on
    // the frame index of Layers.
    addSection(new QWidget(this), ::tr("Layers"));

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        // The comparison with the current row ends the round trip between bar and list: the list's
        // signal calls syncPages, which sets the bar again under a signal blocker.
        if (i >= 0 && i < m_pageList->count() && i != m_pageList->currentRow())
            m_pageList->setCurrentRow(i);
    });
    connect(m_pageList, &QListWidget::currentRowChanged, this, [this] { syncPages(); });
    connect(m_layers, &QListWidget::currentRowChanged, this, [this](int row) {
        // rebuildLayers and loadForm also move the current row. Without the flag, filling the list
        // would count as a choice and emit sourceSelected.
        if (!m_filling && row >= 0)
            userSelected(row);
    });
    // QComboBox::activated comes from the user and not from setCurrentIndex, so no check of
    // m_filling is needed here.
    connect(m_picker, &QComboBox::activated, this, [this](int row) { userSelected(row); });
    connect(m_layers, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // itemChanged is raised for text, tooltip and tick alike, including those the window sets
        // itself while it fills the list.
        if (!m_filling)
            layerItemChanged(m_layers->row(item));
    });
    connect(m_layers->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int, const QModelIndex &, int destination) {
                layerMoved(first, destination);
            });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_currentIndex >= 0)
            emit deleteRequested(m_currentIndex);
    });
    connect(m_level, &QSlider::valueChanged, this, [this](int value) {
        // loadForm and showChannelGain move the slider to show the mixer's gain; sending that back
        // as a new volume would replace the mixer's exact gain by the rounded one.
        if (!m_filling && m_currentIndex >= 0)
            emit volumeChanged(audioKey(), value);
    });

    m_pageList->setCurrentRow(General);
    // setCurrentRow emits nothing when the row does not change, so the pages are synchronised
    // explicitly as well.
    syncPages();
    loadForm();
}

SourcesWindow::~SourcesWindow() = default;

void SourcesWindow::refreshCameraHint()
{
    m_cameraHint->setText(cameraHintText(m_database, m_camera->currentData().toString()));
}

// Serves both the Camera model button, which passes two empty strings, and a caller that wants a
// picture. With a picture file, the hint is also written next to it: "a.png" gives "a.png.txt".
// The hint has to be refreshed first, since the file takes its text from the label. If the text
// file cannot be opened, it is skipped silently.
void SourcesWindow::cameraModelShot(const QString &search, const QString &pictureFile)
{
    chooseCameraModel(this, m_database, m_camera->currentData().toString(), search, pictureFile);
    refreshCameraHint();
    if (pictureFile.isEmpty())
        return;
    QFile text(pictureFile + QStringLiteral(".txt"));
    if (text.open(QIODevice::WriteOnly))
        text.write(m_cameraHint->text().toUtf8());
}

QString SourcesWindow::receiverAddress(const QString &listener, const QString &host)
{
    return receiver::receiverAddress(listener, host);
}

// Has to come before addPages and before the first chromaKeyWindow call, because both hand the
// pointer held at that moment to the widgets they create. A null hub is accepted: refreshProblems
// then finds no problems and the receiver's frame age is -1.
void SourcesWindow::setHub(CaptureHub *hub)
{
    m_hub = hub;
    if (hub)
        connect(hub, &CaptureHub::captureError, this, &SourcesWindow::refreshProblems);
}

// Writes the hub's problem for a source in two places: on its layer row and under the sound track
// that carries it. It may run outside m_filling, when the hub reports an error. Setting the row's
// text then raises itemChanged, but layerItemChanged sees an unchanged tick and returns.
void SourcesWindow::refreshProblems()
{
    // For each track, the index of its source in m_sources, negative when the track is empty. The
    // list may be shorter than the labels, hence the bounds checks below.
    const QList<int> onTrack = soundTrackSlots(m_sources, kSoundTracks);
    const qsizetype n = m_sources.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Source &s = m_sources[i];
        const QString problem = m_hub ? m_hub->inputProblem(sourceCaptureId(s)) : QString();
        // The list shows the sources in reverse. With three sources, source 0 is in row 2. A row
        // that does not exist gives null and is passed over.
        if (QListWidgetItem *item = m_layers ? m_layers->item(int(n - 1 - i)) : nullptr) {
            const QString label = layerLabel(s);
            const QString kind = SourceFormSections::typeLabel(s.kind);
            const QString tip = kind.isEmpty() ? s.name : s.name + QStringLiteral(" — ") + kind;
            // The label is built anew from the source instead of being appended to the item's
            // text, so repeated calls do not pile up "(cannot open)" and the mark goes away once
            // the problem does.
            item->setText(problem.isEmpty() ? label : ::tr("%1 (cannot open)").arg(label));
            item->setToolTip(problem.isEmpty() ? tip : tip + QLatin1Char('\n') + problem);
        }
        for (int t = 0; t < m_trackProblems.size(); ++t)
            if (t < onTrack.size() && onTrack[t] == int(i))
                m_trackProblems[t]->setText(problem);
    }
    // The loop above reaches only tracks that have a source. The others are cleared here, or a
    // message would outlive the source it belonged to.
    for (int t = 0; t < m_trackProblems.size(); ++t)
        if (t >= onTrack.size() || onTrack[t] < 0)
            m_trackProblems[t]->clear();
    // An empty label would still take up a row in the audio form, so it is hidden.
    for (QLabel *label : std::as_const(m_trackProblems))
        label->setVisible(!label->text().isEmpty());
}

// Nothing is refreshed here; the functions are asked at the next loadForm or refreshSoundTracks.
// Each one may be empty and is tested before the call: then there are no scenes to choose, the
// sound inputs are just those of the system, and the level slider is left where it stands.
void SourcesWindow::setProviders(std::function<SceneChoices()> otherScenes,
                                 std::function<ChannelChoices()> soundChannels,
                                 std::function<double(const QString &)> channelGain)
{
    m_otherScenes = std::move(otherScenes);
    m_soundChannels = std::move(soundChannels);
    m_channelGain = std::move(channelGain);
}

// Choosing an entry changes nothing in this window. It emits addRequested or addPresetRequested,
// and the new source appears when setScene brings the changed list.
void SourcesWindow::buildAddMenu(QToolButton *button)
{
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("addSourceMenu"));
    for (const AddEntry &e : kAddEntries) {
        if (!e.label) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(::tr(e.label));
        if (e.kindId) {
            const QString id = QString::fromLatin1(e.kindId);
            connect(action, &QAction::triggered, this, [this, id] {
                // The number is looked up at the click, and an id unknown to SourceKinds emits
                // nothing.
                if (const SourceKindInfo *info = SourceKinds::byId(id))
                    emit addRequested(info->stored);
            });
        } else {
            const QString preset = QString::fromLatin1(e.preset);
            connect(action, &QAction::triggered, this, [this, preset] { emit addPresetRequested(preset); });
        }
    }
    button->setMenu(menu);
}

// Wraps the content in a frame and appends both to the parallel lists m_pageContents and
// m_pageFrames. The position in these lists is the page number, so the calls must follow the order
// of kPageNames with none left out.
void SourcesWindow::addSection(QWidget *content, const QString &)
{
    auto *frame = new QFrame(m_pageColumn->parentWidget());
    frame->setObjectName(QStringLiteral("sourceSection"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 8, 10, 4);
    layout->setSpacing(0);
    content->setParent(frame);
    layout->addWidget(content);
    // In front of the trailing stretch: with three frames and the stretch the count is 4, and the
    // new frame goes to position 3.
    m_pageColumn->insertWidget(m_pageColumn->count() - 1, frame);
    m_pageContents.append(content);
    m_pageFrames.append(frame);
}

// Adds pages 3 to 6. The page controls need m_hub, so setHub comes first. Until this has run,
// m_pageAddress, m_videoControls and the track boxes do not exist, which is why the rest of the
// code checks for them or loops over empty lists.
void SourcesWindow::addPages(QWidget *scenePicture)
{
    // True just once, while exactly the three pages of the constructor exist. A second call
    // returns without taking the widget it was given.
    if (m_pageContents.size() != ScenePicture)
        return;
    // Drops a window type such as dialog, so that the widget sits inside the page as a plain
    // child.
    if (scenePicture)
        scenePicture->setWindowFlags(Qt::Widget);
    // A null picture still gets an empty page, which keeps Browser, Video and Audio on their
    // numbers.
    addSection(scenePicture ? scenePicture : new QWidget(this), ::tr("Scene picture"));
    addSection(buildBrowserPage(), ::tr("Browser"));
    auto *video = new QWidget(this);
    auto *videoLayout = new QVBoxLayout(video);
    videoLayout->setContentsMargins(20, 14, 20, 10);
    m_videoControls = new VideoControls(m_hub, video);
    videoLayout->addWidget(m_videoControls);
    videoLayout->addStretch(1);
    addSection(video, ::tr("Video"));
    addSection(buildAudioPage(), ::tr("Audio"));
    // A setScene before this point had no track boxes to fill, so they are filled now.
    refreshSoundTracks();
    syncPages();
    // Decides again whether Browser and Video are offered. Before their frames existed,
    // isPageOffered refused them whatever the kind of source.
    updateFormForKind();
}

// Three things must hold: the frame has been built, the page is not Layers, and its list entry is
// not hidden. Browser to Audio are therefore refused until addPages has run, even though their
// entries exist from the start.
bool SourcesWindow::isPageOffered(int page) const
{
    return page >= 0 && page < m_pageContents.size() && page != Layers && !m_pageList->item(page)->isHidden();
}

// Falls back to General when no row is current or the current one is not offered, so callers can
// use the result as an index into the frames.
int SourcesWindow::currentPage() const
{
    const int row = m_pageList->currentRow();
    return isPageOffered(row) ? row : General;
}

void SourcesWindow::showPage(int page)
{
    m_pageList->setCurrentRow(isPageOffered(page) ? page : General);
    // Needed when the page was already the current one: the list then sends no signal, and the
    // scroll position would not go back to the top.
    syncPages();
    showToolWindow(this);
}

QPixmap SourcesWindow::grabPage(int page)
{
    m_pageList->setCurrentRow(isPageOffered(page) ? page : General);
    syncPages();
    // Geometry changes normally wait for the event loop. Activating the layout applies them now,
    // so the picture shows the page just chosen.
    if (QLayout *l = layout())
        l->activate();
    return grab();
}

// Brings the tabs, the frames and the page list's height in line with the list's current row and
// hidden items. Whoever changes either of those must end up here; setPageOffered, showPage,
// grabPage and addPages call it directly.
void SourcesWindow::syncPages()
{
    const int shown = currentPage();
    // Hiding the current tab moves the bar to another one: not a choice.
    const QSignalBlocker block(m_tabs);
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabVisible(i, isPageOffered(i));
    // The setting ends as it began. Switching it off and on makes the bar lay out its tabs again
    // after their visibility has changed.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setUsesScrollButtons(true);
    // Counts the frames, not the tabs, because before addPages there are fewer frames than tabs.
    for (int i = 0; i < m_pageFrames.size(); ++i)
        m_pageFrames[i]->setVisible(i == shown);
    m_tabs->setCurrentIndex(shown);
    int visible = 0;
    for (int i = 0; i < m_pageList->count(); ++i)
        visible += m_pageList->item(i)->isHidden() ? 0 : 1;
    // With five entries visible this is 5 × 44 = 220 pixels plus the frame on both sides.
    m_pageList->setFixedHeight(visible * kPageEntryHeight + 2 * m_pageList->frameWidth());
    m_scroll->verticalScrollBar()->setValue(0);
}

// Shows or hides a page as the kind of source demands. When the page being looked at is withdrawn,
// the window goes to General instead of staying on a page without a tab.
void SourcesWindow::setPageOffered(int page, bool offered)
{
    if (page >= m_pageList->count())
        return;
    const bool wasCurrent = m_pageList->currentRow() == page;
    m_pageList->item(page)->setHidden(!offered);
    // The second test also catches a current row that is refused for another reason, for instance
    // because its frame has not been built.
    if (!offered && (wasCurrent || !isPageOffered(m_pageList->currentRow())))
        m_pageList->setCurrentRow(General);
    syncPages();
}

// ---------------------------------------------------------------- layers

int SourcesWindow::rowToIndex(int row) const
{
    // Row 0 is the front layer and the last source. With three sources, row 0 gives index 2 and
    // row 2 gives index 0; row 3 or -1 gives -1.
    const int n = int(m_sources.size());
    const int index = n - 1 - row;
    return row >= 0 && index >= 0 && index < n ? index : -1;
}

// The inverse of rowToIndex. An index outside the list gives -1, which the list and the picker
// take as no selection.
int SourcesWindow::indexToRow(int index) const
{
    const int n = int(m_sources.size());
    return index >= 0 && index < n ? n - 1 - index : -1;
}

// A source that still has a default name is shown by its kind, which says more. The names are
// compared in English, Russian and Armenian besides the current language, so a default name is
// recognised after a change of the interface language. Spaces around the name are ignored in the
// comparison, but a name of the user's own is returned as it is.
QString SourcesWindow::layerLabel(const Source &source)
{
    const QString trimmed = source.name.trimmed();
    static const QStringList defaults = {QStringLiteral("New source"), QStringLiteral("Source"),
                                         QStringLiteral("Новый источник"), QStringLiteral("Նոր աղբյուր")};
    const bool isDefault = trimmed.isEmpty() || defaults.contains(trimmed) || trimmed == ::tr("New source");
    if (!isDefault)
        return source.name;
    const QString kind = SourceFormSections::typeLabel(source.kind);
    // A kind without a label leaves the stored name, which may be empty.
    return kind.isEmpty() ? source.name : kind;
}

// Clearing the lists loses their current row, so loadForm has to follow to select the layer again,
// as setScene does.
void SourcesWindow::rebuildLayers()
{
    // The earlier value is put back at the end rather than false, so that a call from inside
    // another fill does not lift the guard too soon.
    const bool was = m_filling;
    m_filling = true;
    m_picker->clear();
    m_layers->clear();
    // Runs backwards so that the last source, the front layer, becomes row 0 in both the picker
    // and the list.
    for (qsizetype i = m_sources.size() - 1; i >= 0; --i) {
        const Source &s = m_sources[i];
        const QString label = layerLabel(s);
        m_picker->addItem(label);
        auto *item = new QListWidgetItem(label, m_layers);
        const QString kind = SourceFormSections::typeLabel(s.kind);
        item->setToolTip(kind.isEmpty() ? s.name : s.name + QStringLiteral(" — ") + kind);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(s.visible ? Qt::Checked : Qt::Unchecked);
    }
    // Adds the "(cannot open)" marks to the fresh rows, still under the guard, so the changed
    // texts are not taken for edits.
    refreshProblems();
    m_filling = was;
}

// Takes over a scene without emitting sourceSelected or sourceChanged, so the main window can call
// it in answer to this window's own signals. An index of -1 means keep the selection: if source 2
// was selected and four remain, it stays 2; if two remain, the last one, 1, is taken. Any other
// index outside the list also selects the last source, and an empty scene selects none.
void SourcesWindow::setScene(const QString &name, const QList<Source> &sources, int index)
{
    // Read before anything is rebuilt, because the selection is decided against the new number of
    // sources further down.
    const int kept = m_currentIndex;
    m_name = name;
    m_sources = sources;
    // With no scene there is no name to give after the dash.
    setWindowTitle(name.isEmpty() ? QCoreApplication::translate("SourcesWindow", "Sources")
                                  : QCoreApplication::translate("SourcesWindow", "Sources - %1").arg(name));
    rebuildLayers();
    refreshSoundTracks();
    const int n = int(sources.size());
    if (n == 0)
        m_currentIndex = -1;
    else if (index == -1 && kept >= 0 && kept < n)
        m_currentIndex = kept;
    else
        m_currentIndex = index >= 0 && index < n ? index : n - 1;
    loadForm();
}

// For a selection made elsewhere: it loads the form but does not emit sourceSelected, unlike
// userSelected, so the two sides do not answer each other. An index out of range clears the
// selection.
void SourcesWindow::selectLayer(int index)
{
    m_currentIndex = index >= 0 && index < m_sources.size() ? index : -1;
    loadForm();
}

// The list and the picker both end here. loadForm moves the other of the two to the same row
// before the signal goes out.
void SourcesWindow::userSelected(int row)
{
    m_currentIndex = rowToIndex(row);
    loadForm();
    emit sourceSelected(m_currentIndex);
}

void SourcesWindow::layerItemChanged(int row)
{
    const int index = rowToIndex(row);
    if (index < 0)
        return;
    const bool ticked = m_layers->item(row)->checkState() == Qt::Checked;
    // An item also reports changed text and tooltips. Comparing the tick with the stored value
    // lets through just a real change of visibility.
    if (m_sources[index].visible == ticked)
        return;
    m_sources[index].visible = ticked;
    // The General page has its own "Show in the scene" box, which has to follow the tick in the
    // list.
    if (index == m_currentIndex)
        loadForm();
    emit sourceChanged(index, m_sources[index]);
}

// Turns a dragged row into a source index and an offset. With four sources, dragging row 0 below
// row 2 gives first 0 and destination 3, so the row ends at 2; from is 3, to is 1, and
// moveRequested(3, -2) is sent. m_sources is not reordered here: until setScene answers, the rows
// are ahead of it.
void SourcesWindow::layerMoved(int first, int destination)
{
    if (m_filling)
        return;
    const int n = int(m_sources.size());
    const int from = n - 1 - first;
    // The model counts the destination before the row is taken out, so a move downwards ends one
    // row higher than the number says.
    const int now = destination > first ? destination - 1 : destination;
    const int to = n - 1 - now;
    if (from == to || from < 0 || from >= n)
        return;
    // After the drop has finished: the main window's answer rebuilds the list.
    QTimer::singleShot(0, this, [this, from, to] { emit moveRequested(from, to - from); });
}

// Follows a rectangle changed outside the form. No sourceChanged is emitted, since the caller
// already knows the rectangle.
void SourcesWindow::setSourceRect(int index, const QRectF &rect)
{
    if (index < 0 || index >= m_sources.size())
        return;
    m_sources[index].rect = rect;
    if (index != m_currentIndex)
        return;
    const bool was = m_filling;
    // The four boxes report setValue as a change. Without the guard, the first one would run
    // applyForm with the other three still holding the old rectangle.
    m_filling = true;
    m_left->setValue(rect.x() * kPercent);
    m_top->setValue(rect.y() * kPercent);
    m_width->setValue(rect.width() * kPercent);
    m_height->setValue(rect.height() * kPercent);
    m_filling = was;
}

void SourcesWindow::setSourcePath(int index, const QString &path)
{
    if (index < 0 || index >= m_sources.size())
        return;
    m_sources[index].path = path;
    // The rows have to be reconsidered because the button that resets the places depends on the
    // path.
    if (index == m_currentIndex)
        updateFormForKind();
}

// Levels come with a channel key; those of other channels are dropped, so the meter shows the
// selected source alone.
void SourcesWindow::showChannelLevel(const QString &key, float left, float right)
{
    if (!key.isEmpty() && key == audioKey())
        m_monitor->setLevels(left, right);
}

void SourcesWindow::showChannelGain(const QString &key, double db)
{
    if (key.isEmpty() || key != audioKey())
        return;
    const bool was = m_filling;
    m_filling = true;
    // Rounded to whole decibels, so -12.4 is shown as -12; the slider itself limits the value to
    // its range of -60 to 6.
    m_level->setValue(int(std::lround(db)));
    m_filling = was;
}

QString SourcesWindow::audioKey() const
{
    if (m_currentIndex < 0)
        return {};
    const Source &s = m_sources[m_currentIndex];
    // Web pages share one mixer channel, so two page sources have the same key here. Other sources
    // use their capture id. The key is empty without a selection, and the level functions above
    // ignore an empty key.
    if (s.kind == int(SourceKind::WebPage))
        return QStringLiteral("pagesound");
    return sourceCaptureId(s);
}

// ---------------------------------------------------------------- pages

QList<QPair<const char *, QRectF>> SourcesWindow::placements()
{
    // Rectangles as fractions of the scene: {0.25, 0.25, 0.5, 0.5} is half the width and height, a
    // quarter in from the left and top. The position in the list is the argument of place and the
    // number in the button's object name.
    return {
        {QT_TRANSLATE_NOOP("SourcesWindow", "Full screen"), {0, 0, 1, 1}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Center"), {0.25, 0.25, 0.5, 0.5}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Lower third"), {0.05, 0.75, 0.9, 0.18}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Top left"), {0.02, 0.03, 0.3, 0.3}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Top right"), {0.68, 0.03, 0.3, 0.3}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Picture in picture"), {0.66, 0.64, 0.32, 0.32}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Bottom left"), {0.02, 0.67, 0.3, 0.3}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Bottom right"), {0.68, 0.67, 0.3, 0.3}},
        {QT_TRANSLATE_NOOP("SourcesWindow", "Left half"), {0, 0, 0.5, 1}},
    };
}

// Goes through the form's boxes instead of the source, so that the form and the source cannot
// differ. The boxes are filled under the guard and applied once, which gives one sourceChanged
// with the finished rectangle, not four with half-moved ones.
void SourcesWindow::place(int placement)
{
    const auto all = placements();
    if (m_currentIndex < 0 || placement < 0 || placement >= all.size())
        return;
    const QRectF r = all[placement].second;
    m_filling = true;
    m_left->setValue(r.x() * kPercent);
    m_top->setValue(r.y() * kPercent);
    m_width->setValue(r.width() * kPercent);
    m_height->setValue(r.height() * kPercent);
    // Has to be cleared before applyForm, which returns at once while the flag is set.
    m_filling = false;
    applyForm();
}

QWidget *SourcesWindow::buildPositionPage()
{
    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(20, 14, 20, 10);
    row->setSpacing(28);
    auto *formBox = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_left = percentBox(page, "positionLeft");
    m_top = percentBox(page, "positionTop");
    m_width = percentBox(page, "positionWidth");
    m_height = percentBox(page, "positionHeight");
    form->addRow(::tr("Left"), m_left);
    form->addRow(::tr("Top"), m_top);
    form->addRow(::tr("Width"), m_width);
    form->addRow(::tr("Height"), m_height);
    // valueChanged is raised by setValue as well as by typing, so code that fills these boxes must
    // set m_filling first.
    for (QDoubleSpinBox *box : {m_left, m_top, m_width, m_height})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { applyForm(); });
    formBox->addLayout(form);
    auto *hint =
        new QLabel(::tr("Or drag the source on the picture below: the corners change its size, Shift frees its "
                        "shape, the arrow keys nudge it."),
                   page);
    hint->setWordWrap(true);
    hint->setStyleSheet(mutedStyle());
    formBox->addWidget(hint);
    formBox->addStretch(1);
    row->addLayout(formBox, 2);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    const auto all = placements();
    for (int i = 0; i < all.size(); ++i) {
        auto *button = new QPushButton(::tr(all[i].first), page);
        button->setObjectName(QStringLiteral("placement%1").arg(i));
        button->setFixedHeight(kButtonHeight);
        button->setAutoDefault(false);
        // Three to a row: button 5 goes to row 1, column 2.
        grid->addWidget(button, i / 3, i % 3);
        connect(button, &QPushButton::clicked, this, [this, i] { place(i); });
    }
    // Row 3 lies below the nine buttons and takes the spare height, which keeps them together at
    // the top.
    grid->setRowStretch(3, 1);
    row->addLayout(grid, 3);
    return page;
}

QWidget *SourcesWindow::buildBrowserPage()
{
    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(20, 14, 20, 10);
    row->setSpacing(28);
    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(7);
    m_pageAddress = new QLineEdit(page);
    m_pageAddress->setObjectName(QStringLiteral("pageAddress"));
    m_pageAddress->setPlaceholderText(QStringLiteral("https://graphics.example.com/lower-third.html"));
    // Applied when the field is left or Enter is pressed, so a half-typed address is not sent out
    // as the page to open.
    connect(m_pageAddress, &QLineEdit::editingFinished, this, [this] { applyForm(); });
    form->addRow(::tr("Address"), m_pageAddress);
    m_transparent = new QCheckBox(::tr("Transparent background"), page);
    m_transparent->setObjectName(QStringLiteral("pageTransparent"));
    m_transparent->setToolTip(
        ::tr("For web graphics such as lower thirds: a page without its own background shows the scene behind it."));
    connect(m_transparent, &QCheckBox::toggled, this, [this] { applyForm(); });
    form->addRow(QString(), m_transparent);
    left->addLayout(form);
    auto *note =
        new QLabel(::tr("The page stays as you set it up. Its sound is on the Browser channel of the mixer."), page);
    note->setWordWrap(true);
    note->setStyleSheet(mutedStyle());
    left->addWidget(note);
    left->addStretch(1);
    row->addLayout(left, 3);

    auto *gridBox = new QVBoxLayout;
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    auto button = [page](const char *text) {
        auto *b = new QPushButton(::tr(text), page);
        b->setFixedHeight(kButtonHeight);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *control = button(QT_TRANSLATE_NOOP("SourcesWindow", "Control page"));
    QPushButton *reload = button(QT_TRANSLATE_NOOP("SourcesWindow", "Reload"));
    QPushButton *back = button(QT_TRANSLATE_NOOP("SourcesWindow", "Back to this address"));
    QPushButton *eq = button(QT_TRANSLATE_NOOP("SourcesWindow", "Equalizer"));
    QPushButton *console = button(QT_TRANSLATE_NOOP("SourcesWindow", "Audio Console"));
    grid->addWidget(control, 0, 0, 1, 2);
    grid->addWidget(reload, 1, 0);
    grid->addWidget(back, 1, 1);
    grid->addWidget(eq, 2, 0);
    grid->addWidget(console, 2, 1);
    gridBox->addLayout(grid);
    gridBox->addStretch(1);
    row->addLayout(gridBox, 2);
    connect(control, &QPushButton::clicked, this, [this] {
        if (m_currentIndex < 0)
            return;
        const QString key = sourceCaptureId(m_sources[m_currentIndex]);
        // A source without a capture id has no page to control, so nothing is requested.
        if (!key.isEmpty())
            emit browserControlRequested(key, m_sources[m_currentIndex].name);
    });
    connect(reload, &QPushButton::clicked, this, [this] {
        if (m_currentIndex >= 0)
            emit browserReloadRequested(sourceCaptureId(m_sources[m_currentIndex]));
    });
    connect(back, &QPushButton::clicked, this, [this] {
        // Sends the stored address along, which is where the page returns to after the user has
        // followed links away from it.
        if (m_currentIndex >= 0)
            emit browserResetRequested(sourceCaptureId(m_sources[m_currentIndex]), m_sources[m_currentIndex].path);
    });
    // Uses the same fixed key as audioKey gives for web pages, so this needs no selected source.
    connect(eq, &QPushButton::clicked, this,
            [this] { emit equalizerRequested(QStringLiteral("pagesound"), ::tr("Browser")); });
    connect(console, &QPushButton::clicked, this, [this] { emit consoleRequested(QStringLiteral("pagesound")); });
    return page;
}

// ---------------------------------------------------------------- sound tracks

QWidget *SourcesWindow::buildAudioPage()
{
    // Builds one chooser and one problem label for each track. The position in m_trackBoxes and
    // m_trackProblems is the track number from 0, while the label and the object names count from
    // 1.
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    form->setContentsMargins(20, 14, 20, 10);
    form->setVerticalSpacing(8);
    auto *note = new QLabel(::tr("What is chosen here goes on air only while this scene is on air. A microphone chosen "
                                 "in any scene is heard only in the scenes that have it."),
                            page);
    note->setWordWrap(true);
    note->setStyleSheet(mutedStyle());
    form->addRow(note);
    for (int t = 0; t < kSoundTracks; ++t) {
        auto *box = new QComboBox(page);
        box->setObjectName(QStringLiteral("audioTrack%1").arg(t + 1));
        box->setMinimumWidth(320);
        form->addRow(::tr("Track %1").arg(t + 1), box);
        // activated reports the user's choice and not the refilling in refreshSoundTracks, so
        // showing a scene does not choose its sound again.
        connect(box, &QComboBox::activated, this, [this, t](int entry) { soundTrackChosen(t, entry); });
        m_trackBoxes.append(box);
        auto *problem = new QLabel(page);
        problem->setObjectName(QStringLiteral("audioTrackProblem%1").arg(t + 1));
        problem->setWordWrap(true);
        problem->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::red.name()));
        problem->hide();
        form->addRow(QString(), problem);
        m_trackProblems.append(problem);
    }
    return page;
}

SourcesWindow::ChannelChoices SourcesWindow::soundInputs() const
{
    // The studio's own channels come first and keep their names. A system device with the same id
    // is left out, so an input the user has named does not show up twice; a device without an id
    // is left out as well, since it could not be stored.
    ChannelChoices inputs = m_soundChannels ? m_soundChannels() : ChannelChoices();
    // The sound server's own inputs follow the studio's, each once.
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        const QString id = QString::fromUtf8(device.id());
        const bool listed = std::any_of(inputs.cbegin(), inputs.cend(), [&id](const auto &i) { return i.first == id; });
        if (!listed && !id.isEmpty())
            inputs.append({id, device.description()});
    }
    return inputs;
}

// Refills the boxes from m_sources. The data of an entry tells soundTrackChosen what it means:
// empty for no sound, "mic:" plus the input's id, "file:" plus the path, or "pickfile" to ask for
// a file. The prefixes must stay the same in both functions.
void SourcesWindow::refreshSoundTracks()
{
    const QList<int> onTrack = soundTrackSlots(m_sources, kSoundTracks);
    const ChannelChoices inputs = soundInputs();
    for (int t = 0; t < m_trackBoxes.size(); ++t) {
        QComboBox *box = m_trackBoxes[t];
        // Clearing and filling moves the current index several times; none of that is a choice.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(::tr("Empty"), QString());
        for (const auto &input : inputs)
            box->addItem(input.second, QString(QStringLiteral("mic:") + input.first));
        // Null for an empty track. It points into m_sources, which does not change during the
        // loop.
        const Source *on = t < onTrack.size() && onTrack[t] >= 0 ? &m_sources[onTrack[t]] : nullptr;
        const bool file = on && on->kind == int(SourceKind::SoundFile);
        if (file)
            box->addItem(::tr("File: %1").arg(QFileInfo(on->path).fileName()),
                         QString(QStringLiteral("file:") + on->path));
        box->addItem(::tr("Sound file..."), QStringLiteral("pickfile"));
        if (!on) {
            box->setCurrentIndex(0);
            continue;
        }
        const QString data = (file ? QStringLiteral("file:") : QStringLiteral("mic:")) + on->path;
        int at = box->findData(data);
        if (at < 0) { // an input no longer offered keeps its place under its own name
            // Placed directly after "Empty". For a microphone the path holds the input's id, so
            // the stored choice survives while the device is unplugged.
            box->insertItem(1, on->name, data);
            at = 1;
        }
        box->setCurrentIndex(at);
    }
}

// Acts on the data of the chosen entry, as laid down in refreshSoundTracks. The "file:" entry
// matches no branch, because it stands for the file the track already has. Nothing is stored here;
// the choice goes out with sceneAudioChosen.
void SourcesWindow::soundTrackChosen(int track, int entry)
{
    if (track < 0 || track >= m_trackBoxes.size())
        return;
    QComboBox *box = m_trackBoxes[track];
    const QString data = box->itemData(entry).toString();
    if (data.startsWith(QLatin1String("mic:"))) {
        // mid(4) cuts off "mic:", so the id goes out alone: "mic:abc" becomes "abc".
        emit sceneAudioChosen(track, int(SourceKind::SceneMicrophone), data.mid(4), box->itemText(entry));
    } else if (data == QLatin1String("pickfile")) {
        // A chooser function, when set, is asked in place of the system's file dialog.
        const QString file = m_pickSoundFile ? m_pickSoundFile()
                                             : QFileDialog::getOpenFileName(this, ::tr("Choose file"), QString(),
                                                                            ::tr("Sound files (*.mp3 *.wav *.m4a *.aac "
                                                                                 "*.flac *.ogg *.wma)"));
        if (file.isEmpty()) {
            // The box already shows "Sound file..." at this point. Refilling it puts the track's
            // real sound back after a cancelled dialog.
            refreshSoundTracks();
            return;
        }
        // The scene keeps its own copy, so moving or deleting the file later does not silence it.
        const QString kept = m_database ? m_database->importMedia(file) : file;
        // The display name comes from the file the user picked, not from the copy, whose name may
        // differ.
        emit sceneAudioChosen(track, int(SourceKind::SoundFile), kept, QFileInfo(file).completeBaseName());
    } else if (data.isEmpty()) {
        // Choosing "Empty" sends an empty path and name for the track.
        emit sceneAudioChosen(track, int(SourceKind::SoundFile), QString(), QString());
    }
}

// ---------------------------------------------------------------- form

QWidget *SourcesWindow::buildSourceForm()
{
    // Builds the fields for all kinds of source at once. A row registered in m_rowFields is shown
    // or hidden by updateFormForKind according to the kind; the address, receiver and reset rows
    // stay out of that table because they depend on more than the kind. The signals are connected
    // at the end, after the ranges and entries have been set.
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("sourceForm"));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(20, 14, 20, 10);
    row->setSpacing(28);
    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setVerticalSpacing(7);
    row->addLayout(m_form, 3);

    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // Puts several widgets into one form field. Text fields and combo boxes take the spare width,
    // buttons keep their own. The container is what the form layout knows as the field, so it is
    // the container that must be registered for hiding.
    auto rowOf = [page](std::initializer_list<QWidget *> widgets) {
        auto *w = new QWidget(page);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget *x : widgets) {
            x->setParent(w);
            l->addWidget(x, qobject_cast<QLineEdit *>(x) || qobject_cast<QComboBox *>(x) ? 1 : 0);
        }
        return w;
    };
    auto plainButton = [page](const QString &text) {
        auto *b = new QPushButton(text, page);
        b->setAutoDefault(false);
        return b;
    };
    // Adds a form row and notes its field under the given flag. Several rows may share a flag,
    // such as the camera and its hint, and then appear and disappear together.
    auto addRow = [this](FormRow kind, const QString &label, QWidget *field) {
        m_form->addRow(label, field);
        m_rowFields[kind].append(field);
    };

    m_nameEdit = static_cast<QLineEdit *>(named(new QLineEdit(page), "sourceName"));
    m_form->addRow(::tr("Name"), m_nameEdit);
    m_type = static_cast<QComboBox *>(named(new QComboBox(page), "sourceType"));
    // The stored kind number goes along as data. loadForm looks for it with findData and typeKind
    // reads it back, so the order of the entries carries no meaning.
    for (const SourceFormSection &s : SourceFormSections::entries())
        m_type->addItem(::tr(s.typeLabel), s.stored());
    m_form->addRow(::tr("Type"), m_type);

    m_text = static_cast<QLineEdit *>(named(new QLineEdit(page), "sourceText"));
    addRow(FormRow::Text, ::tr("Text"), m_text);
    m_textSize = static_cast<QDoubleSpinBox *>(named(new QDoubleSpinBox(page), "textSize"));
    m_textSize->setRange(SourceFormSections::kMinTextSize, SourceFormSections::kMaxTextSize);
    m_textSize->setSuffix(QStringLiteral(" %"));
    addRow(FormRow::TextSize, ::tr("Text size"), m_textSize);
    m_colorButton = static_cast<QPushButton *>(named(plainButton(QString()), "sourceColor"));
    addRow(FormRow::Color, ::tr("Color"), m_colorButton);

    m_file = static_cast<QLineEdit *>(named(new QLineEdit(page), "sourceFile"));
    QPushButton *browseFile = plainButton(::tr("Browse..."));
    addRow(FormRow::File, ::tr("File"), rowOf({m_file, browseFile}));
    m_address = static_cast<QLineEdit *>(named(new QLineEdit(page), "sourceAddress"));
    m_address->setPlaceholderText(QStringLiteral("rtsp://192.168.1.50:554/stream1"));
    QPushButton *sdp = static_cast<QPushButton *>(named(plainButton(::tr("ST 2110 / AES67 (SDP)...")), "sdpFile"));
    sdp->setToolTip(
        ::tr("Receive an SMPTE ST 2110 or AES67 stream: choose the SDP file of the sender. nmos:1 to nmos:8 "
             "in Address take the stream an NMOS controller connects to this studio's receiver."));
    m_addressRow = rowOf({m_address, sdp});
    m_form->addRow(::tr("Address"), m_addressRow);
    m_receiver = new ReceiverForm(page);
    m_form->addRow(::tr("Receive"), m_receiver);
    m_form->setRowVisible(m_receiver, false);
    // The address field remains the one place the address is read from, even while its row is
    // hidden. setText does not raise editingFinished, so applyForm is called here.
    connect(m_receiver, &ReceiverForm::addressChanged, this, [this](const QString &address) {
        if (m_filling)
            return;
        m_address->setText(address);
        applyForm();
    });
    // -1 stands for no frame age, either without a hub or without a selected source.
    m_receiver->lastFrameAge = [this]() -> qint64 {
        return m_hub && m_currentIndex >= 0 ? m_hub->msSinceLastFrame(sourceCaptureId(m_sources[m_currentIndex])) : -1;
    };
    // Gives the form the ports other receivers listen on. The current source is left out in both
    // ways, by its id or by removing it from a copy of the scene; otherwise its own port would be
    // reported as taken.
    m_receiver->takenPorts = [this] {
        const qint64 own = m_currentIndex >= 0 ? m_sources[m_currentIndex].id : 0;
        if (m_receiverPorts)
            return m_receiverPorts(own);
        Scene scene; // without the studio's scenes, this scene's receivers
        scene.sources = m_sources;
        if (m_currentIndex >= 0)
            scene.sources.removeAt(m_currentIndex);
        return receiver::listenerPorts({scene});
    };

    m_resetPlaces = static_cast<QPushButton *>(named(plainButton(::tr("Put all back in the grid")), "resetPlaces"));
    m_resetPlaces->setToolTip(::tr("Scenes moved by hand in Preview go back to their places in the grid."));
    m_form->addRow(QString(), m_resetPlaces);
    m_scenes = static_cast<QListWidget *>(named(new QListWidget(page), "sourceScenes"));
    m_scenes->setMaximumHeight(130);
    m_scenes->setDragDropMode(QAbstractItemView::InternalMove);
    m_scenes->setDefaultDropAction(Qt::MoveAction);
    m_scenes->setToolTip(
        ::tr("The scenes shown here, with all their sources. Tick one, or several for a Multi-Scene: 2 "
             "side by side, up to 4 in a 2 x 2 grid, up to 9 in a 3 x 3 grid. Drag a scene up or down "
             "to move it in the grid. Change a scene and it changes here too."));
    addRow(FormRow::Scenes, ::tr("Scenes"), m_scenes);

    m_camera = static_cast<QComboBox *>(named(new QComboBox(page), "sourceCamera"));
    keepNamesShort(m_camera);
    auto *cameraModel = static_cast<QPushButton *>(
        named(plainButton(QStringLiteral("\u24d8  ") + ::tr("Camera model")), "cameraModel"));
    cameraModel->setToolTip(::tr("Choose this camera's model to see how its picture reaches the studio"));
    addRow(FormRow::Camera, ::tr("Camera"), rowOf({m_camera, cameraModel}));
    m_cameraHint = static_cast<QLabel *>(named(new FormNote(page), "cameraHint"));
    m_cameraHint->setTextFormat(Qt::RichText);
    addRow(FormRow::Camera, QString(), m_cameraHint);
    connect(cameraModel, &QPushButton::clicked, this, [this] { cameraModelShot({}, {}); });
    connect(m_camera, &QComboBox::activated, this, &SourcesWindow::refreshCameraHint);
    m_display = static_cast<QComboBox *>(named(new QComboBox(page), "sourceDisplay"));
    addRow(FormRow::Display, ::tr("Display"), m_display);
    m_window = static_cast<QComboBox *>(named(new QComboBox(page), "sourceWindow"));
    m_window->setMinimumContentsLength(24);
    // Window titles can be very long. The width follows the minimum length set above, not the
    // longest title, so the form keeps its shape.
    m_window->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QPushButton *refresh = plainButton(::tr("Refresh"));
    addRow(FormRow::Window, ::tr("Window"), rowOf({m_window, refresh}));
    m_windowNote = new FormNote(page);
    m_windowNote->setObjectName(QStringLiteral("windowNote"));
    m_windowNote->setStyleSheet(mutedStyle());
    // Registered with the Window rows, but updateFormForKind narrows this further and shows the
    // note only when it has text.
    m_form->addRow(QString(), m_windowNote);
    m_rowFields[FormRow::Window].append(m_windowNote);

    m_folder = static_cast<QLineEdit *>(named(new QLineEdit(page), "sourceFolder"));
    QPushButton *browseFolder = plainButton(::tr("Browse..."));
    addRow(FormRow::Folder, ::tr("Folder"), rowOf({m_folder, browseFolder}));
    m_seconds = static_cast<QDoubleSpinBox *>(named(new QDoubleSpinBox(page), "slideSeconds"));
    // The lowest value, 0, is the one for which the spin box shows "By hand" instead of a number.
    m_seconds->setRange(0, 600);
    m_seconds->setDecimals(1);
    m_seconds->setSuffix(::tr(" s"));
    m_seconds->setSpecialValueText(::tr("By hand"));
    m_seconds->setToolTip(::tr("How long each picture stays. At 0, the pictures move only with Previous and Next."));
    m_form->addRow(::tr("Each picture"), m_seconds);
    m_rowFields[FormRow::Folder].append(m_seconds);
    QPushButton *previous = plainButton(::tr("Previous"));
    QPushButton *next = plainButton(::tr("Next"));
    m_slideStatus = new QLabel(page);
    m_slideStatus->setObjectName(QStringLiteral("slideStatus"));
    m_slideStatus->setStyleSheet(mutedStyle());
    QWidget *steps = rowOf({previous, next, m_slideStatus});
    m_form->addRow(QString(), steps);
    m_rowFields[FormRow::Folder].append(steps);

    m_settings = static_cast<QPushButton *>(named(plainButton(QString()), "sourceSettings"));
    m_form->addRow(QString(), m_settings);
    m_rowFields[FormRow::Settings].append(m_settings);

    m_design = static_cast<QComboBox *>(named(new QComboBox(page), "titleDesign"));
    // Designs are numbered from 1 for the user and from 0 in the data: the first entry reads "1.
    // ..." and carries 0.
    for (int i = 0; i < TitleLook::kStyleCount; ++i)
        m_design->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(::tr(qPrintable(titleStyleName(i)))), i);
    addRow(FormRow::Design, ::tr("Design"), m_design);
    m_person = static_cast<QLineEdit *>(named(new QLineEdit(page), "sourcePerson"));
    m_person->setPlaceholderText(::tr("Name Surname"));
    m_title = static_cast<QLineEdit *>(named(new QLineEdit(page), "sourceTitleLine"));
    m_title->setPlaceholderText(::tr("Title or position"));
    addRow(FormRow::Person, ::tr("Person"), m_person);
    addRow(FormRow::Person, ::tr("Title"), m_title);
    m_tag = static_cast<QLineEdit *>(named(new QLineEdit(page), "titleTag"));
    m_tag->setPlaceholderText(::tr("For example LIVE; empty for none"));
    addRow(FormRow::Design, ::tr("Tag"), m_tag);

    m_subtitleDesign = static_cast<QComboBox *>(named(new QComboBox(page), "subtitleDesign"));
    // These names are translated in the context of SubtitlesPanel, not in this window's own.
    for (int i = 0; i < SubtitleLook::kDesigns; ++i)
        m_subtitleDesign->addItem(QCoreApplication::translate("SubtitlesPanel", subtitleLookName(i).toLatin1().constData()), i);
    addRow(FormRow::SubtitleDesign, ::tr("Subtitle design"), m_subtitleDesign);
    auto *subtitleNote = new QLabel(::tr("Shows the line chosen on the Subtitles page"), page);
    subtitleNote->setStyleSheet(mutedStyle());
    QPushButton *subtitles = plainButton(::tr("Subtitles..."));
    QWidget *subtitleRow = rowOf({subtitleNote, subtitles});
    m_form->addRow(QString(), subtitleRow);
    m_rowFields[FormRow::SubtitleDesign].append(subtitleRow);

    m_keyOn = static_cast<QCheckBox *>(named(new QCheckBox(::tr("Take out the colour"), page), "keyOn"));
    m_keyOn->setToolTip(
        ::tr("Green or blue screen: that colour becomes see-through, and what lies under this source in "
             "the scene shows instead."));
    m_keySwatch = static_cast<QPushButton *>(named(plainButton(QString()), "keySwatch"));
    m_keySwatch->setFixedWidth(90);
    m_tolerance = static_cast<QSpinBox *>(named(new QSpinBox(page), "keyTolerance"));
    m_tolerance->setRange(1, 100);
    m_tolerance->setToolTip(::tr("How far from the screen colour still counts as the screen"));
    m_keySettings = static_cast<QPushButton *>(named(plainButton(::tr("Settings...")), "keySettings"));
    m_keySettings->setToolTip(
        ::tr("Every setting of the key, with the live picture: edge softness, spill, cut sides, brightness"));
    addRow(FormRow::GreenScreen, ::tr("Green screen"), rowOf({m_keyOn, m_keySwatch, m_tolerance, m_keySettings}));

    m_show = static_cast<QCheckBox *>(named(new QCheckBox(::tr("Show in the scene"), page), "sourceShown"));
    m_form->addRow(QString(), m_show);

    auto *side = new QVBoxLayout;
    m_equalizer = static_cast<QPushButton *>(named(plainButton(::tr("Equalizer")), "sourceEqualizer"));
    m_console = static_cast<QPushButton *>(named(plainButton(::tr("Audio Console")), "sourceConsole"));
    m_equalizer->setFixedHeight(kButtonHeight);
    m_console->setFixedHeight(kButtonHeight);
    side->addWidget(m_equalizer);
    side->addWidget(m_console);
    side->addStretch(1);
    row->addLayout(side, 2);

    // Shared by the plain fields. applyForm itself checks m_filling, which covers signals such as
    // valueChanged and toggled that also come when loadForm sets a value.
    const auto apply = [this] { applyForm(); };
    connect(m_nameEdit, &QLineEdit::textEdited, this, apply);
    connect(m_text, &QLineEdit::textEdited, this, apply);
    connect(m_type, &QComboBox::activated, this, [this] {
        // The rows come first: for a window source this may fill the window list, which applyForm
        // then reads.
        updateFormForKind();
        applyForm();
    });
    connect(m_textSize, &QDoubleSpinBox::valueChanged, this, apply);
    connect(m_colorButton, &QPushButton::clicked, this, &SourcesWindow::chooseColor);
    // Paths and addresses are applied when editing ends, while names and texts above are applied
    // at each keystroke. A path cut off in the middle would name a file that does not exist.
    connect(m_file, &QLineEdit::editingFinished, this, apply);
    connect(browseFile, &QPushButton::clicked, this, &SourcesWindow::chooseFile);
    connect(m_address, &QLineEdit::editingFinished, this, [this] {
        applyForm();
        // A typed address may have become a listener address, or stopped being one, which swaps
        // the Address row and the Receive section.
        updateFormForKind();
    });
    connect(sdp, &QPushButton::clicked, this, &SourcesWindow::chooseSdp);
    connect(m_camera, &QComboBox::activated, this, apply);
    connect(m_display, &QComboBox::activated, this, apply);
    connect(m_window, &QComboBox::activated, this, apply);
    connect(refresh, &QPushButton::clicked, this, &SourcesWindow::refreshWindowList);
    connect(m_folder, &QLineEdit::editingFinished, this, apply);
    connect(browseFolder, &QPushButton::clicked, this, &SourcesWindow::chooseFolder);
    connect(m_seconds, &QDoubleSpinBox::valueChanged, this, apply);
    connect(previous, &QPushButton::clicked, this, [this] { stepSlide(-1); });
    connect(next, &QPushButton::clicked, this, [this] { stepSlide(1); });
    connect(m_settings, &QPushButton::clicked, this, [this] {
        if (m_currentIndex >= 0)
            emit weatherSettingsRequested(m_currentIndex);
    });
    connect(m_subtitleDesign, &QComboBox::activated, this, apply);
    connect(m_person, &QLineEdit::textEdited, this, apply);
    connect(m_design, &QComboBox::activated, this, apply);
    connect(m_tag, &QLineEdit::textEdited, this, apply);
    connect(m_title, &QLineEdit::textEdited, this, apply);
    connect(subtitles, &QPushButton::clicked, this, &SourcesWindow::subtitlesRequested);
    connect(m_keyOn, &QCheckBox::toggled, this, apply);
    connect(m_tolerance, &QSpinBox::valueChanged, this, apply);
    connect(m_keySwatch, &QPushButton::clicked, this, &SourcesWindow::chooseKeyColor);
    connect(m_keySettings, &QPushButton::clicked, this, &SourcesWindow::editChromaKey);
    connect(m_show, &QCheckBox::toggled, this, apply);
    // The order of the scenes is part of the setting, so moving a row is applied just like ticking
    // one.
    connect(m_scenes->model(), &QAbstractItemModel::rowsMoved, this, apply);
    connect(m_scenes, &QListWidget::itemChanged, this, apply);
    connect(m_resetPlaces, &QPushButton::clicked, this, &SourcesWindow::resetPlaces);
    connect(m_equalizer, &QPushButton::clicked, this, [this] {
        if (m_currentIndex >= 0)
            emit equalizerRequested(sourceCaptureId(m_sources[m_currentIndex]), m_sources[m_currentIndex].name);
    });
    connect(m_console, &QPushButton::clicked, this, [this] {
        if (m_currentIndex >= 0)
            emit consoleRequested(sourceCaptureId(m_sources[m_currentIndex]));
    });
    return page;
}

int SourcesWindow::typeKind() const
{
    // Without a selection currentData() is invalid and toInt() would give 0, which would pass for
    // a kind number; -1 keeps the two apart.
    return m_type->currentIndex() < 0 ? -1 : m_type->currentData().toInt();
}

// Shapes the form for the kind shown in the type box, before or after that kind has been stored.
// It runs at the end of loadForm, after a change of type or address and after a reset of places.
// With no type chosen there are no rows, so the registered fields are hidden and the sound buttons
// disabled.
void SourcesWindow::updateFormForKind()
{
    const int kind = typeKind();
    const SourceFormSection *section = kind >= 0 ? SourceFormSections::forKind(kind) : nullptr;
    const FormRows rows = section ? section->rows : FormRows();
    // A field is named by the widget given to the form layout; setRowVisible hides its label along
    // with it.
    for (const auto &[row, fields] : m_rowFields)
        for (QWidget *field : fields)
            m_form->setRowVisible(field, rows.testFlag(row));
    if (section) {
        if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_text)))
            label->setText(::tr(section->textLabel));
        m_text->setToolTip(section->textTip ? ::tr(section->textTip) : QString());
        if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_person)))
            label->setText(::tr(section->personLabel));
        if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_title)))
            label->setText(::tr(section->titleLabel));
        m_settings->setText(section->settingsText ? ::tr(section->settingsText) : QString());
    }
    // A listener address is shown as the Receive section in place of the Address row.
    const QString address = m_address->text().trimmed();
    const bool receiving = rows.testFlag(FormRow::Address) && isListenerAddress(address);
    m_form->setRowVisible(m_addressRow, rows.testFlag(FormRow::Address) && !receiving);
    m_form->setRowVisible(m_receiver, receiving);
    if (receiving) {
        // The receiver form gets the database before the address it is to show.
        m_receiver->setSettings(m_database);
        m_receiver->setListener(address);
    }
    if (rows.testFlag(FormRow::Window)) {
        // An existing list is kept, since asking the desktop for its windows again would change it
        // under the user; the Refresh button does that on demand.
        if (m_window->count() == 0)
            refreshWindowList();
        m_form->setRowVisible(m_windowNote, !m_windowNote->text().isEmpty());
    }
    if (rows.testFlag(FormRow::Folder))
        refreshSlideStatus();
    const bool keyOn = m_keyOn->isChecked();
    m_keySwatch->setEnabled(keyOn);
    m_tolerance->setEnabled(keyOn);
    m_keySettings->setEnabled(keyOn);
    // The button is offered only for a scene source whose stored path has an '@', the same path
    // that resetPlaces rewrites.
    m_form->setRowVisible(m_resetPlaces,
                          rows.testFlag(FormRow::Scenes) && m_currentIndex >= 0
                              && m_sources[m_currentIndex].path.contains(QLatin1Char('@')));
    // The Browser page has its own Equalizer and Audio Console buttons, so this pair is hidden for
    // a web page, while the level slider stays.
    const bool page = rows.testFlag(FormRow::BrowserPage);
    m_equalizer->setVisible(!page);
    m_console->setVisible(!page);
    m_equalizer->setEnabled(rows.testFlag(FormRow::Sound));
    m_console->setEnabled(rows.testFlag(FormRow::Sound));
    m_level->setVisible(rows.testFlag(FormRow::Sound) || page);
    m_monitor->setLevels(0, 0); // another layer's sound, or none
    // Either call may withdraw the page being shown, and setPageOffered then goes to General.
    setPageOffered(Browser, page);
    setPageOffered(Video, rows.testFlag(FormRow::VideoPage));
}

// Lists the cameras connected now and selects the stored one by its id. A camera that is unplugged
// gets its own marked entry from selectStored, so applying another field does not lose it.
void SourcesWindow::refreshCameras(const QString &stored)
{
    const QSignalBlocker block(m_camera);
    m_camera->clear();
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        m_camera->addItem(device.description(), QString::fromUtf8(device.id()));
    selectStored(m_camera, stored);
}

void SourcesWindow::refreshDisplays(const QString &stored)
{
    const QSignalBlocker block(m_display);
    m_display->clear();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        // Qt gives the size in logical pixels. Multiplied by the ratio it is the real one: 1280 ×
        // 720 at 1.5 is shown as 1920 × 1080.
        const QSize px = (QSizeF(screens[i]->size()) * screens[i]->devicePixelRatio()).toSize();
        m_display->addItem(::tr("Display %1 (%2 × %3)").arg(i + 1).arg(px.width()).arg(px.height()),
                           screenId(screens[i]));
    }
    selectStored(m_display, stored);
}

// Rereads the open windows and keeps the current title. A window is stored by its title, so if
// that window is closed at the moment, its title is put at the top of the list and stays selected.
void SourcesWindow::refreshWindowList()
{
    const QString kept = m_window->currentText();
    // Filling the box would otherwise select its first entry and report changes while the list is
    // incomplete.
    const QSignalBlocker block(m_window);
    const QStringList titles = capturableWindowTitles();
    m_window->clear();
    m_window->addItems(titles);
    if (!kept.isEmpty()) {
        int at = m_window->findText(kept);
        if (at < 0) {
            m_window->insertItem(0, kept);
            at = 0;
        }
        m_window->setCurrentIndex(at);
    }
    // Without an X11 display (under Wayland) no window can be listed.
    m_windowNote->setText(titles.isEmpty() ? ::tr("No windows can be listed on this desktop.") : QString());
}

// Works for a selected slideshow whose stored kind says so; in other cases the text is emptied.
void SourcesWindow::refreshSlideStatus()
{
    if (m_currentIndex < 0 || m_sources[m_currentIndex].kind != int(SourceKind::Slideshow)) {
        m_slideStatus->clear();
        return;
    }
    const Source &s = m_sources[m_currentIndex];
    const int count = int(Slides::list(s.path).size());
    if (count == 0) {
        m_slideStatus->setText(::tr("No pictures in this folder"));
        return;
    }
    // The folder may have lost pictures since the position was set. Index 7 with five pictures
    // becomes 4 and reads "Picture 5 of 5".
    const int at = std::clamp(Slides::position(s.id).index, 0, count - 1);
    m_slideStatus->setText(::tr("Picture %1 of %2").arg(at + 1).arg(count));
}

void SourcesWindow::stepSlide(int step)
{
    if (m_currentIndex < 0 || m_sources[m_currentIndex].kind != int(SourceKind::Slideshow))
        return;
    const Source &s = m_sources[m_currentIndex];
    const int count = int(Slides::list(s.path).size());
    // The position is kept by Slides under the source's id and is not part of the source, so no
    // sourceChanged is emitted.
    Slides::setPosition(s.id, step, count);
    refreshSlideStatus();
}

void SourcesWindow::updateColorButton()
{
    // The name has the form #RRGGBB. An alpha chosen in the dialog is kept in m_color, though it
    // does not show on the button.
    m_colorButton->setText(m_color.name().toUpper());
    m_colorButton->setStyleSheet(colorStyle(m_color));
}

void SourcesWindow::updateKeySwatch()
{
    m_keySwatch->setText(m_key.color.name().toUpper());
    m_keySwatch->setStyleSheet(colorStyle(m_key.color));
}

void SourcesWindow::chooseColor()
{
    const QColor c = QColorDialog::getColor(m_color, this, ::tr("Color"), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, and the old one stays.
    if (!c.isValid())
        return;
    m_color = c;
    updateColorButton();
    applyForm();
}

void SourcesWindow::chooseKeyColor()
{
    const QColor c = QColorDialog::getColor(m_key.color, this, ::tr("Screen colour"));
    if (!c.isValid())
        return;
    m_key.color = c;
    updateKeySwatch();
    applyForm();
}

// The kind in the type box decides both the filter and the check. Video and sound files are
// checked by MediaFiles::takes before they are accepted; for other kinds wanted is None and the
// file is taken without that check.
void SourcesWindow::chooseFile()
{
    const int kind = typeKind();
    QString filter = ::tr("Images and animations (*.png *.jpg *.jpeg *.bmp *.gif *.apng *.mov *.webm)");
    const MediaFileKind wanted = kind == int(SourceKind::VideoFile) ? MediaFileKind::Video
        : kind == int(SourceKind::SoundFile)                        ? MediaFileKind::Sound
                                                                    : MediaFileKind::None;
    if (wanted != MediaFileKind::None)
        filter = MediaFiles::chooserFilter(wanted);
    const QString file = m_pickFile ? m_pickFile(::tr("Choose file"), filter)
                                    : QFileDialog::getOpenFileName(this, ::tr("Choose file"), m_file->text(), filter);
    if (file.isEmpty())
        return;
    QString why;
    if (wanted != MediaFileKind::None && !MediaFiles::takes(file, wanted, &why)) {
        // Not modal: the form stays in reach while the refusal is read.
        auto *box = new QMessageBox(QMessageBox::Warning, ::tr("Choose file"),
                                    ::tr("%1 cannot be used here: %2").arg(QFileInfo(file).fileName(), why),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("fileRefused"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    // Setting the text from code does not raise editingFinished, so the change has to be applied
    // by hand.
    m_file->setText(file);
    applyForm();
}

void SourcesWindow::chooseFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, ::tr("Choose the folder of pictures"), m_folder->text());
    if (folder.isEmpty())
        return;
    m_folder->setText(QDir::toNativeSeparators(folder));
    applyForm();
}

void SourcesWindow::chooseSdp()
{
    const QString file = QFileDialog::getOpenFileName(this, ::tr("SDP file of the stream"), QString(),
                                                      ::tr("Session descriptions (*.sdp)"));
    if (file.isEmpty())
        return;
    // The path of the SDP file is kept in the address field, so a stream described by a file is
    // stored like a typed address.
    m_address->setText(QDir::toNativeSeparators(file));
    applyForm();
    updateFormForKind();
}

// True when a source is selected, its key is ticked and its stored kind has a green screen row.
// The tick box alone would not do, since it stays ticked, though hidden, when the type changes.
bool SourcesWindow::keyEditable() const
{
    if (m_currentIndex < 0 || !m_keyOn->isChecked())
        return false;
    const SourceFormSection *section = SourceFormSections::forKind(m_sources[m_currentIndex].kind);
    return section && section->has(FormRow::GreenScreen);
}

// Made at the first use and kept as a child of this window. Its edits return through keyEdited
// into the form, and from there take the same way as a change typed in the form.
ChromaKeyWindow *SourcesWindow::chromaKeyWindow()
{
    if (!m_keyWindow) {
        m_keyWindow = new ChromaKeyWindow(m_hub, this);
        connect(m_keyWindow, &ChromaKeyWindow::keyEdited, this, [this](const ColorKey &key) {
            // The key window can still be open after the selection or the tick has changed; an
            // edit that no longer has a fitting source is dropped.
            if (!keyEditable())
                return;
            m_key = key;
            m_filling = true;
            // formValues starts from m_key and then takes the tolerance from this box. If the box
            // kept its old number, that would replace the tolerance just edited.
            m_tolerance->setValue(key.tolerance);
            m_filling = false;
            updateKeySwatch();
            applyForm();
        });
    }
    return m_keyWindow;
}

void SourcesWindow::chromaKeyShot(int view, const QString &file)
{
    editChromaKey();
    // Null when no key could be edited and the window has never been opened.
    if (!m_keyWindow)
        return;
    m_keyWindow->setViewMode(view);
    // The picture repaints ten times a second: give it a few frames first.
    QTimer::singleShot(kKeyShotDelayMs, m_keyWindow, [w = m_keyWindow, file] { w->grab().save(file); });
}

// Does nothing without an editable key, so callers need not check first.
void SourcesWindow::editChromaKey()
{
    if (!keyEditable())
        return;
    ChromaKeyWindow *w = chromaKeyWindow();
    w->editKey(m_sources[m_currentIndex]);
    showToolWindow(w);
}

// Fills the form, the level slider and the video controls from the current source, or from an
// empty Source when none is selected, so nothing of the previous layer stays on screen. It emits
// no change of its own: m_filling is set throughout and put back to its earlier value, which
// matters when it runs inside another fill.
void SourcesWindow::loadForm()
{
    const bool was = m_filling;
    m_filling = true;
    const int row = indexToRow(m_currentIndex);
    m_picker->setCurrentIndex(row);
    m_layers->setCurrentRow(row);
    const bool selected = m_currentIndex >= 0;
    m_delete->setEnabled(selected);
    m_pageContents[General]->setEnabled(selected);
    m_pageContents[Position]->setEnabled(selected);
    m_monitor->setSelected(m_currentIndex);

    const Source source = selected ? m_sources[m_currentIndex] : Source();
    const SourceFormValues v = SourceFormSections::load(source, m_otherScenes ? m_otherScenes() : SceneChoices());
    m_nameEdit->setText(v.name);
    m_type->setCurrentIndex(v.kind >= 0 ? m_type->findData(v.kind) : -1);
    m_show->setChecked(v.visible);
    m_textSize->setValue(v.textSize);
    m_color = v.color;
    updateColorButton();
    m_left->setValue(v.rect.x() * kPercent);
    m_top->setValue(v.rect.y() * kPercent);
    m_width->setValue(v.rect.width() * kPercent);
    m_height->setValue(v.rect.height() * kPercent);
    m_text->setText(v.text);
    m_person->setText(v.person);
    // An unknown design number gives -1 from findData and is shown as the first design.
    m_design->setCurrentIndex(std::max(0, m_design->findData(v.design)));
    m_tag->setText(v.tag);
    m_title->setText(v.title);
    m_subtitleDesign->setCurrentIndex(v.subtitleDesign);
    m_key = v.key;
    m_keyOn->setChecked(m_key.enabled);
    m_tolerance->setValue(m_key.tolerance);
    updateKeySwatch();
    // An open key window follows the selection to the next source with a key, and closes when
    // there is none, so it does not go on editing the previous layer.
    if (m_keyWindow && m_keyWindow->isVisible()) {
        if (m_key.enabled && selected)
            m_keyWindow->editKey(source);
        else
            m_keyWindow->close();
    }
    m_folder->setText(v.folder);
    m_seconds->setValue(v.seconds);
    m_file->setText(v.file);
    m_address->setText(v.address);
    // Null until addPages has built the Browser page.
    if (m_pageAddress) {
        m_pageAddress->setText(v.pageAddress);
        m_transparent->setChecked(v.transparentPage);
    }
    const FormRows rows = v.kind >= 0 ? SourceFormSections::forKind(v.kind)->rows : FormRows();
    // Cameras, displays and windows are listed again only for a kind that uses them, so choosing
    // another layer does not query the devices for nothing.
    if (rows.testFlag(FormRow::Camera)) {
        refreshCameras(v.camera);
        refreshCameraHint();
    }
    if (rows.testFlag(FormRow::Display))
        refreshDisplays(v.display);
    if (rows.testFlag(FormRow::Window)) {
        // The stored title is made the single entry first, because refreshWindowList keeps
        // whatever the box shows. Listing first would keep the previous layer's window.
        m_window->clear();
        m_window->addItem(v.window);
        refreshWindowList();
        // With no stored title, filling the box selects its first entry by itself. That has to be
        // undone, or the next edit of any field would store a window nobody chose.
        if (v.window.isEmpty())
            m_window->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker block(m_scenes);
        m_scenes->clear();
        for (const SceneRow &r : v.scenes) {
            auto *item = new QListWidgetItem(r.name, m_scenes);
            // An item that does not accept drops makes a dragged scene land between two rows and
            // not on top of one.
            item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
            item->setCheckState(r.ticked ? Qt::Checked : Qt::Unchecked);
            item->setData(Qt::UserRole, r.id);
        }
    }
    // The mixer's gain is shown for kinds that have sound, and for web pages through their shared
    // channel.
    if (selected && (rows.testFlag(FormRow::Sound) || rows.testFlag(FormRow::BrowserPage)) && m_channelGain)
        m_level->setValue(int(std::lround(m_channelGain(audioKey()))));
    if (m_videoControls)
        m_videoControls->setVideo(rows.testFlag(FormRow::VideoPage) ? sourceCaptureId(source) : QString());
    // Has to come after the fields are set, as it reads the type, the address and the key tick
    // back from them.
    updateFormForKind();
    m_filling = was;
}

// Collects the fields as they stand, including those hidden for the current kind; which of them
// count is left to SourceFormSections::apply. A combo box that was never filled gives an empty
// string.
SourceFormValues SourcesWindow::formValues() const
{
    SourceFormValues v;
    v.kind = typeKind();
    v.name = m_nameEdit->text();
    v.rect = QRectF(m_left->value(), m_top->value(), m_width->value(), m_height->value());
    // The boxes hold percent and the source holds fractions: 25 becomes 0.25. loadForm, place and
    // setSourceRect multiply by the same factor.
    v.rect =
        QRectF(v.rect.x() / kPercent, v.rect.y() / kPercent, v.rect.width() / kPercent, v.rect.height() / kPercent);
    v.visible = m_show->isChecked();
    v.textSize = m_textSize->value();
    v.color = m_color;
    v.text = m_text->text();
    v.file = m_file->text();
    v.address = m_address->text();
    v.camera = m_camera->currentData().toString();
    v.display = m_display->currentData().toString();
    v.window = m_window->currentText();
    v.folder = m_folder->text();
    v.seconds = m_seconds->value();
    v.person = m_person->text();
    v.design = std::max(0, m_design->currentData().toInt());
    v.tag = m_tag->text();
    v.title = m_title->text();
    // No selection gives index -1, which is stored as design 0.
    v.subtitleDesign = std::max(0, m_subtitleDesign->currentIndex());
    // The key is taken whole, because softness, spill and the other settings have no field here;
    // then the tick and the tolerance are replaced by what the form shows.
    v.key = m_key;
    v.key.enabled = m_keyOn->isChecked();
    v.key.tolerance = m_tolerance->value();
    if (m_pageAddress) {
        v.pageAddress = m_pageAddress->text();
        v.transparentPage = m_transparent->isChecked();
    }
    // Read from top to bottom, so dragging a scene changes the order of the values handed on.
    // Unticked scenes are included and marked as such.
    for (int i = 0; i < m_scenes->count(); ++i) {
        const QListWidgetItem *item = m_scenes->item(i);
        v.scenes.append({item->data(Qt::UserRole).toLongLong(), item->text(), item->checkState() == Qt::Checked});
    }
    return v;
}

// Changes the current row in place rather than rebuilding the list, so the selection and scroll
// position stay while the user types. Needs a valid m_currentIndex, which applyForm checks before
// the call.
void SourcesWindow::relabelCurrent()
{
    const int row = indexToRow(m_currentIndex);
    const Source &s = m_sources[m_currentIndex];
    const bool was = m_filling;
    m_filling = true;
    m_picker->setItemText(row, layerLabel(s));
    if (QListWidgetItem *item = m_layers->item(row)) {
        item->setText(layerLabel(s));
        item->setCheckState(s.visible ? Qt::Checked : Qt::Unchecked);
    }
    // The plain label has just replaced any "(cannot open)" mark, so it is put back here if the
    // problem is still there.
    refreshProblems();
    m_filling = was;
}

// The single way from the form into the source. It does nothing while the widgets are being filled
// or when no source is selected, so signals can be connected to it without a check of their own.
void SourcesWindow::applyForm()
{
    if (m_filling || m_currentIndex < 0)
        return;
    const SourceFormValues v = formValues();
    // formValues has merged the tick and the tolerance into the key. Keeping the result makes
    // m_key the starting point for the next edit.
    m_key = v.key;
    m_keySwatch->setEnabled(v.key.enabled);
    m_tolerance->setEnabled(v.key.enabled);
    m_keySettings->setEnabled(v.key.enabled);
    if (m_keyWindow && !v.key.enabled)
        m_keyWindow->close();
    Source &s = m_sources[m_currentIndex];
    // The stored source goes in as well as the form's values, so what the form does not show can
    // be carried over.
    s = SourceFormSections::apply(s, v);
    relabelCurrent();
    emit sourceChanged(m_currentIndex, s);
}

// Changes the path directly and not through applyForm, because the places set by hand are part of
// the stored path and have no field in the form. The rows are then looked at again, since the
// button depends on that path.
void SourcesWindow::resetPlaces()
{
    if (m_currentIndex < 0 || m_sources[m_currentIndex].kind != int(SourceKind::SceneInScene))
        return;
    Source &s = m_sources[m_currentIndex];
    s.path = SourceFormSections::resetPlaces(s.path);
    updateFormForKind();
    emit sourceChanged(m_currentIndex, s);
}
