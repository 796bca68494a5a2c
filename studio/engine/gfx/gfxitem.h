#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

// One animated template graphic as a value: what every GFX painter draws
// from, what the GFX window edits and stores and what a scene's GFX layer
// carries as compact JSON in its path.
struct GfxItem
{
    static constexpr int kMinDurationMs = 1000;
    static constexpr int kMaxDurationMs = 60000;
    // Texts are cut at entry; the running text of the tickers may be longer.
    static constexpr int kMaxText = 500;
    static constexpr int kMaxRunningText = 4000;

    int type = 17;
    QString text1;
    QString text2;
    QString text3;
    QColor accent{242, 183, 5};
    QColor color2{14, 20, 34};
    int durationMs = 4000;
    QString homeLogo;
    QString awayLogo;
    qint64 clockStartMs = 0; // epoch ms the clock was started; 0 = stopped
    int clockBaseSec = 0;
    int entrance = 0; // GfxMotion index; 0 = the design's own
    int exit = 0;

    // A new item of a type with that type's default texts, colours and duration.
    static GfxItem defaults(int type);
    static GfxItem fromJsonObject(const QJsonObject &o);
    // Text that is no JSON object reads as an empty object.
    static GfxItem fromJson(const QString &json);
    QJsonObject toJsonObject() const;
    QString toJson() const;
    // Sets an item of a valid extended type to that type's defaults.
    void applyExtendedDefaults();

    bool operator==(const GfxItem &) const = default;
};
