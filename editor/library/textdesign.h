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

namespace editor {

// A setting's number, or the formula that takes its place when not empty.
struct DesignValue
{
    double value = 0.0;
    QString formula;
    bool operator==(const DesignValue &o) const { return value == o.value && formula == o.formula; }
};

struct DesignLayer
{
    QString kind;
    bool on = true;
    // Invalid where the kind has fewer colours.
    QColor color;
    QColor color2;
    QMap<QString, DesignValue> values;
    bool operator==(const DesignLayer &o) const
    {
        return kind == o.kind && on == o.on && color == o.color && color2 == o.color2 && values == o.values;
    }
};

// One setting of a layer kind, as the rows show it.
struct DesignField
{
    QString key;
    QString label;
    double minimum = 0.0;
    double maximum = 0.0;
    double defaultValue = 0.0;
    QString suffix;
    QStringList words;
};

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

    QString id;
    QString name;
    QString author;
    QString font;
    QList<DesignLayer> layers;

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

    static QList<TextDesign> builtIns();
    // The built-in design offered as the plain text item.
    static QString defaultId();
    static QString defaultText();
    // The words drawn in the design at `seconds` into its motion.
    static QImage preview(const TextDesign &design, const QSize &size, const QString &words, double seconds);

    // The layer kinds, in table order.
    static QStringList layerKinds();
    static QString layerKindName(const QString &kind);
    static QString layerKindHint(const QString &kind);
    // Number of colours of the kind: 0, 1 or 2.
    static int layerOptionCount(const QString &kind);
    static QString layerOptionName(const QString &kind, int i);
    static QList<DesignField> choices(const QString &kind);
    static DesignLayer newLayer(const QString &kind);

    // Empty when the formula compiles, else why not; verdicts are kept.
    static QString formulaError(const QString &formula);
    static QString formulaHelp();
};

} // namespace editor
