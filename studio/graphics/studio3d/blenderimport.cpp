/*
 * Finds a Blender program to run, builds its command line and counts progress from what its script
 * prints. findBlender gives the program's path and arguments gives what to pass to it; neither
 * starts a process, so the caller does that and hands the output to Progress::read one line at a
 * time. Progress keeps its counts between calls, so each run needs a fresh one.
 */
#include "studio/graphics/studio3d/blenderimport.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace BlenderImport {

QString findBlender()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("blender"));
    if (!onPath.isEmpty())
        return onPath;
    // Installed copies under the program-files folders (Windows), newest first.
    static const QRegularExpression version(QStringLiteral("Blender (\\d+)\\.(\\d+)"));
    QList<QPair<int, QString>> found;
    for (const char *variable : {"ProgramFiles", "ProgramW6432"}) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty())
            continue;
        const QDir foundation(QDir(root).filePath(QStringLiteral("Blender Foundation")));
        for (const QString &sub : foundation.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            const QString exe = foundation.filePath(sub) + QStringLiteral("/blender.exe");
            if (!QFileInfo::exists(exe))
                continue;
            const QRegularExpressionMatch m = version.match(exe);
            // Major times 1000 plus minor gives one sortable number: 3.10 becomes 3010 and beats
            // 3.9 at 3009. A folder without a version gets 0, so it is picked only when no
            // numbered one exists.
            found.append({m.hasMatch() ? m.captured(1).toInt() * 1000 + m.captured(2).toInt() : 0, exe});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return found.isEmpty() ? QString() : found.first().second;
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
    // Goes after "--", where Blender stops reading options and leaves the rest to the script.
    if (bake)
        args.append(QStringLiteral("bake"));
    return args;
}

bool Progress::read(const QString &line)
{
    if (line.startsWith(QLatin1String("STEPS "))) {
        // Text that is not a number gives 0.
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
