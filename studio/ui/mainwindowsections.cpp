// Section placement: a main-window section at home, in a frame window of
// its own or on Screen 3, and the stored places.
#include "studio/ui/mainwindow.h"

#include "studio/app/database.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/workspace/workspacewindow.h"

#include <QActionGroup>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QSize kFrameMinimum{480, 300};

// Closing a section's frame window brings the section home.
class FrameCloseWatcher : public QObject
{
public:
    FrameCloseWatcher(QObject *parent, std::function<void()> closed)
        : QObject(parent),
          m_closed(std::move(closed))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            QTimer::singleShot(0, parent(), m_closed);
        return false;
    }

private:
    std::function<void()> m_closed;
};

} // namespace

void MainWindow::registerSections()
{
    const struct
    {
        const char *name;
        QString title;
        QWidget *widget;
        QSplitter *home;
    } table[] = {{"bank", tr("Scene pictures"), m_bankStrip, m_sections},
                 {"monitors", tr("Monitors"), m_monitors, m_inner},
                 {"keys", tr("Scene keys"), m_keysRows, m_inner},
                 {"rundown", tr("Rundown"), m_scenesPanel, m_bottom},
                 {"mixer", tr("Audio mixer"), m_mixerContainer, m_bottom},
                 {"system", tr("System"), m_controlPanel, m_work}};
    for (const auto &row : table) {
        MainWindowSection section;
        section.name = QString::fromLatin1(row.name);
        section.title = row.title;
        section.widget = row.widget;
        section.home = row.home;
        m_sectionList.append(section);
        row.widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row.widget, &QWidget::customContextMenuRequested, this,
                [this, name = section.name, widget = row.widget](const QPoint &at) {
                    showPlacementMenu(name, widget->mapToGlobal(at));
                });
    }
    for (QSplitter *s : std::as_const(m_splitters)) {
        QList<QWidget *> order;
        for (int i = 0; i < s->count(); ++i)
            order.append(s->widget(i));
        m_homeOrder.insert(s, order);
    }
}

MainWindow::MainWindowSection *MainWindow::findSection(const QString &name)
{
    for (MainWindowSection &s : m_sectionList)
        if (s.name == name)
            return &s;
    return nullptr;
}

const MainWindow::MainWindowSection *MainWindow::findSectionByWidget(const QWidget *widget) const
{
    for (const MainWindowSection &s : m_sectionList)
        if (s.widget == widget)
            return &s;
    return nullptr;
}

MainWindow::SectionPlace MainWindow::sectionPlace(const QWidget *widget) const
{
    const MainWindowSection *s = findSectionByWidget(widget);
    return s ? s->place : SectionPlace::Home;
}

MainWindow::SectionPlace MainWindow::sectionPlace(const QString &name) const
{
    for (const MainWindowSection &s : m_sectionList)
        if (s.name == name)
            return s.place;
    return SectionPlace::Home;
}

QWidget *MainWindow::sectionFrame(const QString &name) const
{
    for (const MainWindowSection &s : m_sectionList)
        if (s.name == name)
            return s.frame;
    return nullptr;
}

bool MainWindow::sectionAtHome(const QWidget *section) const
{
    return sectionPlace(section) == SectionPlace::Home;
}

void MainWindow::bringSectionHome(QWidget *widget)
{
    if (const MainWindowSection *s = findSectionByWidget(widget); s && s->place != SectionPlace::Home)
        placeSection(s->name, SectionPlace::Home, true);
}

ExtraScreenWindow *MainWindow::screen3() const
{
    return m_extraScreens.size() > 1 ? static_cast<ExtraScreenWindow *>(m_extraScreens[1]) : nullptr;
}

void MainWindow::showScreen3()
{
    if (m_extraScreenButtons.size() > 1)
        m_extraScreenButtons[1]->setChecked(true);
    if (ExtraScreenWindow *screen = screen3())
        openToolWindow(screen);
}

void MainWindow::placeSection(const QString &name, SectionPlace place, bool save)
{
    // The ticker's page moves between its own window and Screen 3 only.
    if (name == QLatin1String("ticker")) {
        setTickerOnScreen3(place == SectionPlace::Screen3);
        return;
    }
    MainWindowSection *section = findSection(name);
    if (!section)
        return;
    QWidget *widget = section->widget;
    // A tool window has no frame window: its own window is its home.
    const bool toolWindow = !section->home;
    if (toolWindow && place == SectionPlace::Frame)
        place = SectionPlace::Home;
    if (m_rundownRisen && (widget == m_keysRows || widget == m_mixerContainer)) {
        showSceneRows(false);
        QTimer::singleShot(0, this, [this] { showSceneRows(m_sceneRowsStack->currentIndex() == 1); });
    }
    ExtraScreenWindow *screen = screen3();
    if (section->place == place) {
        if (place == SectionPlace::Screen3 && !m_quietPlacement && screen) {
            screen->showPage(widget);
            showScreen3();
        } else if (place == SectionPlace::Frame && section->frame) {
            section->frame->show();
            section->frame->raise();
        }
        return;
    }

    if (section->place == SectionPlace::Frame && section->frame) {
        section->frame->layout()->removeWidget(widget);
        widget->setParent(nullptr);
        section->frame->hide();
    } else if (section->place == SectionPlace::Screen3 && screen) {
        screen->removePage(widget);
    } else if (section->place == SectionPlace::Workspace && m_workspaceWindow) {
        m_workspaceWindow->giveBack(widget);
    } else if (section->place == SectionPlace::Home && toolWindow) {
        widget->hide();
    }

    switch (place) {
    case SectionPlace::Frame: {
        if (!section->frame) {
            auto *frame = new QWidget(this, Qt::Window);
            frame->setAttribute(Qt::WA_QuitOnClose, false);
            frame->setWindowTitle(tr("JORV Tremola - %1").arg(section->title));
            frame->setObjectName(section->name);
            auto *layout = new QVBoxLayout(frame);
            layout->setContentsMargins(4, 4, 4, 4);
            frame->resize(std::max(kFrameMinimum.width(), widget->width()),
                          std::max(kFrameMinimum.height(), widget->height()));
            frame->installEventFilter(
                new FrameCloseWatcher(this, [this, name] { placeSection(name, SectionPlace::Home, true); }));
            const QByteArray geometry = QByteArray::fromBase64(
                m_database->setting(QStringLiteral("layout/frame/") + section->name, QString()).toString().toLatin1());
            if (!geometry.isEmpty())
                frame->restoreGeometry(geometry);
            section->frame = frame;
        }
        section->frame->layout()->addWidget(widget);
        widget->show();
        if (!m_quietPlacement) {
            section->frame->show();
            section->frame->raise();
        }
        break;
    }
    case SectionPlace::Screen3:
        if (!screen)
            return;
        if (toolWindow)
            widget->setWindowFlags(Qt::Widget);
        screen->addPage(widget, section->title);
        widget->show();
        if (!m_quietPlacement)
            showScreen3();
        break;
    case SectionPlace::Home: {
        if (toolWindow) {
            widget->setParent(this, m_toolWindowFlags.value(widget, Qt::Window));
            if (!m_quietPlacement && !m_workspaceReleasing && !m_windowClosing) {
                widget->show();
                widget->raise();
                widget->activateWindow();
            }
            break;
        }
        const QList<QWidget *> order = m_homeOrder.value(section->home);
        int index = 0;
        for (QWidget *w : order) {
            if (w == widget)
                break;
            if (section->home->indexOf(w) >= 0)
                ++index;
        }
        section->home->insertWidget(index, widget);
        widget->show();
        break;
    }
    case SectionPlace::Workspace:
        widget->hide();
        widget->setParent(nullptr);
        if (toolWindow)
            widget->setWindowFlags(Qt::Widget);
        break;
    }
    section->place = place;
    updateLowerSplitter();
    if (save)
        saveSectionPlaces();
}

void MainWindow::saveSectionPlaces()
{
    if (m_quietPlacement)
        return;
    QJsonObject places;
    for (const MainWindowSection &s : std::as_const(m_sectionList)) {
        if (s.place == SectionPlace::Frame)
            places.insert(s.name, QStringLiteral("window"));
        else if (s.place == SectionPlace::Screen3)
            places.insert(s.name, QStringLiteral("screen3"));
        if (s.frame)
            m_database->setSetting(QStringLiteral("layout/frame/") + s.name,
                                   QString::fromLatin1(s.frame->saveGeometry().toBase64()));
    }
    m_database->setSetting(QStringLiteral("layout/places"),
                           QString::fromUtf8(QJsonDocument(places).toJson(QJsonDocument::Compact)));
}

void MainWindow::restoreSectionPlaces()
{
    const QJsonObject places =
        QJsonDocument::fromJson(m_database->setting(QStringLiteral("layout/places"), QString()).toString().toUtf8())
            .object();
    m_quietPlacement = true;
    for (auto it = places.begin(); it != places.end(); ++it)
        placeSection(it.key(), it.value().toString() == QLatin1String("window") ? SectionPlace::Frame
                                                                                : SectionPlace::Screen3,
                     false);
    // Older studios kept the ticker's place in a key of its own.
    if (!places.contains(QLatin1String("ticker"))
        && m_database->setting(QStringLiteral("ticker/onScreen3"), false).toBool())
        setTickerOnScreen3(true);
    m_quietPlacement = false;
    // A frame restored quietly is shown once the window is up.
    for (const MainWindowSection &s : std::as_const(m_sectionList))
        if (s.place == SectionPlace::Frame && s.frame)
            s.frame->show();
}

void MainWindow::addSectionPlacementMenu(QMenu *menu, const QString &name)
{
    for (const MainWindowSection &s : std::as_const(m_sectionList)) {
        if (!name.isEmpty() && s.name != name)
            continue;
        QMenu *target = name.isEmpty() ? menu->addMenu(s.title) : menu;
        auto *group = new QActionGroup(target);
        QList<std::pair<QString, SectionPlace>> entries;
        if (s.home) {
            entries = {{tr("In the main window"), SectionPlace::Home},
                       {tr("Take out into a separate window"), SectionPlace::Frame},
                       {tr("On Screen 3"), SectionPlace::Screen3}};
        } else {
            target->addAction(tr("Open"), this, [this, sectionName = s.name] { openSection(sectionName); });
            target->addSeparator();
            entries = {{tr("In its own window"), SectionPlace::Home}, {tr("On Screen 3"), SectionPlace::Screen3}};
        }
        for (const auto &[text, place] : entries) {
            QAction *a = target->addAction(text);
            a->setCheckable(true);
            a->setChecked(s.place == place);
            group->addAction(a);
            connect(a, &QAction::triggered, this,
                    [this, sectionName = s.name, place = place] { placeSection(sectionName, place, true); });
        }
    }
}

QMenu *MainWindow::placementMenu(const QString &name)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("placementMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MainWindowSection &s : std::as_const(m_sectionList))
        if (s.name == name)
            menu->addAction(s.title)->setEnabled(false);
    addSectionPlacementMenu(menu, name);
    return menu;
}

void MainWindow::showPlacementMenu(const QString &name, const QPoint &globalPosition)
{
    placementMenu(name)->popup(globalPosition);
}

void MainWindow::releaseScreen3Pages()
{
    ExtraScreenWindow *screen = screen3();
    if (!screen)
        return;
    // A tool window on Screen 3 goes back, hidden, to the main window, which
    // deletes it with its other windows; others may keep pointers to it.
    for (const MainWindowSection &s : std::as_const(m_sectionList)) {
        if (s.home || s.place != SectionPlace::Screen3 || !screen->hasPage(s.widget)
            || (m_tickerWindow && s.widget == m_tickerWindow->panel()))
            continue;
        screen->removePage(s.widget);
        s.widget->setParent(this, m_toolWindowFlags.value(s.widget, Qt::Window));
    }
}
