// The tool windows of the main window's later packages: the virtual camera
// and virtual studio reached from the keys, commands, control links and the
// sources window; and the light of the Parts key while a part is hidden.
#include "studio/ui/mainwindow.h"

#include "common/look.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/virtualset.h"
#include "studio/ui/chromakeywindow.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/virtualcamerawindow.h"
#include "studio/ui/virtualstudiowindow.h"

#include <QGridLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

namespace {

constexpr int kSectionsLightMs = 500;
constexpr int kVirtualCameraRow = 23; // below the 3D studio key: rows 13-15 and 18 are the newsroom section's
constexpr int kPanelKeyHeight = 34;

// The first virtual-set layer of a scene, or null.
const Source *firstSetLayer(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return &s;
    return nullptr;
}

QString setNameOf(const Scene &scene)
{
    const Source *layer = firstSetLayer(scene);
    return layer ? VirtualSet::fromJson(layer->path).studio : QString();
}

} // namespace

void MainWindow::wireToolWindows()
{
    // Control links and the studio commands reach the virtual camera through one signal.
    connect(this, &MainWindow::virtualCameraAction, m_virtualCameraWindow, &VirtualCameraWindow::runAction);
    const auto openCamera = [this] { openToolWindow(m_virtualCameraWindow); };
    if (QShortcut *shortcut = m_commandShortcuts.value(QStringLiteral("vcamWindow")))
        connect(shortcut, &QShortcut::activated, this, openCamera);
    if (QShortcut *shortcut = m_commandShortcuts.value(QStringLiteral("newsroomWindow")))
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (auto *key = findChild<QPushButton *>(QStringLiteral("newsroomKey")))
                key->click();
        });

    // The virtual camera key sits in the control panel's grid, in a row of its own.
    if (auto *newsroom = findChild<QPushButton *>(QStringLiteral("newsroomKey")))
        for (QGridLayout *grid : newsroom->parentWidget()->findChildren<QGridLayout *>())
            if (grid->indexOf(newsroom) >= 0) {
                auto *key = new QPushButton(tr("Virtual camera"), newsroom->parentWidget());
                key->setObjectName(QStringLiteral("vcamKey"));
                key->setToolTip(tr("Moves, zooms and pans a camera inside the studio picture, with six stored shots"));
                key->setFixedHeight(kPanelKeyHeight);
                key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                connect(key, &QPushButton::clicked, this, openCamera);
                grid->addWidget(key, kVirtualCameraRow, 0, 1, 2);
                break;
            }

    // The sources window's settings key of a layer opens the window that edits it.
    connect(m_sourcesWindow, &SourcesWindow::weatherSettingsRequested, this, &MainWindow::openLayerSettings);
    connect(m_sourcesWindow, &SourcesWindow::browserControlRequested, this, &MainWindow::browserControlWindow);

    m_sectionsLightTimer = new QTimer(this);
    m_sectionsLightTimer->setInterval(kSectionsLightMs);
    connect(m_sectionsLightTimer, &QTimer::timeout, this, &MainWindow::refreshSectionsLight);
    m_sectionsLightTimer->start();
}

void MainWindow::wireVirtualStudioWindow()
{
    if (!m_virtualStudioWindow)
        return;
    connect(m_virtualStudioWindow, &VirtualStudioWindow::shotShown, this, &MainWindow::selectStudioShotScene);
    connect(m_virtualStudioWindow, &VirtualStudioWindow::studio3DRequested, this, &MainWindow::openStudio3DWindow);
    connect(m_virtualStudioWindow, &VirtualStudioWindow::keySettingsRequested, this,
            &MainWindow::openStudioKeySettings);
    connect(m_engine, &LiveEngine::previewFrameReady, this, &MainWindow::showStudioPreviewPicture);
}

void MainWindow::showStudioPreviewPicture(const QImage &picture)
{
    // Only a set already in the rundown, on Preview at the shot the window shows, gets the live picture.
    VirtualStudioWindow *studio = m_virtualStudioWindow;
    if (!studio || !studio->isVisible() || studio->creating())
        return;
    const Scene *preview = selectedScene();
    if (!preview || setNameOf(*preview) != studio->set().studio)
        return;
    for (const Source &s : preview->sources)
        if (s.kind == int(SourceKind::VirtualStudio) && VirtualSet::fromJson(s.path).shot == studio->currentShot()) {
            studio->setPicture(picture);
            return;
        }
}

void MainWindow::openStudioKeySettings(const QString &camera, const QString &key)
{
    if (!m_studioKeyWindow) {
        m_studioKeyWindow = new ChromaKeyWindow(m_hub, m_virtualStudioWindow);
        // The studio takes the edited key, switched on, for its set.
        connect(m_studioKeyWindow, &ChromaKeyWindow::keyEdited, m_virtualStudioWindow, &VirtualStudioWindow::setKey);
    }
    Source presenter;
    presenter.kind = int(SourceKind::Camera);
    presenter.name = tr("Presenter");
    presenter.path = camera;
    presenter.text = key;
    m_studioKeyWindow->editKey(presenter);
    openToolWindow(m_studioKeyWindow);
}

void MainWindow::openLayerSettings(int index)
{
    const Scene *scene = selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    const Source &s = scene->sources.at(index);
    if (s.kind == int(SourceKind::VirtualStudio))
        openVirtualStudioSet(VirtualSet::fromJson(s.path).studio);
    else if (s.kind == int(SourceKind::Studio3D))
        openStudio3DWindow();
    // The weather window is not built yet: its settings stay in the sources window's form.
}

void MainWindow::openVirtualStudioSet(const QString &studio)
{
    if (studio.isEmpty())
        return;
    qint64 firstScene = 0;
    for (const Scene &scene : std::as_const(m_scenes))
        if (setNameOf(scene) == studio) {
            firstScene = scene.id;
            break;
        }
    if (firstScene == 0)
        return; // no scene uses that set
    VirtualStudioWindow *window = openVirtualStudio(firstScene);
    const Scene *preview = selectedScene();
    if (!preview || setNameOf(*preview) != studio)
        selectStudioShotScene(studio, window->currentShot());
}

void MainWindow::selectStudioShotScene(const QString &studio, int shot)
{
    for (int row = 0; row < m_scenes.size(); ++row)
        for (const Source &s : m_scenes.at(row).sources) {
            if (s.kind != int(SourceKind::VirtualStudio))
                continue;
            const VirtualSet set = VirtualSet::fromJson(s.path);
            if (set.studio == studio && set.shot == shot) {
                selectRow(row);
                return;
            }
        }
}

bool MainWindow::isSectionShown(QWidget *section) const
{
    if (!section)
        return true;
    if (sectionPlace(section) == SectionPlace::Screen3)
        return screen3() && screen3()->isVisible();
    return !section->isHidden() || (section == m_keysRows && m_rundownRisen);
}

void MainWindow::refreshSectionsLight()
{
    bool hidden = m_sceneRowsStack && m_sceneRowsStack->currentIndex() != 0;
    for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer})
        hidden = hidden || !isSectionShown(section);
    auto *parts = findChild<QPushButton *>(QStringLiteral("partsButton"));
    if (!parts || parts->property("lit").toBool() == hidden)
        return;
    setLit(parts, hidden);
    parts->setToolTip(hidden ? tr("Some part of the main window is hidden. Open to bring it back.")
                             : tr("Show or hide the parts of the main window: scene pictures, scene keys, scene "
                                  "list, audio mixer"));
}
