#pragma once

// Text designs: a stack of tool layers laid over a title's words, kept in
// the clip as a JSON object and in sealed ".jvbps" files. The layer kinds
// are one static table; this file reads, writes and checks designs and
// draws a small preview. No widgets.
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include "editor/graphics/designs/textdesignformula.h"

#include <memory>
#include <optional>
#include <vector>

namespace editor {

class MyDesigns;

class TextDesign
{
public:
    // Ids of the built-in designs start with this; others name My designs.
    static constexpr char kBuiltInPrefix[] = "jorv:";
    static constexpr int kMaxNameLength = 120;
    static constexpr int kMaxFormulaLength = 300;
    static constexpr int kMaxLayers = 64;
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr char kFileSuffix[] = ".jvbps";

    // A setting's number, or the formula that takes its place when not empty;
    // the number then serves where the formula cannot.
    struct FieldValue
    {
        double value = 0.0;
        QString formula;
        bool operator==(const FieldValue &o) const { return value == o.value && formula == o.formula; }
    };

    struct Layer
    {
        QString kind;
        bool on = true;
        // Invalid where the kind has fewer colours.
        QColor color;
        QColor color2;
        QMap<QString, FieldValue> values;
        bool operator==(const Layer &o) const
        {
            return kind == o.kind && on == o.on && color == o.color && color2 == o.color2 && values == o.values;
        }
    };

    // One field of a catalogue row; texts are source texts.
    struct LayerField
    {
        const char *key;
        const char *label;
        double minimum;
        double maximum;
        double defaultValue;
        const char *unit;
    };

    // One row of the layer kind catalogue.
    struct LayerKind
    {
        const char *key;
        const char *name;
        const char *hint;
        int colourCount;
        const char *colourLabel;
        const char *colour2Label;
        QColor colour;
        QColor colour2;
        std::vector<LayerField> fields;
    };

    // One setting of a layer kind, as the controls show it (translated).
    struct FieldInfo
    {
        QString key;
        QString label;
        double minimum = 0.0;
        double maximum = 0.0;
        double defaultValue = 0.0;
        QString unit;
        QStringList choiceNames;
    };

    QString id;
    QString name;
    QString author;
    QString font;
    QList<Layer> layers;

    bool isEmpty() const { return layers.isEmpty(); }
    bool operator==(const TextDesign &o) const = default;

    // The clip's "design" object <-> a design; the id is never written, and
    // an empty object is a design without layers. Layers of unknown kinds,
    // and those past kMaxLayers, are dropped.
    static TextDesign fromJson(const QJsonObject &o);
    static QJsonObject toJson(const TextDesign &design);

    // The sealed file form. A failed open leaves *design as it was.
    static QByteArray toBytes(const TextDesign &design);
    static bool open(const QByteArray &bytes, TextDesign *design, QString *why);
    // At most kMaxFileBytes are read.
    static bool load(const QString &path, TextDesign *design, QString *why);
    // Through a save file: a file already there stays whole on failure.
    static bool write(const TextDesign &design, const QString &path, QString *why);

    static QString builtInFolder();
    // Read from builtInFolder() once per folder path and kept; interface thread only.
    static QList<TextDesign> builtIns();
    // The table the built-in files are written from, made afresh each call.
    static QList<TextDesign> builtInTable();
    // Replaces the folder's design-*.jvbps files by the table; stops at the first failed write.
    static bool writeNewFile(const QString &folder, QString *why);
    // My designs of this run (interface thread only): start-up sets the
    // folder; the store is the one the program's context hands out.
    static void setDataFolder(const QString &folder);
    static QString myDesignsFolder();
    static std::shared_ptr<MyDesigns> myDesignsStore();
    static QList<TextDesign> myDesigns();
    static int myDesignsRevision();
    static bool importFile(const QString &path, QString *id, QString *name, QString *why);
    static bool saveToMyDesigns(const TextDesign &design, const QString &path, QString *why);
    static void remove(const QString &id);
    // A built-in design for an id with the built-in prefix, else one of My designs.
    static std::optional<TextDesign> find(const QString &id);

    // The built-in design offered as the plain text item.
    static QString defaultId();
    static QString defaultText();
    // The words drawn in the design at `seconds` into its motion.
    static QImage preview(const TextDesign &design, const QSize &size, const QString &words, double seconds);

    static const std::vector<LayerKind> &layerCatalogue();
    static const LayerKind *layerKind(const QString &kind);
    // A new layer of the kind holding the catalogue defaults.
    static Layer readLayers(const QString &kind);
    static Layer newLayer(const QString &kind) { return readLayers(kind); }

    // A field's value at those variables: its formula when that works, else
    // its stored number, else the catalogue default (0 for unknown fields).
    static double layerValue(const Layer &layer, const QString &key, const FormulaVars &variables);
    // Whether drawings of the design may differ from frame to frame.
    bool isAnimated() const;
    // The first enabled extrude layer, or null.
    const Layer *extrudeLayer() const;

    // The layer kinds, in table order.
    static QStringList layerKinds();
    static QString layerKindName(const QString &kind);
    static QString layerKindHint(const QString &kind);
    // Number of colours of the kind: 0, 1 or 2.
    static int layerOptionCount(const QString &kind);
    static QString layerOptionName(const QString &kind, int i);
    static QList<FieldInfo> choices(const QString &kind);

    // Formulas: compiled once per text and shared.
    static std::shared_ptr<const Program> compiledFormula(const QString &formula);
    // Limited to +-10,000,000; 0 with *valid false for an invalid formula.
    static double formulaValue(const QString &formula, const FormulaVars &vars, bool *valid = nullptr);
    // Empty when the formula compiles, else why not.
    static QString formulaError(const QString &formula);
    static bool formulaUsesTime(const QString &formula);
    // A field holding the formula, its number the value at t 2, f 50, p 0.5, i 0, n 6.
    static FieldValue formulaField(const char *formula);
    static QString formulaHelp();
};

using DesignValue = TextDesign::FieldValue;
using DesignLayer = TextDesign::Layer;
using DesignField = TextDesign::FieldInfo;

} // namespace editor
