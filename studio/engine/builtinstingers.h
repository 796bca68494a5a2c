#pragma once

#include <QSize>

class QPainter;

// The stingers drawn in code, referred to as "builtin:<index>".
int stingerCount();
int stingerDuration(int index);
const char *stingerName(int index);
// Paints stinger `index` at progress 0..1 over what the target holds; the
// caller shows the outgoing picture below 0.5 and the incoming one after.
void paintStinger(QPainter &painter, const QSize &size, int index, double progress);
