#pragma once

#include <QColor>
#include <QString>

// The look of every subtitle and caption on the picture. It travels as one
// line of text, "sub|design|size|top|edge|#rrggbb", in the path of subtitles
// sources, in settings and in the subtitles panel's state.
struct SubtitleLook
{
    int design = 0;           // 0..4, the drawings named by subtitleLookName
    double sizePercent = 5;   // letter height, per cent of the rectangle's height, 2..12
    bool top = false;         // the block sits at the top edge, else at the bottom
    double edgePercent = 7;   // distance from that edge, per cent of the height, 0..70
    QColor color = Qt::white; // design 4 draws its own yellow

    static constexpr int kDesigns = 5;
    static constexpr double kMinSize = 2;
    static constexpr double kMaxSize = 12;
    static constexpr double kMaxEdge = 70;

    // Never fails: what cannot be read takes its default.
    static SubtitleLook parse(const QString &key);
    // The alpha of the colour is not written.
    QString key() const;

    bool operator==(const SubtitleLook &o) const = default;
};

// The untranslated label of a design; empty outside 0..4. Callers translate
// it in their own context.
QString subtitleLookName(int design);
