#pragma once

// Design codes: the layered recipes of design clips, kept whole as JSON in
// the clip and in readable ".jvcode" files: layers drawn by tools, each with
// an entrance, an exit, a loop and settings that may be formulas, plus the
// design's words and palette. No widgets.
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "editor/graphics/designs/textdesignformula.h"

#include <memory>

class QImage;
class QPainter;
class QSizeF;
class QSize;

namespace editor {

struct Clip;

class DesignCode
{
public:
    static constexpr char kFormat[] = "jorv-design-code";
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;
    static constexpr int kMaxWords = 16;
    static constexpr int kMaxPalette = 16;
    static constexpr int kMaxLayers = 64;
    static constexpr int kMaxSettings = 40;

    // A number, or the formula that takes its place when not empty.
    struct Setting
    {
        double value = 0.0;
        QString formula;
        bool operator==(const Setting &o) const = default;
    };

    struct Move
    {
        QString move;
        double at = 0.0;
        double dur = 0.6;
        QString ease = QStringLiteral("out");
        QString from = QStringLiteral("left");
        double distance = 160.0;
        double stagger = 0.0;

        bool isNone() const { return move.isEmpty() || move == QLatin1String("none"); }
        bool operator==(const Move &o) const = default;
        // Eased progress of an entrance, 0 to 1; of an exit, 1 down to 0 at length - at - lead.
        double progressIn(double time, double delay) const;
        double progressOut(double time, double length, double lead) const;
        static Move fromJson(const QJsonObject &o);
        static QJsonObject toJson(const Move &move);
    };

    struct Loop
    {
        QString move;
        double amount = 0.0;
        double speed = 1.0;

        bool isNone() const { return move.isEmpty() || move == QLatin1String("none"); }
        bool operator==(const Loop &o) const = default;
    };

    struct Layer
    {
        QString tool;
        QMap<QString, Setting> settings;
        QString text;
        QString font;
        QString align = QStringLiteral("center");
        QString colour = QStringLiteral("accent");
        QString colour2;
        QString shape;
        QString image;
        bool bold = true;
        bool italic = false;
        bool upper = false;
        Move in;
        Move out;
        Loop loop;

        bool operator==(const Layer &o) const = default;
        // A setting's value: its formula when that works, else its number, else the fallback.
        double number(const QString &key, double fallback, const FormulaVars &variables) const;
    };

    QString name;
    QString kind = QStringLiteral("title");
    QString mood;
    QString font = QStringLiteral("Segoe UI");
    double length = 5.0;
    QMap<QString, QString> words;
    QMap<QString, QColor> palette;
    // Palette entries as read that name no colour (key, text): left out of
    // the palette and of what is written, and said by check.
    QMap<QString, QString> unreadableColours;
    QList<Layer> layers;
    QJsonObject recipe;

    bool operator==(const DesignCode &o) const = default;

    // The clip's "jvcode" object <-> a design code; reading never fails.
    static DesignCode fromJson(const QJsonObject &o);
    static QJsonObject toJson(const DesignCode &code);
    // The file's bytes: indented JSON.
    static QByteArray toBytes(const DesignCode &code);

    // A failure leaves *code as it was.
    static bool parse(const QByteArray &bytes, DesignCode *code, QString *why);
    static bool parse(const QByteArray &bytes, DesignCode &code, QString *why) { return parse(bytes, &code, why); }
    // Relative picture paths of the layers become paths in the file's folder.
    static bool load(const QString &path, DesignCode *code, QString *why);
    static bool load(const QString &path, DesignCode &code, QString *why) { return load(path, &code, why); }
    static bool save(const DesignCode &code, const QString &path, QString *why);

    // Palette colours that could not be read, then problems in layer order,
    // each after its "Layer N: " prefix.
    static QStringList check(const DesignCode &code);
    bool isAnimated() const;
    static QString kindName(const QString &kind);
    // A palette entry, or a "#" colour; invalid otherwise.
    QColor colour(const QString &name) const;
    // The stored number of a formula setting.
    static double settingDefault(const QString &tool, const QString &key);

    static double ease(const QString &ease, double x);
    // The text with the design's words in their braced keys and the unfilled
    // title, sub and tag placeholders removed.
    QString fillWords(const QString &text) const;

    // Painting (the titles painters' library): all layers at a moment of the play.
    static void paint(QPainter &painter, const DesignCode &code, double time, double length, const QSizeF &size);
    // A design-code clip at a sequence frame, played over the clip's own length.
    static void paintClip(QImage &picture, const Clip &clip, double frame, int frameRate);
    static QImage preview(const DesignCode &code, const QSize &size, double time, const QImage &background);
    // The shared parsed design of a clip's object.
    static std::shared_ptr<const DesignCode> cached(const QJsonObject &o);

    static QStringList tools();
    static QStringList moves();
    static QStringList loops();
    static QStringList eases();
    static QStringList paletteWords();
    static const QStringList &settingNames();
};

} // namespace editor
