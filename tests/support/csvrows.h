#pragma once

// The rows of a CSV file as Python's csv module reads them, so a test judges
// a saved table by a reader it did not write.
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// Empty, with why, when the file cannot be read as CSV.
inline QList<QStringList> csvRows(const QString &path, QChar delimiter, QString *why)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
                  path, QString(delimiter)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *why = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace testsupport
