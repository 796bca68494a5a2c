#include "studio/diagnostics/diagnosticswindow.h"

DiagnosticsWindow::DiagnosticsWindow(StatsWindow *, const QString &, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("diagnosticswindow"));
    setWindowTitle(tr("Monitoring"));
    resize(720, 480);
}
