/*
 * Builds the colour page and turns changes of its controls into edits of one clip's grade. The
 * panel works on its own copy of the project: setProject() replaces it and picks the clip, and
 * editClip() alters a copy, stores it and emits changed() with the whole project. refresh() goes
 * the other way and loads the controls from the clip with m_updating set, which the handlers of
 * toggled and valueChanged test so that loading makes no edits. Parameters are read and written at
 * clipFrame(), the playhead in the clip's source time. relayout() moves the same widgets between
 * grid cells as the width changes.
 */
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/widgets/panelscroll.h"
#include "editor/ui/widgets/entrytip.h"

#include "common/colorwheel.h"
#include "common/flowlayout.h"
#include "common/look.h"
#include "common/wheelscrolling.h"
#include "editor/catalog/namedicons.h"
#include "editor/effects/gradeexport.h"
#include "editor/effects/gradestages.h"
#include "editor/model/editorcontext.h"
#include "editor/quality/qualitycheck.h"
#include "editor/ui/colour/curveeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// A wheel is known by the first of its three ids; the other two are reached as first + 1 and first
// + 2, so each group must stay consecutive.
constexpr int kWheelFirstIds[3] = {LiftR, GammaR, GainR};
// This list and the next drive both the slider rows and resetColour(), so an id added to either
// gets a slider and is reset with the rest.
constexpr int kPrimaryIds[] = {Exposure,    Contrast, Highlights, Shadows,  Brightness, Saturation,
                               Temperature, Tint,     Hue,        Vignette, LutAmount};
constexpr int kSecondaryIds[] = {SecHue,      SecRange,      SecSoftness,  SecSatMin,
                                 SecHueShift, SecSaturation, SecLightness, SkinTone};
constexpr int kLookExportSize = 33;

// The name is translated at each use, in the context editor::Param. It labels the slider and also
// names the edit that setParam() reports.
QString paramLabel(int id)
{
    return QCoreApplication::translate("editor::Param", paramInfo(id).name);
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(uiFont(12, 600));
    label->setContentsMargins(0, 6, 0, 0);
    return label;
}

// Tool columns and wheel columns for a page width.
std::pair<int, int> columnsFor(int width)
{
    // The limits are tested from narrow to wide and the first match wins: a width of 750 gives two
    // tool columns and two wheel columns. relayout() may still lower the tool count.
    if (width < 560)
        return {1, 1};
    if (width < 700)
        return {1, 2};
    if (width < 820)
        return {2, 2};
    if (width < 900)
        return {2, 3};
    return {3, 3};
}

// The widget leaves its old cell before it gets a new one. removeWidget() drops only the layout's
// item, so the widget keeps its state and connections; on the first placing there is no item yet
// and nothing is removed.
void placeIn(QGridLayout *grid, QWidget *w, int row, int column)
{
    grid->removeWidget(w);
    grid->addWidget(w, row, column);
}

// Keys and loop mode go together with the value, so no animation outlives a reset.
void resetParam(Param &p, int id)
{
    p.value = paramInfo(id).defaultValue;
    p.keys.clear();
    p.loop = LoopNone;
}

} // namespace

ColorPanel::ColorPanel(QWidget *parent)
    : QWidget(parent)
{
    // The order matters: relayout() needs the tools, wheels and slider rows that build() creates,
    // and refresh() writes into them.
    build();
    relayout(width());
    refresh();
}

ColorPanel::~ColorPanel() = default;

void ColorPanel::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *card = nullptr;
    outer->addWidget(makeCard(QString(), &card));

    // The rows of keys wrap where this language's words do not fit the dock's width side by side.
    auto *top = new FlowLayout;
    m_title = new QLabel;
    m_title->setFont(uiFont(13, 600));
    top->addWidget(m_title);
    m_reset = new QPushButton(namedIcon(QStringLiteral("reset")), tr("Reset colour"));
    m_reset->setObjectName(QStringLiteral("colourReset"));
    m_reset->setFocusPolicy(Qt::TabFocus);
    m_reset->setToolTip(tr("Every colour value and wheel of the clip back to neutral"));
    connect(m_reset, &QPushButton::clicked, this, &ColorPanel::resetColour);
    top->addWidget(m_reset);
    card->addLayout(top);

    auto *scroll = new PanelScroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    WheelScrolling::guard(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    scroll->setWidget(content);
    card->addWidget(scroll, 1);

    // Tools.
    m_toolGrid = new QGridLayout;
    m_toolGrid->setHorizontalSpacing(6);
    m_toolGrid->setVerticalSpacing(4);
    auto *cameraRow = new QWidget;
    auto *cameraLayout = new FlowLayout(cameraRow);
    cameraLayout->setContentsMargins(0, 0, 0, 0);
    cameraLayout->setSpacing(6);
    cameraLayout->addWidget(new QLabel(tr("Camera colour")));
    m_camera = new QComboBox;
    m_camera->setObjectName(QStringLiteral("cameraColour"));
    QStringList spaces = inputSpaceNames();
    // Two entries get translated words in place, and the size test keeps index 5 inside the list.
    // Entry 0 is worded again by refresh(), because it depends on the clip's file.
    if (spaces.size() > 5) {
        spaces[0] = tr("Rec.709 (as recorded)");
        spaces[5] = tr("Video levels 16-235 to full");
    }
    m_camera->addItems(spaces);
    // The entry shown leads the tool tip: a long one a narrow dock cuts is read whole on hovering.
    tipWithEntry(m_camera, tr("Colour management: the colour the camera recorded in. Log footage is turned into a "
                              "Rec.709 picture with its highlights kept"));
    // activated comes from the user's choice and not from setCurrentIndex(), so this handler needs
    // no m_updating test. The index itself is stored in the clip, so the order of the list carries
    // meaning and must not be changed for looks.
    connect(m_camera, &QComboBox::activated, this, [this](int index) {
        editClip([index](Clip &c) { c.fx->inputSpace = index; }, tr("Camera colour"), QString());
    });
    cameraLayout->addWidget(m_camera);
    m_tools.append(cameraRow);

    // Each button joins two lists: m_tools, whose order is the order of the grid's cells, and
    // m_clipControls, which refresh() disables while no clip is shown. The cell itself is given
    // later by relayout().
    auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        m_tools.append(b);
        m_clipControls.append(b);
        return b;
    };
    connect(button("colourWhiteBalance", tr("Auto white balance"),
                   tr("Makes what should be white or grey neutral in the picture under the playhead (gain of the "
                      "three channels)")),
            &QPushButton::clicked, this, &ColorPanel::whiteBalanceRequested);
    // The panel computes no match itself. This button and the next send the same signal, with true
    // for the reference and false for the clip before; white balance is likewise only requested.
    connect(button("colourMatchReference", tr("Match the reference"),
                   tr("Shot matching: the clip's colours brought to those of the still in the reference monitor")),
            &QPushButton::clicked, this, [this] { emit matchRequested(true); });
    connect(button("colourMatchBefore", tr("Match the clip before"),
                   tr("Colour match: the clip's colours brought to those of the clip before it on the track")),
            &QPushButton::clicked, this, [this] { emit matchRequested(false); });
    connect(button("colourExportLook", tr("Export look (.cube)..."),
                   tr("Writes the clip's colour grade as a 3D look file for other programs, cameras and monitors")),
            &QPushButton::clicked, this, &ColorPanel::exportLook);
    m_broadcast = new QCheckBox(tr("Broadcast safe limiter"));
    m_broadcast->setObjectName(QStringLiteral("colourBroadcastSafe"));
    m_broadcast->setToolTip(tr("Every picture of the sequence is kept inside the composite gamut (-20%..120%) by "
                               "lowering only the colours that leave it, in the monitors and the export"));
    // The limiter belongs to the project and not to a clip, so it does not go through editClip()
    // and works with no clip shown. toggled also fires on setChecked(), hence the m_updating test.
    connect(m_broadcast, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        Project next = m_project;
        next.broadcastSafe = on;
        m_project = next;
        emit changed(next, tr("Broadcast safe limiter"), QString());
    });
    m_tools.append(m_broadcast);
    m_falseColour = new QCheckBox(tr("False colour"));
    m_falseColour->setObjectName(QStringLiteral("colourFalseColour"));
    m_falseColour->setToolTip(tr("The program monitor shows the picture's brightness in bands: purple and blue "
                                 "dark, green middle grey, pink skin, yellow and red near and over white"));
    // False colour changes nothing in the project: the tick is only passed on as a request, and
    // changed() is not emitted.
    connect(m_falseColour, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            emit falseColourRequested(on);
    });
    m_tools.append(m_falseColour);
    m_clipControls.append(m_camera);
    column->addLayout(m_toolGrid);

    // Wheels.
    column->addWidget(heading(tr("Colour wheels")));
    m_wheelGrid = new QGridLayout;
    m_wheelGrid->setSpacing(8);
    const QString wheelTitles[3] = {tr("Shadows (lift)"), tr("Midtones (gamma)"), tr("Highlights (gain)")};
    for (int i = 0; i < 3; ++i) {
        // The wheels start without a parent or a cell; relayout() adds them to the grid, which
        // gives them both.
        m_wheels[i] = new ColorWheel(wheelTitles[i], i);
        m_wheels[i]->setObjectName(QStringLiteral("colourWheel%1").arg(i));
        m_wheels[i]->setMinimumSize(170, 190);
        connect(m_wheels[i], &ColorWheel::changed, this, [this, i] { wheelChanged(i); });
    }
    column->addLayout(m_wheelGrid);

    // Primary sliders.
    column->addWidget(heading(tr("Primary correction")));
    auto *primary = new QGridLayout;
    primary->setHorizontalSpacing(18);
    primary->setVerticalSpacing(4);
    for (int id : kPrimaryIds)
        addSliderRow(id, primary);
    column->addLayout(primary);

    // Curves.
    column->addWidget(heading(tr("RGB curves")));
    auto *channels = new FlowLayout;
    channels->setSpacing(4);
    const QString channelNames[4] = {tr("Master"), tr("Red"), tr("Green"), tr("Blue")};
    for (int i = 0; i < 4; ++i) {
        m_channels[i] = new QPushButton(channelNames[i]);
        m_channels[i]->setObjectName(QStringLiteral("curveChannel%1").arg(i));
        m_channels[i]->setCheckable(true);
        // One channel is edited at a time: the chosen one stays chosen when pressed again.
        m_channels[i]->setAutoExclusive(true);
        m_channels[i]->setChecked(i == 0);
        m_channels[i]->setFocusPolicy(Qt::TabFocus);
        connect(m_channels[i], &QPushButton::clicked, this, [this, i] { setChannel(i); });
        channels->addWidget(m_channels[i]);
    }
    m_straighten = new QPushButton(tr("Straighten"));
    m_straighten->setObjectName(QStringLiteral("curveStraighten"));
    m_straighten->setFocusPolicy(Qt::TabFocus);
    m_straighten->setToolTip(tr("This channel's curve back to a straight line (or double-click the curve)"));
    // An empty list of points stands for the straight curve, here and in resetColour(). editClip()
    // changes only the model, so refresh() has to follow for the editor to show the new curve.
    connect(m_straighten, &QPushButton::clicked, this, [this] {
        const int channel = m_curves->channel();
        if (editClip([channel](Clip &c) { c.fx->curves[size_t(channel)].clear(); }, tr("RGB curves"), QString()))
            refresh();
    });
    channels->addWidget(m_straighten);
    column->addLayout(channels);
    m_curves = new CurveEditor;
    m_curves->setObjectName(QStringLiteral("curveEditor"));
    m_curves->setMinimumSize(220, 220);
    m_curves->setFixedHeight(240);
    m_curves->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_curves->setMouseTracking(true);
    m_curves->setToolTip(
        tr("Drag a point; click the curve to add one; right-click a point to remove it; double-click to straighten"));
    m_curves->setOnCurveChanged(
        [this](int channel, const QList<QPointF> &points, bool finished) { curveChanged(channel, points, finished); });
    column->addWidget(m_curves);

    // Secondary.
    column->addWidget(heading(tr("Secondary correction (HSL qualifier)")));
    auto *qualifier = new FlowLayout;
    m_secondary = new QCheckBox(tr("Change only the chosen colours"));
    m_secondary->setObjectName(QStringLiteral("colourSecondary"));
    connect(m_secondary, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        if (editClip([on](Clip &c) { c.fx->secondary = on; }, tr("Secondary correction"), QString()))
            refresh();
    });
    m_matte = new QCheckBox(tr("Show what is chosen"));
    m_matte->setObjectName(QStringLiteral("colourMatte"));
    m_matte->setToolTip(tr("The program shows the chosen colours white on black, to set the range"));
    connect(m_matte, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        // Showing the matte switches the qualifier on as well, while hiding it leaves the
        // qualifier as it is. refresh() then ticks the other box and enables the qualifier's
        // sliders.
        const bool done = editClip(
            [on](Clip &c) {
                c.fx->secondaryMatte = on;
                if (on)
                    c.fx->secondary = true;
            },
            tr("Show what is chosen"), QString());
        if (done)
            refresh();
    });
    auto *skin = new QPushButton(tr("Choose skin tones"));
    skin->setObjectName(QStringLiteral("colourSkinTones"));
    skin->setToolTip(tr("Sets the qualifier to the colours of skin, to correct faces alone"));
    connect(skin, &QPushButton::clicked, this, [this] {
        // The frame is taken once, before the edit, so the four values land on the same frame.
        // They share one editClip() call with the switch and so go out as a single change.
        const int64_t at = clipFrame();
        const bool done = editClip(
            [at](Clip &c) {
                c.fx->secondary = true;
                c.fx->params[SecHue].setValueAt(at, 22);
                c.fx->params[SecRange].setValueAt(at, 36);
                c.fx->params[SecSoftness].setValueAt(at, 60);
                c.fx->params[SecSatMin].setValueAt(at, 10);
            },
            tr("Choose skin tones"), QString());
        if (done)
            refresh();
    });
    qualifier->addWidget(m_secondary);
    qualifier->addWidget(m_matte);
    qualifier->addWidget(skin);
    column->addLayout(qualifier);
    auto *secondary = new QGridLayout;
    secondary->setHorizontalSpacing(18);
    secondary->setVerticalSpacing(4);
    for (int id : kSecondaryIds)
        addSliderRow(id, secondary);
    column->addLayout(secondary);
    column->addStretch();

    // These follow the clip alone. The limiter and false colour stay out of the list because they
    // can be used with no clip shown.
    m_clipControls.append({m_curves, m_straighten, m_secondary, m_matte, skin});
}

// Makes a slider and a number box that follow each other and both write through setParam(). The
// row is only recorded here, together with its grid; relayout() gives it a cell.
QWidget *ColorPanel::addSliderRow(int id, QGridLayout *grid)
{
    const ParamInfo &info = paramInfo(id);
    SliderRow r;
    r.id = id;
    r.grid = grid;
    // A QSlider holds whole numbers, so values are stretched by ten to the power of the decimals:
    // with two decimals, 0.25 sits at 25 and 25 / 100 gives it back. Fewer than one decimal means
    // a scale of 1.
    r.scale = info.decimals < 1 ? 1 : std::pow(10.0, info.decimals);
    r.row = new QWidget;
    auto *layout = new QHBoxLayout(r.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *label = new QLabel(paramLabel(id));
    // The sliders line up; a longer name in another language takes its width from the slider.
    label->setMinimumWidth(130);
    r.slider = new QSlider(Qt::Horizontal);
    r.slider->setObjectName(QStringLiteral("colourSlider_%1").arg(QLatin1String(info.key)));
    // Focused by a click or by Tab, it takes the wheel and the arrow keys, as its box beside it does.
    r.slider->setFocusPolicy(Qt::StrongFocus);
    // Rounding is needed where a product falls just short: 0.29 * 100 is slightly under 29 in
    // floating point, and a plain cast would make it 28.
    r.slider->setRange(int(std::lround(r.scale * info.minimum)), int(std::lround(r.scale * info.maximum)));
    r.box = new QDoubleSpinBox;
    r.box->setObjectName(QStringLiteral("colourSpin_%1").arg(QLatin1String(info.key)));
    r.box->setFixedWidth(70);
    r.box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    r.box->setDecimals(std::max(0, int(info.decimals)));
    r.box->setRange(info.minimum, info.maximum);
    r.box->setSingleStep(info.step);
    layout->addWidget(label);
    layout->addWidget(r.slider, 1);
    layout->addWidget(r.box);
    // The handlers outlive the local r, so they capture the two pointers and the scale by value.
    QSlider *slider = r.slider;
    QDoubleSpinBox *box = r.box;
    const double scale = r.scale;
    connect(slider, &QSlider::valueChanged, this, [this, id, box, scale](int v) {
        if (m_updating)
            return;
        // The flag is up while the box follows, or the box's own valueChanged would store the
        // value a second time. It is down again before setParam(), whose signal may lead back into
        // this panel.
        m_updating = true;
        box->setValue(v / scale);
        m_updating = false;
        setParam(id, v / scale);
    });
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, id, slider, scale](double x) {
        if (m_updating)
            return;
        // The same guard in the other direction. What is stored is the box's own x, not the
        // slider's rounded position.
        m_updating = true;
        slider->setValue(int(std::lround(x * scale)));
        m_updating = false;
        setParam(id, x);
    });
    m_rows.append(r);
    return r.row;
}

void ColorPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout(event->size().width());
}

// The widest tool of each column side by side, for the tools laid out in that many columns.
int ColorPanel::toolRowWidth(int columns) const
{
    // Tool i counts towards column i % columns, the same rule by which relayout() places it; the
    // two must stay alike. Tools 100, 150 and 120 wide in two columns give 120 and 150, and with
    // one gap of 6 the sum is 276.
    QList<int> widest(columns, 0);
    for (int i = 0; i < m_tools.size(); ++i)
        widest[i % columns] = std::max(widest[i % columns], m_tools.at(i)->sizeHint().width());
    int sum = (columns - 1) * m_toolGrid->horizontalSpacing();
    for (int w : std::as_const(widest))
        sum += w;
    return sum;
}

void ColorPanel::relayout(int width)
{
    auto [tools, wheels] = columnsFor(width);
    // Fewer tool columns where this language's keys would not stand whole side by side: the card's
    // margins and the scroll bar take their share of the width.
    const int room = width - 16 - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The count stops at one column, even where a single tool is wider than the room.
    while (tools > 1 && toolRowWidth(tools) > room)
        --tools;
    // Both counts are packed into one number: two tool columns and three wheel columns give 32.
    // With at most three tool columns, no two pairs share a key.
    const int key = tools + 10 * wheels;
    if (key == m_layoutKey)
        return;
    m_layoutKey = key;
    for (int i = 0; i < 3; ++i)
        placeIn(m_wheelGrid, m_wheels[i], i / wheels, i % wheels);
    for (int i = 0; i < m_tools.size(); ++i)
        placeIn(m_toolGrid, m_tools.at(i), i / tools, i % tools);
    m_sliderColumns = width < 720 ? 1 : 2;
    // Each grid counts its own rows from zero, so the one list m_rows can fill both slider grids.
    // With two columns, a grid's third row widget has k = 2 and lands in row 1, column 0.
    QHash<QGridLayout *, int> counts;
    for (const SliderRow &r : std::as_const(m_rows)) {
        const int k = counts[r.grid]++;
        placeIn(r.grid, r.row, k / m_sliderColumns, k % m_sliderColumns);
    }
}

// The clip is kept by id and looked up on each call, because m_project is replaced by every edit;
// do not hold the pointer across one. Null means that no clip is chosen or that the project no
// longer has it.
const Clip *ColorPanel::shownClip() const
{
    return m_clipId ? m_project.clip(m_clipId) : nullptr;
}

qint64 ColorPanel::clipFrame() const
{
    const Clip *c = shownClip();
    if (!c)
        return 0;
    // A playhead outside the clip counts as its nearest end: a clip starting at 100 with length 50
    // accepts 100 to 149. A length below 1 is taken as 1, so last is never below start, which
    // std::clamp requires.
    const qint64 last = c->start + std::max<int64_t>(c->length, 1) - 1;
    return qint64(std::llround(c->sourceFrameAt(double(std::clamp<qint64>(m_playhead, c->start, last)))));
}

void ColorPanel::setProject(const Project &project, const QSet<int32_t> &selection)
{
    m_project = project;
    const Clip *chosen = nullptr;
    // Among the selected clips on tracks of kind 0 the earliest start wins, and at equal starts
    // the first one met stays.
    for (const Clip *c : std::as_const(m_project).clipsWithIds(selection)) {
        const Track *t = std::as_const(m_project).track(c->track);
        if (!t || t->kind != 0)
            continue;
        if (!chosen || c->start < chosen->start)
            chosen = c;
    }
    // With no suitable clip selected, the clip shown before stays as long as the new project still
    // holds it, so clearing the selection does not empty the panel.
    if (chosen)
        m_clipId = chosen->id;
    else if (!shownClip())
        m_clipId = 0;
    refresh();
}

void ColorPanel::setPlayhead(qint64 frame)
{
    if (frame == m_playhead)
        return;
    // The position is stored even when nothing is reloaded, since it decides the frame of the next
    // edit. The controls are reloaded only for a clip with keyframes, whose values can differ from
    // frame to frame.
    m_playhead = frame;
    const Clip *c = shownClip();
    if (c && c->fx->hasKeyframes())
        refresh();
}

void ColorPanel::setFalseColourChecked(bool on)
{
    // Without the flag, a state set from outside would go straight back out as
    // falseColourRequested().
    m_updating = true;
    m_falseColour->setChecked(on);
    m_updating = false;
}

bool ColorPanel::isFalseColourChecked() const
{
    return m_falseColour->isChecked();
}

QString ColorPanel::recordedAsText(const Media *media)
{
    // Only moving pictures from a file are looked up; generated media, stills, media without video
    // and a null pointer get the plain wording at the end.
    if (media && media->generator.isEmpty() && media->hasVideo && !media->still && !media->path.isEmpty()) {
        // refresh() runs often, so the answer is kept per path. An empty string records that the
        // file is not HDR and is kept too, which spares the next lookup.
        auto it = m_hdrTransfers.constFind(media->path);
        if (it == m_hdrTransfers.cend()) {
            bool hdr = false;
            const QString label = colourSpaceText(media->path, &hdr);
            QString transfer;
            // An HDR label counts as PQ only if it contains those letters with a space on either
            // side; any other HDR label is shown as HLG.
            if (hdr)
                transfer = label.contains(QLatin1String(" PQ ")) ? QStringLiteral("PQ") : QStringLiteral("HLG");
            it = m_hdrTransfers.insert(media->path, transfer);
        }
        // An HDR clip is named as what it is: the edit shows it mapped to SDR.
        if (!it->isEmpty())
            return tr("BT.2020 %1 HDR (as recorded, mapped to SDR)").arg(*it);
    }
    return tr("Rec.709 (as recorded)");
}

void ColorPanel::refresh()
{
    // setValue() and setChecked() emit the same signals as the user's hand, so the flag stays up
    // until the last control is loaded.
    m_updating = true;
    const Clip *c = shownClip();
    const bool shown = c != nullptr;
    const Media *media = c ? m_project.mediaById(c->media) : nullptr;
    m_title->setText(media ? media->displayName() : tr("Select a clip on the timeline"));
    m_reset->setEnabled(shown);
    const qint64 at = clipFrame();
    // With no clip the controls show each parameter's default, and c is not touched.
    auto valueOf = [c, at](int id) { return c ? c->fx->param(id).valueAt(double(at)) : paramInfo(id).defaultValue; };
    for (int i = 0; i < 3; ++i) {
        const int first = kWheelFirstIds[i];
        m_wheels[i]->setValue(valueOf(first), valueOf(first + 1), valueOf(first + 2));
        m_wheels[i]->setEnabled(shown);
    }
    for (const SliderRow &r : std::as_const(m_rows)) {
        const double v = valueOf(r.id);
        r.slider->setValue(int(std::lround(r.scale * v)));
        r.box->setValue(v);
        // The amount of a LUT needs a LUT on the clip, and the qualifier's sliders need the
        // secondary correction switched on. The range test relies on the order of the ids and
        // stops before SkinTone, which needs only a clip.
        bool on = shown;
        if (r.id == LutAmount)
            on = shown && !c->fx->lut.isEmpty();
        else if (r.id >= SecHue && r.id < SkinTone)
            on = shown && c->fx->secondary;
        r.row->setEnabled(on);
    }
    for (QWidget *w : std::as_const(m_clipControls))
        w->setEnabled(shown);
    m_curves->setCurves(c ? c->fx->curves : CurveEditor::Curves{});
    m_camera->setItemText(0, recordedAsText(media));
    m_camera->setCurrentIndex(c ? c->fx->inputSpace : 0);
    refreshEntryTip(m_camera); // the entry's words change with the clip
    m_secondary->setChecked(c && c->fx->secondary);
    m_matte->setChecked(c && c->fx->secondaryMatte);
    m_broadcast->setChecked(m_project.broadcastSafe);
    // The flag is cleared outright and not put back to an earlier value, so refresh() must not be
    // called from a section that still needs it set.
    m_updating = false;
}

// Returns false, with nothing emitted, when no clip is shown. Changes with an equal mergeKey are
// meant to join into one undo step; an empty key is passed for actions that stand alone.
bool ColorPanel::editClip(const std::function<void(Clip &)> &edit, const QString &what, const QString &mergeKey)
{
    if (!shownClip())
        return false;
    Project next = m_project;
    // The lookup needs no null test, because shownClip() has just found the same id in the project
    // that next was copied from.
    edit(*next.clip(m_clipId));
    // The copy is stored before the signal, so a slot that calls back into the panel meets the new
    // state.
    m_project = next;
    emit changed(next, what, mergeKey);
    return true;
}

void ColorPanel::setParam(int id, double value)
{
    const int64_t at = clipFrame();
    // The key joins clip and parameter: parameter 7 of clip 12 gives "12/7". Successive moves of
    // one slider share it, while another slider or clip gets its own. No refresh() is needed, as
    // the handlers have already brought slider and box into step.
    editClip([id, value, at](Clip &c) { c.fx->params[id].setValueAt(at, value); }, paramLabel(id),
             QStringLiteral("%1/%2").arg(m_clipId).arg(id));
}

void ColorPanel::wheelChanged(int index)
{
    if (m_updating)
        return;
    const int first = kWheelFirstIds[index];
    const std::array<double, 3> v = m_wheels[index]->value;
    const int64_t at = clipFrame();
    // The three channels go into one edit under the key of the wheel's first id, so they cannot be
    // split between undo steps. Each is clamped to its own parameter's range before it is stored.
    editClip(
        [first, v, at](Clip &c) {
            for (int k = 0; k < 3; ++k) {
                const ParamInfo &info = paramInfo(first + k);
                c.fx->params[first + k].setValueAt(at, std::clamp(v[size_t(k)], info.minimum, info.maximum));
            }
        },
        tr("Color wheels"), QStringLiteral("%1/%2").arg(m_clipId).arg(first));
}

void ColorPanel::curveChanged(int channel, const QList<QPointF> &points, bool finished)
{
    if (m_updating)
        return;
    // A drag's steps and its release share the drag's key, so the drag is one
    // undo step; a release that changes nothing (the point held still) adds
    // no step at all, however long it was held.
    const bool endsDrag = finished && m_curveDragging;
    // A drag's first step finds the flag down and starts it, later steps match neither case, and
    // the release finds the flag up and ends it. A finished change without earlier steps is no
    // drag. Both tests need the flag's old value, so it is updated after them.
    const bool startsDrag = !finished && !m_curveDragging;
    m_curveDragging = !finished;
    const QString dragKey = QStringLiteral("%1/curve%2").arg(m_clipId).arg(channel);
    // The hold is announced before the test for unchanged points below, so a release that changes
    // nothing still ends it.
    if (startsDrag)
        emit dragHeld(dragKey);
    else if (endsDrag)
        emit dragHeld(QString());
    const Clip *c = shownClip();
    if (!c || c->fx->curves[size_t(channel)] == points)
        return;
    // Only a finished change that ends no drag gets the empty key and stands alone.
    const QString key = finished && !endsDrag ? QString() : dragKey;
    editClip([channel, points](Clip &clip) { clip.fx->curves[size_t(channel)] = points; }, tr("RGB curves"), key);
}

void ColorPanel::setChannel(int channel)
{
    m_curves->setChannel(channel);
    // The buttons are set here too, so they agree with the editor whoever calls. setChecked() does
    // not emit clicked(), so this does not call itself again.
    for (int i = 0; i < 4; ++i)
        m_channels[i]->setChecked(i == channel);
}

void ColorPanel::resetColour()
{
    const bool done = editClip(
        [](Clip &c) {
            // Covers the wheels and relies on the ids from LiftR to GainB being consecutive; the
            // two lists below cover the sliders. The clip's lut itself is not cleared, only its
            // amount goes back to the default.
            for (int id = LiftR; id <= GainB; ++id)
                resetParam(c.fx->params[id], id);
            for (int id : kPrimaryIds)
                resetParam(c.fx->params[id], id);
            for (int id : kSecondaryIds)
                resetParam(c.fx->params[id], id);
            for (QList<QPointF> &curve : c.fx->curves)
                curve.clear();
            c.fx->secondary = false;
            c.fx->secondaryMatte = false;
            c.fx->inputSpace = 0;
        },
        tr("Reset colour"), QString());
    if (done)
        refresh();
}

bool ColorPanel::exportLookTo(const QString &path, QString *why) const
{
    const Clip *c = shownClip();
    if (!c)
        return false;
    // The grade is exported as it stands at one frame, so for a clip with keyframes the playhead
    // decides what is written.
    return exportCubeLook(c->fx, double(clipFrame()), path, kLookExportSize, why);
}

void ColorPanel::exportLook()
{
    if (!shownClip())
        return;
    const QString caption = tr("Export look");
    const QString suggested = tr("grade") + QStringLiteral(".cube");
    const QString filter = tr("Look files (*.cube)");
    // A chooser set on the context takes the place of the file dialog, and m_context may be null.
    // An empty path counts as cancelled and ends without a message.
    const QString path = m_context && m_context->saveFileChooser()
        ? m_context->saveFileChooser()(this, caption, suggested, filter)
        : QFileDialog::getSaveFileName(this, caption, suggested, filter);
    if (path.isEmpty())
        return;
    QString why;
    if (exportLookTo(path, &why))
        return;
    // The failure text goes to the context's asker where there is one, and to a plain message box
    // otherwise.
    if (m_context && m_context->questionAsker())
        m_context->questionAsker()(this, caption, why, QMessageBox::Ok, QMessageBox::Ok);
    else
        QMessageBox::warning(this, caption, why, QMessageBox::Ok);
}

} // namespace editor
