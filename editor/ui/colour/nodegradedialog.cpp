/*
 * Edits one clip's chain of colour nodes with a canvas, four buttons and a table-driven set of
 * sliders. Most edits run the same way: syncChain() rereads the chain, m_nodes is changed at or
 * around m_selected, and commitChain() writes it into a fresh project copy, hands that to the
 * callback and redraws the canvas. refreshControls() then brings the widgets in line where an edit
 * affects more than its own row. While m_refreshing is set, the slider and check box handlers
 * ignore signals, so showing a value is not taken for an edit. Choosing a node commits nothing.
 */
#include "editor/ui/colour/nodegradedialog.h"

#include "common/flowlayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace editor {

namespace {

// Sliders hold whole numbers, so a value is multiplied by its row's scale: 1.25 stops at scale 100
// is place 125. Rounding matters because 0.29 * 100 falls just under 29 in floating point and a
// plain cast would give 28.
int sliderPlace(double value, double scale)
{
    return int(std::lround(value * scale));
}

// Rows with fractional steps show two decimals ("1.25"); rows that step by whole units show none.
QString valueText(double value, double scale)
{
    return QString::number(value, 'f', scale > 1 ? 2 : 0);
}

// Takes the node out of the list; the next node of a run it started starts the run.
ColourNode takeNode(QList<ColourNode> &nodes, int index)
{
    const ColourNode node = nodes.takeAt(index);
    // A run is a node with parallel off plus the parallel nodes after it. Taking A from A,
    // B(parallel), C(parallel) would leave B attached to whatever run comes before, so B becomes
    // the new start. Taking a parallel node needs no repair.
    if (!node.parallel && index < nodes.size())
        nodes[index].parallel = false;
    if (!nodes.isEmpty())
        nodes[0].parallel = false;
    return node;
}

} // namespace

// The one table behind the slider rows, their ranges and the number comparison in sameChain(). Its
// order is the order of the rows. Every key here must also be known to nodeField(), since callers
// dereference that result unchecked. Labels are only marked for translation here; build()
// translates them with tr().
const QList<NodeControl> &nodeControls()
{
    static const QList<NodeControl> controls = {
        {"exposure", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Exposure (stops)"), -4, 4, 100, false},
        {"contrast", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Contrast"), -100, 100, 1, false},
        {"saturation", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Saturation"), -100, 100, 1, false},
        {"temperature", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Temperature"), -100, 100, 1, false},
        {"tint", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Tint"), -100, 100, 1, false},
        {"hue", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Hue (degrees)"), -180, 180, 1, false},
        {"lift", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Lift (shadows)"), -0.5, 0.5, 100, false},
        {"gamma", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Gamma (midtones)"), -0.5, 0.5, 100, false},
        {"gain", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Gain (highlights)"), 0, 2, 100, false},
        {"mix", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Node mix (%)"), 0, 100, 1, false},
        {"keyHue", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Colour chosen (hue)"), 0, 360, 1, true},
        {"keyRange", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "How wide"), 1, 180, 1, true},
        {"keySoftness", QT_TRANSLATE_NOOP("editor::NodeGradeEditor", "Soft edge (%)"), 0, 100, 1, true},
    };
    return controls;
}

// The pointer leads into the node passed in, so it is good only while that node stays in place.
// The table holds this node's addresses and is therefore built anew on each call.
double *nodeField(ColourNode &n, const QString &key)
{
    const std::pair<const char *, double *> fields[] = {
        {"exposure", &n.exposure},
        {"contrast", &n.contrast},
        {"saturation", &n.saturation},
        {"temperature", &n.temperature},
        {"tint", &n.tint},
        {"hue", &n.hue},
        {"lift", &n.lift},
        {"gamma", &n.gamma},
        {"gain", &n.gain},
        {"mix", &n.mix},
        {"keyHue", &n.keyHue},
        {"keyRange", &n.keyRange},
        {"keySoftness", &n.keySoftness},
    };
    for (const auto &[name, field] : fields)
        if (key == QLatin1String(name))
            return field;
    return nullptr;
}

std::optional<double> nodeField(const ColourNode &node, const QString &key)
{
    // The copy is not const, so the call below picks the pointer overload instead of calling this
    // one again. The number is returned by value because the copy dies here.
    ColourNode copy = node;
    if (const double *v = nodeField(copy, key))
        return *v;
    return std::nullopt;
}

bool sameChain(const QList<ColourNode> &a, const QList<ColourNode> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        ColourNode x = a.at(i), y = b.at(i);
        if (x.name != y.name || x.on != y.on || x.parallel != y.parallel || x.key != y.key)
            return false;
        // Walking the control table means a number added there is compared without a change here.
        // It has to be known to nodeField() too, or this dereferences null.
        for (const NodeControl &c : nodeControls())
            if (*nodeField(x, QLatin1String(c.key)) != *nodeField(y, QLatin1String(c.key)))
                return false;
    }
    return true;
}

NodeGradeEditor::NodeGradeEditor(ProjectGetter getProject, CommitEdit commitEdit, int clipId, const QImage &picture,
                                 QWidget *parent)
    : QDialog(parent),
      m_getProject(std::move(getProject)),
      m_commitEdit(std::move(commitEdit)),
      m_clipId(clipId),
      m_picture(picture)
{
    setObjectName(QStringLiteral("nodeGrade"));
    setWindowTitle(tr("Node colour grading"));
    resize(900, 600);
    build();
    // build() has already made the canvas and the sliders that the calls below fill. If the clip
    // is not found, the chain stays empty, nothing is selected and the controls are disabled.
    syncChain();
    m_selected = m_nodes.isEmpty() ? -1 : 0;
    m_canvas->setChain(m_nodes, m_picture, m_selected);
    refreshControls();
}

NodeGradeEditor::~NodeGradeEditor() = default;

void NodeGradeEditor::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(240);
    m_canvas = new NodeCanvas;
    scroll->setWidget(m_canvas);
    layout->addWidget(scroll, 1);
    connect(m_canvas, &NodeCanvas::chosen, this, &NodeGradeEditor::selectNode);
    connect(m_canvas, &NodeCanvas::toggled, this, &NodeGradeEditor::toggleNode);
    connect(m_canvas, &NodeCanvas::moved, this, &NodeGradeEditor::moveNode);

    // The keys wrap, the controls stand one under the other: the editor also
    // sits in a narrow dock.
    auto *buttons = new FlowLayout;
    auto addButton = [&](const char *name, const QString &text, const std::function<void()> &run) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, run);
        buttons->addWidget(b);
    };
    addButton("nodeAdd", tr("Add node"), [this] { addNode(false); });
    addButton("nodeAddParallel", tr("Add parallel node"), [this] { addNode(true); });
    addButton("nodeRemove", tr("Remove node"), [this] { removeNode(); });
    addButton("nodeReset", tr("Reset node"), [this] { resetNode(); });
    layout->addLayout(buttons);

    m_controls = new QWidget;
    auto *grid = new QGridLayout(m_controls);
    grid->addWidget(new QLabel(tr("Name")), 0, 0);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nodeName"));
    grid->addWidget(m_name, 0, 1, 1, 2);
    m_key = new QCheckBox(tr("Only the colours near one hue (qualifier)"));
    m_key->setObjectName(QStringLiteral("nodeKey"));
    grid->addWidget(m_key, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // textEdited fires for typing only, not for setText(), so no m_refreshing check is needed. The
    // controls are not refreshed afterwards, because setting the text again would move the cursor
    // while the user types.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        syncChain();
        if (!hasSelection())
            return;
        m_nodes[m_selected].name = text;
        commitChain(tr("Colour node"));
    });
    connect(m_key, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires when refreshControls() sets the box; without this check, merely
        // choosing a node could commit an edit.
        if (m_refreshing)
            return;
        syncChain();
        if (!hasSelection())
            return;
        m_nodes[m_selected].key = on;
        commitChain(on ? tr("Colour node qualifier on") : tr("Colour node qualifier off"));
        // The qualifier sliders are enabled only while the key is on, so they must follow the box.
        refreshControls();
    });
    const QList<NodeControl> &controls = nodeControls();
    for (int i = 0; i < controls.size(); ++i) {
        const NodeControl &c = controls.at(i);
        const QString key = QLatin1String(c.key);
        const int row = 2 + i;
        const int column = 0;
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("node_%1").arg(key));
        // Set before valueChanged is connected: a range that excludes 0, such as 1 to 180, moves
        // the new slider to its minimum, and that must not reach setNodeValue().
        slider->setRange(sliderPlace(c.minimum, c.scale), sliderPlace(c.maximum, c.scale));
        auto *value = new QLabel;
        value->setMinimumWidth(44);
        grid->addWidget(new QLabel(tr(c.label)), row, column);
        grid->addWidget(slider, row, column + 1);
        grid->addWidget(value, row, column + 2);
        m_sliders.insert(key, slider);
        m_values.insert(key, value);
        const double scale = c.scale;
        // The reverse of sliderPlace(): place 125 at scale 100 gives 1.25. The scale is a double,
        // so the division keeps the fraction.
        connect(slider, &QSlider::valueChanged, this, [this, key, scale](int v) {
            if (!m_refreshing)
                setNodeValue(key, v / scale);
        });
    }
    layout->addWidget(m_controls);
}

// Replaces m_nodes, so it has to run before a change is made to the chain, never between the
// change and commitChain(). When the clip is gone, the old chain and selection stay.
bool NodeGradeEditor::syncChain()
{
    const Project project = m_getProject ? m_getProject() : Project();
    const Clip *clip = project.clip(m_clipId);
    if (!clip)
        return false;
    m_nodes = readNodeChain(clip->fx->nodes);
    // Nodes may have been removed elsewhere: selection 3 in a chain now two long becomes 1, and in
    // an empty chain -1.
    if (m_selected >= m_nodes.size())
        m_selected = int(m_nodes.size()) - 1;
    return true;
}

void NodeGradeEditor::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_canvas->setChain(m_nodes, picture, m_selected);
}

void NodeGradeEditor::reload()
{
    const QList<ColourNode> before = m_nodes;
    // An unchanged chain leaves the canvas and the controls untouched, so a reload after an
    // unrelated project change does not disturb them.
    if (!syncChain() || sameChain(before, m_nodes))
        return;
    if (m_selected < 0 && !m_nodes.isEmpty())
        m_selected = 0;
    // The null picture makes the canvas keep the one it holds.
    m_canvas->setChain(m_nodes, QImage(), m_selected);
    refreshControls();
}

// Writes m_nodes as it stands; callers sync and edit first. The project is fetched again and only
// this clip's nodes are replaced in it, so the rest goes back as the getter gave it.
void NodeGradeEditor::commitChain(const QString &what)
{
    Project project = m_getProject ? m_getProject() : Project();
    Clip *clip = project.clip(m_clipId);
    if (!clip)
        return;
    // An empty chain is stored as an empty object and does not go through writeNodeChain().
    clip->fx->nodes = m_nodes.isEmpty() ? QJsonObject() : writeNodeChain(m_nodes);
    if (m_commitEdit)
        m_commitEdit(project, what);
    m_canvas->setChain(m_nodes, QImage(), m_selected);
}

void NodeGradeEditor::refreshControls()
{
    // setChecked() and setValue() emit at once, so the flag must cover the whole update; otherwise
    // each changed slider would commit an edit.
    m_refreshing = true;
    const bool valid = hasSelection();
    m_controls->setEnabled(valid);
    // With nothing selected, the disabled controls show a default node's values.
    ColourNode node = valid ? m_nodes.at(m_selected) : ColourNode();
    m_name->setText(node.name);
    m_key->setChecked(node.key);
    for (const NodeControl &c : nodeControls()) {
        const QString key = QLatin1String(c.key);
        const double v = *nodeField(node, key);
        QSlider *slider = m_sliders.value(key);
        // The slider clamps to its range but the node is not altered: an exposure of 6 puts the
        // slider at its end, 400, while the label reads 6.00.
        slider->setValue(sliderPlace(v, c.scale));
        slider->setEnabled(!c.qualifier || node.key);
        m_values.value(key)->setText(valueText(v, c.scale));
    }
    m_refreshing = false;
}

void NodeGradeEditor::addNode(bool parallel)
{
    syncChain();
    ColourNode node;
    // A parallel node needs one before it to stand beside, so the first node of a chain starts a
    // run whatever was asked.
    node.parallel = parallel && !m_nodes.isEmpty();
    int at = hasSelection() ? m_selected + 1 : int(m_nodes.size());
    // A node that starts a run must not split another. With A, B(parallel), C and A selected, it
    // goes to place 2, before C; at place 1 it would take B into its own run. A parallel node does
    // go to place 1, inside A's run.
    if (!node.parallel)
        while (at < m_nodes.size() && m_nodes.at(at).parallel)
            ++at;
    m_nodes.insert(at, node);
    m_selected = at;
    commitChain(parallel ? tr("Add parallel colour node") : tr("Add colour node"));
    refreshControls();
}

void NodeGradeEditor::removeNode()
{
    syncChain();
    if (!hasSelection())
        return;
    takeNode(m_nodes, m_selected);
    // The selection stays on the same place, now held by the next node, or steps back to the new
    // last one.
    m_selected = m_nodes.isEmpty() ? -1 : std::min(m_selected, int(m_nodes.size()) - 1);
    commitChain(tr("Remove colour node"));
    refreshControls();
}

void NodeGradeEditor::resetNode()
{
    syncChain();
    if (!hasSelection())
        return;
    ColourNode fresh;
    fresh.name = m_nodes.at(m_selected).name;
    // The parallel flag is kept because it is part of the chain's layout; losing it would split
    // the run. Everything else but the name returns to the defaults.
    fresh.parallel = m_nodes.at(m_selected).parallel;
    m_nodes[m_selected] = fresh;
    commitChain(tr("Reset colour node"));
    refreshControls();
}

void NodeGradeEditor::moveNode(int from, int to)
{
    syncChain();
    const int count = int(m_nodes.size());
    // The indexes come from the canvas, which may have drawn an older chain, so they are checked
    // against the one just read.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    ColourNode node = takeNode(m_nodes, from);
    // A moved node always lands as a run of its own, even if it was parallel before.
    node.parallel = false;
    // The target counts places after the removal: moving A in A, B, C, D to 2 gives B, C, A, D.
    // The loop then passes any parallel nodes: A moved to 1 in A, B, C(parallel) lands after C.
    int at = std::clamp(to, 0, int(m_nodes.size()));
    while (at > 0 && at < m_nodes.size() && m_nodes.at(at).parallel)
        ++at;
    m_nodes.insert(at, node);
    m_nodes[0].parallel = false;
    m_selected = at;
    commitChain(tr("Move colour node"));
    refreshControls();
}

// The index is stored unchecked; hasSelection() guards its later uses.
void NodeGradeEditor::selectNode(int index)
{
    m_selected = index;
    m_canvas->setChain(m_nodes, QImage(), m_selected);
    refreshControls();
}

// Works on the node given, which need not be the selected one. No control shows the on state, so
// only the canvas is redrawn.
void NodeGradeEditor::toggleNode(int index)
{
    syncChain();
    if (index < 0 || index >= m_nodes.size())
        return;
    m_nodes[index].on = !m_nodes.at(index).on;
    commitChain(m_nodes.at(index).on ? tr("Colour node on") : tr("Colour node off"));
}

void NodeGradeEditor::setNodeValue(const QString &key, double value)
{
    syncChain();
    if (!hasSelection())
        return;
    // Indexing the list for writing makes it this editor's own copy, and nothing touches the list
    // until the value is stored, so the pointer stays good.
    double *field = nodeField(m_nodes[m_selected], key);
    if (!field)
        return;
    *field = value;
    double scale = 1;
    for (const NodeControl &c : nodeControls())
        if (key == QLatin1String(c.key))
            scale = c.scale;
    m_values.value(key)->setText(valueText(value, scale));
    // For calls that do not come from the slider: it is moved under the flag, so its valueChanged
    // does not commit a second time.
    if (!m_refreshing) {
        m_refreshing = true;
        m_sliders.value(key)->setValue(sliderPlace(value, scale));
        m_refreshing = false;
    }
    commitChain(tr("Colour node"));
}

} // namespace editor
