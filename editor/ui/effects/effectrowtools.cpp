#include "editor/ui/effects/effectrow.h"

#include "common/look.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/render/lut.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace editor {

namespace {

constexpr int kMaxValues = 6;
const QString kCube = QStringLiteral("cube");

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

QToolButton *headerButton(const QString &text, const QString &tip)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setToolTip(tip);
    b->setFixedSize(22, 20);
    b->setObjectName(QStringLiteral("flat"));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

struct ToolControl
{
    int slot = 0;
    int value = -1;
    QSlider *slider = nullptr;
    QDoubleSpinBox *box = nullptr;
    QComboBox *choice = nullptr;
    QCheckBox *on = nullptr;
    double scale = 1;
};

struct ToolRows
{
    EffectControls *panel = nullptr;
    QComboBox *add = nullptr;
    QWidget *container = nullptr;
    QVBoxLayout *layout = nullptr;
    QString signature;
    QList<ToolControl> controls;

    void chooseFile(int slot, const QString &kind)
    {
        const bool cube = kind == kCube;
        const QString title = cube ? trPanel("Look file") : trPanel("Reference picture");
        const QString path =
            panel->askOpenFile(title,
                               cube ? trPanel("Look files (*.cube);;All files (*)")
                                    : trPanel("Pictures (*.png *.jpg *.jpeg *.bmp *.tif *.tiff);;All files (*)"));
        if (path.isEmpty())
            return;
        QString why;
        if (cube && !panel->checkLookFile(path, &why)) {
            panel->warn(trPanel("Look file"), why);
            return;
        }
        panel->editTool(
            slot, [&path](FxTool &t) { t.file = path; }, title, QString());
    }

    void moveTool(int from, int to)
    {
        panel->editPicture(trPanel("Tool order"), QString(), [from, to](Clip &c) {
            if (from < 0 || to < 0 || from >= c.fx->tools.size() || to >= c.fx->tools.size())
                return false;
            c.fx->tools.move(from, to);
            return true;
        });
    }

    QWidget *toolWidget(int slot, int tool, const FxTool &state, int count)
    {
        const afx::ToolInfo &info = afx::toolRow(tool);
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("tool%1").arg(slot));
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 2, 0, 2);
        v->setSpacing(1);
        auto *header = new QHBoxLayout;
        header->setSpacing(2);
        auto *on = new QCheckBox(afx::toolTitle(tool));
        on->setFont(uiFont(12, 600));
        on->setToolTip(afx::toolDescription(tool));
        on->setFocusPolicy(Qt::TabFocus);
        header->addWidget(on, 1);
        QToolButton *up =
            headerButton(QStringLiteral("\u25B2"), trPanel("Earlier: worked out before the tools below it"));
        QToolButton *down = headerButton(QStringLiteral("\u25BC"), trPanel("Later"));
        QToolButton *remove = headerButton(QStringLiteral("\u2715"), trPanel("Remove this tool"));
        up->setEnabled(slot > 0);
        down->setEnabled(slot + 1 < count);
        header->addWidget(up);
        header->addWidget(down);
        header->addWidget(remove);
        v->addLayout(header);
        controls.append({slot, -1, nullptr, nullptr, nullptr, on, 1});
        QObject::connect(on, &QCheckBox::toggled, w, [this, slot](bool checked) {
            if (!panel->isFilling())
                panel->editTool(
                    slot, [checked](FxTool &t) { t.on = checked; }, trPanel("Tool on or off"), QString());
        });
        QObject::connect(up, &QToolButton::clicked, w, [this, slot] { moveTool(slot, slot - 1); });
        QObject::connect(down, &QToolButton::clicked, w, [this, slot] { moveTool(slot, slot + 1); });
        QObject::connect(remove, &QToolButton::clicked, w, [this, slot, tool] {
            panel->editPicture(trPanel("Removed: %1").arg(afx::toolTitle(tool)), QString(), [slot](Clip &c) {
                if (slot < 0 || slot >= c.fx->tools.size())
                    return false;
                c.fx->tools.removeAt(slot);
                return true;
            });
        });

        const QString kind = afx::toolFileKind(tool);
        if (!kind.isEmpty()) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(16, 0, 0, 0);
            QString text = state.file.isEmpty()
                ? (kind == kCube ? trPanel("No look file") : trPanel("No reference picture"))
                : QFileInfo(state.file).fileName();
            // A verdict kept when the file was checked; the refresh reads no file.
            if (const QString bad = panel->keptLookVerdict(state.file); kind == kCube && !bad.isEmpty())
                text = trPanel("%1 (bad: %2)").arg(text, bad);
            auto *label = new QLabel(text);
            label->setObjectName(QStringLiteral("toolFile"));
            label->setToolTip(state.file);
            auto *choose = new QPushButton(trPanel("Choose..."));
            choose->setFocusPolicy(Qt::TabFocus);
            row->addWidget(label, 1);
            row->addWidget(choose);
            v->addLayout(row);
            QObject::connect(choose, &QPushButton::clicked, w, [this, slot, kind] { chooseFile(slot, kind); });
        }

        for (int i = 0; i < int(info.params.size()); ++i) {
            const afx::ToolParam &p = info.params.at(i);
            auto *row = new QHBoxLayout;
            row->setContentsMargins(16, 0, 0, 0);
            row->setSpacing(4);
            auto *label = new QLabel(afx::toolParamName(tool, i));
            label->setFixedWidth(92);
            label->setToolTip(label->text());
            row->addWidget(label);
            ToolControl control{slot, i, nullptr, nullptr, nullptr, nullptr, 1};
            const QStringList words = afx::toolParamChoices(tool, i);
            if (!words.isEmpty()) {
                control.choice = new QComboBox;
                control.choice->setFocusPolicy(Qt::TabFocus);
                control.choice->addItems(words);
                row->addWidget(control.choice, 1);
                QObject::connect(control.choice, &QComboBox::activated, w,
                                 [this, slot, i](int n) { panel->editToolValue(slot, i, n); });
            } else {
                const int d = p.decimals;
                control.scale = std::pow(10.0, d);
                control.slider = new QSlider(Qt::Horizontal);
                control.slider->setFocusPolicy(Qt::TabFocus);
                control.slider->setRange(int(std::lround(p.min * control.scale)),
                                         int(std::lround(p.max * control.scale)));
                control.box = new QDoubleSpinBox;
                control.box->setObjectName(QStringLiteral("tool%1Value%2").arg(slot).arg(i));
                control.box->setDecimals(d);
                control.box->setRange(p.min, p.max);
                control.box->setSingleStep(d < 1 ? 1 : 10 / control.scale);
                control.box->setSuffix(afx::toolParamUnit(tool, i));
                control.box->setFixedWidth(68);
                control.box->setKeyboardTracking(false);
                row->addWidget(control.slider, 1);
                row->addWidget(control.box);
                QSlider *slider = control.slider;
                QDoubleSpinBox *box = control.box;
                const double scale = control.scale;
                QObject::connect(slider, &QSlider::valueChanged, w, [this, slot, i, box, scale](int s) {
                    if (panel->isFilling())
                        return;
                    const QSignalBlocker block(box);
                    box->setValue(s / scale);
                    panel->editToolValue(slot, i, s / scale);
                });
                QObject::connect(box, &QDoubleSpinBox::valueChanged, w, [this, slot, i, slider, scale](double x) {
                    if (panel->isFilling())
                        return;
                    const QSignalBlocker block(slider);
                    slider->setValue(int(std::lround(x * scale)));
                    panel->editToolValue(slot, i, x);
                });
            }
            controls.append(control);
            v->addLayout(row);
        }
        return w;
    }

    void update(const Clip &clip)
    {
        QString sig = QString::number(clip.id);
        for (const FxTool &t : clip.fx->tools)
            sig += QLatin1Char('|') + t.id + QLatin1Char('|') + t.file;
        if (sig != signature) {
            signature = sig;
            controls.clear();
            while (QLayoutItem *item = layout->takeAt(0)) {
                if (QWidget *w = item->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete item;
            }
            for (int j = 0; j < int(clip.fx->tools.size()); ++j) {
                const int tool = afx::toolIndex(clip.fx->tools.at(j).id);
                if (tool >= 0)
                    layout->addWidget(toolWidget(j, tool, clip.fx->tools.at(j), int(clip.fx->tools.size())));
            }
            if (clip.fx->tools.isEmpty()) {
                auto *none = new QLabel(trPanel("No tools on this clip. Choose one above or in the Effects library."));
                none->setObjectName(QStringLiteral("noTools"));
                none->setWordWrap(true);
                layout->addWidget(none);
            }
        }
        for (const ToolControl &c : std::as_const(controls)) {
            if (c.slot < 0 || c.slot >= clip.fx->tools.size())
                continue;
            const FxTool &t = clip.fx->tools.at(c.slot);
            if (c.on) {
                const QSignalBlocker block(c.on);
                c.on->setChecked(t.on);
                continue;
            }
            const double v = t.v[c.value];
            if (c.choice) {
                const QSignalBlocker block(c.choice);
                c.choice->setCurrentIndex(int(std::lround(v)));
            }
            if (c.slider) {
                const QSignalBlocker block(c.slider);
                c.slider->setValue(int(std::lround(v * c.scale)));
            }
            if (c.box && !c.box->hasFocus()) {
                const QSignalBlocker block(c.box);
                c.box->setValue(v);
            }
        }
    }
};

void addToolItems(QComboBox *add)
{
    add->addItem(trPanel("Add a colour or VFX tool..."), -1);
    auto *model = qobject_cast<QStandardItemModel *>(add->model());
    for (int part = 0; part < 2; ++part) {
        add->addItem(afx::catalogueTitle(part == 1), -1);
        if (model) {
            QStandardItem *item = model->item(add->count() - 1);
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            QFont f = item->font();
            f.setWeight(QFont::Bold);
            item->setFont(f);
        }
        int first = 0;
        const int count = afx::toolsInGroup(part, &first);
        for (int t = first; t < first + count; ++t)
            add->addItem(QStringLiteral("    ") + afx::toolTitle(t), t);
    }
}

} // namespace

bool EffectControls::editTool(int slot, const std::function<void(FxTool &)> &change, const QString &what,
                              const QString &mergeKey)
{
    return editPicture(what, mergeKey, [&](Clip &c) {
        if (slot < 0 || slot >= c.fx->tools.size())
            return false;
        change(c.fx->tools[slot]);
        return true;
    });
}

void EffectControls::editToolValue(int tool, int value, double x)
{
    const Clip *clip = pictureClip();
    if (!clip || tool < 0 || tool >= clip->fx->tools.size() || value < 0 || value >= kMaxValues)
        return;
    const int index = afx::toolIndex(clip->fx->tools.at(tool).id);
    if (index < 0 || value >= afx::toolParamCount(index))
        return;
    const double v = std::clamp(x, afx::toolParamMin(index, value), afx::toolParamMax(index, value));
    editTool(
        tool, [value, v](FxTool &t) { t.v[value] = v; },
        afx::toolTitle(index) + QStringLiteral(": ") + afx::toolParamName(index, value),
        QStringLiteral("tool/%1/%2/%3").arg(clip->id).arg(tool).arg(value));
}

bool EffectControls::checkLookFile(const QString &path, QString *why)
{
    const QFileInfo info(path);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    const qint64 size = info.size();
    auto it = m_lookVerdicts.constFind(path);
    if (it == m_lookVerdicts.cend() || it->modified != modified || it->size != size)
        it = m_lookVerdicts.insert(path, {modified, size, cubeLutError(path)});
    if (why)
        *why = it->why;
    return it->why.isEmpty();
}

QString EffectControls::keptLookVerdict(const QString &path) const
{
    return m_lookVerdicts.value(path).why;
}

EffectRowGroup toolRowGroup()
{
    return {27, QT_TRANSLATE_NOOP("editor::EffectControls", "Advanced colour and VFX"), EffectControls::kCommonMask,
            false, [](EffectControls &panel) {
                auto rows = std::make_shared<ToolRows>();
                rows->panel = &panel;
                auto *body = new QWidget;
                body->setObjectName(QStringLiteral("toolRows"));
                auto *v = new QVBoxLayout(body);
                v->setContentsMargins(24, 2, 0, 4);
                v->setSpacing(2);
                rows->add = new QComboBox;
                rows->add->setObjectName(QStringLiteral("addTool"));
                rows->add->setFocusPolicy(Qt::TabFocus);
                rows->add->setMaxVisibleItems(26);
                rows->add->setToolTip(
                    trPanel("Puts a tool on the clip; several can be stacked and each has its own settings"));
                addToolItems(rows->add);
                v->addWidget(rows->add);
                rows->container = new QWidget;
                rows->layout = new QVBoxLayout(rows->container);
                rows->layout->setContentsMargins(0, 0, 0, 0);
                rows->layout->setSpacing(1);
                v->addWidget(rows->container);
                QObject::connect(rows->add, &QComboBox::activated, body, [rows](int i) {
                    const int tool = rows->add->itemData(i).toInt();
                    rows->add->setCurrentIndex(0);
                    if (tool >= 0)
                        rows->panel->applyTool(tool);
                });
                panel.addRow(body);
                panel.addRefresh([rows] { rows->update(*rows->panel->pictureClip()); });
            }};
}

} // namespace editor
