#pragma once

#include "editor/model/project.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// Running orders read from newsroom files (MOS XML, CSV, TSV, text) and the
// rundown written as CSV. On false the rundown is untouched and the error
// holds the message the panel shows.
namespace editor {

bool readRundownFile(const QString &path, int fps, Rundown &rundown, QString &error);
bool readMosRunningOrder(const QByteArray &data, int fps, Rundown &rundown, QString &error);
bool readDelimitedRundown(const QString &text, int fps, Rundown &rundown, QString &error);
// The fields of one row, quotes undone, each trimmed.
QStringList splitRundownRow(const QString &line, QChar separator);
bool writeRundownCsv(const QString &path, const Project &project, QString &error);
// The text as one CSV field, quoted when it holds a separator, quote or line break.
QString csvField(const QString &text);
// Text of a file that is not UTF-8, in the 8-bit code page of the interface
// language (Windows-1251 for Russian, Windows-1252 otherwise).
QString decodeLocalCodePage(const QByteArray &bytes);

} // namespace editor
