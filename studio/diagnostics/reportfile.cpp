/*
 * Helpers for saving a text report: choosing a path, proposing a dated name and opening the
 * stream.
 */
#include "studio/diagnostics/reportfile.h"

#include <QDateTime>
#include <QFileDialog>

bool openReportFile(QFile *file, QTextStream *out)
{
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    // The stream only points to the file, so the caller must keep the file alive as long as the
    // stream writes.
    out->setDevice(file);
    out->setEncoding(QStringConverter::Utf8);
    out->setGenerateByteOrderMark(true);
    return true;
}

QString datedFileName(const QString &pattern)
{
    return pattern.arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")));
}

void askWhereToSave(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter,
                    const std::function<void(const QString &path)> &write)
{
    const QString path = QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    // A cancelled dialog gives an empty path, and nothing is written.
    if (!path.isEmpty())
        write(path);
}
