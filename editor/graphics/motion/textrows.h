#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;

namespace editor {

struct Ctx;

// One row of the text repeated with two spaces between, over [0, width):
// style 0 fills every tile, 1 outlines every tile (alpha squared), 2
// outlines the odd tiles and fills the even ones. Only the tiles on show are drawn.
void textRow(QPainter &painter, const QString &text, const QFont &font, double y, double width, double offset,
             const QColor &colour, double penWidth, int style);
// textRow lit by a highlight that sweeps along the rows with the clip time.
void sweepTextRow(QPainter &painter, const QString &text, const QFont &font, double y, double width, double offset,
                  const QColor &colour, const QColor &highlight, double penWidth, int style, const Ctx &c, int row);
// The second text line rising 20 reference pixels into place from `start`.
void riseSubtitle(const Ctx &c, double y, double start);
// Where word i of count stands at phase x of its slot, arriving from -d.
double speedEchoX(const Ctx &c, int i, int count, double d, double x);
// Every word of every line, split at white space.
QStringList wordsOfLines(const QStringList &lines);

} // namespace editor
