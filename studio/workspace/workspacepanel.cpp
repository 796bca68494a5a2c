/*
 * Holds one content at a time and swaps it through build(), which releases and deletes the old
 * one, makes the new one and hands it the panel's active state. User choices go through
 * chooseKind() or the empty button, which emit changed() themselves; build() does not, so a caller
 * that restores saved panels causes no save by it.
 */
#include "studio/workspace/workspacepanel.h"

#include "studio/workspace/workspacecontent.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The kind menu's groups, in order; a separator between them.
const QList<QList<int>> kMenuGroups = {
    {1, 2, 3, 14}, {4, 5, 6, 7, 8, 9}, {10, 11, 12}, {13, 15, 16, 17, 18}, {0},
};

} // namespace

WorkspacePanel::WorkspacePanel(WorkspaceStudio *studio, QWidget *parent)
    : QFrame(parent),
      m_studio(studio)
{
    setObjectName(QStringLiteral("workspacePanel"));
    setStyleSheet(
        QStringLiteral("#workspacePanel { background: #0c1016; border: 1px solid #263042; border-radius: 3px; }\n"
                       "#workspacePanelHead { background: #151b25; border-bottom: 1px solid #263042; }\n"
                       "#workspacePanelHead QToolButton { border: none; padding: 2px 6px; color: #d3dbe8; }\n"
                       "#workspacePanelHead QToolButton:hover { background: #222b3a; }\n"
                       "#workspacePanelHead QToolButton::menu-indicator { image: none; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    auto *head = new QWidget(this);
    head->setObjectName(QStringLiteral("workspacePanelHead"));
    head->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);

    m_kindButton = new QToolButton(head);
    m_kindButton->setPopupMode(QToolButton::InstantPopup);
    m_kindButton->setToolTip(tr("What this panel shows"));
    auto *menu = new QMenu(m_kindButton);
    for (int g = 0; g < kMenuGroups.size(); ++g) {
        if (g > 0)
            menu->addSeparator();
        // The lambda captures k by value, as the loop variable is gone when the action fires.
        for (int k : kMenuGroups[g])
            menu->addAction(WorkspaceContent::kindName(k), this, [this, k] { chooseKind(k); });
    }
    m_kindButton->setMenu(menu);
    row->addWidget(m_kindButton);
    row->addStretch();

    m_maximizeButton = new QToolButton(head);
    m_maximizeButton->setText(QStringLiteral("⤢"));
    m_maximizeButton->setToolTip(tr("Fill the workspace with this panel, or give the others back their place"));
    connect(m_maximizeButton, &QToolButton::clicked, this, [this] { emit maximizeRequested(this); });
    row->addWidget(m_maximizeButton);
    auto *empty = new QToolButton(head);
    empty->setText(QStringLiteral("✕"));
    empty->setToolTip(tr("Empty this panel"));
    connect(empty, &QToolButton::clicked, this, [this] {
        build(0, {});
        emit changed();
    });
    row->addWidget(empty);
    outer->addWidget(head);

    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_contentLayout, 1);
    // An empty content from the start means m_content is set once the constructor ends.
    build(0, {});
}

WorkspacePanel::~WorkspacePanel()
{
    if (m_content)
        m_content->release();
}

void WorkspacePanel::build(int kind, const QJsonObject &settings)
{
    if (m_content) {
        m_content->release();
        delete m_content;
        m_content = nullptr;
    }
    // The kind passed in may be outside the table; makeContent() then gives an empty content.
    m_content = makeContent(kind, m_studio, settings, this);
    // A content calls this from its own code, and build() deletes that content. The zero timer
    // puts the swap off until the event loop runs again, and a panel destroyed before then cancels
    // it.
    m_content->replaceWith = [this](int k) { QTimer::singleShot(0, this, [this, k] { chooseKind(k); }); };
    connect(m_content, &WorkspaceContent::changed, this, [this] {
        updateHead();
        emit changed();
    });
    m_contentLayout->addWidget(m_content);
    // A new content learns the state set earlier by setActive(), so one made in a hidden window
    // does not start working.
    m_content->setActive(m_active);
    updateHead();
}

void WorkspacePanel::chooseKind(int kind)
{
    const int current = m_content ? m_content->kind : 0;
    // Choosing the kind already shown would throw its settings away, so it is ignored. Kind 0 is
    // let through and builds a fresh empty content.
    if (kind == current && kind != 0)
        return;
    build(kind, {});
    emit changed();
}

QJsonObject WorkspacePanel::panelJson() const
{
    // The kind is written as its key, the form kindFromKey() reads back.
    return {{QStringLiteral("kind"), kindKey(m_content ? m_content->kind : 0)},
            {QStringLiteral("settings"), m_content ? m_content->settings() : QJsonObject()}};
}

void WorkspacePanel::updateHead()
{
    m_kindButton->setText(m_content ? m_content->title() + QStringLiteral("  ▾") : QStringLiteral("▾"));
}

void WorkspacePanel::setActive(bool active)
{
    m_active = active;
    if (m_content)
        m_content->setActive(active);
}
