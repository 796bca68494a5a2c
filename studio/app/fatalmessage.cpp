/*
 * Reports a failure in a blocking message box, or as flushed text on standard error when the Qt
 * platform draws nothing on screen.
 */
#include "studio/app/fatalmessage.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

void showFatalMessage(const QString &title, const QString &text)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    QMessageBox::critical(nullptr, title, text);
}
