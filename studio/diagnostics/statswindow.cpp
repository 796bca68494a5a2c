#include "studio/diagnostics/statswindow.h"

#include <QFile>

StatsWindow::StatsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("statswindow"));
    setWindowTitle(tr("Statistics"));
    resize(720, 480);
}

bool StatsWindow::writeCsv(const QString &path) const
{
    // No samples are kept yet: the history is empty.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}
