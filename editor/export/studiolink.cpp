#include "editor/export/studiolink.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace editor {

QString StudioLink::studioProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Tremola.exe");
#else
    return QStringLiteral("Tremola");
#endif
}

bool StudioLink::isStudioInstalled(const QString &programFolder)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QFileInfo program(folder + QLatin1Char('/') + studioProgramName());
    return program.isFile() && program.isExecutable();
}

} // namespace editor
