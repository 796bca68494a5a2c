// The bars the window needs for now: a header with the title, undo and redo,
// the format and the playhead's timecode; the timeline bar with the status
// notices, the proxy key and the level meter; a menu bar with the window lists.
#include "editor/ui/editorwindow.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"
#include "editor/ui/levelmeter.h"
#include "editor/ui/panelbar.h"
#include "editor/ui/timecode.h"
#include "editor/ui/timelinewidget.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolButton>

namespace editor {

QWidget *EditorWindow::buildHeaderBar()
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    m_titleLabel = new QLabel;
    m_titleLabel->setFont(uiFont(14, 700));
    row->addWidget(m_titleLabel);
    m_undoButton = new QToolButton;
    m_undoButton->setIcon(namedIcon(QStringLiteral("undo")));
    m_undoButton->setToolTip(tr("Undo (Ctrl+Z)"));
    m_undoButton->setProperty("compact", true);
    m_redoButton = new QToolButton;
    m_redoButton->setIcon(namedIcon(QStringLiteral("redo")));
    m_redoButton->setToolTip(tr("Redo (Ctrl+Shift+Z)"));
    m_redoButton->setProperty("compact", true);
    connect(m_undoButton, &QToolButton::clicked, this, &EditorWindow::undo);
    connect(m_redoButton, &QToolButton::clicked, this, &EditorWindow::redo);
    // The keys until the command table takes them over.
    for (const char *key : {"Ctrl+Z"})
        connect(new QShortcut(QKeySequence(QString::fromLatin1(key)), this), &QShortcut::activated, this,
                &EditorWindow::undo);
    for (const char *key : {"Ctrl+Shift+Z", "Ctrl+Y"})
        connect(new QShortcut(QKeySequence(QString::fromLatin1(key)), this), &QShortcut::activated, this,
                &EditorWindow::redo);
    row->addWidget(m_undoButton);
    row->addWidget(m_redoButton);
    m_headerToggle = new QToolButton;
    m_headerToggle->setIcon(namedIcon(QStringLiteral("preset")));
    m_headerToggle->setToolTip(tr("Presets"));
    m_headerToggle->setCheckable(true);
    connect(m_headerToggle, &QToolButton::toggled, this, [this](bool on) { showLibraryPage(on, 0); });
    row->addWidget(m_headerToggle);
    row->addStretch(1);
    m_formatLabel = new QLabel;
    m_formatLabel->setFont(uiFont(12, 600));
    row->addWidget(m_formatLabel);
    m_timecodeLabel = new QLabel(formatTimecode(0, 25));
    m_timecodeLabel->setFont(uiFont(17, 600));
    row->addWidget(m_timecodeLabel);
    m_updateButton = new QToolButton;
    m_updateButton->setObjectName(QStringLiteral("primary"));
    m_updateButton->hide();
    row->addWidget(m_updateButton);
    return header;
}

QWidget *EditorWindow::buildTimelineBar()
{
    auto *bar = new QWidget;
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(6, 2, 6, 2);
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("status"));
    row->addWidget(m_statusLabel, 1);
    m_proxyKey = new RailKey(QStringLiteral("proxy"), tr("Play proxies where there are some"));
    m_proxyKey->setCheckable(true);
    m_proxyKey->setChecked(m_settings.value(QStringLiteral("proxies/use"), false).toBool());
    connect(m_proxyKey, &QToolButton::toggled, this, [this](bool on) { setUseProxies(on, true); });
    row->addWidget(m_proxyKey);
    column->addLayout(row);
    auto *body = new QHBoxLayout;
    m_timeline = new TimelineWidget(&m_project);
    m_timeline->setMediaCache(m_mediaCache);
    body->addWidget(m_timeline, 1);
    m_levelMeter = new LevelMeter;
    body->addWidget(m_levelMeter);
    column->addLayout(body, 1);
    return bar;
}

void EditorWindow::buildMenuBar(QWidget *menuWidget)
{
    auto *menuBar = new QMenuBar;
    QMenu *windows = menuBar->addMenu(tr("Windows"));
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { fillPanelsMenu(windows); });
    QMenu *layouts = menuBar->addMenu(tr("Layouts"));
    layouts->addAction(tr("Standard"), this, &EditorWindow::editingLayout);
    layouts->addAction(tr("Colour"), this, &EditorWindow::colourLayout);
    layouts->addAction(tr("Sound"), this, &EditorWindow::soundLayout);
    QMenu *preview = menuBar->addMenu(tr("Playback resolution"));
    connect(preview, &QMenu::aboutToShow, this, [this, preview] { fillPreviewMenu(preview); });
    static_cast<QBoxLayout *>(menuWidget->layout())->insertWidget(0, menuBar);
}

} // namespace editor
