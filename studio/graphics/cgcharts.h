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

// Carries a chart's glide into a refreshed on-air copy: when the data of a
// chart changed, the values shown now become the start of a glide from now.
void cgCarryChartGlide(const CgObject &before, CgObject &after, qint64 now, qint64 takenAt);
