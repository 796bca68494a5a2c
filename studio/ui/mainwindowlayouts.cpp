// Window layouts: the JSON of an arrangement, the Standard and its built-in
// arrangement, Audio focus, named layouts, the Workspace menu and the
// montage menu.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/app/backgrounds.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/videolayoutpanel.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/ui/layouteditor.h"
#include "studio/ui/profilesarea.h"
#include "studio/ui/windowlayout.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kSettleMs = 400;
constexpr int kRowsOffAfterMs = 150;
constexpr int kRedivideAfterMs = 250;
constexpr int kCheckMarkMs = 1500;

QJsonObject objectFromText(const QVariant &value)
{
    const QJsonDocument doc = QJsonDocument::fromJson(value.toByteArray());
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QList<QWidget *> MainWindow::layoutSections() const
{
    return {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer};
}

QJsonObject MainWindow::workspaceJson() const
{
    QJsonObject layout;
    for (QSplitter *s : m_splitters)
        layout.insert(s->objectName(), QString::fromLatin1(s->saveState().toBase64()));
    QJsonArray hidden;
    for (const QWidget *section : layoutSections())
        if (section->isHidden() && !(section == m_keysRows && m_rundownRisen))
            hidden.append(section->objectName());
    layout.insert(QStringLiteral("hidden"), hidden);
    QJsonArray screens;
    for (const QWidget *screen : m_extraScreens)
        screens.append(QJsonObject{{QStringLiteral("open"), screen->isVisible()},
                                   {QStringLiteral("geometry"), QString::fromLatin1(screen->saveGeometry().toBase64())}});
    layout.insert(QStringLiteral("screens"), screens);
    layout.insert(QStringLiteral("rows"), !m_sceneRowsStack || m_sceneRowsStack->currentIndex() == 0);
    return layout;
}

void MainWindow::restoreWorkspace(const QJsonObject &layout)
{
    const QJsonArray hidden = layout.value(QLatin1String("hidden")).toArray();
    for (QWidget *section : layoutSections())
        setSectionHidden(section, hidden.contains(section->objectName()));
    if (layout.contains(QLatin1String("rows")))
        setSceneRows(layout.value(QLatin1String("rows")).toBool());
    auto restoreDividers = [this](const QJsonObject &from) {
        for (QSplitter *s : std::as_const(m_splitters)) {
            const QByteArray state =
                QByteArray::fromBase64(from.value(s->objectName()).toString().toLatin1());
            if (!state.isEmpty())
                s->restoreState(state);
        }
    };
    restoreDividers(layout);
    QTimer::singleShot(kSettleMs, this, [restoreDividers, layout] { restoreDividers(layout); });
    const QJsonArray screens = layout.value(QLatin1String("screens")).toArray();
    for (int j = 0; j < screens.size() && j < m_extraScreens.size(); ++j) {
        const QJsonObject screen = screens[j].toObject();
        m_extraScreens[j]->restoreGeometry(
            QByteArray::fromBase64(screen.value(QLatin1String("geometry")).toString().toLatin1()));
        if (j < m_extraScreenButtons.size())
            m_extraScreenButtons[j]->setChecked(screen.value(QLatin1String("open")).toBool());
    }
    requestSave();
}

void MainWindow::applyStandardLayout()
{
    const QJsonObject saved = objectFromText(m_database->setting(QStringLiteral("layout/standardSaved"), QByteArray()));
    if (saved.isEmpty())
        applyBuiltinStandard();
    else
        restoreWorkspace(saved);
}

void MainWindow::applyBuiltinStandard()
{
    showSceneRows(false);
    for (QWidget *section : layoutSections()) {
        bringSectionHome(section);
        setSectionHidden(section, false);
    }
    const windowlayout::BuiltinSizes sizes = windowlayout::builtinStandard(
        m_sections->height(), m_work->width(), splitter(QStringLiteral("monitors5")) ? splitter(QStringLiteral("monitors5"))->width() : 0,
        m_bottom->width(), m_keysRowDivider ? m_keysRowDivider->width() : 0);
    m_sections->setSizes(sizes.sections);
    m_inner->setSizes(sizes.inner);
    m_work->setSizes(sizes.work);
    if (QSplitter *monitors = splitter(QStringLiteral("monitors5")))
        monitors->setSizes(sizes.monitors);
    m_bottom->setSizes(sizes.bottom);
    setRundownGrid(true);
    if (m_keysRowDivider)
        m_keysRowDivider->setSizes(sizes.keysRow);
    QTimer::singleShot(kRowsOffAfterMs, this, [this] {
        setSceneRows(false);
        QTimer::singleShot(kRedivideAfterMs, this,
                           [this] { m_inner->setSizes(windowlayout::redividedInner(m_inner->sizes(), m_rundownRisen)); });
    });
}

void MainWindow::applyAudioFocus()
{
    setSectionHidden(m_bankStrip, true);
    for (QWidget *section : {m_keysRows, m_scenesPanel, m_mixerContainer}) {
        bringSectionHome(section);
        setSectionHidden(section, false);
    }
    const windowlayout::AudioFocusSizes sizes = windowlayout::audioFocus(m_sections->height(), m_bottom->width());
    m_sections->setSizes(sizes.sections);
    m_inner->setSizes(sizes.inner);
    m_bottom->setSizes(sizes.bottom);
}

void MainWindow::saveStandardLayout()
{
    m_database->setSetting(QStringLiteral("layout/standardSaved"), compactText(workspaceJson()).toUtf8());
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Standard layout saved from the window"));
    showLayoutMenu();
}

void MainWindow::saveStandardFromButton(QToolButton *button)
{
    m_database->setSetting(QStringLiteral("layout/standardSaved"), compactText(workspaceJson()).toUtf8());
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("Standard layout saved from the window"));
    const QIcon icon = button->icon();
    button->setIcon(QIcon());
    button->setText(QString(QChar(0x2713)));
    QTimer::singleShot(kCheckMarkMs, button, [button, icon] {
        button->setText(QString());
        button->setIcon(icon);
    });
}

QJsonObject MainWindow::loadWorkspaces() const
{
    return objectFromText(m_database->setting(QStringLiteral("workspaces"), QByteArray()));
}

void MainWindow::saveWorkspace(const QString &name)
{
    QJsonObject all = loadWorkspaces();
    all.insert(name, workspaceJson());
    m_database->setSetting(QStringLiteral("workspaces"), compactText(all).toUtf8());
}

void MainWindow::deleteWorkspace(const QString &name)
{
    QJsonObject all = loadWorkspaces();
    all.remove(name);
    m_database->setSetting(QStringLiteral("workspaces"), compactText(all).toUtf8());
}

void MainWindow::showLayoutMenu()
{
    if (m_layoutMenu)
        fillLayoutMenu(m_layoutMenu);
}

void MainWindow::fillLayoutMenu(QMenu *menu)
{
    menu->clear();
    menu->addAction(tr("Standard"), this, &MainWindow::applyStandardLayout);
    menu->addAction(tr("Save this window as Standard"), this, &MainWindow::saveStandardLayout);
    if (!m_database->setting(QStringLiteral("layout/standardSaved"), QByteArray()).toByteArray().isEmpty())
        menu->addAction(tr("Standard as it came"), this, [this] {
            m_database->setSetting(QStringLiteral("layout/standardSaved"), QByteArray());
            applyBuiltinStandard();
            showLayoutMenu();
        });
    menu->addAction(tr("Audio focus"), this, &MainWindow::applyAudioFocus);
    const QJsonObject saved = loadWorkspaces();
    if (!saved.isEmpty()) {
        menu->addSeparator();
        for (auto it = saved.begin(); it != saved.end(); ++it)
            menu->addAction(it.key(), this, [this, layout = it.value().toObject()] { restoreWorkspace(layout); });
    }
    menu->addSeparator();
    menu->addAction(tr("Save current as..."), this, [this] {
        QString name;
        if (askSceneName(tr("Save workspace"), &name) && !name.trimmed().isEmpty())
            saveWorkspace(name.trimmed());
    });
    if (!saved.isEmpty()) {
        QMenu *remove = menu->addMenu(tr("Delete"));
        for (auto it = saved.begin(); it != saved.end(); ++it)
            remove->addAction(it.key(), this, [this, name = it.key()] { deleteWorkspace(name); });
    }
    menu->addSeparator();
    const QList<std::pair<QString, QWidget *>> sections{{tr("Scene pictures"), m_bankStrip},
                                                       {tr("Scene keys"), m_keysRows},
                                                       {tr("Scene list"), m_scenesPanel},
                                                       {tr("Audio mixer"), m_mixerContainer}};
    for (const auto &[title, section] : sections) {
        QAction *a = menu->addAction(title);
        a->setCheckable(true);
        const bool shown = !section->isHidden() || (section == m_keysRows && m_rundownRisen);
        a->setChecked(shown && (sectionPlace(section) != SectionPlace::Screen3 || (screen3() && screen3()->isVisible())));
        connect(a, &QAction::toggled, this, [this, section = section](bool on) {
            if (on)
                bringSectionHome(section);
            setSectionHidden(section, !on);
        });
    }
    menu->addSeparator();
    addSectionPlacementMenu(menu->addMenu(tr("Windows and panels: where each one is")), QString());
    menu->addSeparator();
    m_profiles->addStudioMenus(menu);
}

void MainWindow::fillPartsMenu(QMenu *menu)
{
    menu->clear();
    const std::pair<QString, QWidget *> sections[] = {{tr("Scene pictures"), m_bankStrip},
                                                      {tr("Scene keys"), m_keysRows},
                                                      {tr("Scene list"), m_scenesPanel},
                                                      {tr("Audio mixer"), m_mixerContainer}};
    for (const auto &[title, section] : sections) {
        QAction *a = menu->addAction(title);
        a->setCheckable(true);
        a->setChecked(isSectionShown(section));
        // A section in a window of its own comes home before it is shown or hidden.
        connect(a, &QAction::toggled, this, [this, section = section](bool on) {
            bringSectionHome(section);
            setSectionHidden(section, !on);
        });
    }
    QAction *rows = menu->addAction(tr("Program and Preview rows"));
    rows->setCheckable(true);
    rows->setChecked(!m_sceneRowsStack || m_sceneRowsStack->currentIndex() == 0);
    connect(rows, &QAction::toggled, this, &MainWindow::setSceneRows);
    menu->addSeparator();
    menu->addAction(tr("Show all"), this, [this] {
        for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer}) {
            bringSectionHome(section);
            setSectionHidden(section, false);
        }
    });
}

QMenu *MainWindow::montageMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("montageMenu"));
    menu->addAction(tr("The air (Program)"))->setData(qint64(0));
    menu->addSeparator();
    for (const Scene &scene : std::as_const(m_scenes))
        menu->addAction(tr("Scene: %1").arg(scene.name))->setData(scene.id);
    menu->addSeparator();
    menu->addAction(tr("Open JORV Editor"));
    connect(menu, &QMenu::triggered, this, &MainWindow::onMontageChoice);
    return menu;
}

void MainWindow::setVideoLayout(int layout, bool animate)
{
    m_videoLayout = std::clamp(layout, 0, kLayouts - 1);
    if (m_layoutKeysPanel)
        m_layoutKeysPanel->setCurrentLayout(m_videoLayout);
    m_engine->setVideoLayout(m_videoLayout, animate ? m_layoutAnimationMs : 0, m_layoutPlaces[size_t(m_videoLayout)]);
    m_database->setSetting(QStringLiteral("layout/video"), m_videoLayout);
    refreshInputs();
}

void MainWindow::setLayoutPlaces(int layout, const VideoLayout::Places &places)
{
    if (layout < 0 || layout >= kLayouts)
        return;
    m_layoutPlaces[size_t(layout)] = places;
    QStringList texts;
    for (int p : places)
        texts.append(QString::number(p));
    m_database->setSetting(QStringLiteral("layout/places%1").arg(layout), texts.join(QLatin1Char(',')));
    if (layout == m_videoLayout)
        m_engine->setVideoLayout(m_videoLayout, m_layoutAnimationMs, places);
}

void MainWindow::setLayoutAnimation(int ms)
{
    m_layoutAnimationMs = ms;
    m_database->setSetting(QStringLiteral("layout/animationMs"), ms);
}

void MainWindow::chooseBlackBackground()
{
    m_layoutBackground = Qt::black;
    m_layoutBackgroundFile.clear();
    m_layoutBackgroundVideo.clear();
    applyLayoutBackground();
}

QColor MainWindow::askColor(const QString &title, const QColor &start)
{
    if (m_colorAsker)
        return m_colorAsker(title, start);
    return QColorDialog::getColor(start, this, title);
}

void MainWindow::chooseColorBackground()
{
    const QColor color = askColor(tr("Choose background color"), m_layoutBackground);
    if (!color.isValid())
        return;
    m_layoutBackground = color;
    m_layoutBackgroundFile.clear();
    m_layoutBackgroundVideo.clear();
    applyLayoutBackground();
}

void MainWindow::chooseImageBackground()
{
    const QString file = askOpenFile(tr("Choose background image"), tr("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return;
    m_layoutBackgroundFile = m_database->importMedia(file);
    m_layoutBackgroundVideo.clear();
    applyLayoutBackground();
}

void MainWindow::chooseVideoColor()
{
    const QColor color = askColor(tr("Color of the background video"), m_layoutBackgroundVideoColor);
    if (!color.isValid())
        return;
    m_layoutBackgroundVideoColor = color;
    applyLayoutBackground();
}

void MainWindow::chooseVideoBackground(const QString &path)
{
    if (!isBuiltinBackground(*m_context, path))
        return;
    m_layoutBackgroundVideo = QFileInfo(path).fileName();
    m_layoutBackgroundFile.clear();
    applyLayoutBackground();
}

void MainWindow::applyLayoutBackground()
{
    const QImage picture = m_layoutBackgroundFile.isEmpty() ? QImage() : QImage(m_layoutBackgroundFile);
    const QString video =
        m_layoutBackgroundVideo.isEmpty() ? QString() : backgroundVideoPath(*m_context, m_layoutBackgroundVideo);
    if (video.isEmpty())
        m_layoutBackgroundVideo.clear();
    m_engine->setLayoutBackground(m_layoutBackground, picture,
                                  video.isEmpty() ? QString() : QStringLiteral("video:") + video,
                                  m_layoutBackgroundVideoColor);
    m_database->setSetting(QStringLiteral("layout/backgroundVideoColor"), m_layoutBackgroundVideoColor.name());
    m_database->setSetting(QStringLiteral("layout/backgroundVideo"), m_layoutBackgroundVideo);
    refreshInputs();
    if (m_layoutKeysPanel)
        m_layoutKeysPanel->showBackground(video.isEmpty() ? m_layoutBackground : m_layoutBackgroundVideoColor, picture);
    m_database->setSetting(QStringLiteral("layout/backgroundColor"), m_layoutBackground.name());
    m_database->setSetting(QStringLiteral("layout/backgroundFile"), m_layoutBackgroundFile);
}

void MainWindow::openLayoutEditor(int layout)
{
    if (!m_layoutEditor) {
        m_layoutEditor = new LayoutEditor(this);
        wireLayoutEditor();
    }
    m_layoutEditor->setLayout(std::clamp(layout, 1, kLayouts - 1));
    openToolWindow(m_layoutEditor);
}

void MainWindow::dragSplitterHandle(QSplitter *splitter, int handle, int offset)
{
    if (!splitter || handle < 1 || handle >= splitter->count())
        return;
    QSplitterHandle *h = splitter->handle(handle);
    const QPoint c(h->width() / 2, h->height() / 2);
    const QPoint g = h->mapToGlobal(c);
    const QPoint by = splitter->orientation() == Qt::Vertical ? QPoint(0, offset) : QPoint(offset, 0);
    // Sent as a person's drag: press, move with the button held, release.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(c), QPointF(g), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(h, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(c), QPointF(g + by), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c), QPointF(g + by), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(h, &release);
}

void MainWindow::dragDividers()
{
    dragSplitterHandle(splitter(QStringLiteral("sections5")), 1, 70);
    dragSplitterHandle(splitter(QStringLiteral("inner1")), 2, -60);
    dragSplitterHandle(splitter(QStringLiteral("monitors5")), 1, 240);
    dragSplitterHandle(splitter(QStringLiteral("bottom4")), 1, 200);
}
