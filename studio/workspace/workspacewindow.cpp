#include "studio/workspace/workspacewindow.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr QSize kInitialSize{1280, 760};

} // namespace

WorkspaceWindow::WorkspaceWindow(QWidget *parent)
    : WorkspaceWindow(WorkspaceStudio{}, parent)
{
}

WorkspaceWindow::WorkspaceWindow(WorkspaceStudio studio, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_studio(std::move(studio))
{
    setObjectName(QStringLiteral("workspacewindow"));
    setWindowTitle(tr("JORV Tremola - Workspace"));
    // Closing the workspace never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panels = new QTabWidget(this);
    m_panels->setObjectName(QStringLiteral("workspacePanels"));
    layout->addWidget(m_panels);
    resize(kInitialSize);
}

WorkspaceWindow::~WorkspaceWindow()
{
    if (!m_studio.dataFolder.isEmpty())
        releaseAll();
}

QWidget *WorkspaceWindow::holdSection(const QString &name)
{
    for (const Held &h : std::as_const(m_held))
        if (h.name == name)
            return h.widget;
    if (!m_studio.takeSection)
        return nullptr;
    QWidget *widget = m_studio.takeSection(name);
    if (!widget)
        return nullptr;
    QString title = name;
    if (m_studio.sections)
        for (const auto &[key, text] : m_studio.sections())
            if (key == name)
                title = text;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel_") + name);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(widget);
    widget->show();
    m_panels->addTab(panel, title);
    m_held.append({name, widget, panel});
    return widget;
}

QStringList WorkspaceWindow::heldSections() const
{
    QStringList names;
    for (const Held &h : m_held)
        names.append(h.name);
    return names;
}

bool WorkspaceWindow::giveBack(QWidget *widget)
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held[i].widget != widget)
            continue;
        const Held held = m_held.takeAt(i);
        if (widget && widget->parentWidget() == held.panel) {
            widget->hide();
            widget->setParent(nullptr);
        }
        m_panels->removeTab(m_panels->indexOf(held.panel));
        delete held.panel;
        return true;
    }
    return false;
}

void WorkspaceWindow::saveOnClose()
{
    if (m_studio.dataFolder.isEmpty())
        return;
    releaseAll();
    m_studio.dataFolder.clear();
}

void WorkspaceWindow::releaseAll()
{
    // The studio's move calls giveBack for each; the list is taken first.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held) {
        if (h.widget && m_studio.giveBackSection)
            m_studio.giveBackSection(h.name);
        if (h.widget && h.widget->parentWidget() == h.panel) { // the studio did not take it
            h.widget->hide();
            h.widget->setParent(nullptr);
        }
        delete h.panel;
    }
}

void WorkspaceWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit visibilityChanged(true);
}

void WorkspaceWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!isMinimized())
        emit visibilityChanged(false);
}

void WorkspaceWindow::loadWorkspace(const QJsonObject &workspace)
{
    // The grid of panels is built by the workspaces module; until then the object is kept.
    m_current = workspace;
}
