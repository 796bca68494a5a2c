#include "studio/graphics/studio3d/blenderimport.h"

#include <QStandardPaths>

namespace BlenderImport {

QString findBlender()
{
    return QStandardPaths::findExecutable(QStringLiteral("blender"));
}

QStringList arguments(const QString &blendFile, const QString &script, const QString &output, bool bake)
{
    // A .blend can carry Python that runs when it opens; the switch must come before the file.
    QStringList args{QStringLiteral("-b"),
                     QStringLiteral("--disable-autoexec"),
                     blendFile,
                     QStringLiteral("--python"),
                     script,
                     QStringLiteral("--"),
                     output};
    if (bake)
        args.append(QStringLiteral("bake"));
    return args;
}

bool Progress::read(const QString &line)
{
    if (line.startsWith(QLatin1String("STEPS "))) {
        steps = line.mid(6).trimmed().toInt();
        return false;
    }
    if (line.startsWith(QLatin1String("BAKED "))) {
        ++baked;
        return true;
    }
    return false;
}

} // namespace BlenderImport
