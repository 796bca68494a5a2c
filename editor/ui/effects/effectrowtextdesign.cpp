// The text design rows of a title: the design's name and files, the ready
// looks, the layer stack and the settings of the chosen layer. Every change
// goes through EffectControls::editDesign; the widgets are rebuilt only when
// what they show changes shape, so a dragged slider keeps its widget.
#include "editor/ui/effects/effectrow.h"

#include "common/look.h"
#include "editor/library/mydesigns.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace editor {

namespace {

constexpr int kTitleMask = 2;
constexpr QSize kLookIcon(48, 27);
constexpr QSize kLookPreview(96, 54);
constexpr double kLookPreviewSeconds = 2.0;
constexpr int kLayerListHeight = 118;
constexpr int kSwatch = 14;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// One colour button or setting line of the chosen layer.
struct DesignSettingControl
{
    int layer = 0;
    QString key; // empty for a colour
    int colorIndex = 0;
    QSlider *slider = nullptr;
    QDoubleSpinBox *box = nullptr;
    QComboBox *choice = nullptr;
    QLineEdit *formula = nullptr;
    QToolButton *color = nullptr;
    double scale = 1.0;
};

struct DesignRows
{
    EffectControls *panel = nullptr;
    QLabel *name = nullptr;
    QComboBox *look = nullptr;
    QComboBox *adder = nullptr;
    QToolButton *trash = nullptr;
    QListWidget *layers = nullptr;
    QLabel *status = nullptr;
    QVBoxLayout *settings = nullptr;
    QString listKey;
    QString settingsKey;
    int lookRevision = -1;
    QList<DesignSettingControl> controls;

    TextDesign design() const
    {
        const Clip *c = panel->pictureClip();
        return c ? TextDesign::fromJson(c->fx->design) : TextDesign();
    }
    QString clipId() const { return QString::number(panel->pictureClipId()); }
};

QToolButton *designButton(const QString &name, const QString &icon, const QString &text, const QString &tip)
{
    QToolButton *b = compactButton(icon, text, tip);
    b->setObjectName(name);
    b->setProperty("compact", text.isEmpty());
    b->setFocusPolicy(Qt::TabFocus);
    if (!text.isEmpty())
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

QIcon swatch(const DesignLayer &l)
{
    QPixmap pixmap(kSwatch, kSwatch);
    pixmap.fill(Qt::transparent);
    const int colors = TextDesign::layerOptionCount(l.kind);
    QPainter p(&pixmap);
    if (colors == 1) {
        p.fillRect(0, 0, kSwatch, kSwatch, l.color);
    } else if (colors == 2) {
        p.fillRect(0, 0, kSwatch / 2, kSwatch, l.color);
        p.fillRect(kSwatch / 2, 0, kSwatch / 2, kSwatch, l.color2);
    }
    return QIcon(pixmap);
}

QString formulaText(double value)
{
    return QString::number(value, 'g', 6);
}

void refreshDesign(DesignRows &rows);

void changeLayer(DesignRows &rows, int layer, const std::function<void(DesignLayer &)> &change, const QString &what,
                 const QString &mergeKey = QString())
{
    rows.panel->editDesign(
        [&](TextDesign &d) {
            if (layer >= 0 && layer < d.layers.size())
                change(d.layers[layer]);
        },
        what, mergeKey);
}

void setValue(DesignRows &rows, int layer, const QString &key, double value, const QString &mergeKey)
{
    changeLayer(
        rows, layer,
        [&](DesignLayer &l) {
            DesignValue &v = l.values[key];
            v.value = value;
            v.formula.clear();
        },
        tr("Design setting"), mergeKey);
}

void addLayer(DesignRows &rows, const QString &kind)
{
    static const QStringList kBelow = {QStringLiteral("shadow"), QStringLiteral("glow"), QStringLiteral("extrude"),
                                       QStringLiteral("warp"), QStringLiteral("letters")};
    const TextDesign now = rows.design();
    // What draws behind the letters goes to the bottom of the stack.
    const int at = kBelow.contains(kind) ? 0 : std::clamp(rows.panel->designLayer() + 1, 0, int(now.layers.size()));
    rows.panel->editDesign(
        [&](TextDesign &d) { d.layers.insert(std::min<int>(at, d.layers.size()), TextDesign::newLayer(kind)); },
        tr("Design layer added") + QStringLiteral(": ") + TextDesign::layerKindName(kind), QString());
    rows.panel->setDesignLayer(at);
    refreshDesign(rows);
}

void removeLayer(DesignRows &rows)
{
    const int index = rows.panel->designLayer();
    if (index < 0 || index >= rows.design().layers.size())
        return;
    rows.panel->editDesign([index](TextDesign &d) { d.layers.removeAt(index); }, tr("Design layer removed"), QString());
    rows.panel->setDesignLayer(std::max(0, index - 1));
    refreshDesign(rows);
}

void reorderLayers(DesignRows &rows, const QList<int> &order, int current)
{
    rows.panel->setDesignLayer(std::max(0, current));
    rows.panel->editDesign(
        [&order](TextDesign &d) {
            if (order.size() != d.layers.size())
                return;
            QList<DesignLayer> rebuilt;
            for (int i : order) {
                if (i >= 0 && i < d.layers.size())
                    rebuilt.append(d.layers.at(i));
            }
            if (rebuilt.size() == d.layers.size())
                d.layers = rebuilt;
        },
        tr("Design layer order"), QString());
}

void openDesignFile(DesignRows &rows)
{
    EffectControls &panel = *rows.panel;
    if (panel.kindMask() != kTitleMask || !panel.pictureClip())
        return;
    const QString title = tr("Open a text design");
    const QString path = panel.askOpenFile(title, tr("JORV text designs (*.jvbps)"),
                                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (path.isEmpty())
        return;
    TextDesign design;
    QString why;
    if (!TextDesign::load(path, &design, &why)) {
        panel.warn(title, why);
        return;
    }
    if (panel.context() && panel.context()->myDesigns())
        panel.context()->myDesigns()->importFile(path, nullptr, nullptr, nullptr);
    panel.applyTextDesign(design);
}

void fillLooks(DesignRows &rows)
{
    MyDesigns none{QString()};
    MyDesigns *mine =
        rows.panel->context() && rows.panel->context()->myDesigns() ? rows.panel->context()->myDesigns().get() : &none;
    const int revision = mine->revision();
    if (revision == rows.lookRevision && rows.look->count() > 0)
        return;
    rows.lookRevision = revision;
    rows.look->clear();
    const auto add = [&rows](const TextDesign &d) {
        const QImage picture = TextDesign::preview(d, kLookPreview, TextDesign::defaultText(), kLookPreviewSeconds);
        rows.look->addItem(QIcon(QPixmap::fromImage(picture)), d.name, d.id);
    };
    for (const TextDesign &d : TextDesign::builtIns())
        add(d);
    const QList<TextDesign> own = mine->designs();
    if (!own.isEmpty())
        rows.look->insertSeparator(rows.look->count());
    for (const TextDesign &d : own)
        add(d);
}

void clearSettings(DesignRows &rows)
{
    rows.controls.clear();
    while (QLayoutItem *item = rows.settings->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *l = item->layout()) {
            while (QLayoutItem *inner = l->takeAt(0)) {
                if (inner->widget())
                    inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
}

void buildColorLine(DesignRows &rows, const DesignLayer &layer, int index)
{
    auto *line = new QWidget;
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    const QString kind = layer.kind;
    for (int i = 0; i < TextDesign::layerOptionCount(kind); ++i) {
        const QString colorName = TextDesign::layerOptionName(kind, i);
        h->addWidget(new QLabel(colorName));
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("designColor%1").arg(i));
        b->setFixedSize(34, 20);
        b->setFocusPolicy(Qt::TabFocus);
        b->setToolTip(colorName);
        h->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, rows.panel, [&rows, index, i, colorName] {
            const TextDesign now = rows.design();
            if (index >= now.layers.size())
                return;
            const DesignLayer &l = now.layers.at(index);
            const QColor picked = rows.panel->askColor(i == 0 ? l.color : l.color2, colorName);
            if (!picked.isValid())
                return;
            changeLayer(
                rows, index, [&](DesignLayer &target) { (i == 0 ? target.color : target.color2) = picked; },
                tr("Design colour"));
        });
        DesignSettingControl record;
        record.layer = index;
        record.colorIndex = i;
        record.color = b;
        rows.controls.append(record);
    }
    h->addStretch(1);
    rows.settings->addWidget(line);
}

void buildSettingLine(DesignRows &rows, const DesignField &field, const DesignLayer &layer, int index)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("designSetting_") + field.key);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto *label = new QLabel(field.label);
    label->setFixedWidth(80);
    h->addWidget(label);
    const QString mergeKey = QStringLiteral("design/%1/%2/%3").arg(rows.clipId()).arg(index).arg(field.key);
    const QString key = field.key;
    const DesignValue value = layer.values.value(key);
    auto *f = new QToolButton;
    f->setObjectName(QStringLiteral("designFormulaToggle"));
    f->setText(QStringLiteral("\u0192"));
    f->setCheckable(true);
    f->setFixedSize(22, 20);
    f->setFocusPolicy(Qt::TabFocus);
    f->setToolTip(TextDesign::formulaHelp());
    f->setChecked(!value.formula.isEmpty());
    DesignSettingControl record;
    record.layer = index;
    record.key = key;
    if (!value.formula.isEmpty()) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("designFormula"));
        edit->setToolTip(TextDesign::formulaHelp());
        edit->setPlaceholderText(QStringLiteral("20*sin(t*4 + i*0.6)"));
        h->addWidget(edit, 1);
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
            const QString error = TextDesign::formulaError(text);
            edit->setStyleSheet(error.isEmpty() ? QString()
                                                : QStringLiteral("QLineEdit { border: 1px solid #d04040; }"));
            edit->setToolTip(error.isEmpty() ? TextDesign::formulaHelp() : error);
        });
        QObject::connect(edit, &QLineEdit::editingFinished, rows.panel, [&rows, edit, index, key] {
            const QString text = edit->text().trimmed();
            const QString error = TextDesign::formulaError(text);
            if (!error.isEmpty()) {
                emit rows.panel->message(error);
                return;
            }
            changeLayer(
                rows, index, [&](DesignLayer &l) { l.values[key].formula = text; }, tr("Design formula"));
        });
        record.formula = edit;
    } else if (!field.choiceNames.isEmpty()) {
        auto *choice = new QComboBox;
        choice->setObjectName(QStringLiteral("designChoice"));
        choice->setFocusPolicy(Qt::TabFocus);
        choice->addItems(field.choiceNames);
        h->addWidget(choice, 1);
        f->hide();
        QObject::connect(choice, &QComboBox::activated, rows.panel,
                         [&rows, index, key](int word) { setValue(rows, index, key, word, QString()); });
        record.choice = choice;
    } else {
        const int decimals = field.maximum - field.minimum <= 20 ? 1 : 0;
        const double scale = std::pow(10.0, decimals);
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("designSlider"));
        slider->setFocusPolicy(Qt::TabFocus);
        slider->setRange(int(std::lround(field.minimum * scale)), int(std::lround(field.maximum * scale)));
        h->addWidget(slider, 1);
        auto *box = new QDoubleSpinBox;
        box->setObjectName(QStringLiteral("designValue"));
        box->setDecimals(decimals);
        box->setRange(-100000, 100000);
        box->setSuffix(field.unit);
        box->setFixedWidth(66);
        box->setKeyboardTracking(false);
        h->addWidget(box);
        QObject::connect(slider, &QSlider::valueChanged, rows.panel, [&rows, box, scale, index, key, mergeKey](int v) {
            if (rows.panel->isFilling())
                return;
            {
                const QSignalBlocker quiet(box);
                box->setValue(v / scale);
            }
            setValue(rows, index, key, v / scale, mergeKey);
        });
        QObject::connect(box, &QDoubleSpinBox::valueChanged, rows.panel,
                         [&rows, slider, scale, index, key, mergeKey](double x) {
                             if (rows.panel->isFilling())
                                 return;
                             {
                                 const QSignalBlocker quiet(slider);
                                 slider->setValue(int(std::lround(x * scale)));
                             }
                             setValue(rows, index, key, x, mergeKey);
                         });
        record.slider = slider;
        record.box = box;
        record.scale = scale;
    }
    h->insertWidget(1, f);
    QObject::connect(f, &QToolButton::toggled, rows.panel, [&rows, index, key](bool on) {
        changeLayer(
            rows, index,
            [&](DesignLayer &l) {
                DesignValue &v = l.values[key];
                v.formula = on ? formulaText(v.value) : QString();
            },
            on ? tr("Design formula on") : tr("Design formula off"));
    });
    rows.controls.append(record);
    rows.settings->addWidget(line);
}

void fillDesignSettings(DesignRows &rows)
{
    const TextDesign design = rows.design();
    const int index = rows.panel->designLayer();
    const DesignLayer *layer = index >= 0 && index < design.layers.size() ? &design.layers.at(index) : nullptr;
    QString key = QStringLiteral("%1|%2").arg(rows.clipId()).arg(index);
    if (layer) {
        key += QLatin1Char('|') + layer->kind;
        for (const DesignValue &v : layer->values)
            key += v.formula.isEmpty() ? QLatin1Char('n') : QLatin1Char('f');
    }
    if (key != rows.settingsKey) {
        rows.settingsKey = key;
        clearSettings(rows);
        if (layer) {
            auto *hint = new QLabel(TextDesign::layerKindHint(layer->kind));
            hint->setObjectName(QStringLiteral("status"));
            hint->setWordWrap(true);
            rows.settings->addWidget(hint);
            if (TextDesign::layerOptionCount(layer->kind) > 0)
                buildColorLine(rows, *layer, index);
            for (const DesignField &field : TextDesign::choices(layer->kind))
                buildSettingLine(rows, field, *layer, index);
        }
    }
    if (!layer)
        return;
    for (const DesignSettingControl &r : std::as_const(rows.controls)) {
        if (r.color) {
            const QColor c = r.colorIndex == 0 ? layer->color : layer->color2;
            setStyleSheetIfChanged(
                r.color,
                QStringLiteral("QToolButton { background: %1; border: 1px solid #55555c; border-radius: 3px; }")
                    .arg(c.name()));
            continue;
        }
        const DesignValue v = layer->values.value(r.key);
        if (r.formula && !r.formula->hasFocus() && r.formula->text() != v.formula) {
            const QSignalBlocker quiet(r.formula);
            r.formula->setText(v.formula);
        }
        if (r.choice) {
            const QSignalBlocker quiet(r.choice);
            r.choice->setCurrentIndex(int(std::lround(v.value)));
        }
        if (r.slider) {
            const QSignalBlocker quiet(r.slider);
            r.slider->setValue(int(std::lround(v.value * r.scale)));
        }
        if (r.box && !r.box->hasFocus()) {
            const QSignalBlocker quiet(r.box);
            r.box->setValue(v.value);
        }
    }
}

void refreshDesign(DesignRows &rows)
{
    const TextDesign design = rows.design();
    const bool has = !design.isEmpty();
    rows.name->setText(has ? design.name : tr("No design"));
    {
        const QSignalBlocker quiet(rows.look);
        fillLooks(rows);
        rows.look->setCurrentIndex(has ? rows.look->findText(design.name, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                       : -1);
    }
    rows.status->setVisible(!has);
    rows.layers->setVisible(has);
    rows.trash->setEnabled(has);
    const int count = int(design.layers.size());
    rows.panel->setDesignLayer(std::clamp(rows.panel->designLayer(), 0, std::max(0, count - 1)));
    QString listKey = rows.clipId();
    for (const DesignLayer &l : design.layers)
        listKey += QLatin1Char('|') + l.kind;
    const QSignalBlocker quiet(rows.layers);
    if (listKey != rows.listKey) {
        rows.listKey = listKey;
        rows.layers->clear();
        for (int i = 0; i < count; ++i) {
            const QString kind = design.layers.at(i).kind;
            auto *item = new QListWidgetItem(TextDesign::layerKindName(kind));
            item->setToolTip(TextDesign::layerKindHint(kind));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            rows.layers->addItem(item);
        }
    }
    for (int i = 0; i < rows.layers->count() && i < count; ++i) {
        QListWidgetItem *item = rows.layers->item(i);
        const DesignLayer &l = design.layers.at(i);
        item->setData(Qt::UserRole, i);
        item->setCheckState(l.on ? Qt::Checked : Qt::Unchecked);
        item->setIcon(swatch(l));
    }
    const int chosen = rows.panel->designLayer();
    if (chosen != rows.layers->currentRow() && chosen < rows.layers->count())
        rows.layers->setCurrentRow(chosen);
    fillDesignSettings(rows);
}

void buildDesignRows(EffectControls &panel)
{
    auto rows = std::make_shared<DesignRows>();
    rows->panel = &panel;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("textDesignRows"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(24, 2, 0, 4);
    v->setSpacing(3);

    auto *header = new QHBoxLayout;
    header->setSpacing(3);
    rows->name = new QLabel;
    rows->name->setObjectName(QStringLiteral("designName"));
    rows->name->setFont(uiFont(12, 700));
    rows->name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rows->name->setMinimumWidth(40);
    header->addWidget(rows->name, 1);
    QToolButton *open = designButton(QStringLiteral("designOpen"), QStringLiteral("folder"), tr("Open"),
                                     tr("Open a text design (.jvbps) onto this title"));
    QToolButton *save = designButton(QStringLiteral("designSave"), QStringLiteral("export"), tr("Save"),
                                     tr("Save this design as a .jvbps file; it is also kept under My designs"));
    QToolButton *clear = designButton(QStringLiteral("designClear"), QStringLiteral("close"), QString(),
                                      tr("Take the design off: the title goes back to its 3D look"));
    header->addWidget(open);
    header->addWidget(save);
    header->addWidget(clear);
    v->addLayout(header);

    auto *lookLine = new QHBoxLayout;
    lookLine->setSpacing(6);
    lookLine->addWidget(new QLabel(tr("Look")));
    rows->look = new QComboBox;
    rows->look->setObjectName(QStringLiteral("designLook"));
    rows->look->setFocusPolicy(Qt::TabFocus);
    rows->look->setMaxVisibleItems(16);
    rows->look->setIconSize(kLookIcon);
    rows->look->setPlaceholderText(tr("Choose a look"));
    rows->look->setToolTip(
        tr("The look of the text: choose one and the words stay, and so does how they come in and go out"));
    lookLine->addWidget(rows->look, 1);
    v->addLayout(lookLine);

    auto *adderLine = new QHBoxLayout;
    adderLine->setSpacing(3);
    rows->adder = new QComboBox;
    rows->adder->setObjectName(QStringLiteral("addDesignLayer"));
    rows->adder->setFocusPolicy(Qt::TabFocus);
    rows->adder->setMaxVisibleItems(14);
    rows->adder->setToolTip(tr("Adds a tool layer to the design; any number of layers, several of a kind"));
    rows->adder->addItem(QStringLiteral("+  ") + tr("Add a layer..."), QString());
    for (const QString &kind : TextDesign::layerKinds()) {
        rows->adder->addItem(QStringLiteral("    ") + TextDesign::layerKindName(kind), kind);
        rows->adder->setItemData(rows->adder->count() - 1, TextDesign::layerKindHint(kind), Qt::ToolTipRole);
    }
    adderLine->addWidget(rows->adder, 1);
    rows->trash = designButton(QStringLiteral("removeDesignLayer"), QStringLiteral("trash"), QString(),
                               tr("Remove the chosen layer"));
    adderLine->addWidget(rows->trash);
    v->addLayout(adderLine);

    rows->layers = new QListWidget;
    rows->layers->setObjectName(QStringLiteral("designLayers"));
    rows->layers->setFixedHeight(kLayerListHeight);
    rows->layers->setDragDropMode(QAbstractItemView::InternalMove);
    rows->layers->setDefaultDropAction(Qt::MoveAction);
    rows->layers->setFocusPolicy(Qt::TabFocus);
    rows->layers->setToolTip(tr("The layers of the design, drawn from the top of the list down. Drag to change the "
                                "order; the box turns a layer on or off."));
    v->addWidget(rows->layers);

    rows->status = new QLabel(
        tr("No design: the title uses its 3D look. Add a layer, or drag a design from Presets onto the title."));
    rows->status->setObjectName(QStringLiteral("status"));
    rows->status->setWordWrap(true);
    v->addWidget(rows->status);

    auto *settingsArea = new QWidget;
    settingsArea->setObjectName(QStringLiteral("designSettings"));
    rows->settings = new QVBoxLayout(settingsArea);
    rows->settings->setContentsMargins(0, 0, 0, 0);
    rows->settings->setSpacing(1);
    v->addWidget(settingsArea);

    DesignRows &r = *rows;
    QObject::connect(rows->look, &QComboBox::activated, &panel, [&r](int index) {
        const QString id = r.look->itemData(index).toString();
        if (!id.isEmpty())
            r.panel->applyTextDesignById(id);
    });
    QObject::connect(open, &QToolButton::clicked, &panel, [&r] { openDesignFile(r); });
    QObject::connect(save, &QToolButton::clicked, &panel, [&panel] { panel.saveTextDesign(); });
    QObject::connect(clear, &QToolButton::clicked, &panel, [&panel] {
        panel.editPicture(tr("Text design off"), QString(), [](Clip &c) {
            if (c.fx->design.isEmpty())
                return false;
            c.fx->design = QJsonObject();
            return true;
        });
    });
    QObject::connect(rows->adder, &QComboBox::activated, &panel, [&r](int index) {
        const QString kind = r.adder->itemData(index).toString();
        r.adder->setCurrentIndex(0);
        if (!kind.isEmpty() && r.panel->pictureClip())
            addLayer(r, kind);
    });
    QObject::connect(rows->trash, &QToolButton::clicked, &panel, [&r] { removeLayer(r); });
    QObject::connect(rows->layers, &QListWidget::itemChanged, &panel, [&r](QListWidgetItem *item) {
        if (r.panel->isFilling())
            return;
        const int index = item->data(Qt::UserRole).toInt();
        const bool on = item->checkState() == Qt::Checked;
        // After the list has finished its own handling of the click.
        QTimer::singleShot(0, r.panel, [&r, index, on] {
            changeLayer(
                r, index, [on](DesignLayer &l) { l.on = on; }, on ? tr("Design layer on") : tr("Design layer off"));
        });
    });
    QObject::connect(rows->layers->model(), &QAbstractItemModel::rowsMoved, &panel, [&r] {
        if (r.panel->isFilling())
            return;
        QList<int> order;
        for (int i = 0; i < r.layers->count(); ++i)
            order.append(r.layers->item(i)->data(Qt::UserRole).toInt());
        const int current = r.layers->currentRow();
        QTimer::singleShot(0, r.panel, [&r, order, current] { reorderLayers(r, order, current); });
    });
    QObject::connect(rows->layers, &QListWidget::currentRowChanged, &panel, [&r](int row) {
        if (r.panel->isFilling() || row < 0)
            return;
        r.panel->setDesignLayer(row);
        fillDesignSettings(r);
    });

    // The rows live as long as their widget.
    QObject::connect(body, &QObject::destroyed, [rows]() mutable { rows.reset(); });
    panel.addRow(body);
    panel.addRefresh([&r] { refreshDesign(r); });
}

} // namespace

EffectRowGroup textDesignRowGroup()
{
    return {2, QT_TRANSLATE_NOOP("editor::EffectControls", "Text design (.jvbps)"), kTitleMask, false, buildDesignRows};
}

} // namespace editor
