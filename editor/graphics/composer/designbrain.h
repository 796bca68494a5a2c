#pragma once

// Design from words: the moods, colours and fonts the composer draws its
// style from. Local and rule-based.
#include "editor/graphics/designs/designcode.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace editor {

// What the typed words asked for.
struct DesignRequest
{
    QString title;
    QString sub;
    QString kind;
    QStringList moods;
    QList<QColor> colours;
    QStringList colourNames;
    int light = 0;
    double speed = 1.0;
    QString language = QStringLiteral("en");
};

// The few decisions a generated design is built from; kept in the design.
struct DesignRecipe
{
    QString kind;
    int composer = 0;
    QString mood;
    double hue = 0.0;
    double sat = 0.7;
    QString harmony = QStringLiteral("complementary");
    bool dark = true;
    QColor fixed;
    QColor fixed2;
    QString titleFont;
    QString subFont;
    bool upper = false;
    double speed = 1.0;
    QString title;
    QString sub;
    quint32 seed = 1;

    QJsonObject toJson() const;
    static DesignRecipe fromJson(const QJsonObject &o);
};

struct MoodProfile;

// What one layout builder is given.
struct LayoutContext
{
    DesignRecipe recipe;
    const MoodProfile *mood = nullptr;
    std::mt19937 generator;
    double timeUnit = 1.0;
    QString title;
    QString sub;
};

using LayoutBuilder = void (*)(LayoutContext &, DesignCode &);

struct ComposerLayout
{
    QString kind;
    const char *name = nullptr;
    LayoutBuilder builder = nullptr;
};

struct KeywordEntry
{
    QString key;
    QString group;
    QString value;
};

struct MoodProfile
{
    QString name;
    QList<int> hues;
    double saturation = 0.0;
    QStringList harmonies;
    double darkChance = 0.0;
    QStringList titleFonts;
    QStringList subFonts;
    double upperChance = 0.0;
    double tracking = 0.0;
    QStringList moves;
    QStringList eases;
    double pace = 1.0;
    QStringList loops;
    bool dots = false;
    bool slant = false;
};

double relativeLuminance(const QColor &colour);
double contrastRatio(const QColor &a, const QColor &b);
QColor hslColour(double hue, double saturation, double lightness);
QColor readableOn(const QColor &background);

class DesignBrain
{
public:
    static DesignRequest understand(const QString &text);
    static const std::vector<KeywordEntry> &keywords();
    static const QStringList &fillerWords();
    static QColor colourOf(const QString &value);
    static QString languageOf(const QString &text);

    static const QList<MoodProfile> &moodProfiles();
    // The profile of that name, else the first.
    static const MoodProfile &moodProfile(const QString &name);
    static QMap<QString, QColor> palette(double hue, double saturation, const QString &harmony, bool dark,
                                         const QColor &fixed, const QColor &fixed2);
    // One of the families that can draw the text, chosen by at most one draw.
    static QString pickFont(const QStringList &families, const QString &text, std::mt19937 &random);
    static bool fontFits(const QString &family, const QString &text);

    static QList<DesignCode> compose(const DesignRequest &request, int count, int seed);
    static QList<DesignCode> composeLike(const DesignCode &design, int count, int seed);
    static QString describe(const DesignRequest &request);
    static DesignCode buildDesign(const DesignRecipe &recipe);
    static const QList<ComposerLayout> &layouts();
    static QList<int> layoutsFor(const QString &kind);
    static std::pair<QString, QString> sampleTexts(const QString &kind);
    static QString moodName(const QString &mood);
    static QString colourName(const QString &colour);

    // The process-wide store of generated designs, by id "1", "2", ...
    static QString stash(const DesignCode &code);
    static std::optional<DesignCode> stashed(const QString &id);
};

} // namespace editor
