/*
 * Builds the character generator's editing dialog and keeps its widgets in step with a CgDesk,
 * which holds the pages, the selection, the fields and the state on air. State flows out of the
 * desk through showPage, loadEditors and the rebuild functions, and flows back through
 * applyEditors, applyPageEditors and the button handlers. Both directions touch the same widgets,
 * so m_loading is raised while they are filled, and the handlers that would write back return
 * early when they see it. The desk's signals start the refreshes and a delayed save, and a
 * repeating timer ticks the desk and renews the status line. The widgets must be built before the
 * desk is loaded, since the refreshes work on them.
 */
#include "studio/graphics/cgwindow.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "studio/graphics/cgcanvas.h"
#include "studio/graphics/weathermap.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QSpinBox *spin(int lo, int hi, const QString &suffix = {})
{
    auto *s = new QSpinBox;
    s->setRange(lo, hi);
    s->setSuffix(suffix);
    // With tracking off, valueChanged waits until typing is finished with Enter or by leaving the
    // box. Typing 120 therefore gives one edit, not one for 1, one for 12 and one for 120.
    s->setKeyboardTracking(false);
    return s;
}

QLabel *boldLabel(const QString &text, int px, int weight)
{
    auto *l = new QLabel(text);
    l->setFont(uiFont(px, weight));
    return l;
}

QPushButton *button(const QString &text)
{
    auto *b = new QPushButton(text);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a line
    // edit would click one of them.
    b->setAutoDefault(false);
    return b;
}

QGroupBox *group(const QString &title)
{
    auto *g = new QGroupBox(title);
    g->setProperty("group", true);
    return g;
}

// Packs several widgets into one, so that a form row can hold them side by side. The layout gives
// them the returned widget as parent, which then owns them; the margins are zero because the form
// adds its own spacing.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x : widgets)
        l->addWidget(x);
    return w;
}

// Turns the model's fractions into whole spin box values. std::lround takes halves away from zero,
// so 2.5 gives 3 and -2.5 gives -3.
int rounded(double v) { return int(std::lround(v)); }

} // namespace

// The desk and the CG page kind are given the same clock, or the system clock when the caller
// passes none, so that both run on one time. The settings store is kept as a plain pointer and may
// be null; when given, it must outlive the window, because the destructor may still save to it.
CgWindow::CgWindow(SettingsStore *settings, QWidget *parent, std::shared_ptr<const StudioClock> clock)
    : QDialog(parent, Qt::Window)
    , m_settings(settings)
    , m_desk(std::make_unique<CgDesk>(clock ? clock : StudioClock::system()))
{
    setObjectName(QStringLiteral("cgwindow"));
    setWindowTitle(tr("CG — character generator"));
    resize(1500, 900);
    registerCgPageKind(clock ? clock : StudioClock::system());

    m_saveTimer = new QTimer(this);
    // Single shot, and started again by scheduleSave on each edit: a run of quick edits ends in
    // one save, kSaveDelayMs after the last of them.
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &CgWindow::save);
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(CgDesk::kTickMs);
    // The desk is ticked whether or not the window can be seen, so a page on air goes on while the
    // window is hidden; just the repaint of the canvas is left out then.
    connect(m_tickTimer, &QTimer::timeout, this, [this] {
        m_desk->tick();
        updateStatus();
        if (isVisible())
            m_canvas->update();
    });

    // Must come before the connections and the load below: the slots reach for m_strip, m_canvas
    // and m_status, which do not exist until this has run.
    build();
    connect(m_desk.get(), &CgDesk::changed, this, &CgWindow::changed);
    connect(m_desk.get(), &CgDesk::edited, this, &CgWindow::scheduleSave);
    connect(m_desk.get(), &CgDesk::fieldsChanged, this, [this] {
        rebuildFields();
        redrawThumbnails();
    });
    connect(m_desk.get(), &CgDesk::fieldValuesChanged, this, &CgWindow::redrawThumbnails);
    // The canvas is given its page as a pointer, so after a change in the list of pages it has to
    // be handed the current one again, or it could go on with a page that is no longer the one
    // shown.
    connect(m_desk.get(), &CgDesk::pagesChanged, this, [this] {
        rebuildStrip();
        m_canvas->setPage(m_desk->editablePage());
        m_canvas->update();
        updateStatus();
    });

    if (m_settings) {
        // Signals the desk sends while it loads can already reach the slots connected above. With
        // the flag raised, the widget changes they cause are not taken for the user's own.
        m_loading = true;
        m_desk->load(*m_settings);
        m_loading = false;
    }
    // Fills everything once from the loaded desk, whether or not loading sent signals. This also
    // covers a window without a settings store, where nothing was loaded at all.
    rebuildFields();
    rebuildStrip();
    showPage(m_desk->current());
    m_tickTimer->start();
}

// Edits whose delay has not run out yet are written here. It works because m_desk and m_saveTimer
// still exist: members are destroyed after this body, and the child objects after them, in the
// QObject base.
CgWindow::~CgWindow()
{
    if (m_unsaved)
        save();
}

void CgWindow::closeEvent(QCloseEvent *event)
{
    // Saves at once rather than leaving it to the timer, as the program may end soon after its
    // windows are closed.
    if (m_unsaved)
        save();
    QDialog::closeEvent(event);
}

void CgWindow::save()
{
    // Also called directly, on closing and from the destructor, while the timer may be running;
    // stopping it avoids a second save of the same state.
    m_saveTimer->stop();
    if (m_settings)
        m_desk->save(*m_settings);
    // Lowered even without a settings store, so that closing and destruction do not come back here
    // for nothing.
    m_unsaved = false;
}

// Marks the desk as changed and restarts the delay. Of the strip, just the current item's icon is
// drawn again, which is much cheaper than a rebuild and leaves the selection and the scroll
// position alone.
void CgWindow::scheduleSave()
{
    // The flag, not the running timer, is what closeEvent and the destructor look at.
    m_unsaved = true;
    m_saveTimer->start();
    if (QListWidgetItem *item = m_strip->currentItem(); item && m_desk->shownPage())
        item->setIcon(QIcon(QPixmap::fromImage(thumbnail(*m_desk->shownPage()))));
}

// ---------------------------------------------------------------- layout

void CgWindow::build()
{
    auto *main = new QVBoxLayout(this);
    main->setSpacing(6);

    auto *top = new QHBoxLayout;
    m_strip = new QListWidget;
    m_strip->setObjectName(QStringLiteral("cgStrip"));
    m_strip->setViewMode(QListView::IconMode);
    m_strip->setFlow(QListView::LeftToRight);
    m_strip->setWrapping(false);
    m_strip->setIconSize(QSize(160, 90));
    m_strip->setGridSize(QSize(178, 122));
    m_strip->setMovement(QListView::Static);
    m_strip->setFixedHeight(142);
    m_strip->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_strip->setToolTip(tr("The pages. Double-click one to put it on air."));
    // rebuildStrip moves the current row as well, by clearing the list and setting the row again;
    // the test keeps that from switching pages and wiping the object selection.
    connect(m_strip, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!m_loading)
            showPage(r);
    });
    // Queued: TAKE rebuilds the strip, which must not happen inside its own signal.
    connect(m_strip, &QListWidget::itemDoubleClicked, this, &CgWindow::take, Qt::QueuedConnection);
    top->addWidget(m_strip, 1);
    auto *pageButtons = new QVBoxLayout;
    auto *newPageButton = button(tr("New page"));
    auto *menu = new QMenu(newPageButton);
    const QStringList names = CgPage::templateNames();
    // The position in the menu is the template number handed to newPage, so the order of
    // CgPage::templateNames matters.
    for (int i = 0; i < names.size(); ++i)
        menu->addAction(names[i], this, [this, i] { newPage(i); });
    newPageButton->setMenu(menu);
    auto *dup = button(tr("Duplicate"));
    auto *rename = button(tr("Rename..."));
    auto *del = button(tr("Delete"));
    // The desk has already moved its current page when showPage runs, so showPage finds the index
    // unchanged and merely refills the canvas and the editors.
    connect(dup, &QPushButton::clicked, this, [this] { m_desk->duplicatePage(); showPage(m_desk->current()); });
    connect(rename, &QPushButton::clicked, this, [this] {
        if (!m_desk->shownPage())
            return;
        bool ok = false;
        const QString name = QInputDialog::getText(this, tr("Rename page"), tr("Name"), QLineEdit::Normal,
                                                   m_desk->shownPage()->name, &ok);
        // ok is false when the dialog is cancelled, which an empty name alone could not tell. An
        // empty name that was confirmed goes on to the desk.
        if (ok)
            m_desk->renamePage(name);
    });
    connect(del, &QPushButton::clicked, this, [this] { m_desk->deletePage(); showPage(m_desk->current()); });
    for (QPushButton *b : {newPageButton, dup, rename, del})
        pageButtons->addWidget(b);
    top->addLayout(pageButtons);
    main->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal);
    main->addWidget(split, 1);

    auto *left = new QWidget;
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(boldLabel(tr("Add"), 12, 600));
    auto *kinds = new QGridLayout;
    // Three buttons to a row: kind 4 lands in row 1, column 1. The same number k goes to
    // CgObject::ofKind when the button is pressed.
    for (int k = 0; k < kCgKinds; ++k) {
        auto *b = button(cgKindName(k));
        connect(b, &QPushButton::clicked, this, [this, k] { addObject(k); });
        kinds->addWidget(b, k / 3, k % 3);
    }
    ll->addLayout(kinds);
    ll->addWidget(boldLabel(tr("Layers (top first)"), 12, 600));
    m_layers = new QListWidget;
    m_layers->setToolTip(tr("Tick to show, untick to hide. The top of the list is drawn over the rest."));
    ll->addWidget(m_layers, 1);
    connect(m_layers, &QListWidget::currentRowChanged, this, [this](int r) {
        if (m_loading || !m_desk->shownPage())
            return;
        // Objects are stored bottom first and listed top first, so row r stands for object n - 1 -
        // r: of 5 objects, row 0 is object 4 and row 4 is object 0. Row -1, nothing chosen, stays
        // -1.
        const int n = int(m_desk->shownPage()->objects.size());
        m_desk->setSelected(r < 0 ? -1 : n - 1 - r);
        m_canvas->setSelected(m_desk->selected());
        m_canvas->update();
        loadEditors();
        // The keys alone are refreshed here. A call to rebuildLayers would clear the list in the
        // middle of the list's own signal.
        refreshLayerKeys();
    });
    connect(m_layers, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_loading || !m_desk->shownPage())
            return;
        const int n = int(m_desk->shownPage()->objects.size());
        // The row is taken from the item, not from the selection, because a box can be ticked on a
        // layer that is not the selected one.
        m_desk->setObjectVisible(n - 1 - m_layers->row(item), item->checkState() == Qt::Checked);
        m_canvas->update();
    });
    auto *layerButtons = new QGridLayout;
    // Up and Down are kept in members as well, since refreshLayerKeys switches them on and off
    // later; the other two keys stay enabled.
    auto *up = m_up = button(tr("Up"));
    auto *down = m_down = button(tr("Down"));
    auto *dupObject = button(tr("Duplicate"));
    auto *delObject = button(tr("Delete"));
    // The common ending of every operation that moves, adds or removes an object. The desk may
    // have changed its selected index, so the canvas gets the new one, and the list and editors
    // are filled again from it. The handlers take copies of this lambda, which captures nothing
    // but this, so it may outlive build.
    const auto afterObject = [this] {
        m_canvas->setSelected(m_desk->selected());
        rebuildLayers();
        loadEditors();
        m_canvas->update();
    };
    // Up adds 1 because a higher index is drawn later, over the others, and stands higher in the
    // list.
    connect(up, &QPushButton::clicked, this, [this, afterObject] { m_desk->moveLayer(1); afterObject(); });
    connect(down, &QPushButton::clicked, this, [this, afterObject] { m_desk->moveLayer(-1); afterObject(); });
    connect(dupObject, &QPushButton::clicked, this, [this, afterObject] { m_desk->duplicateObject(); afterObject(); });
    connect(delObject, &QPushButton::clicked, this, [this, afterObject] { m_desk->deleteObject(); afterObject(); });
    layerButtons->addWidget(up, 0, 0);
    layerButtons->addWidget(down, 0, 1);
    layerButtons->addWidget(dupObject, 1, 0);
    layerButtons->addWidget(delObject, 1, 1);
    ll->addLayout(layerButtons);
    split->addWidget(left);

    auto *centre = new QWidget;
    auto *cl = new QVBoxLayout(centre);
    cl->setContentsMargins(0, 0, 0, 0);
    m_canvas = new CgCanvas;
    // The canvas gets the address of the desk's own field map, not a copy, so a repaint is enough
    // to show changed words. The desk must therefore stay the same object for as long as the
    // canvas paints.
    m_canvas->setFields(&m_desk->fields());
    // The canvas asks the desk for the time, as the thumbnails do, so that clocks and movements
    // agree between the two.
    m_canvas->setTimeSource([desk = m_desk.get()] { return desk->now(); });
    cl->addWidget(m_canvas, 1);
    // The desk is told first, because rebuildLayers and loadEditors both read the selection from
    // it.
    connect(m_canvas, &CgCanvas::selectedChanged, this, [this](int index) {
        m_desk->setSelected(index);
        rebuildLayers();
        loadEditors();
    });
    // By the time this comes the canvas has already changed the object, through the page pointer
    // it holds. The editors are brought up to date from it, and the desk is told that the change
    // happened.
    connect(m_canvas, &CgCanvas::edited, this, [this] {
        loadEditors();
        m_desk->objectChanged();
    });
    connect(m_canvas, &CgCanvas::deleteRequested, this, [this, afterObject] {
        m_desk->deleteObject();
        afterObject();
    });
    auto *airRow = new QHBoxLayout;
    m_take = button(tr("TAKE"));
    m_off = button(tr("OFF"));
    for (QPushButton *b : {m_take, m_off}) {
        b->setFixedHeight(46);
        b->setMinimumWidth(150);
        b->setFont(uiFont(16, 700, 1.5));
        airRow->addWidget(b);
    }
    m_take->setToolTip(tr("Puts the page shown here over Program, with its entrance"));
    m_off->setToolTip(tr("Takes the graphic away, with its entrance played backwards"));
    connect(m_take, &QPushButton::clicked, this, &CgWindow::take);
    connect(m_off, &QPushButton::clicked, this, &CgWindow::takeOff);
    airRow->addSpacing(12);
    m_status = boldLabel(QString(), 13, 600);
    m_status->setObjectName(QStringLiteral("cgStatus"));
    // A label left to itself guesses whether its text is markup; as plain text, characters such as
    // < are shown as they are.
    m_status->setTextFormat(Qt::PlainText);
    // A long state wraps beside the keys rather than widening the window past the screen.
    m_status->setWordWrap(true);
    airRow->addWidget(m_status, 1);
    cl->addLayout(airRow);
    split->addWidget(centre);

    auto *tabs = new QTabWidget;
    tabs->setMinimumWidth(330);
    buildObjectTab(tabs);
    buildPageTab(tabs);
    buildDataTab(tabs);
    split->addWidget(tabs);
    // With these factors the centre takes up the width when the window grows, and the side panels
    // keep theirs. The sizes set below are a starting share, which the splitter fits to the width
    // it really has.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({300, 860, 360});
}

// Makes one page with the editors of all kinds of object; loadEditors then shows the groups that
// suit the selected one. Nearly every editor is connected to the same handler, applyEditors, which
// reads them all together. The colour buttons are the exception and go through pickColor. A new
// editor needs three places: here, loadEditors and applyEditors.
void CgWindow::buildObjectTab(QTabWidget *tabs)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    ObjectEditors &e = m_ed;
    const auto apply = [this] { applyEditors(); };

    e.hint = new QLabel(tr("Pick an object on the sheet or in the layers, or add one."));
    e.hint->setWordWrap(true);
    col->addWidget(e.hint);

    e.place = group(tr("Place"));
    auto *pf = new QFormLayout(e.place);
    e.name = new QLineEdit;
    e.name->setObjectName(QStringLiteral("cgName"));
    // textEdited comes from the user's typing alone, not from setText, so loading a name cannot
    // set it off.
    connect(e.name, &QLineEdit::textEdited, this, apply);
    pf->addRow(tr("Name"), e.name);
    e.x = spin(-4000, 6000);
    e.y = spin(-4000, 6000);
    // Negative sizes are allowed in width and height as well, and applyEditors hands them to the
    // QRectF as they are.
    e.w = spin(-4000, 6000);
    e.h = spin(-4000, 6000);
    e.w->setObjectName(QStringLiteral("cgWidth"));
    pf->addRow(tr("X, Y"), row({e.x, e.y}));
    pf->addRow(tr("Width, height"), row({e.w, e.h}));
    e.rot = spin(-360, 360, QStringLiteral("°"));
    pf->addRow(tr("Turn"), e.rot);
    e.op = spin(0, 100, QStringLiteral(" %"));
    pf->addRow(tr("Opacity"), e.op);
    e.locked = new QCheckBox(tr("Locked"));
    e.flipH = new QCheckBox(tr("Mirror ↔"));
    e.flipV = new QCheckBox(tr("Mirror ↕"));
    pf->addRow(row({e.locked, e.flipH, e.flipV}));
    col->addWidget(e.place);

    e.color = group(tr("Colour"));
    auto *cf = new QFormLayout(e.color);
    // The pointer to member tells the shared handler which colour of the object to read and write,
    // so a new colour needs no handler of its own. The button is passed along so that it can show
    // the choice.
    const auto colorButton = [this](const QString &title, QColor CgObject::*field) {
        auto *b = button(QString());
        b->setFixedSize(54, 24);
        connect(b, &QPushButton::clicked, this, [this, b, title, field] { pickColor(b, title, field); });
        return b;
    };
    e.fill = colorButton(tr("Fill"), &CgObject::fill);
    e.fill->setObjectName(QStringLiteral("cgFill"));
    cf->addRow(tr("Fill"), e.fill);
    e.grad = new QCheckBox(tr("Gradient to"));
    e.fill2 = colorButton(tr("Gradient"), &CgObject::fill2);
    e.gradAngle = spin(0, 359, QStringLiteral("°"));
    cf->addRow(row({e.grad, e.fill2, e.gradAngle}));
    e.stroke = colorButton(tr("Outline"), &CgObject::stroke);
    e.strokeW = new QDoubleSpinBox;
    e.strokeW->setRange(0, 60);
    e.strokeW->setDecimals(1);
    e.strokeW->setKeyboardTracking(false);
    cf->addRow(tr("Outline"), row({e.stroke, e.strokeW}));
    e.shadow = new QCheckBox(tr("Shadow"));
    e.shadowColor = colorButton(tr("Shadow"), &CgObject::shadowColor);
    e.shadowD = spin(0, 80);
    e.shadowD->setToolTip(tr("How far the shadow falls"));
    e.shadowS = spin(0, 60);
    e.shadowS->setToolTip(tr("How soft its edge is"));
    cf->addRow(row({e.shadow, e.shadowColor, e.shadowD, e.shadowS}));
    col->addWidget(e.color);

    e.shape = group(tr("Shape"));
    auto *sf = new QFormLayout(e.shape);
    e.corner = spin(0, 500);
    e.corner->setObjectName(QStringLiteral("cgCorner"));
    e.points = spin(3, 24);
    e.points->setObjectName(QStringLiteral("cgPoints"));
    sf->addRow(tr("Round corners"), e.corner);
    sf->addRow(tr("Points or sides"), e.points);
    col->addWidget(e.shape);

    e.words = group(tr("Words"));
    auto *wf = new QFormLayout(e.words);
    e.text = new QPlainTextEdit;
    e.text->setFixedHeight(64);
    // Unlike textEdited on a line edit, this signal also comes from setPlainText, so loading an
    // object relies on m_loading to keep the text from being written back.
    connect(e.text, &QPlainTextEdit::textChanged, this, apply);
    wf->addRow(e.text);
    e.insertField = new QToolButton;
    e.insertField->setText(tr("Insert field"));
    e.insertField->setPopupMode(QToolButton::InstantPopup);
    auto *fieldMenu = new QMenu(e.insertField);
    // Filled each time it opens, because fields can be added and deleted while the window is up.
    connect(fieldMenu, &QMenu::aboutToShow, this, [this, fieldMenu] {
        fieldMenu->clear();
        for (auto it = m_desk->fields().cbegin(); it != m_desk->fields().cend(); ++it) {
            // Copied, since the action keeps the name after the loop and the map may change before
            // the action is chosen.
            const QString name = it.key();
            // The name is inserted in braces at the cursor. The text box then reports a change,
            // which takes the new words to the object through applyEditors without a further call.
            fieldMenu->addAction(QStringLiteral("{%1}  %2").arg(name, cgFieldLabel(name)), this,
                                 [this, name] { m_ed.text->insertPlainText(QStringLiteral("{%1}").arg(name)); });
        }
    });
    e.insertField->setMenu(fieldMenu);
    wf->addRow(e.insertField);
    e.clock = new QComboBox;
    e.clock->setObjectName(QStringLiteral("cgClockFormat"));
    // The listed formats are suggestions; any other can be typed, and the text itself is what is
    // stored in a clock object.
    e.clock->setEditable(true);
    e.clock->addItems({QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"), QStringLiteral("dd.MM.yyyy"),
                       QStringLiteral("dd.MM.yyyy  HH:mm"), QStringLiteral("dddd, d MMMM")});
    connect(e.clock, &QComboBox::currentTextChanged, this, apply);
    wf->addRow(tr("Clock shows"), e.clock);
    e.font = new QFontComboBox;
    connect(e.font, &QFontComboBox::currentFontChanged, this, apply);
    wf->addRow(tr("Font"), e.font);
    e.size = spin(6, 600, QStringLiteral(" px"));
    wf->addRow(tr("Size"), e.size);
    e.bold = new QCheckBox(tr("Bold"));
    e.italic = new QCheckBox(tr("Italic"));
    e.caps = new QCheckBox(tr("CAPITALS"));
    wf->addRow(row({e.bold, e.italic, e.caps}));
    e.align = new QComboBox;
    e.align->addItems({tr("Left"), tr("Centre"), tr("Right")});
    wf->addRow(tr("Lined up"), e.align);
    col->addWidget(e.words);

    e.picture = group(tr("Picture"));
    auto *picRow = new QHBoxLayout(e.picture);
    e.path = new QLineEdit;
    // Waits for Enter or for the box to lose focus, so the object does not run through every
    // half-typed path on the way.
    connect(e.path, &QLineEdit::editingFinished, this, apply);
    auto *choose = button(tr("Choose..."));
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Picture"), QString(),
                                                          tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
        if (file.isEmpty())
            return;
        m_ed.path->setText(file);
        applyEditors();
        const CgPage *p = m_desk->shownPage();
        // applyEditors returns silently when nothing is selected, so the same condition has to be
        // tested again before the object is read.
        if (!p || m_desk->selected() < 0)
            return;
        // The reader can usually tell the size without decoding the picture. When it cannot, the
        // size is invalid, with a width of -1, and the object keeps its height.
        const QSize size = QImageReader(file).size();
        if (size.width() > 0) {
            CgObject o = p->objects.at(m_desk->selected());
            // Keeps the width and fits the height to the picture's proportions: at a width of 480,
            // a picture of 1920 by 1080 gets 480 * 1080 / 1920 = 270. The test above also rules
            // out dividing by zero.
            o.rect.setHeight(o.rect.width() * size.height() / size.width());
            m_desk->editObject(o);
            loadEditors();
        }
    });
    picRow->addWidget(e.path, 1);
    picRow->addWidget(choose);
    col->addWidget(e.picture);

    e.chart = group(tr("Chart"));
    auto *chf = new QFormLayout(e.chart);
    e.chartKind = new QComboBox;
    // Added in the order of their numbers, because the index in the box is stored directly as the
    // object's chart value. Movements and entrances work the same way.
    for (int k = 0; k < kCgChartKinds; ++k)
        e.chartKind->addItem(cgChartKindName(k));
    chf->addRow(tr("Drawn as"), e.chartKind);
    e.chartInk = colorButton(tr("Words and lines"), &CgObject::ink);
    chf->addRow(tr("Words and lines"), e.chartInk);
    auto *chartHint = new QLabel(tr(
        "In Words, one item per line: Label: value, for example Yes: 62%. A colour may follow the value (#e03030). "
        "Values may be fields such as {Votes.Yes}: on air the chart moves to new values by itself. Fill is the first "
        "colour, the second colour of the gradient the next; the rest follow from them."));
    chartHint->setObjectName(QStringLiteral("hint"));
    chartHint->setWordWrap(true);
    chf->addRow(chartHint);
    col->addWidget(e.chart);

    e.map = group(tr("Map"));
    auto *mf = new QFormLayout(e.map);
    // Left empty here: loadEditors fills it whenever a map object is loaded, with the maps
    // available at that moment.
    e.mapName = new QComboBox;
    e.mapName->setObjectName(QStringLiteral("cgMap"));
    mf->addRow(tr("Map"), e.mapName);
    e.zoom = new QCheckBox(tr("Travels in to the places on air"));
    mf->addRow(e.zoom);
    e.mapInk = colorButton(tr("Pins and lines"), &CgObject::ink);
    mf->addRow(tr("Pins and lines"), e.mapInk);
    auto *mapHint = new QLabel(tr(
        "In Words, one place per line: a city (Yerevan, Paris, Tokyo...) puts a pin; Paris > Yerevan draws a line "
        "from one to the other; any place may be given as Name (40.18, 44.51), its latitude and longitude. Fill is "
        "the land, the second colour the sea, the outline the borders."));
    mapHint->setObjectName(QStringLiteral("hint"));
    mapHint->setWordWrap(true);
    mf->addRow(mapHint);
    col->addWidget(e.map);

    e.timer = group(tr("Timer"));
    auto *tl = new QHBoxLayout(e.timer);
    e.minutes = spin(0, 999, tr(" min"));
    e.seconds = spin(0, 59, tr(" s"));
    e.down = new QCheckBox(tr("Counts down"));
    tl->addWidget(e.minutes);
    tl->addWidget(e.seconds);
    tl->addWidget(e.down);
    col->addWidget(e.timer);

    e.motion = group(tr("Movement on air"));
    e.motion->setObjectName(QStringLiteral("cgMotion"));
    auto *ml = new QHBoxLayout(e.motion);
    e.motionKind = new QComboBox;
    for (int m = 0; m < kCgMotions; ++m)
        e.motionKind->addItem(cgMotionName(m));
    e.speed = spin(1, 10);
    e.speed->setPrefix(tr("speed "));
    ml->addWidget(e.motionKind, 1);
    ml->addWidget(e.speed);
    col->addWidget(e.motion);
    col->addStretch(1);

    // Connected at the very end, when all editors exist and have their ranges and items:
    // applyEditors reads the whole set, and the set-up above would otherwise arrive as edits.
    for (QSpinBox *s : {e.x, e.y, e.w, e.h, e.rot, e.op, e.gradAngle, e.shadowD, e.shadowS, e.corner, e.points, e.size,
             e.minutes, e.seconds, e.speed})
        connect(s, &QSpinBox::valueChanged, this, apply);
    connect(e.strokeW, &QDoubleSpinBox::valueChanged, this, apply);
    for (QCheckBox *c : {e.locked, e.flipH, e.flipV, e.grad, e.shadow, e.bold, e.italic, e.caps, e.down, e.zoom})
        connect(c, &QCheckBox::toggled, this, apply);
    for (QComboBox *c : {e.align, e.motionKind, e.chartKind, e.mapName})
        connect(c, &QComboBox::currentIndexChanged, this, apply);

    scroll->setWidget(page);
    tabs->addTab(scroll, tr("Object"));
}

void CgWindow::buildPageTab(QTabWidget *tabs)
{
    auto *page = new QWidget;
    auto *f = new QFormLayout(page);
    // A long label in a narrow panel puts its field below it, whole.
    f->setRowWrapPolicy(QFormLayout::WrapLongRows);
    PageEditors &e = m_pe;
    e.entrance = new QComboBox;
    for (int i = 0; i < kCgEntrances; ++i)
        e.entrance->addItem(cgEntranceName(i));
    f->addRow(tr("Comes in"), e.entrance);
    e.entranceMs = spin(0, 5000, millisecondsSuffix());
    e.entranceMs->setSingleStep(100);
    f->addRow(tr("In"), e.entranceMs);
    e.cascade = new QCheckBox(tr("One layer after another"));
    f->addRow(e.cascade);
    e.autoOff = spin(0, 3600, secondsSuffix());
    e.autoOff->setObjectName(QStringLiteral("cgAutoOff"));
    // The special text stands in for the lowest value of the range, so it is shown for 0.
    e.autoOff->setSpecialValueText(tr("stays until OFF"));
    f->addRow(tr("Leaves by itself after"), e.autoOff);
    e.dim = spin(0, 100, QStringLiteral(" %"));
    e.dim->setToolTip(tr("Darkens the picture behind the page while it is on air, so the words stand out over any "
                         "video or scene"));
    f->addRow(tr("Darkens the picture behind"), e.dim);
    e.ar = new QCheckBox(tr("AR: stand in the picture"));
    e.ar->setToolTip(tr("On air the page lies in the camera's picture in perspective, as if it stood on the studio "
                        "floor or hung on a wall. Here it is shown flat to be edited."));
    f->addRow(e.ar);
    e.tilt = spin(0, 88, QStringLiteral("°"));
    e.tilt->setObjectName(QStringLiteral("cgTilt"));
    e.tilt->setToolTip(tr("0: it stands up like a wall; toward 90 it lies flat on the floor"));
    f->addRow(tr("Lies back"), e.tilt);
    e.turn = spin(-80, 80, QStringLiteral("°"));
    f->addRow(tr("Turns to the side"), e.turn);
    // The foot and the width are percentages here and fractions in the page: 35 % is stored as
    // 0.35. showPage and applyPageEditors convert between them.
    e.arX = spin(0, 100, QStringLiteral(" %"));
    e.arY = spin(0, 100, QStringLiteral(" %"));
    // The longest label of the form: it wraps rather than be cut in a narrow window.
    auto *footLabel = new QLabel(tr("Its foot stands at (across, down)"));
    footLabel->setWordWrap(true);
    f->addRow(footLabel, row({e.arX, e.arY}));
    e.arSize = spin(10, 200, QStringLiteral(" %"));
    f->addRow(tr("Width"), e.arSize);
    const auto apply = [this] { applyPageEditors(); };
    connect(e.entrance, &QComboBox::currentIndexChanged, this, apply);
    for (QSpinBox *s : {e.entranceMs, e.autoOff, e.dim, e.tilt, e.turn, e.arX, e.arY, e.arSize})
        connect(s, &QSpinBox::valueChanged, this, apply);
    for (QCheckBox *c : {e.cascade, e.ar})
        connect(c, &QCheckBox::toggled, this, apply);
    tabs->addTab(page, tr("Page"));
}

void CgWindow::buildDataTab(QTabWidget *tabs)
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *hint = new QLabel(tr("Words in braces, {Headline}, are taken from here on every page. A change shows on air at "
                               "once."));
    hint->setWordWrap(true);
    l->addWidget(hint);
    m_fieldTable = new QTableWidget(0, 2);
    m_fieldTable->setObjectName(QStringLiteral("cgFields"));
    m_fieldTable->setHorizontalHeaderLabels({tr("Field"), tr("Words")});
    m_fieldTable->horizontalHeader()->setStretchLastSection(true);
    m_fieldTable->verticalHeader()->hide();
    // Column 1 holds the words and column 0 the field's name, which cannot be edited. Refilling
    // the table also changes cells, and the flag keeps those changes out.
    connect(m_fieldTable, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (m_loading || c != 1)
            return;
        // The name is read from the item's data because the visible text has braces and a label
        // around it.
        const QString name = m_fieldTable->item(r, 0)->data(Qt::UserRole).toString();
        // Raised while the desk takes the value: should its signals change cells in turn, those
        // changes do not come back in here as further edits.
        m_loading = true;
        m_desk->editField(name, m_fieldTable->item(r, 1)->text());
        m_loading = false;
        m_canvas->update();
    });
    l->addWidget(m_fieldTable, 1);
    auto *buttons = new QHBoxLayout;
    auto *add = button(tr("New field..."));
    auto *del = m_deleteField = button(tr("Delete field"));
    del->setEnabled(false);
    // The row is -1 once no cell is current, for instance when the last field has gone, and the
    // key is then switched off.
    connect(m_fieldTable, &QTableWidget::currentCellChanged, this,
            [this](int row) { m_deleteField->setEnabled(row >= 0); });
    connect(add, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, tr("New field"), tr("Name, as written in braces"),
                                                     QLineEdit::Normal, QString(), &ok);
        if (ok)
            m_desk->newField(answer);
    });
    connect(del, &QPushButton::clicked, this, [this] {
        const int r = m_fieldTable->currentRow();
        if (r >= 0)
            m_desk->deleteField(m_fieldTable->item(r, 0)->data(Qt::UserRole).toString());
    });
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch(1);
    l->addLayout(buttons);
    tabs->addTab(page, tr("Data"));
}

// ---------------------------------------------------------------- lists

QImage CgWindow::thumbnail(const CgPage &page) const
{
    // Twice the strip's icon size of 160 by 90 in each direction, so that the icon is scaled down,
    // not up, and stays sharp on dense screens.
    QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(34, 36, 42));
    QPainter p(&image);
    // The fields are put in from mergedFields, whereas the canvas is given fields() alone.
    page.withFields(m_desk->mergedFields()).paint(&p, QRectF(0, 0, 320, 180), m_desk->now());
    return image;
}

void CgWindow::rebuildStrip()
{
    // The earlier value is restored at the end, not simply false, because this can run inside
    // another load, such as the one in the constructor. Lowering the flag there would let the rest
    // of that load through as edits. The other functions that fill widgets follow the same
    // pattern.
    const bool was = m_loading;
    m_loading = true;
    m_strip->clear();
    const QList<CgPage> &pages = m_desk->pages();
    for (int i = 0; i < pages.size(); ++i) {
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail(pages[i]))),
                                         QStringLiteral("%1  %2").arg(i + 1).arg(pages[i].name));
        // Numbers in the strip count from 1 and indices from 0. The on-air index is consulted just
        // while the desk is showing something.
        if (m_desk->showing() && i == m_desk->onAirIndex())
            item->setForeground(QColor(232, 32, 46));
        m_strip->addItem(item);
    }
    // Clearing the list lost the current row. Setting it again sends currentRowChanged, so it has
    // to happen before the flag is restored.
    m_strip->setCurrentRow(m_desk->current());
    m_loading = was;
}

void CgWindow::redrawThumbnails()
{
    // The pages' words come from the fields: every thumbnail may read differently now.
    const QList<CgPage> &pages = m_desk->pages();
    // Both bounds are needed, as the strip can lag behind the desk: a field signal during the
    // first load finds it still empty, and the loop then does nothing. Existing items are kept, so
    // the selection and scroll position stay.
    for (int i = 0; i < pages.size() && i < m_strip->count(); ++i)
        m_strip->item(i)->setIcon(QIcon(QPixmap::fromImage(thumbnail(pages[i]))));
}

void CgWindow::rebuildLayers()
{
    const bool was = m_loading;
    m_loading = true;
    m_layers->clear();
    if (const CgPage *p = m_desk->shownPage()) {
        // Runs from the last object to the first, so the top layer heads the list. The index is
        // signed, which lets the loop end at -1, also for a page without objects.
        for (qsizetype i = p->objects.size() - 1; i >= 0; --i) {
            const CgObject &o = p->objects.at(i);
            auto *item = new QListWidgetItem(cgLayerText(o));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(o.visible ? Qt::Checked : Qt::Unchecked);
            m_layers->addItem(item);
        }
        // The reverse of the sum in the row handler: with 5 objects, selected object 4 is row 0.
        if (m_desk->selected() >= 0)
            m_layers->setCurrentRow(int(p->objects.size()) - 1 - m_desk->selected());
    }
    m_loading = was;
    // With the signals ignored during the rebuild, the row handler did not refresh the keys, so it
    // is done here.
    refreshLayerKeys();
}

void CgWindow::refreshLayerKeys()
{
    // Up on the top layer, Down on the bottom one, or either with none chosen, would move nothing.
    if (!m_up)
        return;
    const int current = m_desk->current();
    // A current index outside the list counts as a page without layers, which switches both keys
    // off.
    const int count = current >= 0 && current < m_desk->pages().size() ? int(m_desk->pages()[current].objects.size()) : 0;
    const int selected = m_desk->selected();
    // With 3 layers, object 2 is on top and leaves just Down enabled, object 0 leaves just Up,
    // object 1 both, and -1 neither.
    m_up->setEnabled(selected >= 0 && selected < count - 1);
    m_down->setEnabled(selected > 0 && selected < count);
}

void CgWindow::rebuildFields()
{
    if (!m_fieldTable)
        return;
    const bool was = m_loading;
    m_loading = true;
    const CgFields &fields = m_desk->fields();
    m_fieldTable->setRowCount(int(fields.size()));
    int r = 0;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it, ++r) {
        auto *key = new QTableWidgetItem(QStringLiteral("{%1}  %2").arg(it.key(), cgFieldLabel(it.key())));
        // The bare name, which editing and deleting look up; the visible text cannot be used as a
        // key.
        key->setData(Qt::UserRole, it.key());
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        m_fieldTable->setItem(r, 0, key);
        // setItem takes ownership and deletes the item that was in the cell, so pointers to table
        // items must not be kept across a rebuild.
        m_fieldTable->setItem(r, 1, new QTableWidgetItem(it.value()));
    }
    m_fieldTable->resizeColumnToContents(0);
    // The number of rows may have shrunk past the current one while the cell signals were about,
    // so the key's state is worked out afresh.
    if (m_deleteField)
        m_deleteField->setEnabled(m_fieldTable->currentRow() >= 0);
    m_loading = was;
}

// ---------------------------------------------------------------- operations

void CgWindow::newPage(int templateNumber)
{
    m_desk->newPage(templateNumber);
    showPage(m_desk->current());
}

void CgWindow::addObject(int kind)
{
    CgObject o = CgObject::ofKind(kind);
    // The file is asked for before the desk is touched, so cancelling the dialog leaves no empty
    // picture object behind.
    if (CgKind(kind) == CgKind::Picture) {
        const QString file = QFileDialog::getOpenFileName(this, tr("Picture"), QString(),
                                                          tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
        if (file.isEmpty())
            return;
        o.path = file;
        const QSize size = QImageReader(file).size();
        if (size.width() > 0)
            o.rect.setHeight(o.rect.width() * size.height() / size.width());
    }
    // Asked before the object is added, because afterwards there can be a page where there was
    // none; its settings must then be loaded into the page editors, which showPage does.
    const bool hadPage = m_desk->shownPage();
    m_desk->addObject(o);
    if (!hadPage)
        showPage(m_desk->current());
    m_canvas->setPage(m_desk->editablePage());
    m_canvas->setSelected(m_desk->selected());
    m_canvas->update();
    rebuildLayers();
    loadEditors();
}

void CgWindow::take()
{
    m_desk->take();
    // Shows the new state at once rather than at the next tick.
    updateStatus();
}

void CgWindow::takeOff()
{
    m_desk->takeOff();
    updateStatus();
}

void CgWindow::setLiveData(const CgFields &live) { m_desk->setLiveData(live); }

void CgWindow::setField(const QString &name, const QString &value)
{
    m_desk->setField(name, value);
    m_unsaved = true; // stored with the next save, or when the window goes
}

Source CgWindow::overlaySource() const { return m_desk->overlaySource(); }

QString CgWindow::runAction(const QString &action, const QJsonObject &arguments)
{
    const QString answer = m_desk->runAction(action, arguments);
    // An empty answer is taken as success. The command may have moved to another page, so the
    // window follows it. showPage also drops the object selection, which is why it is not called
    // for other actions or after a failed take.
    if (action == QLatin1String("cg.take") && answer.isEmpty())
        showPage(m_desk->current());
    m_canvas->update();
    updateStatus();
    return answer;
}

QJsonObject CgWindow::remoteState() const { return m_desk->remoteState(); }

// Makes a page the current one and fills the canvas and all editors from it. Called with the
// current index it works as a plain refresh. Without a page, the page editors keep their last
// values and applyPageEditors ignores them.
void CgWindow::showPage(int index)
{
    const bool was = m_loading;
    // Essential before the editors are set: the first one to change would otherwise run
    // applyPageEditors, which reads them all and would write the previous page's remaining values
    // into this page.
    m_loading = true;
    if (index != m_desk->current())
        m_desk->setCurrent(index);
    m_canvas->setPage(m_desk->editablePage());
    // The selection is an index into the objects of the page shown before and means nothing on
    // this one.
    m_canvas->setSelected(-1);
    m_desk->setSelected(-1);
    m_canvas->update();
    if (const CgPage *p = m_desk->shownPage()) {
        m_pe.entrance->setCurrentIndex(p->entrance);
        m_pe.entranceMs->setValue(p->entranceMs);
        m_pe.cascade->setChecked(p->cascade);
        m_pe.autoOff->setValue(p->autoOff);
        m_pe.dim->setValue(p->dim);
        m_pe.ar->setChecked(p->ar);
        m_pe.tilt->setValue(rounded(p->arTilt));
        m_pe.turn->setValue(rounded(p->arTurn));
        // Rounded, not cut off: 0.29 * 100 comes out slightly below 29 in floating point, and a
        // plain conversion to int would show 28.
        m_pe.arX->setValue(rounded(p->arX * 100));
        m_pe.arY->setValue(rounded(p->arY * 100));
        m_pe.arSize->setValue(rounded(p->arSize * 100));
        for (QSpinBox *s : {m_pe.tilt, m_pe.turn, m_pe.arX, m_pe.arY, m_pe.arSize})
            s->setEnabled(p->ar);
    }
    // Restored before the two calls below, which raise and restore the flag for themselves.
    m_loading = was;
    rebuildLayers();
    loadEditors();
    updateStatus();
}

void CgWindow::loadEditors()
{
    const CgPage *page = m_desk->shownPage();
    const int sel = m_desk->selected();
    // Null when there is no page, nothing is selected or the index is past the end. Otherwise it
    // points into the page itself, so nothing may edit the page until this function is done with
    // it; the raised flag sees to that too.
    const CgObject *o = page && sel >= 0 && sel < page->objects.size() ? &page->objects.at(sel) : nullptr;
    ObjectEditors &e = m_ed;
    const bool was = m_loading;
    m_loading = true;
    e.hint->setVisible(!o);
    for (QGroupBox *g : {e.place, e.color, e.motion})
        g->setVisible(o);
    // Without an object the kind is a mere placeholder: each test below that depends on it asks
    // for o first.
    const CgKind k = o ? o->kind() : CgKind::Text;
    e.chart->setVisible(o && k == CgKind::Chart);
    e.map->setVisible(o && k == CgKind::Map);
    e.shape->setVisible(o && (k == CgKind::Box || k == CgKind::Star || k == CgKind::Polygon || k == CgKind::Chart));
    // Compares by order: besides Text, the kinds from Clock onward have words. A kind added to the
    // enumeration after Clock gets this group without a change here, so its place in the order
    // matters.
    e.words->setVisible(o && (k == CgKind::Text || int(k) >= int(CgKind::Clock)));
    e.picture->setVisible(o && k == CgKind::Picture);
    e.timer->setVisible(o && k == CgKind::Timer);
    if (!o) {
        // The early way out has to restore the flag too, or every later edit would be ignored.
        m_loading = was;
        return;
    }
    e.corner->setEnabled(k == CgKind::Box || k == CgKind::Chart || k == CgKind::Map);
    e.points->setEnabled(k != CgKind::Box && k != CgKind::Chart);
    const bool textBox = k == CgKind::Text || k == CgKind::QrCode || k == CgKind::Chart || k == CgKind::Map;
    e.text->setVisible(textBox);
    e.text->setFixedHeight(k == CgKind::Chart || k == CgKind::Map ? 110 : 64);
    e.clock->setVisible(k == CgKind::Clock);
    // setText moves the cursor to the end, so a name that is already right is left alone.
    if (e.name->text() != o->name)
        e.name->setText(o->name);
    e.x->setValue(rounded(o->rect.x()));
    e.y->setValue(rounded(o->rect.y()));
    e.w->setValue(rounded(o->rect.width()));
    e.h->setValue(rounded(o->rect.height()));
    e.rot->setValue(rounded(o->rot));
    e.op->setValue(o->op);
    e.locked->setChecked(o->locked);
    e.flipH->setChecked(o->flipH);
    e.flipV->setChecked(o->flipV);
    showColor(e.fill, o->fill);
    showColor(e.fill2, o->fill2);
    showColor(e.stroke, o->stroke);
    showColor(e.shadowColor, o->shadowColor);
    showColor(e.chartInk, o->ink);
    showColor(e.mapInk, o->ink);
    e.grad->setChecked(o->grad);
    e.gradAngle->setValue(o->gradAngle);
    e.strokeW->setValue(o->strokeW);
    e.shadow->setChecked(o->shadow);
    e.shadowD->setValue(rounded(o->shadowD));
    e.shadowS->setValue(rounded(o->shadowS));
    e.corner->setValue(rounded(o->corner));
    e.points->setValue(o->points);
    e.chartKind->setCurrentIndex(o->chart);
    e.zoom->setChecked(o->zoom);
    // The list is made anew for each map object, since the folders and the maps in them may differ
    // from last time. The folder source is a function that may not be set; the list of folders is
    // then empty.
    if (k == CgKind::Map) {
        e.mapName->clear();
        e.mapName->addItem(tr("World"), QStringLiteral("world"));
        for (const QString &id : WeatherMap::available(m_mapsFolders ? m_mapsFolders() : QStringList()))
            if (const auto map = WeatherMap::byName(id))
                e.mapName->addItem(map->localName(), id);
        // The data of each item is the map's id, while its text is the local name. An object
        // without a path is shown as the world map.
        int at = e.mapName->findData(o->path.isEmpty() ? QStringLiteral("world") : o->path);
        // An id that is not among the available maps gets an entry of its own. Without it another
        // map would be chosen in the box, and the next edit of any editor would write that one
        // into the object.
        if (at < 0) {
            e.mapName->addItem(o->path, o->path);
            at = e.mapName->count() - 1;
        }
        e.mapName->setCurrentIndex(at);
    }
    const QString shown = k == CgKind::Clock ? QString() : o->text;
    // setPlainText resets the cursor and the undo history, so it is skipped when the words are the
    // same. For a clock the box is hidden and emptied, as the clock's text is its format and
    // belongs in the box below.
    if (e.text->toPlainText() != shown || k == CgKind::Clock)
        e.text->setPlainText(shown);
    e.clock->setCurrentText(k == CgKind::Clock ? o->text : QString());
    e.font->setCurrentFont(QFont(o->font));
    // The font box may settle on another family when the object's own is not installed.
    // Remembering what it shows lets applyEditors tell the user's choice from such a substitute.
    m_loadedFamily = e.font->currentFont().family();
    e.size->setValue(rounded(o->size));
    e.bold->setChecked(o->bold);
    e.italic->setChecked(o->italic);
    e.caps->setChecked(o->caps);
    e.align->setCurrentIndex(o->align);
    e.path->setText(o->path);
    // 125 seconds are shown as 2 min and 5 s; applyEditors puts them together again as 2 * 60 + 5.
    e.minutes->setValue(o->seconds / 60);
    e.seconds->setValue(o->seconds % 60);
    e.down->setChecked(o->down);
    e.motionKind->setCurrentIndex(o->motion);
    e.speed->setValue(o->speed);
    m_loading = was;
}

void CgWindow::applyEditors()
{
    const CgPage *page = m_desk->shownPage();
    const int sel = m_desk->selected();
    // Besides edits made during a load, this stops signals from editors while no object is
    // selected.
    if (m_loading || !page || sel < 0 || sel >= page->objects.size())
        return;
    const ObjectEditors &e = m_ed;
    // Works on a copy and hands it over whole through editObject. What no editor here covers, such
    // as the colours and the visibility, keeps its value from the copy.
    CgObject o = page->objects.at(sel);
    // Must be worked out before the assignments below make both sides equal. The list is rebuilt
    // for a new name or lock state, not for every turn of a spin box.
    const bool relist = o.name != e.name->text() || o.locked != e.locked->isChecked();
    o.name = e.name->text();
    o.rect = QRectF(e.x->value(), e.y->value(), e.w->value(), e.h->value());
    o.rot = e.rot->value();
    o.op = e.op->value();
    o.locked = e.locked->isChecked();
    o.flipH = e.flipH->isChecked();
    o.flipV = e.flipV->isChecked();
    o.grad = e.grad->isChecked();
    o.gradAngle = e.gradAngle->value();
    o.strokeW = e.strokeW->value();
    o.shadow = e.shadow->isChecked();
    o.shadowD = e.shadowD->value();
    o.shadowS = e.shadowS->value();
    o.corner = e.corner->value();
    o.points = e.points->value();
    const CgKind k = o.kind();
    // The text comes from whichever box belongs to the kind. For other kinds it is left untouched,
    // as neither box is shown for them.
    if (k == CgKind::Text || k == CgKind::QrCode || k == CgKind::Chart || k == CgKind::Map)
        o.text = e.text->toPlainText();
    else if (k == CgKind::Clock)
        o.text = e.clock->currentText();
    // A combo box without a choice has index -1, which becomes 0, the first entry.
    o.chart = std::max(0, e.chartKind->currentIndex());
    // Written just when the family differs from the one shown after loading. An object whose font
    // is missing on this machine thus keeps its name when, say, its size is changed.
    if (e.font->currentFont().family() != m_loadedFamily)
        o.font = e.font->currentFont().family();
    o.size = e.size->value();
    o.bold = e.bold->isChecked();
    o.italic = e.italic->isChecked();
    o.caps = e.caps->isChecked();
    o.align = std::max(0, e.align->currentIndex());
    // A map keeps its id in the same path that a picture uses for its file, so the kind decides
    // which editor it is read from.
    o.path = k == CgKind::Map ? e.mapName->currentData().toString() : e.path->text();
    o.zoom = e.zoom->isChecked();
    o.seconds = e.minutes->value() * 60 + e.seconds->value();
    o.down = e.down->isChecked();
    o.motion = std::max(0, e.motionKind->currentIndex());
    o.speed = e.speed->value();
    m_desk->editObject(o);
    if (relist)
        rebuildLayers();
    m_canvas->update();
}

void CgWindow::applyPageEditors()
{
    if (m_loading || m_desk->current() < 0)
        return;
    // Writes straight into the desk's page instead of going through a desk operation, which is why
    // the save is scheduled by hand at the end.
    CgPage *p = m_desk->editablePage();
    p->entrance = m_pe.entrance->currentIndex();
    p->entranceMs = m_pe.entranceMs->value();
    p->cascade = m_pe.cascade->isChecked();
    p->autoOff = m_pe.autoOff->value();
    p->dim = m_pe.dim->value();
    p->ar = m_pe.ar->isChecked();
    p->arTilt = m_pe.tilt->value();
    p->arTurn = m_pe.turn->value();
    // The divisor is a floating-point number on purpose: 35 / 100 in whole numbers would give 0.
    p->arX = m_pe.arX->value() / 100.0;
    p->arY = m_pe.arY->value() / 100.0;
    p->arSize = m_pe.arSize->value() / 100.0;
    for (QSpinBox *s : {m_pe.tilt, m_pe.turn, m_pe.arX, m_pe.arY, m_pe.arSize})
        s->setEnabled(p->ar);
    scheduleSave(); // the copy on air keeps its settings until the next TAKE
}

void CgWindow::showColor(QPushButton *b, const QColor &c)
{
    // The name carries the opacity first, as #AARRGGBB: opaque red reads #ffff0000. Qt style
    // sheets accept this form, so the button shows a half-clear colour as such.
    const QString name = c.name(QColor::HexArgb);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #555; border-radius: 3px; }").arg(name));
    b->setToolTip(name.toUpper());
}

void CgWindow::pickColor(QPushButton *b, const QString &title, QColor CgObject::*field)
{
    const CgPage *page = m_desk->shownPage();
    const int sel = m_desk->selected();
    if (!page || sel < 0 || sel >= page->objects.size())
        return;
    // A copy again, so the page stays as it was if the dialog is cancelled; cancelling returns an
    // invalid colour.
    CgObject o = page->objects.at(sel);
    const QColor c = QColorDialog::getColor(o.*field, this, title, QColorDialog::ShowAlphaChannel);
    if (!c.isValid())
        return;
    o.*field = c;
    showColor(b, c);
    m_desk->editObject(o);
    m_canvas->update();
}

void CgWindow::updateStatus()
{
    const bool showing = m_desk->showing();
    m_take->setProperty("lit", false);
    // Style sheet rules that test a dynamic property are not worked out again when the property
    // changes; taking the style off and putting it on again makes them count.
    m_take->style()->unpolish(m_take);
    m_take->style()->polish(m_take);
    // An empty sheet removes the red and gives the button back the look it inherits.
    m_take->setStyleSheet(showing ? QStringLiteral("QPushButton { background: #c62828; color: white; }") : QString());
    m_off->setEnabled(showing);
    m_status->setText(m_desk->statusText());
    m_status->setStyleSheet(showing ? QStringLiteral("color: #ff5a5a;") : QString());
}
