/*
 * Runs a two-page panel: the effects library, and the controls of the selected clips beside a
 * keyframe lane. The rows are built once, from the built-in groups, and are afterwards only shown,
 * hidden and refilled. setProject() picks one picture clip and one sound clip from the selection,
 * and that pair decides the page, the visible rows and the target of most edits. Edits are made on
 * a copy of the project, which then leaves through commitEdit() or the changed signal.
 */
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/widgets/panelscroll.h"

#include "common/look.h"
#include "common/outsidetext.h"
#include "common/wheelscrolling.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectrow.h"
#include "editor/ui/effects/effectrowwidgets.h"
#include "editor/ui/effects/keyframelane.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/shell/editorlook.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

constexpr int kColumnWidth = 292;
constexpr int kHeaderStrip = 22;
constexpr int kRevealMargin = 120;
// Room kept around the tracking tools so their buttons and fields show whole.
constexpr int kToolsRevealMargin = 260;
// Appended to the effects folder, so the file lands beside that folder and not in it:
// /data/effects gives /data/effects/../effect-controls-groups.json, which is
// /data/effect-controls-groups.json.
const QString kFoldingFile = QStringLiteral("/../effect-controls-groups.json");

struct KindBit
{
    const char *generator;
    int bit;
};

// Every kind has a bit of its own, so a group can serve several kinds with one mask. A mask of 18
// (2 + 16) shows its rows for text and overlay clips but hides them for a camera, whose bit is 8.
constexpr KindBit kKindBits[] = {
    {"text", 2},    {"particles", 4}, {"camera", 8},    {"overlay", 16}, {"broadcast", 32},
    {"motion", 64}, {"vfx", 128},     {"drawing", 256}, {"jvcode", 512}, {"jvscene", 1024},
};

// Leaves the sound fields of the target as they were, which lets a picture paste keep the clip's
// own sound settings. The fields are listed by hand: a new picture field of Animation is not
// carried over until it is added here.
void takePicturePart(Animation &to, const Animation &from)
{
    for (int id = 0; id < ParamCount; ++id) {
        if (paramInfo(id).picture)
            to.params[id] = from.params[id];
    }
    to.lut = from.lut;
    to.keyOn = from.keyOn;
    to.keyColor = from.keyColor;
    to.is3d = from.is3d;
    to.blend = from.blend;
    to.matte = from.matte;
    to.masks = from.masks;
    to.curvedPath = from.curvedPath;
    to.motionBlur = from.motionBlur;
    to.blurSamples = from.blurSamples;
}

// The counterpart for sound. Copying and saving a pack also use it to lay a sound clip's settings
// over a picture clip's animation, so one Animation can carry both halves.
void takeSoundPart(Animation &to, const Animation &from)
{
    to.params[Volume] = from.params[Volume];
    to.sound = from.sound;
    to.soundLook = from.soundLook;
    to.pitch = from.pitch;
    to.pitchCorrect = from.pitchCorrect;
    to.keepPitch = from.keepPitch;
}

// The first widget of that object name inside root that is visible there.
QWidget *visibleNamed(QWidget *root, const QString &name)
{
    // An empty name must stop here, because findChildren() would not treat it as a name that
    // matches nothing. showRow() counts on the null result to fall back to the group heading.
    if (!root || name.isEmpty())
        return nullptr;
    const QList<QWidget *> all = root->findChildren<QWidget *>(name);
    for (QWidget *w : all) {
        // Visibility is judged relative to root, so a row counts as visible even while the whole
        // panel is off screen.
        if (w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

} // namespace

int EffectControls::kindBit(const QString &generator)
{
    for (const KindBit &k : kKindBits) {
        if (generator == QLatin1String(k.generator))
            return k.bit;
    }
    // Any generator name outside the table counts as ordinary media.
    return kMediaBit;
}

EffectControls::EffectControls(QWidget *parent)
    : QWidget(parent),
      m_flexPanel(new QWidget)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *cardLayout = nullptr;
    QFrame *card = makeCard(QString(), &cardLayout);
    outer->addWidget(card);
    m_stack = new QStackedWidget;
    cardLayout->addWidget(m_stack, 1);

    // The library must enter the stack first: page 0 means the library and page 1 the controls
    // wherever setPage() is called. buildGroups() comes after buildControlsPage() because it fills
    // the column and measures against the lane created there.
    m_library = new EffectsLibrary(nullptr, 0);
    m_stack->addWidget(m_library);
    connectLibrary();
    connect(m_library, &EffectsLibrary::cameraChosen, this,
            [this] { emit addGeneratorRequested(QStringLiteral("camera"), 0); });
    connect(m_library, &EffectsLibrary::transitionChosen, this, [this](const QString &id) { applyTransition(id, 0); });
    connect(m_library, &EffectsLibrary::designChosen, this, &EffectControls::applyTextDesignById);
    connect(m_library, &EffectsLibrary::threeDChosen, this, [this](const QString &word) {
        if (word == QLatin1String("layer"))
            makeThreeDLayers();
        else
            emit threeDRequested();
    });
    connect(m_library, &EffectsLibrary::backRequested, this, [this] {
        // Going back leads to the controls only when a clip is shown; with none, the library
        // stays.
        setPage(m_pictureClipId || m_soundClipId ? 1 : 0);
        updateTarget();
    });

    buildControlsPage();
    m_stack->addWidget(m_controlsPage);
    buildGroups();
    m_stack->setCurrentIndex(0);
}

EffectControls::~EffectControls()
{
    stopTracking();
    // The flex panel starts without a parent and may be docked elsewhere. Once it has a parent,
    // that parent deletes it; the pointer is tested first because the panel may already be gone.
    if (m_flexPanel && !m_flexPanel->parent())
        delete m_flexPanel.data();
}

void EffectControls::buildControlsPage()
{
    m_controlsPage = new QWidget;
    auto *page = new QVBoxLayout(m_controlsPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    m_clipName = new QLabel;
    m_clipName->setObjectName(QStringLiteral("clipName"));
    m_clipName->setFont(uiFont(13, 600));
    header->addWidget(m_clipName, 1);
    // Its name leads the tip, for when the header has room for its icon alone.
    QToolButton *library =
        headerButton(QStringLiteral("library"), tr("Effects library"),
                     tr("Effects library") + u'\n'
                         + tr("300 ready-made 2D and 3D animations, 3D titles, particles, looks and more"),
                     header);
    m_libraryButton = library;
    library->setObjectName(QStringLiteral("libraryButton"));
    connect(library, &QToolButton::clicked, this, [this] {
        setPage(0);
        updateTarget();
    });
    header->addSpacing(4);
    QToolButton *copy =
        headerButton(QStringLiteral("copy"), QString(), tr("Copy the movement and keyframes of this clip"), header);
    copy->setObjectName(QStringLiteral("copyAttributes"));
    connect(copy, &QToolButton::clicked, this, &EffectControls::copyAttributes);
    m_pasteButton = headerButton(QStringLiteral("paste"), QString(),
                                 tr("Paste the copied movement onto the selected clips (Ctrl+Alt+V)"), header);
    m_pasteButton->setObjectName(QStringLiteral("pasteAttributes"));
    m_pasteButton->setEnabled(false);
    connect(m_pasteButton, &QToolButton::clicked, this, &EffectControls::pasteAttributes);
    QToolButton *reset =
        headerButton(QStringLiteral("reset"), QString(), tr("Reset everything to the start values"), header);
    reset->setObjectName(QStringLiteral("resetAll"));
    connect(reset, &QToolButton::clicked, this, &EffectControls::resetEffects);
    QToolButton *save =
        headerButton(QStringLiteral("export"), QString(),
                     tr("Save every effect of this clip as an JORV effect pack (.jvpxf): it opens only in JORV Editor"),
                     header);
    save->setObjectName(QStringLiteral("savePack"));
    connect(save, &QToolButton::clicked, this, [this] { saveAsEffectPack(); });
    setSegments({copy, m_pasteButton, reset, save});
    page->addLayout(header);

    m_scroll = new PanelScroll;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resize events of the viewport reach eventFilter(), which refits the column. Watching the
    // viewport and not the panel also catches a change of room caused by the scroll bar.
    m_scroll->viewport()->installEventFilter(this);
    WheelScrolling::guard(m_scroll);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_column = new QWidget;
    m_column->setFixedWidth(kColumnWidth);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 6, 0);
    m_columnLayout->setSpacing(0);
    row->addWidget(m_column);
    m_lane = new KeyframeLane(this);
    row->addWidget(m_lane, 1);
    m_scroll->setWidget(inner);
    page->addWidget(m_scroll, 1);

    m_headerStrip = new QWidget;
    m_headerStrip->setObjectName(QStringLiteral("laneHeaderStrip"));
    m_headerStrip->setFixedHeight(kHeaderStrip);
    m_columnLayout->addWidget(m_headerStrip);
}

void EffectControls::buildGroups()
{
    for (const EffectRowGroup &g : EffectRowGroups::builtIn().groups()) {
        // addRow() reads these two members to file each row under its kinds and under picture or
        // sound, so they must be set before the heading and the rows are added.
        m_buildingMask = g.mask;
        m_buildingSound = g.sound;
        QLabel *heading = groupHeading(tr(g.title));
        addRow(heading);
        m_headings.append(heading);
        heading->setCursor(Qt::PointingHandCursor);
        heading->setToolTip(tr("Click to open or shut this group"));
        heading->installEventFilter(this);
        updateHeadingText(heading);
        // Taken after the heading was added, so only the rows from the builder are tied to the
        // heading. The heading is not tied to itself, which is why folding a group leaves it in
        // sight to be clicked open again.
        const qsizetype before = m_rowKinds.size();
        if (g.build)
            g.build(*this);
        for (qsizetype i = before; i < m_rowKinds.size(); ++i)
            m_rowHeadings.insert(m_rowKinds.at(i).first, heading);
    }
    m_buildingMask = 0;
    m_buildingSound = false;
    m_columnLayout->addStretch(1);
    // Wide enough for the longest name of a keyframe row or group in the
    // language shown, on one line; the keyframe lane beside it gives way.
    int widest = kColumnWidth;
    int least = 0;
    const QMargins edge = m_columnLayout->contentsMargins();
    for (int i = 0; i < m_columnLayout->count(); ++i) {
        const QWidget *row = m_columnLayout->itemAt(i)->widget();
        if (!row
            || !(qobject_cast<const QLabel *>(row) || row->objectName().startsWith(QLatin1String("param"))
                 || row->objectName() == QLatin1String("motionPathRow")))
            continue;
        // Two widths are worked out for each row: need with every wrapping name on one line,
        // wrapped with names broken down to their longest word. Take a hint of 200, a label hint
        // of 60, text 110 wide and a longest word of 40: need is 250 and wrapped 180. The right
        // margin of 6 makes them 256 and 186, so the column stays at its 292 and may shrink to
        // 186.
        int need = row->minimumSizeHint().width();
        int wrapped = need;
        QList<const QLabel *> names = row->findChildren<const QLabel *>();
        // findChildren() does not return the row itself, so a heading, which is its own label, is
        // added by hand.
        if (auto *heading = qobject_cast<const QLabel *>(row))
            names.append(heading);
        for (const QLabel *name : std::as_const(names)) {
            if (!name->wordWrap())
                continue;
            const int shown = name->minimumSizeHint().width();
            need += std::max(0, name->fontMetrics().horizontalAdvance(name->text()) - shown);
            int word = 0;
            for (const QString &w : name->text().split(u' ', Qt::SkipEmptyParts))
                word = std::max(word, name->fontMetrics().horizontalAdvance(w));
            wrapped -= std::max(0, shown - word);
        }
        widest = std::max(widest, need + edge.left() + edge.right());
        least = std::max(least, wrapped + edge.left() + edge.right());
    }
    m_widestColumn = widest;
    m_leastColumn = std::min(least, widest);
    m_column->setFixedWidth(widest);
    setProperty("leastWidth", m_leastColumn + m_lane->minimumWidth());
}

void EffectControls::fitToWidth()
{
    // The keyframe lane keeps its least width in sight beside the names:
    // the names wrap first, down to the column's least; never wider than
    // the panel, so the values and keys stay in sight.
    const int room = m_scroll->viewport()->width();
    // With a widest of 292, a least of 186 and a lane of 150, a room of 400 gives a column of 250,
    // and a room of 300 gives 186, where the lane gets less than its minimum beside it. A room of
    // 100 caps the column at 100.
    const int lane = m_lane->minimumWidth();
    if (room > 0)
        m_column->setFixedWidth(std::min({m_widestColumn, std::max(room - lane, m_leastColumn), room}));
    // What the panel needs beside the viewport's own room, for the dock that holds it.
    if (room > 0)
        setProperty("leastWidth", width() - room + m_leastColumn + lane);
    // The library key's name while the header has room for it beside the
    // clip's name, else its icon alone (its tip names it).
    const QWidget *bar = m_libraryButton->parentWidget();
    int others = 0;
    for (const QToolButton *key : bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (key != m_libraryButton && key->isVisibleTo(bar))
            others += key->sizeHint().width();
    // The size hint depends on the button's current style, so the text style is set first,
    // measured, and taken back below if it does not fit.
    m_libraryButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int withName = m_libraryButton->sizeHint().width();
    // A sample name stands in for the clip's own, so the button does not change its form when a
    // clip with a longer or shorter name is selected.
    const int clipNameRoom = m_clipName->fontMetrics().horizontalAdvance(QStringLiteral("clip name.mov"));
    if (others + withName + clipNameRoom + 8 > m_controlsPage->width())
        m_libraryButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QLabel *EffectControls::groupHeading(const QString &title)
{
    auto *l = new QLabel(title.toUpper());
    // The title is the key by which folding, lookup and the stored file know the group. The
    // upper-case words are kept apart because the label's text also carries the arrow and is
    // rebuilt at each fold. Since the title arrives translated, the stored keys are in the
    // language shown.
    l->setProperty("group", title);
    l->setProperty("words", title.toUpper());
    l->setObjectName(QStringLiteral("cardTitle"));
    l->setFont(uiFont(11, 600, 1.4));
    // A long title wraps in a narrow panel, its words whole.
    l->setWordWrap(true);
    l->setMinimumHeight(22);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: %1; padding-left: 2px;").arg(kRowAccent.name()));
    return l;
}

void EffectControls::addRow(QWidget *row)
{
    if (!row)
        return;
    m_columnLayout->addWidget(row);
    (m_buildingSound ? m_soundRowWidgets : m_rowWidgets).append(row);
    // Every row is listed here with its mask, headings included, and applyVisibility() works from
    // this list. A picture row added after buildGroups() would get mask 0 and stay hidden.
    m_rowKinds.append({row, m_buildingMask});
}

void EffectControls::addRefresh(std::function<void()> fill)
{
    m_refreshers.append(std::move(fill));
}

void EffectControls::addSoundRefresh(std::function<void()> fill)
{
    m_soundRefreshers.append(std::move(fill));
}

// The folding file is found through the context's effects folder, so the folded groups can be read
// only now. The headings and rows were built before that, which is why their arrows and visibility
// are brought up to date here.
void EffectControls::setContext(std::shared_ptr<const EditorContext> context)
{
    m_context = std::move(context);
    if (m_context) {
        m_library->setMyEffects(m_context->myEffects());
        m_library->setMyTransitions(m_context->myTransitions());
    }
    readFoldingFile();
    for (QLabel *h : std::as_const(m_headings))
        updateHeadingText(h);
    applyVisibility();
}

QString EffectControls::foldingFilePath() const
{
    // An empty path means there is no place to store the folding. Reading and writing both test
    // for it and return.
    if (!m_context || !m_context->myEffects())
        return {};
    const QString folder = m_context->myEffects()->folder();
    return folder.isEmpty() ? QString() : folder + kFoldingFile;
}

void EffectControls::readFoldingFile()
{
    // Cleared before anything can fail, so a missing file, or one without a "folded" array, leaves
    // all groups open.
    m_foldedGroups.clear();
    QFile f(foldingFilePath());
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QJsonValue folded = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("folded"));
    if (!folded.isArray())
        return;
    for (const QJsonValue &v : folded.toArray())
        m_foldedGroups.insert(v.toString());
}

void EffectControls::writeFoldingFile() const
{
    QFile f(foldingFilePath());
    // When the file cannot be opened the method just returns, and the folding still holds in
    // memory for as long as the panel lives.
    if (f.fileName().isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QJsonArray titles;
    for (const QString &t : m_foldedGroups)
        titles.append(t);
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("folded"), titles}}).toJson(QJsonDocument::Indented));
}

void EffectControls::updateHeadingText(QLabel *heading)
{
    // A right-pointing triangle marks a folded group and a down-pointing one an open group.
    const bool folded = m_foldedGroups.contains(heading->property("group").toString());
    heading->setText(QString(folded ? QChar(0x25B8) : QChar(0x25BE)) + QStringLiteral("  ")
                     + heading->property("words").toString());
}

QLabel *EffectControls::headingOf(const QString &title) const
{
    for (QLabel *h : m_headings) {
        if (h->property("group").toString() == title)
            return h;
    }
    return nullptr;
}

void EffectControls::setGroupFolded(const QString &title, bool folded)
{
    QLabel *heading = headingOf(title);
    // An unknown title or an unchanged state ends here, so the file is rewritten only when a group
    // really folds or unfolds.
    if (!heading || m_foldedGroups.contains(title) == folded)
        return;
    if (folded)
        m_foldedGroups.insert(title);
    else
        m_foldedGroups.remove(title);
    updateHeadingText(heading);
    applyVisibility();
    writeFoldingFile();
}

void EffectControls::toggleGroup(const QString &title)
{
    setGroupFolded(title, !m_foldedGroups.contains(title));
}

bool EffectControls::isGroupFolded(const QString &title) const
{
    // A title read from the file that matches no heading, for example one stored in another
    // language, does not count as folded.
    return headingOf(title) && m_foldedGroups.contains(title);
}

QString EffectControls::groupHeadingText(const QString &title) const
{
    const QLabel *h = headingOf(title);
    return h ? h->text() : QString();
}

QStringList EffectControls::groupTitles() const
{
    QStringList titles;
    for (const QLabel *h : m_headings)
        titles.append(h->property("group").toString());
    return titles;
}

bool EffectControls::isGroupShown(const QString &title) const
{
    const QLabel *h = headingOf(title);
    // Looks at the heading's own hidden flag, so a group counts as shown even while the library
    // page covers it.
    return h && !h->isHidden();
}

bool EffectControls::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed and still goes on to the base class. A left press on a heading
    // is consumed; other buttons pass through.
    if (event->type() == QEvent::Resize && m_scroll && watched == m_scroll->viewport())
        fitToWidth();
    if (event->type() == QEvent::MouseButtonPress) {
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && m_headings.contains(label) && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            toggleGroup(label->property("group").toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EffectControls::setPage(int page)
{
    m_stack->setCurrentIndex(page);
}

bool EffectControls::showsLibrary() const
{
    return m_stack->currentIndex() == 0;
}

void EffectControls::showLibrary(bool show)
{
    // Without a clip there are no controls to show, so the library comes up even when show is
    // false.
    setPage(show || (!m_pictureClipId && !m_soundClipId) ? 0 : 1);
    updateTarget();
}

void EffectControls::searchLibrary(const QString &key)
{
    setPage(0);
    updateTarget();
    m_library->showFolder(key);
}

void EffectControls::openLibrary(const QString &key, int row)
{
    searchLibrary(key);
    m_library->selectRow(row);
}

void EffectControls::openGroup(const QString &title)
{
    // Callers pass the untranslated title. It goes through tr() just as in buildGroups(), so it
    // matches the heading's key in any language.
    const QString shown = tr(title.toUtf8().constData());
    setGroupFolded(shown, false);
    // Rows just shown or unfolded must have their places before the view scrolls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *inner = m_scroll->widget();
    for (QLabel *h : std::as_const(m_headings)) {
        if (h->property("group").toString() == shown && h->isVisibleTo(this)) {
            m_scroll->verticalScrollBar()->setValue(h->mapTo(inner, QPoint(0, 0)).y());
            return;
        }
    }
}

void EffectControls::showRow(const QString &rowName, const QString &title)
{
    setPage(m_pictureClipId || m_soundClipId ? 1 : 0);
    updateTarget();
    setGroupFolded(tr(title.toUtf8().constData()), false);
    // Scrolling waits for the next turn of the event loop, when the page and row changes above
    // have gone through. With this as the context object, the call is dropped if the panel is
    // destroyed first.
    QTimer::singleShot(0, this, [this, rowName, title] {
        // The page may have gone back to the library in the meantime.
        if (m_stack->currentIndex() != 1)
            return;
        QWidget *inner = m_scroll->widget();
        QWidget *row = visibleNamed(inner, rowName);
        if (!row) {
            openGroup(title);
            return;
        }
        // Layouts are activated from the row outwards up to the scrolled widget, so that the
        // position read below is the final one and not the one from before the rows were shown.
        // The row then lands 4 pixels under the top edge.
        for (QWidget *w = row; w && w != inner; w = w->parentWidget()) {
            if (w->layout())
                w->layout()->activate();
        }
        if (inner->layout())
            inner->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scroll->verticalScrollBar()->setValue(row->mapTo(inner, QPoint(0, 0)).y() - 4);
    });
}

void EffectControls::revealTransition()
{
    QWidget *rows =
        m_scroll->widget() ? m_scroll->widget()->findChild<QWidget *>(QStringLiteral("transitionRow")) : nullptr;
    if (rows && rows->parentWidget())
        m_scroll->ensureWidgetVisible(rows, 0, kRevealMargin);
}

void EffectControls::revealTrackingTools()
{
    QWidget *inner = m_scroll->widget();
    if (QWidget *row = visibleNamed(inner, QStringLiteral("trackingRow"))) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scroll->ensureWidgetVisible(row, 0, kToolsRevealMargin);
    }
}

void EffectControls::editTransition()
{
    QWidget *inner = m_scroll->widget();
    auto *edit = inner ? inner->findChild<QToolButton *>(QStringLiteral("transitionEdit")) : nullptr;
    // Clicking the button runs the same path as the user's own press, and a disabled button leaves
    // the call without effect.
    if (edit && edit->isEnabled())
        edit->click();
}

bool EffectControls::isRowInView(const QString &name) const
{
    QWidget *inner = m_scroll->widget();
    QWidget *row = visibleNamed(inner, name);
    if (!row)
        return false;
    QWidget *view = m_scroll->viewport();
    const QPoint topLeft = row->mapTo(view, QPoint(0, 0));
    // At most the first 40 pixels of the row are tested, and its top left corner has to lie in the
    // view. A row scrolled 5 pixels past the top is therefore not in view, however much of it can
    // still be seen.
    const QRect r(topLeft, QSize(row->width(), std::min(row->height(), 40)));
    return r.intersects(view->rect()) && view->rect().contains(topLeft);
}

void EffectControls::setProject(const Project &project, const QSet<int32_t> &selection)
{
    m_project = project;
    m_selection = selection;
    m_pictureClipId = 0;
    m_soundClipId = 0;

    // Read through a const view: a non-const lookup copies every clip the
    // project shares with the window.
    const Project &shared = m_project;
    QList<const Clip *> chosen = shared.clipsWithIds(selection);
    // The earliest clip leads. Clips with the same start keep the order in which the project
    // returned them, since the sort is stable.
    std::stable_sort(chosen.begin(), chosen.end(), [](const Clip *a, const Clip *b) { return a->start < b->start; });
    if (!chosen.isEmpty()) {
        const Clip *first = chosen.first();
        const Track *t = shared.track(first->track);
        // A clip whose track is not found is treated as sound, both here and in the test for the
        // other kind.
        const bool firstIsPicture = t && t->kind == 0;
        (firstIsPicture ? m_pictureClipId : m_soundClipId) = first->id;
        int32_t &other = firstIsPicture ? m_soundClipId : m_pictureClipId;
        const auto onOtherKind = [&](const Clip *c) {
            const Track *ct = shared.track(c->track);
            const bool picture = ct && ct->kind == 0;
            return c != first && picture != firstIsPicture;
        };
        // A linked partner is preferred over an earlier stranger. With a picture at 0 on link 7,
        // an unlinked sound at 10 and a sound at 50 on link 7, the sound at 50 is chosen. Link 0
        // means unlinked and matches nothing.
        for (const Clip *c : std::as_const(chosen)) {
            if (onOtherKind(c) && c->link != 0 && c->link == first->link)
                other = c->id;
        }
        // Only if no partner was found: the earliest selected clip of the other kind is taken. The
        // first hit makes other non-zero, which stops later ones.
        for (const Clip *c : std::as_const(chosen)) {
            if (other == 0 && onOtherKind(c))
                other = c->id;
        }
    }

    const int32_t shown = m_pictureClipId ? m_pictureClipId : m_soundClipId;
    if (!shown) {
        setPage(0);
    } else if (shown != m_shownClipId) {
        m_currentMask = 0;
        setPage(1);
    }
    if (shown) {
        m_shownClipId = shown;
        updateTarget();
        const Clip *c = shared.clip(shown);
        const Media *media = c ? m_project.mediaById(c->media) : nullptr;
        m_clipName->setText(media ? media->displayName() : QString());
        // The kind must be settled before applyVisibility() reads it. It stays at media when only
        // a sound clip is shown or the picture's media is not found.
        m_kindMask = kMediaBit;
        if (const Clip *picture = pictureClip()) {
            if (const Media *m = m_project.mediaById(picture->media))
                m_kindMask = kindBit(m->generator);
        }
        applyVisibility();
        refresh();
    } else {
        m_shownClipId = 0;
        updateTarget();
        refresh();
    }
}

QString EffectControls::clipName() const
{
    return m_clipName->text();
}

void EffectControls::updateTarget()
{
    if (const Clip *picture = pictureClip()) {
        const Media *m = m_project.mediaById(picture->media);
        m_targetText =
            tr("Applies to: %1 (%2)").arg(m ? m->displayName() : QString(), m_project.trackLabel(picture->track));
    } else if (const Clip *sound = soundClip()) {
        const Media *m = m_project.mediaById(sound->media);
        m_targetText = tr("Applies to the sound of: %1").arg(m ? m->displayName() : QString());
    } else {
        m_targetText = tr("No clip selected: titles, particles and the camera are added at the playhead");
    }
    m_library->setTargetText(m_targetText);
}

void EffectControls::applyVisibility()
{
    for (const auto &[widget, mask] : std::as_const(m_rowKinds)) {
        // A sound row needs only a sound clip. A picture row needs a picture clip whose kind bit
        // is in the row's mask: 18 & 2 is non-zero and shows it, 18 & 8 is 0 and hides it.
        bool show =
            m_soundRowWidgets.contains(widget) ? m_soundClipId != 0 : m_pictureClipId != 0 && (mask & m_kindMask) != 0;
        if (show) {
            if (const QLabel *heading = m_rowHeadings.value(widget))
                show = !m_foldedGroups.contains(heading->property("group").toString());
        }
        widget->setVisible(show);
    }
    m_lane->update();
}

void EffectControls::setMediaFolder(const QString &folder)
{
    // Kept as well as passed on, so the folder and the mask editor can be set in either order.
    m_mediaFolder = folder;
    if (m_maskEditor)
        m_maskEditor->setMediaFolder(folder);
}

void EffectControls::setMaskEditor(MaskEditor *editor)
{
    m_maskEditor = editor;
    if (!editor)
        return;
    editor->setMediaFolder(m_mediaFolder);
    connect(editor, &MaskEditor::changed, this,
            [this](const Project &project, const QString &what, const QString &mergeKey) {
                // The editor's project is taken over before it is announced, so the next edit made
                // in this panel starts from it and does not undo the mask change.
                m_project = project;
                emit changed(project, what, mergeKey);
            });
    connect(editor, &MaskEditor::toolChanged, this, [this] { refresh(); });
    connect(editor, &MaskEditor::maskCreated, this, [this](int index) { m_currentMask = index; });
    connect(editor, &MaskEditor::message, this, &EffectControls::message);
}

void EffectControls::setFlexEditor(FlexEditor *editor)
{
    m_flexEditor = editor;
    if (!editor)
        return;
    connect(editor, &FlexEditor::changed, this,
            [this](const Project &project, const QString &what, const QString &mergeKey) {
                m_project = project;
                emit changed(project, what, mergeKey);
            });
    connect(editor, &FlexEditor::editingChanged, this, [this](bool on) {
        if (auto *edit = m_flexPanel ? m_flexPanel->findChild<QToolButton *>(QStringLiteral("flexEdit")) : nullptr) {
            // The button only mirrors the editor's state here; without the blocker its signals
            // would act as if the user had switched it.
            const QSignalBlocker block(edit);
            edit->setChecked(on);
        }
    });
}

QString EffectControls::askOpenFile(const QString &title, const QString &filter, const QString &folder)
{
    if (m_context && m_context->openFilesChooser())
        return m_context->openFilesChooser()(this, title, folder, filter, false).value(0);
    // The context's chooser is used when there is one. Its value(0) gives an empty string for an
    // empty list, the same result as a cancelled dialog.
    return QFileDialog::getOpenFileName(this, title, folder, filter);
}

QString EffectControls::askSaveFile(const QString &title, const QString &proposal, const QString &filter)
{
    if (m_context && m_context->saveFileChooser())
        return m_context->saveFileChooser()(this, title, proposal, filter);
    return QFileDialog::getSaveFileName(this, title, proposal, filter);
}

bool EffectControls::askText(const QString &title, const QString &label, const QString &proposal, QString *answer)
{
    bool ok = false;
    // The answer is written even when the user cancels, so callers must go by the returned flag
    // and not by the text.
    if (m_context && m_context->textAsker())
        *answer = m_context->textAsker()(this, title, label, proposal, &ok);
    else
        *answer = QInputDialog::getText(this, title, label, QLineEdit::Normal, proposal, &ok);
    return ok;
}

void EffectControls::warn(const QString &title, const QString &text)
{
    if (m_context && m_context->questionAsker())
        m_context->questionAsker()(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
    else
        outsideTextMessage(this, QMessageBox::Warning, title, text);
}

bool EffectControls::askYes(const QString &title, const QString &question)
{
    const int yes = QMessageBox::Yes;
    if (m_context && m_context->questionAsker())
        return m_context->questionAsker()(this, title, question, QMessageBox::Yes | QMessageBox::No, yes) == yes;
    return outsideTextMessage(this, QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes)
        == QMessageBox::Yes;
}

QColor EffectControls::askColor(const QColor &start, const QString &title)
{
    // The standard dialog returns an invalid colour when it is cancelled, which callers have to
    // test for.
    return m_colorChooser ? m_colorChooser(this, start, title) : QColorDialog::getColor(start, this, title);
}

void EffectControls::makeThreeDLayers()
{
    Project next = m_project;
    int changedClips = 0;
    for (Clip &c : next.clips) {
        const Track *t = next.track(c.track);
        const Media *m = next.mediaById(c.media);
        // Passes over clips that are already 3D, clips off the picture tracks and cameras. If that
        // leaves nothing to change, only a message goes out and no edit is committed.
        if (!m_selection.contains(c.id) || c.fx->is3d || !t || t->kind != 0 || !m
            || m->generator == QLatin1String("camera"))
            continue;
        c.fx->is3d = true;
        ++changedClips;
    }
    if (changedClips == 0) {
        emit message(tr("Select a picture clip first, or drag it onto one"));
        return;
    }
    commitEdit(next, tr("3D layers"), QString());
    // The empty row name makes showRow() go to the group's heading.
    showRow(QString(), QStringLiteral("3D layer"));
    emit message(tr("A 3D layer now: turn it in depth under 3D layer; a camera sees it in perspective"));
}

bool EffectControls::runTransitionDialog(TransitionDialog &dialog)
{
    if (m_dialogRunner)
        return m_dialogRunner(dialog);
    return dialog.exec() == QDialog::Accepted;
}

const Clip *EffectControls::shownClip(int kind) const
{
    return kind == 0 ? pictureClip() : soundClip();
}

void EffectControls::copyAttributes()
{
    const Clip *picture = shownClip(0);
    const Clip *sound = shownClip(1);
    CopiedAttributes copied;
    if (picture) {
        copied.fx = picture->fx;
        copied.picture = true;
        copied.pictureIn = picture->in;
    }
    if (sound) {
        // The picture's whole animation has to be in place before the sound part is laid over it;
        // the other way round it would wipe the sound clip's settings out.
        takeSoundPart(copied.fx, sound->fx);
        copied.sound = true;
        copied.soundIn = sound->in;
    }
    // With no clip shown this is false, so the former copy is replaced by an empty one and the
    // paste button goes off.
    copied.copied = copied.picture || copied.sound;
    m_copied = copied;
    m_pasteButton->setEnabled(m_copied.copied);
}

void EffectControls::pasteAttributes()
{
    // The key and the menu reach this with nothing to paste: say what is missing rather than nothing.
    if (!m_copied.copied) {
        emit message(tr("Nothing is copied as attributes yet: select a clip and copy its attributes in Effect "
                        "controls first"));
        return;
    }
    Project next = m_project;
    int pasted = 0;
    bool locked = false;
    for (Clip &c : next.clips) {
        const Track *t = next.track(c.track);
        if (!m_selection.contains(c.id) || !t)
            continue;
        if (t->locked) {
            // Remembered only for the message: if at least one clip on an unlocked track takes the
            // paste, the locked ones are skipped without a word.
            locked = true;
            continue;
        }
        if ((t->kind == 0 && m_copied.picture) || (t->kind == 1 && m_copied.sound))
            ++pasted;
        // Keys keep their place relative to the clip's start in its source.
        if (t->kind == 0 && m_copied.picture) {
            // The stored copy must stay as it was for the next clip, so each paste shifts its own.
            // Copied at in 40 and pasted at in 10, the shift is -30 and a key at 55 moves to 25,
            // still 15 after the in point.
            Animation moved = m_copied.fx;
            moved.shiftKeys(c.in - m_copied.pictureIn);
            takePicturePart(*c.fx, moved);
        } else if (t->kind == 1 && m_copied.sound) {
            Animation moved = m_copied.fx;
            moved.shiftKeys(c.in - m_copied.soundIn);
            takeSoundPart(*c.fx, moved);
        }
    }
    // A paste that reached no clip must not go out as a change of the project. This also covers a
    // stored picture meeting only sound clips.
    if (pasted == 0) {
        emit message(locked ? tr("The selected clips are on locked tracks: unlock the track to paste attributes")
                            : tr("Select the clips to paste the attributes onto first"));
        return;
    }
    emit changed(next, tr("Paste attributes"), QString());
}

void EffectControls::resetEffects()
{
    Project next = m_project;
    // Picture and sound are reset in one edit, each on its own clip; a clip that is not found is
    // passed over.
    if (Clip *c = next.clip(m_pictureClipId))
        c->fx->resetLook();
    if (Clip *c = next.clip(m_soundClipId))
        c->fx->resetSound();
    commitEdit(next, tr("Reset effects"), QString());
}

QString EffectControls::cleanFileName(const QString &name, const QString &fallback)
{
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|\u00b7");
    QString out = name;
    for (QChar &ch : out) {
        if (kRefused.contains(ch) || ch.category() == QChar::Other_Control)
            ch = QLatin1Char(' ');
    }
    out = out.simplified();
    // A leading dot would hide the file or climb out of the folder.
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    return out.isEmpty() ? fallback : out;
}

bool EffectControls::isWritableTarget(const QString &path, QString *why)
{
    const QFileInfo info(path);
    // The link is tested on its own because exists() follows links and reports a broken one as
    // missing. A path that does not exist yet passes; whether it can really be written shows only
    // in the write itself.
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        if (why)
            *why = tr("%1 is not a regular file: choose another name").arg(info.fileName());
        return false;
    }
    return true;
}

// Empty arguments mean that the user is asked, first for the name and then for the file.
// Cancelling either question, or giving a blank name, ends the call without a message.
void EffectControls::saveAsEffectPack(const QString &path, const QString &name)
{
    const Clip *picture = pictureClip();
    const Clip *source = picture ? picture : soundClip();
    if (!source) {
        emit message(tr("Select a clip on the timeline first"));
        return;
    }
    const QString title = tr("Save as an effect pack");
    QString packName = name.trimmed();
    if (packName.isEmpty()) {
        QString answer;
        if (!askText(title, tr("Name of the effect pack:"), tr("My effect"), &answer))
            return;
        packName = answer.trimmed();
        if (packName.isEmpty())
            return;
    }
    // One pack can hold both halves: the shown sound clip's settings are laid over a copy of the
    // picture clip. With only a sound clip shown, that clip is the source and nothing needs
    // merging.
    Clip copy = *source;
    const Clip *sound = soundClip();
    if (picture && sound && sound->id != picture->id)
        takeSoundPart(*copy.fx, sound->fx);
    const EffectPack pack = EffectPack::makeFromClip(copy, m_project, packName);
    // Checked before the file question, so nobody picks a place for a pack with nothing in it.
    if (!pack.video && !pack.audio) {
        emit message(tr("This clip has no effects to save yet"));
        return;
    }
    const QString suffix = QStringLiteral(".jvpxf");
    QString target = path;
    if (target.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString proposal = folder + QLatin1Char('/') + cleanFileName(packName, tr("My effect")) + suffix;
        target = askSaveFile(title, proposal, tr("JORV effect packs (*.jvpxf)"));
        if (target.isEmpty())
            return;
    }
    // Done before the target is checked, so the check sees the final name. "Fade" becomes
    // "Fade.jvpxf", while "Fade.JVPXF" stays as typed.
    if (!target.endsWith(suffix, Qt::CaseInsensitive))
        target += suffix;
    QString why;
    MyEffects *mine = m_context ? m_context->myEffects().get() : nullptr;
    // Nothing is written if the target is refused. Whichever step fails leaves its reason in why
    // for the warning.
    if (!isWritableTarget(target, &why) || !pack.write(target, mine, &why)) {
        warn(title, why);
        return;
    }
    emit message(tr("Saved %1: it is also in Presets under My effects").arg(QFileInfo(target).fileName()));
}

} // namespace editor
