#include "studio/diagnostics/diagnosticswindow.h"

DiagnosticsWindow::DiagnosticsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("diagnosticswindow"));
    setWindowTitle(tr("Diagnostics"));
    resize(640, 420);
}
