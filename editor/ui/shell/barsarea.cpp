// The header bar with the project menu, the timeline bar with its sequence
// tabs, edit buttons, tool rail and status line.
#include "editor/ui/shell/barsarea.h"

#include "common/panelkeys.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"
#include "editor/library/effectslibrary.h"
#include "editor/render/player.h"
#include "editor/ui/export/exportarea.h"
#include "editor/ui/help/helparea.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/shell/statuslabel.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/sound/levelmeter.h"
#include "editor/ui/team/teamarea.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/timeline/sequencesarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/timecode.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace editor {

namespace {

// One key of the tool rail. The row's place in kTools is the tool mode: buildToolRail uses the
// index as the button's id and hands it to setTool, and updateToolKeys lists its command ids in
// the same order. Moving a row means moving its id there as well, and adding one means raising the
// count of 8 in both methods.
struct ToolRow
{
    const char *icon;
    // Kept in the source language, since a static table is filled before a translator can be
    // installed. QT_TRANSLATE_NOOP marks the text for extraction, and buildToolRail passes it
    // through tr() when it makes the key.
    const char *toolTip;
};

const ToolRow kTools[] = {
    {"select",
     QT_TRANSLATE_NOOP("editor::BarsArea", "Select, move and trim clips (V). Hold Alt for one clip of a linked pair")},
    {"blade", QT_TRANSLATE_NOOP("editor::BarsArea", "Cut a clip where you click (B)")},
    {"roll", QT_TRANSLATE_NOOP("editor::BarsArea", "Move the cut between two clips (N)")},
    {"slip", QT_TRANSLATE_NOOP("editor::BarsArea", "Use another part of the file in the same place (Y)")},
    {"rippleEdit",
     QT_TRANSLATE_NOOP("editor::BarsArea",
                       "Ripple trim: drag an edge and everything after it follows, no gap is left (T)")},
    {"slide",
     QT_TRANSLATE_NOOP("editor::BarsArea",
                       "Slide: move a clip between its neighbours, which give and take the frames (U)")},
    {"stretch",
     QT_TRANSLATE_NOOP("editor::BarsArea", "Rate stretch: drag the end of a clip to make it slower or faster (R)")},
    {"trackSelect",
     QT_TRANSLATE_NOOP("editor::BarsArea",
                       "Track select: click to select everything from there on, Shift for one track only (A)")},
};

} // namespace

namespace {

// Makes a key with no parent; it gets its owner when the row's layout takes it in. An empty
// iconName leaves the icon out, so that a caller can set a tinted one afterwards.
QPushButton *headerButton(const QString &text, const QString &iconName, const QString &toolTip)
{
    auto *b = new QPushButton(text);
    if (!iconName.isEmpty()) {
        b->setIcon(namedIcon(iconName));
        b->setIconSize(QSize(18, 18));
    }
    b->setMinimumHeight(30);
    // Reachable with Tab, but a mouse click does not move the keyboard focus here, so the widget
    // being worked in keeps its keys.
    b->setFocusPolicy(Qt::TabFocus);
    b->setToolTip(toolTip);
    return b;
}

// At least 140 pixels wide, wider when the text needs it.
void wideEnough(QPushButton *b)
{
    b->setMinimumSize(140, 32);
    // The hint is read once, so text, icon and font have to be set before this call. A hint of 120
    // gives 140, a hint of 180 gives 180. fitHeaderTo calls it again when the words of the Send
    // key come back.
    b->setMinimumWidth(std::max(140, b->sizeHint().width()));
}

} // namespace

// Makes no widgets: buildHeaderBar and buildTimelineBar do that, and most other methods need their
// results. m_areas is not filled here. The code below reads it inside slots and not while
// building, so it has to be set before the first click, whereas m_services is already used during
// the build.
BarsArea::BarsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

BarsArea::~BarsArea() = default;

// Asks undo anew at each call, so this class holds no project of its own that could fall behind
// after an undo or redo.
const Project &BarsArea::project() const
{
    return m_services.undo->project();
}

void BarsArea::runCommand(const QString &id)
{
    m_services.commands->run(id);
}

// Needs buildTimelineBar to have run, as it creates the label. The same holds for statusText and
// setStatusToolTip.
void BarsArea::showStatus(const QString &text)
{
    m_statusLabel->showText(text);
}

QString BarsArea::statusText() const
{
    return m_statusLabel->text();
}

void BarsArea::setStatusToolTip(const QString &tip)
{
    m_statusLabel->setToolTip(tip);
}

// Needs buildHeaderBar to have run, which creates this label and the title's.
void BarsArea::showTimecode(const QString &timecode)
{
    m_timecodeLabel->setText(timecode);
}

void BarsArea::showTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

// Brings both bars in line with the project, so both have to be built first: the undo keys and the
// format line live in the header, the sequence tabs in the timeline bar.
void BarsArea::showProject()
{
    m_undoButton->setEnabled(m_services.undo->history().undoCount() > 0);
    m_redoButton->setEnabled(m_services.undo->history().redoCount() > 0);
    // For a project of 1920 by 1080 at 25 frames the line starts with the size and "25 fps" and
    // closes with the timecode of the end frame, which is the length of the edit.
    m_formatLabel->setText(QStringLiteral("%1 \u00d7 %2   %3 fps   %4")
                               .arg(project().size.width())
                               .arg(project().size.height())
                               .arg(project().fps)
                               .arg(formatTimecode(project().endFrame(), project().fps)));
    refreshSequenceTabs();
}

// False until the tool rail has been built, because the key holds the state and does not exist
// before that.
bool BarsArea::proxiesOn() const
{
    return m_proxyKey && m_proxyKey->isChecked();
}

void BarsArea::setProxyKeyChecked(bool on)
{
    if (m_proxyKey) {
        // The key's toggled signal calls the host's setUseProxies. Blocked here, the key can
        // follow a state set elsewhere without asking for that change a second time.
        const QSignalBlocker blocker(m_proxyKey);
        m_proxyKey->setChecked(on);
    }
}

// Builds the row from left to right and returns it without a parent, for the caller to place. It
// stores the pointers that showProject, showTitle, showTimecode and fitHeaderTo work on, so it has
// to run before them, and before fitHeaderToWidget if the header's own layout requests are to be
// watched.
QWidget *BarsArea::buildHeaderBar()
{
    const QString brass = lookTokenValue(QStringLiteral("@brass"));
    const QString text = lookTokenValue(QStringLiteral("@text"));
    const QString muted = lookTokenValue(QStringLiteral("@muted"));
    const QString outline = QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 3px; "
                                           "background: rgba(245, 166, 35, 18); padding: 2px 10px; }"
                                           "QPushButton:hover { background: rgba(245, 166, 35, 45); }")
                                .arg(brass);
    const QString switchSheet =
        QStringLiteral("QPushButton:checked { color: %1; border: 1px solid %1; background: rgba(245, 166, 35, 30); }")
            .arg(brass);
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(48);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(8);

    const QString notice = tr("JORV Editor by Quennic");
    auto *mark = new QLabel;
    const qreal ratio = m_services.window->devicePixelRatioF();
    // A missing resource would send the image reader through every format plugin.
    const QString brandPath = QStringLiteral(":/brand/jorv-64.png");
    QPixmap brand = QFile::exists(brandPath) ? QPixmap(brandPath) : QPixmap();
    if (!brand.isNull()) {
        // Scaled to real pixels and then marked with the screen's ratio, so the mark stays 24
        // units high and sharp. At a ratio of 1.5 the image is 36 pixels and is drawn at 24.
        // Without setDevicePixelRatio it would be laid out at 36.
        brand = brand.scaled(qRound(24 * ratio), qRound(24 * ratio), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        brand.setDevicePixelRatio(ratio);
        mark->setPixmap(brand);
    }
    mark->setToolTip(notice);
    row->addWidget(mark);
    auto *words = new QVBoxLayout;
    words->setContentsMargins(0, 4, 0, 4);
    words->setSpacing(0);
    words->addStretch(1);
    auto *name = new QLabel(
        QStringLiteral("<span style='color:%1'>JORV</span> <span style='color:%2'>EDITOR</span>").arg(brass, text));
    name->setFont(uiFont(19, 700, 2.5));
    name->setToolTip(notice);
    words->addWidget(name);
    auto *maker = new QLabel(QStringLiteral("QUENNIC"));
    maker->setFont(uiFont(9, 600, 1.6));
    maker->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    maker->setToolTip(notice);
    words->addWidget(maker);
    words->addStretch(1);
    row->addLayout(words);
    // The two labels stand one above the other and are hidden and shown together by fitHeaderTo,
    // which asks the first of them whether the pair is hidden.
    m_wordmark = {name, maker};

    row->addSpacing(10);
    auto *projectButton = new QToolButton;
    projectButton->setObjectName(QStringLiteral("projectMenu"));
    projectButton->setText(tr("Project"));
    projectButton->setIcon(namedIcon(QStringLiteral("folder")));
    projectButton->setIconSize(QSize(18, 18));
    projectButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    projectButton->setMinimumHeight(30);
    projectButton->setFont(uiFont(13, 600));
    projectButton->setFocusPolicy(Qt::TabFocus);
    auto *projectMenu = new QMenu(projectButton);
    buildProjectMenu(projectMenu);
    projectButton->setMenu(projectMenu);
    projectButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(projectButton);

    // No tooltip is given here. If fitHeaderTo has to strip the words while the tooltip is still
    // empty, it puts the word there, so the bare icon stays explained.
    m_undoButton = headerButton(tr("Undo"), QStringLiteral("undo"), QString());
    m_redoButton = headerButton(tr("Redo"), QStringLiteral("redo"), QString());
    connect(m_undoButton, &QPushButton::clicked, this, [this] { m_services.undo->undo(); });
    connect(m_redoButton, &QPushButton::clicked, this, [this] { m_services.undo->redo(); });
    row->addWidget(m_undoButton);
    row->addWidget(m_redoButton);

    row->addSpacing(6);
    m_presetsSwitch =
        headerButton(tr("Presets"), QStringLiteral("preset"),
                     tr("Presets: text designs and whole tools as moving cards, to drag onto the timeline "
                        "or the Program monitor. Press again, or Esc, to go back"));
    m_transitionsSwitch = headerButton(tr("Transitions"), QStringLiteral("blade"),
                                       tr("Transitions: every transition as a moving card, by style, to drag onto a "
                                          "clip or a cut. Press again, or Esc, to go back"));
    m_presetsSwitch->setObjectName(QStringLiteral("presetsPage"));
    m_transitionsSwitch->setObjectName(QStringLiteral("transitionsPage"));
    m_services.layouts->setLibrarySwitches(m_presetsSwitch, m_transitionsSwitch);
    for (int page : {0, 1}) {
        QPushButton *b = page == 0 ? m_presetsSwitch : m_transitionsSwitch;
        b->setCheckable(true);
        b->setStyleSheet(switchSheet);
        // By the time clicked arrives, the key has already flipped. With page 0 shown, a press on
        // Presets comes with checked false and page() equal to 0, so the result is false and the
        // library closes. The second half is for a switch that was still checked while the other
        // page was shown: the press unchecks it, but the pages differ, so its page opens.
        connect(b, &QPushButton::clicked, this, [this, page](bool checked) {
            // The switch of the page not shown opens it; that of the shown page closes it.
            m_services.layouts->showLibraryPage(checked
                                                    || (m_services.layouts->isPresetsMode()
                                                        && m_services.panels->library()->page() != page),
                                                page);
        });
        row->addWidget(b);
    }
    m_threeDKey = headerButton(tr("3D"), QStringLiteral("videoTrack"),
                               tr("3D: the virtual camera (steer it by hand, record it with REC) and the 3D layers, "
                                  "beside the Program monitor and Effect controls. Press again to go back"));
    m_threeDKey->setObjectName(QStringLiteral("threeDKey"));
    m_threeDKey->setCheckable(true);
    m_threeDKey->setStyleSheet(switchSheet);
    m_threeDKey->setFont(uiFont(12, 700, 1));
    // Bound to toggled and not to clicked, so the page also follows when code changes the key's
    // checked state.
    connect(m_threeDKey, &QPushButton::toggled, this, [this](bool on) { m_areas.pages->showThreeDPage(on); });
    row->addWidget(m_threeDKey);

    QPushButton *layouts = headerButton(tr("Layouts"), QStringLiteral("fit"),
                                        tr("Layouts: the windows set out for editing, colour grading or sound mixing"));
    layouts->setObjectName(QStringLiteral("layoutsKey"));
    auto *layoutMenu = new QMenu(layouts);
    layoutMenu->setToolTipsVisible(true);
    // Captures the menu pointer by value and copies the slot into the action, so nothing refers to
    // this function's locals once it has returned.
    const auto addLayout = [this, layoutMenu](const QString &text, const char *object, const QString &tip,
                                              std::function<void()> slot) {
        QAction *a = layoutMenu->addAction(text, this, slot);
        a->setObjectName(QLatin1String(object));
        a->setToolTip(tip);
    };
    addLayout(tr("Standard"), "layoutStandard", tr("Every window back in its usual place and size"),
              [this] { m_services.layouts->editingLayout(); });
    addLayout(tr("Colour"), "layoutColour",
              tr("Grading: stills, the picture and the colour nodes, the timeline, the colour wheels and the scopes"),
              [this] { m_services.layouts->colourLayout(); });
    addLayout(tr("Sound"), "layoutSound", tr("Mixing: the picture, the timeline and the whole mixer as a console"),
              [this] { m_services.layouts->soundLayout(); });
    layouts->setMenu(layoutMenu);
    row->addWidget(layouts);

    QPushButton *market =
        headerButton(tr("Marketplace"), QString(), tr("JORV Marketplace: effect packs by Quennic and other editors"));
    market->setObjectName(QStringLiteral("marketplaceKey"));
    market->setIcon(tintedIcon(QStringLiteral("library"), QColor(brass)));
    market->setIconSize(QSize(18, 18));
    market->setFont(uiFont(12, 600, 1));
    market->setStyleSheet(outline);
    connect(market, &QPushButton::clicked, this, [this] { m_host.startMarketplace(); });
    row->addWidget(market);

    row->addSpacing(10);
    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(0);
    titleBlock->addStretch(1);
    m_titleLabel = new QLabel;
    m_titleLabel->setFont(uiFont(14, 600));
    titleBlock->addWidget(m_titleLabel);
    m_formatLabel = new QLabel;
    m_formatLabel->setObjectName(QStringLiteral("status"));
    m_formatLabel->setFont(uiFont(11, 600));
    titleBlock->addWidget(m_formatLabel);
    titleBlock->addStretch(1);
    row->addLayout(titleBlock);

    row->addStretch(1);
    // Stands in until the first showTimecode. The rate of 25 matters only to the formatting of
    // frame 0, not to the project.
    m_timecodeLabel = new QLabel(formatTimecode(0, 25));
    m_timecodeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(text));
    m_timecodeLabel->setFont(uiFont(26, 600, 1));
    m_timecodeLabel->setToolTip(tr("Timeline position"));
    row->addWidget(m_timecodeLabel);

    row->addStretch(1);
    // Empty and hidden, so it takes no room in the row until it is shown. The help area gets the
    // pointer and with it the say over the key. It is not in m_headerWords, so fitHeaderTo leaves
    // its text alone.
    QPushButton *updateButton = headerButton(QString(), QString(), QString());
    updateButton->setObjectName(QStringLiteral("updateKey"));
    updateButton->setFont(uiFont(12, 600, 1));
    updateButton->setIcon(tintedIcon(QStringLiteral("import"), QColor(brass)));
    updateButton->setIconSize(QSize(16, 16));
    updateButton->setStyleSheet(outline);
    updateButton->hide();
    m_services.help->setUpdateButton(updateButton);
    row->addWidget(updateButton);

    QPushButton *send = headerButton(tr("Send to Tremola"), QString(),
                                     tr("Send the montage to JORV Tremola, into its JORV Editor scene (Ctrl+Shift+B)"));
    send->setObjectName(QStringLiteral("sendKey"));
    send->setIcon(tintedIcon(QStringLiteral("camera"), QColor(brass)));
    send->setIconSize(QSize(18, 18));
    send->setFont(uiFont(12, 700, 0.5));
    // Comes after the font and the icon, since both change the width that is measured.
    wideEnough(send);
    // Runs the command by its id, the one the Project menu uses for its own Send entry, so the two
    // must keep the same spelling.
    connect(send, &QPushButton::clicked, this, [this] { runCommand(QStringLiteral("sendToStudio")); });
    row->addWidget(send);

    QPushButton *exportKey =
        headerButton(tr("EXPORT"), QString(),
                     tr("Write the finished film to a file (Ctrl+E), or make the edit a video tool"));
    exportKey->setObjectName(QStringLiteral("primary"));
    exportKey->setIcon(tintedIcon(QStringLiteral("export"), QColor(20, 16, 8)));
    exportKey->setIconSize(QSize(18, 18));
    exportKey->setFont(uiFont(14, 700, 1.5));
    wideEnough(exportKey);
    // Not attached with setMenu: the click handler below opens it, which lets it choose the
    // position.
    m_exportMenu = new QMenu(exportKey);
    m_exportMenu->setToolTipsVisible(true);
    // The part after the tab is shown in the shortcut column but binds no key. The binding belongs
    // to the Export entry of the Project menu; a second action with the same shortcut would make
    // the key ambiguous, and Qt would then trigger neither.
    m_exportMenu
        ->addAction(namedIcon(QStringLiteral("export")),
                    tr("Film...  (YouTube, social networks, files)") + QStringLiteral("\tCtrl+E"), this,
                    [this] { runCommand(QStringLiteral("export")); })
        ->setToolTip(tr("The finished film, in any format"));
    m_exportMenu
        ->addAction(namedIcon(QStringLiteral("videoTrack")),
                    tr("Video tool...  (see-through, to put over other clips)"), this,
                    [this] { runCommand(QStringLiteral("exportVideoTool")); })
        ->setToolTip(tr("The whole edit becomes a video tool of your own: see-through where no clip is, no sound. It "
                        "goes straight into Effects › Video tools › My video tools, to drag onto any clip; "
                        "the file can be shared or sold."));
    connect(exportKey, &QPushButton::clicked, this, [this, exportKey] {
        // Set before the menu is measured and opened, so the menu is at least as wide as the key
        // it hangs from.
        m_exportMenu->setMinimumWidth(exportKey->width());
        // Lines up the right edges of menu and key, as the key stands at the end of the row. With
        // a key 150 wide and a menu 320 wide, x is -170 from the key's left edge. The call returns
        // when the menu has closed.
        m_exportMenu->exec(
            exportKey->mapToGlobal(QPoint(exportKey->width() - m_exportMenu->sizeHint().width(), exportKey->height())));
    });
    row->addWidget(exportKey);
    // Remembers the full words of the keys that may lose them, because fitHeaderTo empties the
    // text and has no other source to restore it from. A new text for one of these keys has to be
    // changed here too, or the next fit puts the old one back. The 3D and Export keys are left out
    // and keep their words at every step.
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{projectButton, m_undoButton, m_redoButton, m_presetsSwitch,
                                                  m_transitionsSwitch, layouts, market, send})
        m_headerWords.append({b, b->text()});
    m_header = header;
    return header;
}

// Names the widget whose width the header has to fit into. Its resizes start a fit, and so do
// layout requests of the header itself, but those are watched only if the header exists by now.
// Call it after buildHeaderBar.
void BarsArea::fitHeaderToWidget(QWidget *room)
{
    m_headerRoom = room;
    room->installEventFilter(this);
    if (m_header)
        m_header->installEventFilter(this);
}

// Watches and never swallows: each branch does its fitting, and the event then goes on to its
// receiver through the base class.
bool BarsArea::eventFilter(QObject *watched, QEvent *event)
{
    // The new width is taken from the event. Both bars are fitted before the watched widget
    // handles its own resize.
    if (watched == m_timelineBar && event->type() == QEvent::Resize)
        fitTimelineBarTo(static_cast<QResizeEvent *>(event)->size().width());
    if (watched == m_headerRoom && event->type() == QEvent::Resize)
        fitHeaderTo(static_cast<QResizeEvent *>(event)->size().width());
    // Words that grow later (the title, a language's own) fit again too;
    // not a header as wide as the last fit left it, too wide for its room
    // even bare: fitting again only lays it out anew, and that layout asks
    // for another fit, without end.
    if (watched == m_header && m_headerRoom && event->type() == QEvent::LayoutRequest) {
        const int wide = m_header->sizeHint().width();
        // Say the room is 1000 wide and the last fit could do no better than 1040. The next
        // request finds 1040 again and stops here. A longer title that makes it 1100 differs from
        // the stored width and is fitted. Words that get shorter start nothing, since the header
        // then fits; dropped words come back with the next resize of the room.
        if (wide > m_headerRoom->width() && wide != m_headerFittedWidth)
            fitHeaderTo(m_headerRoom->width());
    }
    return QObject::eventFilter(watched, event);
}

// All or nothing: either every key that has words shows them, or none does. The words are put back
// before measuring, so the outcome depends on the width alone and not on the state the last call
// left.
void BarsArea::fitTimelineBarTo(int width)
{
    const auto setWords = [this](bool on) {
        for (QToolButton *key : std::as_const(m_timelineWorded))
            key->setToolButtonStyle(on ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // The layout caches its size hint. Without this, the measurement below could still see the
        // width from before the style changed.
        m_timelineRow->invalidate();
    };
    setWords(true);
    // The card's margins and frame around the row.
    constexpr int kCardEdge = 16;
    // For a bar 900 wide the row may take 884: a hint of exactly 884 keeps the words, 885 drops
    // them. The status line does not count, as its width policy is Ignored.
    if (m_timelineRow->sizeHint().width() > width - kCardEdge)
        setWords(false);
}

// Drops words step by step until the header fits the width, and returns whether anything had to
// go. Each call starts again from the full header, so a room that grows gets its words back in the
// same way as a shrinking one loses them.
bool BarsArea::fitHeaderTo(int width)
{
    if (!m_header)
        return false;
    // Step 0 keeps every word; step 1 drops those of the smaller keys; step 2
    // those of Send too, with a smaller timecode. Last the product's name
    // gives way, its mark staying, as in the studio's header.
    const auto setStep = [this](int step) {
        for (const auto &[button, words] : std::as_const(m_headerWords)) {
            auto *push = qobject_cast<QPushButton *>(button);
            const bool send = push && push->objectName() == QLatin1String("sendKey");
            // At step 1 an ordinary key is bare (1 >= 1) while Send keeps its words (1 >= 2
            // fails); at step 2 both are bare.
            const bool bare = step >= (send ? 2 : 1);
            button->setText(bare ? QString() : words);
            // Filled once and left in place when the words return. A key that already has a
            // tooltip keeps its own.
            if (bare && button->toolTip().isEmpty())
                button->setToolTip(words);
            // The least width set by wideEnough would hold the bare key open at 140 or more. When
            // the words are back, Send has to be measured anew, after its text is set; the other
            // keys in the list were given no least width to restore.
            if (bare)
                button->setMinimumWidth(0);
            else if (send)
                wideEnough(push);
        }
        m_timecodeLabel->setFont(uiFont(step >= 2 ? 18 : 26, 600, 1));
        m_headerCompact = step > 0;
        // Measured at once, not at the next layout pass.
        m_header->layout()->invalidate();
    };
    // Read before setStep(0), which overwrites the flag. The comparison near the end needs the
    // state from before this fit.
    const bool was = m_headerCompact;
    int step = 0;
    setStep(0);
    // Measures after each step and stops at the first that fits. Step 2 is kept even if the header
    // is still too wide; the product's name is then the last thing to give way.
    while (step < 2 && m_header->sizeHint().width() > width)
        setStep(++step);
    // Measured, not hidden to see: a name hidden and shown again would lay the header out again and again.
    int name = 0;
    // The widest of the labels counts and not their sum, because they are stacked.
    for (const QWidget *w : std::as_const(m_wordmark))
        name = std::max(name, w->sizeHint().width());
    // isHidden looks at the label's own flag, while isVisible would also be false as long as the
    // window is not shown.
    const bool named = !m_wordmark.isEmpty() && !m_wordmark.constFirst()->isHidden();
    // A hidden name is missing from the hint, so its width and one spacing are added to learn what
    // the header would need with it. With a hint of 900, a name of 110 and a spacing of 8 that
    // makes 1018: in a room of 1000 the name stays hidden, from 1018 on it returns. Shown and
    // hidden labels thus give the same answer, and the name does not flicker.
    const bool bare = m_header->sizeHint().width() + (named ? 0 : name + m_header->layout()->spacing()) > width;
    for (QWidget *w : std::as_const(m_wordmark))
        if (w->isHidden() != bare)
            w->setVisible(!bare);
    m_headerCompact = m_headerCompact || bare;
    // The width stored below has to be the one without the name, so the cached hint is thrown away
    // once more.
    if (bare)
        m_header->layout()->invalidate();
    if (m_headerCompact != was)
        m_header->updateGeometry();
    // The width eventFilter compares with. It has to be taken last, after every change above, or
    // the next layout request would look like new growth and start another fit.
    m_headerFittedWidth = m_header->sizeHint().width();
    return m_headerCompact;
}

// The menu bar's File menu and the header's folder menu list the same projects.
void BarsArea::addRecentMenu(QMenu *menu)
{
    QMenu *recent = menu->addMenu(tr("Recent"));
    recent->setObjectName(QStringLiteral("recentProjects"));
    // Filled each time it opens, so the list needs no refresh when projects are opened or saved.
    // Every menu that calls this method gets its own submenu.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { m_services.files->recentMenu(recent); });
}

// Builds the header's Project menu. Entries made through add carry a command id, and the header's
// Send and Export keys run some of those ids, so renaming one here means renaming it there.
// Entries made with a plain addAction have neither an id nor a shortcut.
void BarsArea::buildProjectMenu(QMenu *menu)
{
    const auto add = [this, menu](const char *id, const QString &text, const char *keys, std::function<void()> slot,
                                  const char *icon) {
        return addMenuCommand(menu, QLatin1String(id), text, QLatin1String(keys), std::move(slot), QLatin1String(icon));
    };
    add(
        "newProject", tr("New project"), "Ctrl+N", [this] { m_host.newProject(); }, "");
    add(
        "open", tr("Open..."), "Ctrl+O", [this] { m_host.openProject(); }, "folder");
    addRecentMenu(menu);
    add(
        "save", tr("Save"), "Ctrl+S", [this] { m_services.files->save(); }, "");
    add(
        "saveAs", tr("Save as..."), "Ctrl+Shift+S", [this] { m_services.files->saveAs(); }, "");
    menu->addSeparator();
    add(
        "import", tr("Import media..."), "Ctrl+I", [this] { m_services.media->importMediaDialog(); }, "import");
    add(
        "export", tr("Export..."), "Ctrl+E", [this] { m_services.exportArea->openRenderDialog(QString()); }, "export");
    add(
        "exportVideoTool", tr("Export as a video tool..."), "",
        [this] { m_services.exportArea->openRenderDialog(QStringLiteral("vtool-webm")); }, "export");
    add(
        "makeGif", tr("Make a GIF..."), "Ctrl+Alt+Shift+G", [this] { m_services.exportArea->makeGif(); }, "export");
    // The queue opens over the Export dialog too, where films are sent to it.
    add(
        "renderQueue", tr("Render queue"), "Ctrl+Alt+R", [this] { m_services.exportArea->showRenderQueue(); },
        "montage")
        ->setProperty(kKeyOverDialogs, true);
    // Mind the names: openExportDialog serves sending to Tremola, while both the film export and
    // the video tool go through openRenderDialog.
    add(
        "sendToStudio", tr("Send to Tremola"), "Ctrl+Shift+B", [this] { m_services.exportArea->openExportDialog(); },
        "camera");
    menu->addSeparator();
    add(
        "performanceWindow", tr("Performance..."), "Ctrl+Alt+F", [this] { m_host.performanceSettings(); }, "");
    add(
        "handOver", tr("Hand over the project..."), "", [this] { m_areas.team->handOver(); }, "");
    add(
        "keyboard", tr("Keyboard shortcuts..."), "Ctrl+Alt+K", [this] { m_services.commands->saveKeyboardShortcuts(); },
        "keyboard");
    QMenu *preview = menu->addMenu(tr("Playback resolution"));
    // Like the Windows menu below, it is filled when it is about to open, so it shows the state of
    // that moment and not that of the start.
    connect(preview, &QMenu::aboutToShow, this, [this, preview] { m_host.fillPreviewMenu(preview); });
    QMenu *windows = menu->addMenu(tr("Windows"));
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { m_services.layouts->fillWindowsMenu(windows); });
    QMenu *language = menu->addMenu(tr("Language"));
    auto *languages = new QActionGroup(language);
    languages->setExclusive(true);
    // The language the application carries as a property, not the saved setting. If it matches
    // none of the three codes, no entry is ticked.
    const QString current = qApp->property("uiLanguage").toString();
    for (const auto &[code, name] :
         {std::pair{"hy", "\u0540\u0561\u0575\u0565\u0580\u0565\u0576"},
          std::pair{"ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439"}, std::pair{"en", "English"}}) {
        // Each language is named in its own script and not passed through tr(), so readers find
        // theirs whatever language the interface is in.
        QAction *a = language->addAction(QString::fromUtf8(name));
        a->setCheckable(true);
        a->setChecked(current == QLatin1String(code));
        languages->addAction(a);
        // Writes the setting and changes nothing in the running interface, hence the message. The
        // code is copied into a QString because the slot outlives the loop. The triggered signal
        // does not come from the setChecked above, so building the menu saves nothing.
        connect(a, &QAction::triggered, this, [this, code = QString::fromLatin1(code)] {
            m_services.settings->setValue(QStringLiteral("language"), code);
            m_host.ask(QStringLiteral("JORV Editor"), tr("The new language is used from the next start."),
                       QMessageBox::Ok, QMessageBox::Ok);
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Graphics template designer..."), this,
                    [this] { m_host.timelineCommand(QStringLiteral("graphicsDesigner")); });
    menu->addSeparator();
    menu->addAction(namedIcon(QStringLiteral("preset")), tr("JORV Marketplace..."), this,
                    [this] { m_host.startMarketplace(); });
    menu->addAction(namedIcon(QStringLiteral("import")), tr("Check for updates..."), this,
                    [this] { m_services.help->checkForUpdatesNow(); });
    add(
        "guide", tr("User guide"), "F1", [this] { m_services.help->openUserGuide(QString()); }, "guide");
    add(
        "features", tr("All features..."), "Shift+F1", [this] { m_services.help->showUserGuide(); }, "");
    add(
        "tools", tr("Tools..."), "Shift+F2", [this] { m_areas.tools->showToolsPage(); }, "");
    add(
        "settings", tr("Settings..."), "Ctrl+,", [this] { m_host.showSettings(); }, "");
    menu->addAction(tr("System requirements..."), this, [this] { m_services.help->showSystemRequirements(); });
    menu->addAction(QIcon(brandPixmap(32)), tr("About JORV Editor"), this, [this] { m_services.help->showAbout(); });
    // The desktop's quit key; the same close as the window's own, with its question about unsaved work.
    add(
        "quit", tr("Exit"), "Ctrl+Q", [this] { m_services.window->close(); }, "");
}

// The menu is a child of the button and goes with it. The number given to makeMulticamClip picks
// how the cameras are lined up: 0 as placed, 1 by sound, 2 by timecode.
void BarsArea::buildSequenceMenu(QToolButton *button)
{
    auto *menu = new QMenu(button);
    menu->addAction(tr("New sequence..."), this, [this] { m_services.sequences->newSequence(); });
    // The key after the tab is text for the shortcut column; this action does not bind it.
    menu->addAction(tr("Nest into a new sequence...") + QStringLiteral("\tAlt+N"), this,
                    [this] { m_services.sequences->nestIntoNewSequence(); });
    menu->addAction(tr("Make a multi-camera clip, in sync as placed..."), this,
                    [this] { m_areas.clipEdits->makeMulticamClip(0); });
    menu->addAction(tr("Make a multi-camera clip, synced by sound..."), this,
                    [this] { m_areas.clipEdits->makeMulticamClip(1); });
    menu->addAction(tr("Make a multi-camera clip, synced by timecode..."), this,
                    [this] { m_areas.clipEdits->makeMulticamClip(2); });
    menu->addSeparator();
    menu->addAction(tr("Rename..."), this, [this] { m_services.sequences->renameSequence(); });
    menu->addAction(tr("Duplicate"), this, [this] { m_services.sequences->duplicateSequence(); });
    menu->addAction(tr("Delete"), this, [this] { m_services.sequences->deleteSequence(); });
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
}

// Builds the tool keys and, below the line, magnet, proxy and keyboard. The toggled signals of
// magnet and proxy are connected in buildTimelineBar after this returns, so the setChecked calls
// here set the look of the keys and reach neither the timeline nor the host.
QWidget *BarsArea::buildToolRail()
{
    auto *rail = new QFrame;
    rail->setObjectName(QStringLiteral("toolRail"));
    // The id selector keeps the border to the rail itself. The title and the line are frames as
    // well, and a plain QFrame rule would reach them too.
    rail->setStyleSheet(
        QStringLiteral("#toolRail { background: #121317; border: 1px solid #1f2126; border-radius: 8px; }"));
    auto *grid = new QGridLayout(rail);
    grid->setContentsMargins(4, 5, 4, 5);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    auto *title = new QLabel(tr("TOOLS"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(uiFont(9, 700, 1.5));
    // Three keys a row: the rail stands whole in a timeline as low as a
    // laptop's screen leaves it, a notice under the bar too.
    grid->addWidget(title, 0, 0, 1, 3);
    auto *group = new QButtonGroup(rail);
    // Keeps exactly one tool key pressed: pressing another releases the last, and pressing the
    // current one again does not release it.
    group->setExclusive(true);
    for (int mode = 0; mode < 8; ++mode) {
        auto *key = new RailKey(QLatin1String(kTools[mode].icon), tr(kTools[mode].toolTip));
        key->setIconSize(QSize(20, 20));
        key->setProperty("compact", true);
        key->setFixedSize(38, 34);
        key->setFocusPolicy(Qt::TabFocus);
        key->setCheckable(true);
        key->setChecked(mode == 0);
        group->addButton(key, mode);
        // Bound to clicked, because toggled would also fire for the key that is being released and
        // report the tool that was just left.
        connect(key, &QToolButton::clicked, this, [this, mode] { m_services.panels->timeline()->setTool(mode); });
        // Row 0 holds the title, so the keys start at row 1. Mode 4 lands in row 2, column 1, and
        // mode 7 in row 3, column 1. The line has row 4; a tenth tool would need that row.
        grid->addWidget(key, mode / 3 + 1, mode % 3);
        m_railKeys.append(key);
    }
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #2c2c32; border: none;"));
    grid->addWidget(line, 4, 0, 1, 3);
    m_magnetKey = new RailKey(QStringLiteral("magnet"), tr("Clips stick to cuts, markers and the playhead (S)"));
    m_magnetKey->setText(tr("Magnet"));
    m_magnetKey->setCheckable(true);
    m_magnetKey->setChecked(true);
    grid->addWidget(m_magnetKey, 5, 0);
    m_proxyKey = new RailKey(QStringLiteral("proxy"),
                             tr("Play the small proxy copies of the footage for smooth editing; the export always uses "
                                "the originals (Ctrl+Alt+P). Right-click a file in the media to make its proxy"));
    m_proxyKey->setText(tr("Proxy"));
    m_proxyKey->setCheckable(true);
    // The saved choice, on when nothing has been saved yet. proxiesOn reads it back from the key.
    m_proxyKey->setChecked(m_services.settings->value(QStringLiteral("proxies/use"), true).toBool());
    grid->addWidget(m_proxyKey, 5, 1);
    auto *keyboard =
        new RailKey(QStringLiteral("keyboard"),
                    tr("Keyboard shortcuts: see every key on a drawn keyboard and change them (Ctrl+Alt+K)"));
    connect(keyboard, &QToolButton::clicked, this, [this] { m_services.commands->saveKeyboardShortcuts(); });
    grid->addWidget(keyboard, 5, 2);
    // An empty row takes the spare height, so the keys stay together at the top when the timeline
    // is tall.
    grid->setRowStretch(6, 1);
    return rail;
}

// Builds the timeline card: the row of tabs and keys on top, and below it the rail, the timeline
// and the level meter. The order matters in two places: the worded keys are gathered once the row
// is complete, and the magnet and proxy keys are connected once the rail has made them.
QWidget *BarsArea::buildTimelineBar()
{
    auto *bar = new QWidget;
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *card = nullptr;
    // makeCard returns the frame and hands back the layout inside it through the pointer;
    // everything below goes into that layout.
    outer->addWidget(makeCard(QString(), &card));
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    m_sequenceTabs = new QTabBar;
    m_sequenceTabs->setObjectName(QStringLiteral("panelTabs"));
    m_sequenceTabs->setDrawBase(false);
    m_sequenceTabs->setExpanding(false);
    m_sequenceTabs->setFocusPolicy(Qt::TabFocus);
    m_sequenceTabs->setFont(uiFont(11, 600, 1));
    m_sequenceTabs->setToolTip(tr("The sequences of the project, each a timeline of its own. Double-click to rename; "
                                  "drag one from the media onto another sequence to use it there as one clip"));
    top->addWidget(m_sequenceTabs);
    // The index is -1 when the last tab has gone. The tab's data holds the sequence id, which need
    // not match its position. The signal also comes when code changes the tabs, which is why
    // refreshSequenceTabs blocks it.
    connect(m_sequenceTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_services.sequences->openSequence(m_sequenceTabs->tabData(index).toInt(), 0);
    });
    // A double-click beside the tabs reports -1. On a tab, its first press has already made that
    // tab current, so the rename needs no index.
    connect(m_sequenceTabs, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index >= 0)
            m_services.sequences->renameSequence();
    });
    m_sequenceTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_sequenceTabs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Can live on the stack, as exec returns only after the menu has closed.
        QMenu menu(m_sequenceTabs);
        menu.addAction(tr("New sequence..."), this, [this] { m_services.sequences->newSequence(); });
        menu.addAction(tr("Rename sequence..."), this, [this] { m_services.sequences->renameSequence(); });
        menu.addAction(tr("Delete sequence..."), this, [this] { m_services.sequences->deleteSequence(); });
        menu.exec(m_sequenceTabs->mapToGlobal(at));
    });
    top->addSpacing(4);
    auto *sequenceKey = new QToolButton;
    sequenceKey->setObjectName(QStringLiteral("sequenceKey"));
    sequenceKey->setIcon(namedIcon(QStringLiteral("sequence")));
    sequenceKey->setIconSize(QSize(18, 18));
    sequenceKey->setToolButtonStyle(Qt::ToolButtonIconOnly);
    sequenceKey->setProperty("compact", true);
    // Named for screen readers only: the bar's compact keys carry no text.
    sequenceKey->setAccessibleName(tr("Sequence"));
    sequenceKey->setToolTip(tr("New, nested and multi-camera sequences"));
    sequenceKey->setMinimumSize(30, 28);
    sequenceKey->setFocusPolicy(Qt::TabFocus);
    buildSequenceMenu(sequenceKey);
    top->addWidget(sequenceKey);
    top->addSpacing(14);
    // Gathers the keys of one joined group. setSegments takes the finished group, and the list is
    // then emptied, or the next group would include the earlier keys too.
    QList<QToolButton *> segment;
    addBarButton(top, &segment, QStringLiteral("scissors"), tr("Cut"), tr("Cut every track at the playhead (Ctrl+K)"),
                 [this] { m_areas.clipEdits->cutAllAtPlayhead(); });
    // The flag says what happens to the hole: false leaves it, true, as for the Close gap key
    // below, pulls up what follows.
    addBarButton(top, &segment, QStringLiteral("trash"), QString(),
                 tr("Remove the selected clips and leave a gap (Del)"),
                 [this] { m_areas.clipEdits->removeSelected(false); });
    addBarButton(top, &segment, QStringLiteral("ripple"), tr("Close gap"),
                 tr("Remove the selected clips and pull what follows (Shift+Del)"),
                 [this] { m_areas.clipEdits->removeSelected(true); });
    addBarButton(top, &segment, QStringLiteral("link"), QString(),
                 tr("Join the selected clip with the next part of the same shot (Ctrl+J)"),
                 [this] { m_areas.clipEdits->joinSelected(); });
    // Gets an empty slot, so addBarButton connects nothing; the key works through the menu that
    // buildMontageMenu gives it. The font set here is part of the row's measured width.
    QToolButton *montage =
        addBarButton(top, &segment, QStringLiteral("montage"), tr("Montage"),
                     tr("Professional montage commands: ripple to the playhead, speed, freeze frame, "
                        "match frame, duplicate, gaps"),
                     {});
    montage->setObjectName(QStringLiteral("montage"));
    montage->setFont(uiFont(12, 600));
    buildMontageMenu(montage);
    setSegments(segment);
    segment.clear();
    top->addSpacing(8);
    // The argument is the kind of track: 0 for video, 1 for audio on the next key.
    addBarButton(top, &segment, QStringLiteral("videoTrack"), tr("Video track +"), tr("Add a video track"),
                 [this] { m_areas.clipEdits->addTrackCommand(0); });
    addBarButton(top, &segment, QStringLiteral("audioTrack"), tr("Audio track +"), tr("Add an audio track"),
                 [this] { m_areas.clipEdits->addTrackCommand(1); });
    addBarButton(top, &segment, QStringLiteral("mic"), QString(),
                 tr("Record a voice-over from the microphone at the playhead (Ctrl+Shift+R)"),
                 [this] { m_host.timelineCommand(QStringLiteral("voiceOver")); });
    addBarButton(top, &segment, QStringLiteral("mixer"), QString(),
                 tr("Mixer: the level, pan and effects of every track (Ctrl+Shift+M)"), [this] {
                     // Both calls are needed: show opens a closed mixer, and raise brings it to
                     // the front if it is tabbed behind another dock.
                     m_services.panels->mixerDock()->show();
                     m_services.panels->mixerDock()->raise();
                 });
    setSegments(segment);
    segment.clear();
    m_statusLabel = new StatusLabel;
    m_statusLabel->setObjectName(QStringLiteral("status"));
    m_statusLabel->setShortestMs(kStatusMs);
    // With an Ignored width a long message neither widens the window nor counts in the row's hint,
    // so it cannot make fitTimelineBarTo drop the words of the keys. The stretch of 1 below gives
    // the label whatever room is left.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(m_statusLabel, 1);
    top->addSpacing(8);
    addBarButton(top, &segment, QStringLiteral("zoomOut"), QString(), tr("Zoom out (-)"),
                 [this] { runCommand(QStringLiteral("zoomOut")); });
    addBarButton(top, &segment, QStringLiteral("zoomIn"), QString(), tr("Zoom in (+)"),
                 [this] { runCommand(QStringLiteral("zoomIn")); });
    addBarButton(top, &segment, QStringLiteral("fit"), tr("Fit"), tr("Show the whole edit (Shift+Z)"),
                 [this] { m_services.panels->timeline()->zoomToFit(); });
    setSegments(segment);
    card->addLayout(top, 0);
    // The whole of a notice the line cuts stands under the bar, the timeline below it.
    card->addWidget(m_statusLabel->wholeNote());
    m_timelineBar = bar;
    m_timelineRow = top;
    // Picks the keys that have text, which fitTimelineBarTo may later strip; keys with an icon
    // alone must not be switched to text beside it. Spacers have no widget and drop out in the
    // cast, and so does the tab bar. A key added to the row after this loop would not be fitted.
    for (int i = 0; i < top->count(); ++i)
        if (auto *key = qobject_cast<QToolButton *>(top->itemAt(i)->widget()); key && !key->text().isEmpty())
            m_timelineWorded.append(key);
    // Installed once the row and its list of keys are in place, since the first resize already
    // uses both.
    bar->installEventFilter(this);

    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    body->addWidget(buildToolRail());
    body->addWidget(m_services.panels->timeline(), 1);
    body->addWidget(m_services.panels->levelMeter());
    card->addLayout(body, 1);

    connect(m_magnetKey, &QToolButton::toggled, this,
            [this](bool on) { m_services.panels->timeline()->snapping = on; });
    connect(m_proxyKey, &QToolButton::toggled, this, [this](bool on) { m_host.setUseProxies(on, true); });
    // Commands raised inside the timeline widget go to the same host call that the voice-over key
    // uses.
    connect(m_services.panels->timeline(), &TimelineWidget::command, this,
            [this](const QString &id) { m_host.timelineCommand(id); });
    return bar;
}

// Compares the number, order, ids and names of the tabs with the project and rebuilds them only if
// something differs. A renamed sequence changes one text and so rebuilds all tabs; a mere switch
// of sequence moves the current tab and nothing else. showProject calls this at each refresh, so
// the usual case stays cheap.
void BarsArea::refreshSequenceTabs()
{
    const QList<SequenceInfo> list = project().sequenceList();
    bool same = list.size() == m_sequenceTabs->count();
    for (int i = 0; same && i < list.size(); ++i)
        same = m_sequenceTabs->tabData(i).toInt() == list.at(i).id && m_sequenceTabs->tabText(i) == list.at(i).name;
    // Removing tabs, adding the first one and setting the current one all emit currentChanged,
    // which opens a sequence. Unblocked, a rebuild would open sequences on its way through the
    // list.
    const QSignalBlocker blocker(m_sequenceTabs);
    if (!same) {
        while (m_sequenceTabs->count() > 0)
            m_sequenceTabs->removeTab(0);
        for (const SequenceInfo &info : list) {
            const int i =
                m_sequenceTabs->addTab(namedIcon(info.multicam ? QStringLiteral("camera") : QStringLiteral("sequence")),
                                       info.name);
            // The id that the currentChanged slot opens and that the comparison above reads back.
            m_sequenceTabs->setTabData(i, info.id);
            m_sequenceTabs->setTabToolTip(i,
                                          info.multicam ? tr("Multi-camera sequence: one video track per camera")
                                                        : tr("Sequence"));
        }
    }
    for (int i = 0; i < m_sequenceTabs->count(); ++i) {
        // Runs after a rebuild as well, which leaves the bar on a tab of its own choosing. If no
        // id matches, the current tab stays as it is.
        if (m_sequenceTabs->tabData(i).toInt() == project().sequenceId)
            m_sequenceTabs->setCurrentIndex(i);
    }
}

// Writes the current shortcuts onto the rail keys. It has to be called again when the shortcuts
// change, as the keys hold a copy of the text. Before the rail is built the list is empty and the
// magnet key is tested, so nothing happens.
void BarsArea::updateToolKeys()
{
    // Rail order, which is the tool mode.
    static const char *const kRailIds[] = {"toolSelect", "toolBlade", "toolRoll",    "toolSlip",
                                           "toolRipple", "toolSlide", "toolStretch", "toolTrackSelect"};
    // Takes the first shortcut of a command and shows it only up to three characters, which is
    // what the small key has room for: "V" and "F12" appear, "Ctrl+K" gives an empty text. A
    // command without a shortcut gives an empty text too.
    const auto shortText = [this](const QString &id) {
        const QList<QKeySequence> keys = m_services.commands->keysFor(id);
        const QString text = keys.isEmpty() ? QString() : keys.constFirst().toString(QKeySequence::NativeText);
        return text.size() <= 3 ? text : QString();
    };
    // Bounded by both the keys made and the 8 ids in the table, so neither is read past its end.
    for (int i = 0; i < m_railKeys.size() && i < 8; ++i) {
        m_railKeys.at(i)->keyText = shortText(QLatin1String(kRailIds[i]));
        // keyText is a plain field, and setting it does not repaint the key by itself.
        m_railKeys.at(i)->update();
    }
    if (m_magnetKey) {
        m_magnetKey->keyText = shortText(QStringLiteral("snap"));
        m_magnetKey->update();
    }
}

// Makes one key, adds it to the row and to the caller's group, and returns it for further setting
// up. Both pointers must be valid. A key without text becomes an icon alone and gets the "compact"
// property, the same one the rail keys and the sequence key carry.
QToolButton *BarsArea::addBarButton(QBoxLayout *layout, QList<QToolButton *> *buttons, const QString &iconName,
                                    const QString &text, const QString &toolTip, std::function<void()> slot)
{
    auto *button = new QToolButton;
    button->setIcon(namedIcon(iconName));
    button->setIconSize(QSize(18, 18));
    button->setText(text);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setProperty("compact", text.isEmpty());
    button->setToolTip(toolTip);
    button->setMinimumSize(30, 28);
    button->setFocusPolicy(Qt::TabFocus);
    // An empty function must not be connected, since calling it on a click would throw
    // std::bad_function_call. The wrapping lambda also drops the checked flag that clicked sends.
    if (slot)
        connect(button, &QToolButton::clicked, this, [slot = std::move(slot)] { slot(); });
    layout->addWidget(button);
    buttons->append(button);
    return button;
}

} // namespace editor
