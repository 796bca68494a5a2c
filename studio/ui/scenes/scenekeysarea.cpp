// The Program and Preview rows of scene keys, the layout keys beside them,
// and the rows giving their room to the rundown.
#include "studio/ui/scenes/scenekeysarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/ui/scenes/scenebuttonspanel.h"
#include "studio/ui/widgets/videolayoutpanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Wait before a rise is tried again while the window or the row has no usable size yet.
constexpr int kRiseRetryMs = 100;
// Below this height of the row or width of the layout keys, the sizes are not taken as real ones
// to carry over to the mixer's bar.
constexpr int kRiseMinimum = 20;
constexpr int kLowerMinimum = 40;

} // namespace

SceneKeysArea::SceneKeysArea(Services services, Host host, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_host(std::move(host))
{
}

// Builds the stack of scene keys, the layout keys and the side keys into one row. It only picks
// the stored page; the rundown itself rises through showSceneRows.
QWidget *SceneKeysArea::buildSceneKeysRow(QSplitter *divider, Panels panels)
{
    m_panels = panels;
    m_sceneKeysPanel = new SceneButtonsPanel;
    m_sceneKeysPanel->setObjectName(QStringLiteral("keys"));
    m_sceneKeysPanel->setMinimumHeight(76);
    connect(m_sceneKeysPanel, &SceneButtonsPanel::previewClicked, this, [this](int index) { m_host.previewRow(index); });
    connect(m_sceneKeysPanel, &SceneButtonsPanel::programClicked, this, [this](int index) { m_host.cutToRow(index); });
    connect(m_sceneKeysPanel, &SceneButtonsPanel::menuRequested, this,
            [this](int index, QPoint at) { m_host.showSceneMenu(index, at); });

    m_layoutKeysPanel = new VideoLayoutPanel;
    m_host.layoutKeysMade(m_layoutKeysPanel);

    m_keysRowDivider = divider;
    m_sceneRowsStack = new QStackedWidget;
    m_sceneRowsStack->addWidget(m_sceneKeysPanel);
    // An empty page stands in for the keys when the rows are off, so the stack keeps its place as
    // the divider's first widget.
    m_sceneRowsStack->addWidget(new QWidget);
    const bool rows = m_services.database->setting(QStringLiteral("layout/sceneRows"), false).toBool();
    m_sceneRowsStack->setCurrentIndex(rows ? 0 : 1);
    m_keysRowDivider->addWidget(m_sceneRowsStack);
    m_keysRowDivider->addWidget(m_layoutKeysPanel);
    m_keysRowDivider->setStretchFactor(0, 1);
    m_keysRowDivider->setStretchFactor(1, 0);
    // QSplitter shares out its real width in proportion to these numbers, so they set a ratio and
    // not fixed pixels.
    m_keysRowDivider->setSizes({1254, 374});

    auto sideKey = [](const QString &text, const QString &tip) {
        auto *b = new QPushButton(text);
        b->setObjectName(QStringLiteral("rowsKey"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(24);
        // The symbol needs the whole narrow key.
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setToolTip(tip);
        return b;
    };
    m_rowsKeyButton = sideKey(QString(QChar(0x2630)),
                              tr("Program and Preview rows: off, the rows go away and the rundown rises into their "
                                 "place; the layout keys stay"));
    m_rowsKeyButton->setCheckable(true);
    m_rowsKeyButton->setChecked(rows);
    // Bound to clicked and not toggled: setSceneRows calls setChecked itself, which emits no
    // clicked and so cannot call back here.
    connect(m_rowsKeyButton, &QPushButton::clicked, this, &SceneKeysArea::setSceneRows);
    QPushButton *shapes = sideKey(QString(QChar(0x2699)), tr("Shapes of the layout keys: how many scenes each key "
                                                            "shows, where they stand, how they come in"));
    connect(shapes, &QPushButton::clicked, this, [this] {
        const int layout = m_host.videoLayout();
        // Layout 0 opens the shapes of layout 1 instead; other layouts open their own.
        emit m_layoutKeysPanel->shapeEditWanted(layout == 0 ? 1 : layout);
    });

    m_keysSideColumn = new QWidget;
    m_keysSideColumn->setObjectName(QStringLiteral("keysSide"));
    m_keysSideColumn->setFixedWidth(28);
    auto *sideBox = new QHBoxLayout(m_keysSideColumn);
    sideBox->setContentsMargins(0, 0, 4, 0);
    sideBox->setSpacing(4);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(m_rowsKeyButton, 1);
    column->addWidget(shapes, 1);
    sideBox->addLayout(column);

    // The row has no object name: layouts list it as "" among hidden sections.
    m_keysRow = new QWidget;
    m_keysRowLayout = new QHBoxLayout(m_keysRow);
    m_keysRowLayout->setContentsMargins(0, 0, 0, 0);
    m_keysRowLayout->setSpacing(0);
    m_keysRowLayout->addWidget(m_keysRowDivider, 1);
    m_keysRowLayout->addWidget(m_keysSideColumn, 0);
    return m_keysRow;
}

void SceneKeysArea::showScenes(const QStringList &names, int programRow, int previewRow)
{
    if (m_sceneKeysPanel)
        m_sceneKeysPanel->setScenes(names, programRow, previewRow);
}

int SceneKeysArea::sceneRowsPage() const
{
    return m_sceneRowsStack ? m_sceneRowsStack->currentIndex() : -1;
}

// The page is switched before showSceneRows runs, because a delayed rise reads the wanted state
// back from the stack.
void SceneKeysArea::setSceneRows(bool on)
{
    if (!m_sceneRowsStack)
        return;
    m_sceneRowsStack->setCurrentIndex(on ? 0 : 1);
    m_rowsKeyButton->setChecked(on);
    m_services.database->setSetting(QStringLiteral("layout/sceneRows"), on);
    showSceneRows(!on);
}

// Moves the layout keys and the side column between the keys row and the bar over the mixer.
// m_rundownRisen tells where they are now, so a call for the state already reached changes
// nothing.
void SceneKeysArea::showSceneRows(bool rise)
{
    QWidget *keysRows = m_keysRow;
    QWidget *mixerTopBar = m_panels.mixerTopBar;
    QWidget *mixerContainer = m_panels.mixerContainer;
    QSplitter *inner = m_panels.inner;
    if (!m_keysRowDivider || !m_keysSideColumn || !mixerTopBar)
        return;
    // A rise needs the row and the mixer both at home and shown. Otherwise the request turns into
    // "not risen", which the next check ends without touching the widgets.
    if (rise && !m_rundownRisen
        && (!m_host.sectionAtHome(keysRows) || !m_host.sectionAtHome(mixerContainer) || keysRows->isHidden()
            || mixerContainer->isHidden()))
        rise = false;
    if (rise == m_rundownRisen)
        return;
    auto *riseBox = qobject_cast<QHBoxLayout *>(mixerTopBar->layout());
    if (rise) {
        if (!m_services.window->isVisible() || keysRows->height() < kRiseMinimum
            || m_layoutKeysPanel->width() < kRiseMinimum) {
            // The retry asks the stack again instead of repeating this request, so rows switched
            // back on during the wait cancel the rise.
            QTimer::singleShot(kRiseRetryMs, this, [this] { showSceneRows(m_sceneRowsStack->currentIndex() == 1); });
            return;
        }
        const int h = keysRows->height();
        // The divider's sizes are read while the layout keys are still in it; the way back
        // restores them.
        m_keysRowSizes = m_keysRowDivider->sizes();
        // The keys keep their width where the mixer has room for it, and
        // narrow rather than slide under the side keys where it has not.
        m_layoutKeysPanel->setMaximumWidth(m_layoutKeysPanel->width());
        riseBox->addWidget(m_layoutKeysPanel);
        riseBox->addWidget(m_keysSideColumn);
        mixerTopBar->setFixedHeight(h);
        mixerTopBar->show();
        m_rundownRisen = true;
        keysRows->hide();
        const QList<int> s = inner->sizes();
        // The rundown's splitter gives the row's height and its handle to the third part: sizes
        // 600, 80, 300 with a handle of 5 become 600, 0, 385.
        if (s.size() == 3)
            inner->setSizes({s[0], 0, s[1] + inner->handleWidth() + s[2]});
    } else {
        // The bar took the row's height on the rise, so it gives the height back here.
        const int h = mixerTopBar->height();
        m_rundownRisen = false;
        m_layoutKeysPanel->setMinimumWidth(0);
        // Lifts the width limit set on the rise, or the divider could not widen the keys again.
        m_layoutKeysPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        // Index 1 puts the keys back behind the stack, the order the stored divider sizes are
        // meant for.
        m_keysRowDivider->insertWidget(1, m_layoutKeysPanel);
        m_keysRowLayout->addWidget(m_keysSideColumn, 0);
        mixerTopBar->hide();
        keysRows->show();
        const QList<int> s = inner->sizes();
        // Reverses the rise: 600, 0, 385 with a height of 80 and a handle of 5 give 600, 80, 300.
        // The lower part is never asked to go below kLowerMinimum.
        if (s.size() == 3)
            inner->setSizes({s[0], h, std::max(s[2] - h - inner->handleWidth(), kLowerMinimum)});
        if (m_keysRowSizes.size() == 2)
            m_keysRowDivider->setSizes(m_keysRowSizes);
    }
    m_layoutKeysPanel->show();
    m_keysSideColumn->show();
    m_host.updateLowerSplitter();
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             rise ? QStringLiteral("Scene rows off: the rundown rises") : QStringLiteral("Scene rows on"));
}
