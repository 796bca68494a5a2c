/*
 * Builds the 3D studio dialog and keeps its controls, its set-up and the source in Preview in
 * step. A control changes m_setup and starts m_applyTimer, which calls applyToPreview once the
 * edits pause. While the window is shown, m_renderTimer drives renderPreview, which first takes
 * over a changed source text and then has the picture drawn on the thread pool. Library icons are
 * drawn on the pool too, and both kinds of result come back through future watchers to the GUI
 * thread, where the widgets are touched. m_filling marks the times when code sets the controls, so
 * that their signals are not taken for edits.
 */
#include "studio/ui/graphics/studio3dwindow.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/model/studioclock.h"

#include <QButtonGroup>
#include <QCameraDevice>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMediaDevices>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

const QString kSuccess = QStringLiteral("#14c85a");
const QString kWarning = QStringLiteral("#f5a623");
const QString kError = QStringLiteral("#e8202e");
// The smallest picture sizingFor gives, and the size the label has until the constructor has
// measured the screen.
constexpr int kPreviewWidth = 482;
constexpr int kPreviewHeight = 272;

QString percent(int v)
{
    return QStringLiteral("%1%").arg(v);
}

} // namespace

// Works out the picture from the room on the screen, then the window around it. For 1920x1040, the
// width allows 1040 and the height allows 620 * 16 / 9 = 1102, so the picture is 1040x585. The
// window would be 1820x1025 and is cut to 1820x1020.
Studio3DWindow::Sizing Studio3DWindow::sizingFor(const QRect &available)
{
    // An invalid rectangle, as the constructor passes when there is no primary screen, is replaced
    // by a common desktop size.
    const QRect screen = available.isValid() ? available : QRect(0, 0, 1920, 1040);
    const int across = std::clamp(screen.width() - 780, kPreviewWidth, 1040);
    // Multiplying before dividing keeps the whole-number result close: 308 * 16 / 9 is 547, while
    // 16 / 9 on its own would be 1.
    const int byHeight = std::max(screen.height() - 420, kPreviewHeight) * 16 / 9;
    const int w = std::min(across, byHeight);
    const int h = w * 9 / 16;
    // The window stays 20 pixels inside the screen even when the picture is at its smallest; what
    // does not fit is reached through the scroll area.
    return Sizing{QSize(w, h), QSize(std::min(w + 780, screen.width() - 20), std::min(h + 440, screen.height() - 20))};
}

// Works without a database: settings then take their defaults and nothing is stored. The picture's
// final size can be set only after buildWidgets, which creates m_view.
Studio3DWindow::Studio3DWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("studio3DWindow"));
    setWindowTitle(tr("3D studio"));
    resize(1000, 960);
    m_studioPath = m_database
        ? m_database->setting(QStringLiteral("studio3d/file"), StudioLibrary::firstStudioPath()).toString()
        : StudioLibrary::firstStudioPath();
    // Only the interval is set here. showEvent starts the timer and hideEvent stops it, so a
    // hidden window draws nothing.
    m_renderTimer.setInterval(kRenderMs);
    connect(&m_renderTimer, &QTimer::timeout, this, [this] {
        // Without focus a third of the renders are enough to follow the scene.
        if (!isActiveWindow() && ++m_idleTicks % kIdleRenderEvery != 0)
            return;
        renderPreview();
    });
    // Starting a running timer begins its wait again, so a slider pulled through fifty values
    // leads to one applyToPreview, kApplyMs after the last of them.
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(kApplyMs);
    connect(&m_applyTimer, &QTimer::timeout, this, &Studio3DWindow::applyToPreview);
    buildWidgets();

    const QScreen *primary = QGuiApplication::primaryScreen();
    const Sizing sizing = sizingFor(primary ? primary->availableGeometry() : QRect());
    m_view->setFixedSize(sizing.preview);
    resize(sizing.window);
}

// The order matters: pending edits go out first, while the services can still be called. The icon
// run checks for cancelling between pictures, so waiting for it takes one picture at most. The
// preview drawing has no such check and is waited out.
Studio3DWindow::~Studio3DWindow()
{
    flushPendingEdits();
    if (m_iconWatcher) {
        m_iconWatcher->cancel();
        m_iconWatcher->waitForFinished();
    }
    if (m_renderWatcher)
        m_renderWatcher->waitForFinished();
}

// A service may be left empty; the code that uses one tests it before the call.
void Studio3DWindow::setServices(const Studio3DServices &services)
{
    m_services = services;
}

// Null means the system clock, so m_clock is never null and wallNow can use it unchecked.
void Studio3DWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

qint64 Studio3DWindow::wallNow() const
{
    return m_clock->localNow().toMSecsSinceEpoch();
}

// Time since the window was first shown, or 0 before that. It is passed to the preview drawing as
// its moment. Hiding the window does not set it back, so a camera movement does not start over
// when the window is shown again.
qint64 Studio3DWindow::windowMs() const
{
    return m_windowClock.isValid() ? m_windowClock.elapsed() : 0;
}

QString Studio3DWindow::statusText() const
{
    return m_status->text();
}

// An empty colour removes the style sheet, which gives the text the label's normal colour again.
void Studio3DWindow::setStatus(const QString &text, const QString &color)
{
    m_status->setText(text);
    m_status->setStyleSheet(color.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(color));
}

void Studio3DWindow::startApply()
{
    m_applyTimer.start();
}

// A running timer is the sign that m_setup holds edits not yet applied; without one there is
// nothing to do. The timer is stopped first so that the same edits are not applied a second time.
void Studio3DWindow::flushPendingEdits()
{
    if (!m_applyTimer.isActive())
        return;
    m_applyTimer.stop();
    applyToPreview();
}

// Pairs of device id and the name to show. The list from the services wins, even when it is empty;
// the system's cameras are asked only when there is no such service.
QList<QPair<QString, QString>> Studio3DWindow::videoInputs() const
{
    if (m_services.videoInputs)
        return m_services.videoInputs();
    QList<QPair<QString, QString>> out;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        out.append({QString::fromUtf8(device.id()), device.description()});
    return out;
}

// -- layout --

QSlider *Studio3DWindow::sliderRow(const QString &label, const QString &name, int min, int max,
                                   const std::function<QString(int)> &format, const std::function<void(int)> &store)
{
    // Adds one row to the look grid: label, slider and the value as text. m_lookGrid must exist
    // before the first call, and the layout gives the new widgets their parent.
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    // The range is set before the signal is connected, because it can move the value: 25 to 400
    // lifts the initial 0 to 25. Connected earlier, that would be stored as an edit.
    slider->setRange(min, max);
    auto *value = new QLabel(format(slider->value()));
    value->setMinimumWidth(48);
    // The value text follows in every case, also when code fills the controls; storing and
    // applying are left to real edits.
    connect(slider, &QSlider::valueChanged, this, [this, value, format, store](int v) {
        value->setText(format(v));
        if (m_filling)
            return;
        store(v);
        startApply();
    });
    // m_lookRow is shared with the rows buildWidgets places itself, so the order of the calls is
    // the order on the screen.
    m_lookGrid->addWidget(new QLabel(label), m_lookRow, 0);
    m_lookGrid->addWidget(slider, m_lookRow, 1);
    m_lookGrid->addWidget(value, m_lookRow, 2);
    ++m_lookRow;
    return slider;
}

// Called once, by the constructor. The handlers read members such as m_setup and m_filling when
// they run, not now; the stored values are put into most controls later, under m_filling.
void Studio3DWindow::buildWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("studio3DScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("studio3DContent"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(14, 14, 14, 14);
    pageLayout->setSpacing(10);
    m_scroll->setWidget(page);

    const QColor success(kSuccess);
    const QString darker = success.darker(135).name();
    const QString hover = success.darker(115).name();

    // 1. The studio library.
    auto *choose = new QGroupBox(tr("1. Choose the studio"));
    auto *chooseGrid = new QGridLayout(choose);
    m_library = new QListWidget;
    m_library->setObjectName(QStringLiteral("studio3DLibrary"));
    m_library->setViewMode(QListView::IconMode);
    m_library->setIconSize(QSize(StudioLibrary::kIconWidth, StudioLibrary::kIconHeight));
    m_library->setGridSize(QSize(240, 172));
    m_library->setWordWrap(true);
    m_library->setFlow(QListView::LeftToRight);
    // Without wrapping the studios stand in one row that scrolls sideways, which is why the height
    // can be fixed a little above one cell of 172.
    m_library->setWrapping(false);
    m_library->setMovement(QListView::Static);
    m_library->setFixedHeight(194);
    // The path is copied and the switch waits for the event loop, when the list is done with the
    // click. A refill of the list deletes its items, and must not do so while the signal for one
    // of them is still being handled.
    connect(m_library, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString path = item->data(Qt::UserRole).toString();
        QMetaObject::invokeMethod(
            this, [this, path] { switchPreviewStudio(path); }, Qt::QueuedConnection);
    });
    chooseGrid->addWidget(m_library, 0, 0, 1, 2);
    m_studioLabel = new QLabel;
    m_studioLabel->setFont(uiFont(15, 600));
    m_studioLabel->setWordWrap(true);
    // Studio names come from files; as plain text, a name with angle brackets is shown as it is
    // and not read as markup.
    m_studioLabel->setTextFormat(Qt::PlainText);
    chooseGrid->addWidget(m_studioLabel, 1, 0, 1, 2);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    chooseGrid->addWidget(m_status, 2, 0, 1, 2);

    // 2. The people.
    auto *people = new QGroupBox(tr("2. The people and their cameras"));
    auto *peopleLayout = new QVBoxLayout(people);
    m_peopleArea = new QWidget;
    m_peopleGrid = new QGridLayout(m_peopleArea);
    m_peopleGrid->setContentsMargins(0, 0, 0, 0);
    peopleLayout->addWidget(m_peopleArea);
    m_make = new QPushButton(tr("Make the studio scene"));
    m_make->setObjectName(QStringLiteral("studio3DMake"));
    m_make->setMinimumHeight(40);
    m_make->setFont(uiFont(13, 600));
    m_make->setToolTip(tr("One scene of the studio, with each person from green screen at their place; its cameras "
                          "are virtual cameras in it"));
    m_make->setStyleSheet(QStringLiteral("QPushButton#studio3DMake { background: %1; color: white; border-radius: "
                                         "4px; }QPushButton#studio3DMake:hover { background: %2; }")
                              .arg(darker, hover));
    connect(m_make, &QPushButton::clicked, this, &Studio3DWindow::makeStudioScene);
    peopleLayout->addWidget(m_make);

    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(10);
    firstRow->addWidget(choose, 3);
    firstRow->addWidget(people, 2);
    pageLayout->addLayout(firstRow);

    // Parts of the studio.
    auto *partsBox = new QGroupBox(tr("Parts of the studio"));
    partsBox->setFixedWidth(340);
    auto *partsLayout = new QVBoxLayout(partsBox);
    m_parts = new QTreeWidget;
    m_parts->setObjectName(QStringLiteral("studio3DParts"));
    m_parts->setHeaderHidden(true);
    m_parts->setRootIsDecorated(true);
    m_parts->setIndentation(14);
    m_parts->setToolTip(tr("Tick: shown in the studio. Click: its settings below."));
    // The signal also comes when the tree is filled and for changes other than the tick, hence the
    // tests. A row without a key has nothing to show or hide.
    connect(m_parts, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_filling || column != 0)
            return;
        const QString key = item->data(0, Qt::UserRole).toString();
        if (!key.isEmpty())
            setShown(key, item->checkState(0) == Qt::Checked);
    });
    // Filling the tree moves the current row as well; showing the settings then would work on a
    // half-filled tree.
    connect(m_parts, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            showPart();
    });
    partsLayout->addWidget(m_parts, 3);
    m_partTitle = new QLabel;
    m_partTitle->setFont(uiFont(12, 600));
    m_partTitle->setWordWrap(true);
    m_partTitle->setTextFormat(Qt::PlainText);
    partsLayout->addWidget(m_partTitle);
    auto *partArea = new QWidget;
    m_partGrid = new QGridLayout(partArea);
    m_partGrid->setContentsMargins(0, 0, 0, 0);
    m_partGrid->setColumnStretch(1, 1);
    partsLayout->addWidget(partArea);
    partsLayout->addStretch();

    // 3. The camera.
    auto *cameraBox = new QGroupBox(tr("3. The camera in the studio"));
    auto *cameraLayout = new QHBoxLayout(cameraBox);
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("studio3DView"));
    m_view->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setWordWrap(true);
    m_view->setStyleSheet(
        QStringLiteral("QLabel#studio3DView { background: #0b0d10; color: #8a93a0; border: 1px solid #2a2f37; }"));
    m_view->setCursor(Qt::OpenHandCursor);
    m_view->setToolTip(tr("Drag a person or a scene: it moves. Wheel on it: bigger or smaller. Ctrl and drag: up or "
                          "down. Shift and wheel: it turns, so two people can face each other.\nDrag on the studio: "
                          "the camera turns around. Right drag: the camera moves sideways. Wheel: closer or farther."));
    // Mouse and wheel on the picture go through this window's eventFilter, as a plain QLabel does
    // nothing with them.
    m_view->installEventFilter(this);
    cameraLayout->addWidget(m_view, 0, Qt::AlignTop);
    auto *column = new QWidget;
    column->setFixedWidth(330);
    auto *columnGrid = new QGridLayout(column);
    columnGrid->setColumnStretch(1, 1);
    m_cameraStatus = new QLabel;
    m_cameraStatus->setObjectName(QStringLiteral("studio3DCameraStatus"));
    m_cameraStatus->setFont(uiFont(12, 600));
    m_cameraStatus->setWordWrap(true);
    columnGrid->addWidget(m_cameraStatus, 0, 0, 1, 3);
    columnGrid->addWidget(new QLabel(tr("Screens")), 1, 0, Qt::AlignTop);
    auto *screensArea = new QWidget;
    m_screensGrid = new QGridLayout(screensArea);
    m_screensGrid->setContentsMargins(0, 0, 0, 0);
    columnGrid->addWidget(screensArea, 1, 1, 1, 2);
    columnGrid->addWidget(new QLabel(tr("Desk")), 2, 0);
    m_deskRow = new QWidget;
    auto *deskLayout = new QHBoxLayout(m_deskRow);
    deskLayout->setContentsMargins(0, 0, 0, 0);
    deskLayout->setSpacing(4);
    m_deskOn = new QPushButton(tr("With the desk"));
    m_deskOn->setObjectName(QStringLiteral("studio3DDeskOn"));
    m_deskOff = new QPushButton(tr("Without the desk"));
    m_deskOff->setObjectName(QStringLiteral("studio3DDeskOff"));
    m_deskOff->setToolTip(tr("When the people sit at a real desk in front of the green screen"));
    auto *deskGroup = new QButtonGroup(this);
    for (QPushButton *b : {m_deskOn, m_deskOff}) {
        b->setCheckable(true);
        deskGroup->addButton(b);
        deskLayout->addWidget(b);
    }
    deskGroup->setExclusive(true);
    // One click sends this twice, for the button going off and for the one going on. Taking just
    // the checked one stores the choice once.
    connect(deskGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *button, bool checked) {
        if (!checked || m_filling)
            return;
        m_setup.desk = button == m_deskOn ? 1 : 0;
        startApply();
    });
    columnGrid->addWidget(m_deskRow, 2, 1, 1, 2);
    m_courtLabel = new QLabel(tr("Court"));
    columnGrid->addWidget(m_courtLabel, 3, 0);
    m_court = new QComboBox;
    m_court->setObjectName(QStringLiteral("studio3DCourt"));
    // startApply has to come before renderPreview: while its timer runs, takePreviewSetup leaves
    // m_setup alone. The other way round, the stored text could replace the new choice before it
    // is drawn.
    connect(m_court, &QComboBox::activated, this, [this](int index) {
        if (m_filling)
            return;
        m_setup.court = m_court->itemData(index).toString();
        startApply();
        renderPreview();
    });
    columnGrid->addWidget(m_court, 3, 1, 1, 2);
    columnGrid->addWidget(new QLabel(tr("Scene")), 4, 0);
    auto *panelRow = new QHBoxLayout;
    m_panelScene = new QComboBox;
    m_panelScene->setObjectName(QStringLiteral("studio3DPanelScene"));
    panelRow->addWidget(m_panelScene, 1);
    auto *addPanelButton = new QPushButton(tr("Put into the studio"));
    addPanelButton->setObjectName(QStringLiteral("studio3DAddPanel"));
    addPanelButton->setToolTip(tr("The scene on a screen of its own in the studio: a camera, a video, anything. Then "
                                  "drag it where it should stand."));
    // An empty list has no current data, which reads as 0, the id that stands for no scene here.
    connect(addPanelButton, &QPushButton::clicked, this, [this] {
        const qint64 scene = m_panelScene->currentData().toLongLong();
        if (scene != 0)
            addPanel(scene);
    });
    panelRow->addWidget(addPanelButton);
    columnGrid->addLayout(panelRow, 4, 1, 1, 2);
    auto *viewScene = new QPushButton(tr("Make a scene from this view"));
    viewScene->setObjectName(QStringLiteral("studio3DViewScene"));
    viewScene->setMinimumHeight(34);
    viewScene->setToolTip(tr("What the picture shows now, with the people and the scenes in it, becomes a scene of "
                             "the rundown: put it on air like any other."));
    viewScene->setStyleSheet(
        QStringLiteral("QPushButton#studio3DViewScene { background: %1; color: white; border-radius: 4px; "
                       "font-weight: 600; }QPushButton#studio3DViewScene:hover { background: %2; }")
            .arg(darker, hover));
    connect(viewScene, &QPushButton::clicked, this, &Studio3DWindow::makeViewScene);
    columnGrid->addWidget(viewScene, 5, 0, 1, 3);
    auto *addCamera = new QPushButton(tr("Add a virtual camera here"));
    addCamera->setObjectName(QStringLiteral("studio3DAddCamera"));
    addCamera->setToolTip(tr("A camera stands in the studio where the picture is seen from now. Tie it to a scene: "
                             "that scene sees the studio from it."));
    connect(addCamera, &QPushButton::clicked, this, &Studio3DWindow::addVirtualCamera);
    columnGrid->addWidget(addCamera, 6, 0, 1, 3);
    m_viewHint = new QLabel;
    m_viewHint->setObjectName(QStringLiteral("hint"));
    m_viewHint->setWordWrap(true);
    m_viewHint->setTextFormat(Qt::PlainText);
    columnGrid->addWidget(m_viewHint, 7, 0, 1, 3);
    auto *removePanel = new QPushButton(tr("Take the scene out of the studio"));
    removePanel->setObjectName(QStringLiteral("studio3DRemovePanel"));
    m_removePanel = removePanel;
    removePanel->hide();
    // The index was kept from an earlier pick, so it is checked against the panels as they are
    // now. The pick and the part key are cleared before the refill, since after the removal the
    // index would mean the next panel or none.
    connect(removePanel, &QPushButton::clicked, this, [this] {
        if (m_picked != Picked::Panel || m_pickedIndex < 0 || m_pickedIndex >= m_setup.panels.size())
            return;
        m_setup.panels.removeAt(m_pickedIndex);
        m_picked = Picked::None;
        m_pickedIndex = -1;
        m_partKey.clear();
        fillParts();
        showChosen();
        startApply();
        renderPreview();
    });
    columnGrid->addWidget(removePanel, 8, 0, 1, 3);
    columnGrid->setRowStretch(9, 1);
    cameraLayout->addWidget(column, 0, Qt::AlignTop);

    auto *secondRow = new QHBoxLayout;
    secondRow->setSpacing(10);
    secondRow->addWidget(partsBox, 0);
    secondRow->addWidget(cameraBox, 1);
    pageLayout->addLayout(secondRow);

    // More settings.
    const bool more = m_database && m_database->setting(QStringLiteral("studio3d/more"), false).toBool();
    // The text and the tick are set before toggled is connected further down, so opening the
    // window does not write the setting back.
    m_more = new QPushButton(more ? tr("Fewer settings") : tr("More settings"));
    m_more->setObjectName(QStringLiteral("studio3DMore"));
    m_more->setCheckable(true);
    m_more->setChecked(more);
    pageLayout->addWidget(m_more, 0, Qt::AlignLeft);
    m_bake = new QCheckBox(tr("Finer light (takes a few minutes when a studio is added)"), this);
    m_bake->setChecked(!m_database || m_database->setting(QStringLiteral("studio3d/bake"), true).toBool());
    m_bake->hide();

    m_morePanel = new QWidget;
    auto *moreGrid = new QGridLayout(m_morePanel);
    moreGrid->setContentsMargins(0, 0, 0, 0);
    moreGrid->setColumnStretch(1, 1);
    moreGrid->addWidget(new QLabel(tr("The scene in Preview")), 1, 0);
    m_previewLabel = new QLabel;
    m_previewLabel->setFont(uiFont(14, 600));
    m_previewLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kSuccess));
    m_previewLabel->setTextFormat(Qt::PlainText);
    moreGrid->addWidget(m_previewLabel, 1, 1);
    moreGrid->addWidget(new QLabel(tr("Seen from")), 2, 0);
    auto *seenRow = new QHBoxLayout;
    seenRow->setSpacing(6);
    m_camera = new QComboBox;
    m_camera->setObjectName(QStringLiteral("studio3DCamera"));
    // activated comes from a choice by the user and not from setCurrentIndex, so this handler
    // needs no m_filling test.
    connect(m_camera, &QComboBox::activated, this,
            [this](int index) { chooseStudioCamera(m_camera->itemText(index)); });
    seenRow->addWidget(m_camera, 1);
    auto *shots = new QWidget;
    auto *shotsRow = new QHBoxLayout(shots);
    shotsRow->setContentsMargins(0, 0, 0, 0);
    shotsRow->setSpacing(4);
    m_shotWho = new QComboBox;
    m_shotWho->setObjectName(QStringLiteral("studio3DShotWho"));
    m_shotWho->setToolTip(tr("Who the shot is of"));
    shotsRow->addWidget(m_shotWho);
    // The position in these lists is cast to Shot, so names and tips must keep the order of that
    // enum: the button at position 2, "Close-up", calls takeShot(Shot(2)).
    const QStringList shotNames{tr("Wide"), tr("Medium"), tr("Close-up"), tr("Push in"), tr("Pull out")};
    const QStringList shotTips{tr("The camera moves smoothly to a wide shot: head to feet, with the studio around."),
                               tr("The camera moves smoothly to a medium shot: from the waist up."),
                               tr("The camera moves smoothly to a close-up: the face and the shoulders."),
                               tr("The camera slowly moves in toward the people, on air too."),
                               tr("The camera slowly moves back from the people, on air too.")};
    for (int i = 0; i < shotNames.size(); ++i) {
        auto *b = new QPushButton(shotNames[i]);
        b->setObjectName(QStringLiteral("studio3DShot_%1").arg(i));
        b->setToolTip(shotTips[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { takeShot(Shot(i)); });
        shotsRow->addWidget(b);
    }
    seenRow->addWidget(shots, 1);
    moreGrid->addLayout(seenRow, 2, 1);
    moreGrid->addWidget(new QLabel(tr("People")), 4, 0, Qt::AlignTop);
    auto *measureArea = new QWidget;
    m_measureGrid = new QGridLayout(measureArea);
    m_measureGrid->setContentsMargins(0, 0, 0, 0);
    moreGrid->addWidget(measureArea, 4, 1);
    auto *intoPreview = new QPushButton(tr("Put the studio into the scene in Preview"));
    intoPreview->setObjectName(QStringLiteral("studio3DIntoPreview"));
    connect(intoPreview, &QPushButton::clicked, this, &Studio3DWindow::putIntoPreview);
    moreGrid->addWidget(intoPreview, 5, 1);
    auto *hint = new QLabel(tr("For a studio of your own: name a screen JORV_Screen_1, JORV_Screen_2..., the desk "
                               "JORV_Desk, and put an empty where each person stands, JORV_Talent_1, "
                               "JORV_Talent_2..., on the floor. Every camera of the file can be chosen. The Virtual "
                               "camera window moves the camera in the studio: zoom walks toward the people."));
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    moreGrid->addWidget(hint, 6, 0, 1, 2);
    auto *lookTitle = new QLabel(tr("The camera and the look"));
    lookTitle->setFont(uiFont(12, 600));
    moreGrid->addWidget(lookTitle, 7, 0, 1, 2);
    auto *lookArea = new QWidget;
    m_lookGrid = new QGridLayout(lookArea);
    m_lookGrid->setColumnStretch(1, 1);
    moreGrid->addWidget(lookArea, 8, 0, 1, 2);

    m_lookGrid->addWidget(new QLabel(tr("Lens")), m_lookRow, 0);
    m_lens = new QDoubleSpinBox;
    m_lens->setObjectName(QStringLiteral("studio3DLens"));
    m_lens->setSuffix(QStringLiteral(" mm"));
    m_lens->setToolTip(tr("The lens of the camera: small is wide, large is close"));
    m_lens->setRange(12, 200);
    m_lens->setDecimals(0);
    // m_filling is tested first so that filling the box never reaches ensureFreeCamera. When that
    // returns false the set-up keeps its old lens and nothing is applied.
    connect(m_lens, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling || !ensureFreeCamera())
            return;
        m_setup.lens = v;
        startApply();
    });
    m_lookGrid->addWidget(m_lens, m_lookRow++, 1, 1, 2);
    m_lookGrid->addWidget(new QLabel(tr("Movement")), m_lookRow, 0);
    m_motion = new QComboBox;
    m_motion->setObjectName(QStringLiteral("studio3DMotion"));
    m_motion->addItems({tr("Still"), tr("Slowly closer and back"), tr("Slowly around the people"),
                        tr("Up and down, as a jib"), tr("Sideways, as on rails")});
    connect(m_motion, &QComboBox::activated, this, [this](int index) {
        m_setup.motion = index;
        startApply();
    });
    m_lookGrid->addWidget(m_motion, m_lookRow++, 1, 1, 2);
    // The sliders count in hundredths of the stored value: 40 is stored as 0.4, and the brightness
    // range of 25 to 400 becomes 0.25 to 4.0.
    m_motionSize = sliderRow(tr("How far it moves"), QStringLiteral("studio3DMotionSize"), 0, 100, percent,
                             [this](int v) { m_setup.motionSize = v / 100.0; });
    m_exposure = sliderRow(tr("Brightness"), QStringLiteral("studio3DExposure"), 25, 400, percent,
                           [this](int v) { m_setup.exposure = v / 100.0; });
    // The strip below zero is a catch for "Auto": -10 to -1 are all stored as -1.0, while 0 is a
    // real value, no shine, and 35 is stored as 0.35.
    m_shine = sliderRow(
        tr("Floor shine"), QStringLiteral("studio3DShine"), -10, 100,
        [](int v) { return v < 0 ? tr("Auto") : percent(v); },
        [this](int v) { m_setup.shine = v < 0 ? -1.0 : v / 100.0; });
    m_blur = sliderRow(tr("Soft background"), QStringLiteral("studio3DBlur"), 0, 100, percent,
                       [this](int v) { m_setup.blur = v / 100.0; });
    m_glow = sliderRow(tr("Glow of the lights"), QStringLiteral("studio3DGlow"), 0, 100, percent,
                       [this](int v) { m_setup.glow = v / 100.0; });
    m_shadows = new QCheckBox(tr("Shadows of the people"));
    m_shadows->setObjectName(QStringLiteral("studio3DShadows"));
    // Unlike clicked, toggled is also sent when code sets the tick, so the m_filling test is
    // needed.
    connect(m_shadows, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_setup.shadows = on;
        startApply();
    });
    m_lookGrid->addWidget(m_shadows, m_lookRow++, 0, 1, 3);
    auto *backRow = new QHBoxLayout;
    auto *back = new QPushButton(tr("Back to the studio camera"));
    back->setObjectName(QStringLiteral("studio3DBack"));
    connect(back, &QPushButton::clicked, this, &Studio3DWindow::backToStudioCamera);
    auto *placesBackButton = new QPushButton(tr("People back to their places"));
    placesBackButton->setObjectName(QStringLiteral("studio3DPlacesBack"));
    connect(placesBackButton, &QPushButton::clicked, this, &Studio3DWindow::placesBack);
    backRow->addWidget(back);
    backRow->addWidget(placesBackButton);
    m_lookGrid->addLayout(backRow, m_lookRow++, 0, 1, 3);

    pageLayout->addWidget(m_morePanel);
    pageLayout->addStretch();
    // Done after the panel has joined the page: showing a widget that has no parent yet would open
    // it as a window of its own.
    m_morePanel->setVisible(more);
    connect(m_more, &QPushButton::toggled, this, [this](bool on) {
        m_morePanel->setVisible(on);
        m_more->setText(on ? tr("Fewer settings") : tr("More settings"));
        if (m_database)
            m_database->setSetting(QStringLiteral("studio3d/more"), on);
    });
    // The panel has just been made visible and the layout has not placed it yet. Scrolling from
    // the event loop lets the layout run first, so the scroll goes to the panel's real position.
    connect(m_more, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            QTimer::singleShot(0, this, [this] { m_scroll->ensureWidgetVisible(m_morePanel, 0, 20); });
    });
}

// -- library and studio files --

QString Studio3DWindow::studiosFolder() const
{
    return StudioLibrary::studiosFolder(m_database ? m_database->folder() : QString());
}

// Lists the studios at once with their names and asks for the icons afterwards. Clearing deletes
// the old items, so no pointer to one may be kept across this call.
void Studio3DWindow::fillLibrary()
{
    m_library->clear();
    const QStringList paths = StudioLibrary::paths(m_database ? m_database->folder() : QString());
    for (const QString &path : paths) {
        auto *item = new QListWidgetItem(StudioLibrary::displayName(path));
        item->setData(Qt::UserRole, path);
        // Studios built into the program have a resource path that means nothing to the user;
        // files show where they lie.
        if (!path.startsWith(QLatin1String(":/studios/")))
            item->setToolTip(QDir::toNativeSeparators(path));
        m_library->addItem(item);
        // Marks the studio in use. This does not send itemClicked, so it does not switch the
        // studio.
        if (path == m_studioPath)
            m_library->setCurrentItem(item);
    }
    requestIcons(paths);
}

// Icons are drawn on the pool and arrive one by one, so the list shows at once.
void Studio3DWindow::requestIcons(const QStringList &paths)
{
    // The earlier run is cut off but not waited for: it works on its own copy of the paths and
    // touches no member, so it may finish its current picture later. Disconnecting keeps its late
    // results out of the new list.
    if (m_iconWatcher) {
        m_iconWatcher->cancel();
        m_iconWatcher->disconnect(this);
        m_iconWatcher->deleteLater();
    }
    m_iconWatcher = new QFutureWatcher<QPair<QString, QImage>>(this);
    auto *watcher = m_iconWatcher;
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher](int i) {
        const QPair<QString, QImage> result = watcher->resultAt(i);
        if (result.second.isNull())
            return;
        // The row is looked up by path, not by the result's index, so a picture still finds its
        // item when the rows have changed and is dropped when the studio is gone.
        for (int row = 0; row < m_library->count(); ++row) {
            QListWidgetItem *item = m_library->item(row);
            if (item->data(Qt::UserRole).toString() != result.first)
                continue;
            QIcon icon;
            const QPixmap pixmap = QPixmap::fromImage(result.second);
            icon.addPixmap(pixmap, QIcon::Normal);
            // Without a picture of its own for the selected state, Qt would tint the icon of the
            // chosen studio.
            icon.addPixmap(pixmap, QIcon::Selected);
            item->setIcon(icon);
        }
    });
    watcher->setFuture(QtConcurrent::run([paths](QPromise<QPair<QString, QImage>> &promise) {
        // The worker makes QImages, which any thread may do; turning them into pixmaps is left to
        // the slot on the GUI thread.
        for (const QString &path : paths) {
            if (promise.isCanceled())
                return;
            promise.addResult(qMakePair(path, StudioLibrary::iconImage(path)));
        }
    }));
}

// Takes a studio file into use. A .blend file goes to convertBlendFile and nothing more happens
// here. Another file from outside the studios folder is copied into it first, so that the library
// lists it; if the copy fails, the file is loaded from where it lies.
void Studio3DWindow::openStudioFile(const QString &path)
{
    if (path.endsWith(QLatin1String(".blend"), Qt::CaseInsensitive)) {
        convertBlendFile(path);
        return;
    }
    QString chosen = path;
    const QString folder = studiosFolder();
    // Canonical paths settle links and "..", so a file already in the folder is not copied onto
    // itself by another spelling. Resource paths are never copied.
    if (!path.startsWith(QLatin1String(":/")) && !folder.isEmpty()
        && QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath()) {
        QString copied;
        if (StudioLibrary::importFile(path, folder, &copied, nullptr))
            chosen = copied;
    }
    loadStudio(chosen);
}

// Reads the model and makes it the current studio. On failure the path, the stored setting and the
// controls stay as they were, and only the status tells why.
bool Studio3DWindow::loadStudio(const QString &path)
{
    // Drops the model kept in the cache, so a file changed on disk under the same path is read
    // again.
    Studio3D::forgetModel(path);
    QString why;
    const auto model = Studio3D::loadModel(path, &why);
    if (!model) {
        setStatus(tr("The studio could not be read: %1").arg(why), kError);
        return false;
    }
    m_studioPath = path;
    if (m_database)
        m_database->setSetting(QStringLiteral("studio3d/file"), path);
    setStatus(tr("%1 cameras, %2 live screens, %3 places for people.")
                  .arg(model->cameras.size())
                  .arg(model->screens.size())
                  .arg(model->talents.size()),
              kSuccess);
    refresh();
    return true;
}

// -- showing --

void Studio3DWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With no studio in Preview, a scene for the current studio is looked for. This comes before
    // refresh, so that the controls show the state it leaves behind.
    if (!previewStudioSource() && m_services.findStudioScene)
        m_services.findStudioScene(m_studioPath);
    refresh();
    // Started on the first showing only; windowMs counts on from there.
    if (!m_windowClock.isValid())
        m_windowClock.start();
    // The timer's first tick comes an interval later, so one picture is asked for right away.
    m_renderTimer.start();
    renderPreview();
}

// Only the drawing stops. m_applyTimer goes on, so an edit made just before hiding still reaches
// the scene.
void Studio3DWindow::hideEvent(QHideEvent *event)
{
    m_renderTimer.stop();
    QDialog::hideEvent(event);
}

// Closing may come within kApplyMs of the last edit; it is applied now rather than after the
// window has gone.
void Studio3DWindow::closeEvent(QCloseEvent *event)
{
    flushPendingEdits();
    QDialog::closeEvent(event);
}

// -- preview picture --

void Studio3DWindow::renderPreview()
{
    if (!isVisible())
        return;
    // This stands before the test for the drawing service, so the controls follow the scene even
    // when no picture can be drawn.
    takePreviewSetup();
    if (!m_services.renderPreviewScene)
        return;
    // One render at a time; a request meanwhile is served by the next one.
    if (m_renderWatcher && m_renderWatcher->isRunning()) {
        // A flag and not a count: three requests during one drawing lead to one more picture, made
        // from the newest set-up.
        m_renderAgain = true;
        return;
    }
    if (!m_renderWatcher) {
        m_renderWatcher = new QFutureWatcher<QImage>(this);
        // Connected once; the watcher is used again for later pictures. An empty picture leaves
        // the last one standing.
        connect(m_renderWatcher, &QFutureWatcherBase::finished, this, [this] {
            const QImage picture = m_renderWatcher->result();
            if (!picture.isNull()) {
                if (m_services.greenScreenMask)
                    readGreenMask(m_services.greenScreenMask());
                m_view->setPixmap(QPixmap::fromImage(paintMarks(picture)));
            }
            // Cleared before the call, so that a request made during the next drawing is noted
            // anew.
            if (m_renderAgain) {
                m_renderAgain = false;
                renderPreview();
            }
        });
    }
    // The size is that inside the label's border of 1 pixel: 480x270 for a label of 482x272. The
    // set-up is handed over as text written now, so edits made to m_setup while the pool draws do
    // not touch the running picture.
    const std::function<QImage()> draw =
        m_services.renderPreviewScene(m_view->contentsRect().size(), Studio3D::writeSetup(previewSetup()), windowMs());
    if (!draw)
        return;
    m_renderWatcher->setFuture(QtConcurrent::run(draw));
}

// Takes the set-up from the source in Preview when its text was changed elsewhere, for example by
// choosing another scene.
void Studio3DWindow::takePreviewSetup()
{
    const std::optional<Source> source = previewStudioSource();
    // An edit still waiting in the timer, or a drag under way, is newer than the stored text.
    // Reading the text then would throw the edit away and make a just-moved slider jump back.
    if (!source || source->text == m_sourceText || m_applyTimer.isActive() || m_drag != Drag::None)
        return;
    const QList<qint64> before = m_setup.peopleScenes;
    m_sourceText = source->text;
    m_setup = Studio3D::readSetup(source->text);
    loadModelCameras();
    syncCameraControls();
    // The parts depend on who is in the studio, so they are refilled only when that list differs,
    // and from the event loop, after the caller has finished.
    if (before != m_setup.peopleScenes)
        QTimer::singleShot(0, this, &Studio3DWindow::fillParts);
}

// Takes the mask read after each picture, with bit i set for person i + 1 without a green screen,
// and acts on it once it has held steady.
void Studio3DWindow::readGreenMask(quint32 mask)
{
    // Counts repeats of the same reading; a different one starts again at 0. If kMaskSettles were
    // 5, the sixth equal reading in a row would be the first to count, and until then the accepted
    // mask stays in force.
    if (mask == m_maskRead) {
        ++m_maskRepeats;
    } else {
        m_maskRepeats = 0;
        m_maskRead = mask;
    }
    // A key that flickers for a few frames is no missing green screen.
    const quint32 read = m_maskRepeats < kMaskSettles ? m_greenMask : mask;
    // Most readings end here, so the parts and the status text are not set again with every
    // picture.
    if (read == m_greenMask)
        return;
    m_greenMask = read;
    QTimer::singleShot(0, this, &Studio3DWindow::fillParts);
    if (read == 0)
        return;
    QStringList people;
    // Bits count from 0 and people from 1: a mask of 5 has bits 0 and 2 set and gives "1, 3".
    for (int i = 0; i < 32; ++i)
        if ((read >> i) & 1u)
            people.append(QString::number(i + 1));
    setStatus(tr("Person %1: no green screen behind them, only the middle of the picture is used. Hang a green cloth "
                 "behind them.")
                  .arg(people.join(QStringLiteral(", "))),
              QStringLiteral("#f5a623"));
}
