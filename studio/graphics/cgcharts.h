#pragma once

#include "studio/graphics/cgchartdata.h"

#include <QColor>
#include <QList>
#include <QString>

class QPainter;
struct CgObject;

void paintCgChart(QPainter *painter, const CgObject &object, qint64 elapsed, qint64 takenAt);
void paintCgMap(QPainter *painter, const CgObject &object, qint64 elapsed, qint64 takenAt);

// The values a chart shows: grown from zero after a take, then gliding from
// the object's carried values to new data.
QList<double> animatedChartValues(const CgObject &object, const QList<CgChartItem> &items, qint64 elapsed,
                                  qint64 takenAt);
QColor chartItemColor(const CgObject &object, const QList<CgChartItem> &items, int i);
QString chartNumberText(double value, const QString &unit);
// A comparison's value: the row's decimals when it has any, else the whole number.
QString chartComparisonText(double value, int decimals, const QString &unit);
// A ring of shares' legend share: the value itself with the unit "%", else its
// share of the total in per cent, grown by g.
QString chartShareText(double value, const QString &unit, double total, double g);
// A progress ring's words in the middle: "%" when there is no unit and the goal is 100.
QString chartProgressText(double value, const QString &unit, double goal);

// Carries a chart's glide into a refreshed on-air copy: when the data of a
// chart changed, the values shown now become the start of a glide from now.
void cgCarryChartGlide(const CgObject &before, CgObject &after, qint64 now, qint64 takenAt);
