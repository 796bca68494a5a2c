#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>

#include <functional>

class QWidget;

// A text file the monitoring windows write for people: replaced whole, in
// UTF-8 with a byte-order mark, line ends of the platform. False when it
// cannot be opened.
bool openReportFile(QFile *file, QTextStream *out);
// The pattern's %1 filled with the local time as "yyyy-MM-dd HH-mm".
QString datedFileName(const QString &pattern);
// Asks where to save with the proposed name; a chosen path goes to `write`.
void askWhereToSave(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter,
                    const std::function<void(const QString &path)> &write);
