#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// A full news package along the lower picture: logo box, label tag, headline
// bar, running line, clock box and LIVE tag. A kind-15 source keeps "ns|"
// and the JSON in its path and the accent in its colour.
struct NewsStrap
{
    static constexpr int kDesignCount = 8;
    static constexpr qint64 kLeaveMs = 700;
    // Texts are cut at entry; the running line may be longer.
    static constexpr int kMaxText = 500;
    static constexpr int kMaxRunningText = 4000;

    int design = 0;
    QString label = QStringLiteral("BREAKING NEWS");
    QStringList lines;
    QString ticker;
    QString channel = QStringLiteral("JORV NEWS");
    QString logo;
    QString live = QStringLiteral("LIVE");
    bool clock = true;
    bool date = false;
    int cycle = 8;   // seconds per headline
    int speed = 100; // per cent of the base crawl rate
    QColor accent{214, 31, 44};

    static NewsStrap fromJson(const QString &text, const QColor &accent);
    QString toJson() const;

    bool operator==(const NewsStrap &) const = default;
};

// The design names the titles window shows.
QString newsStrapDesignName(int design);

// elapsed: ms since the strap went on air (it keeps counting while leaving);
// leave: ms since the leave began, negative while not leaving.
void paintNewsStrap(const NewsStrap &strap, QPainter &painter, const QRectF &rect, double elapsed, double leave,
                    const QImage &logo);
