#pragma once

#include <QString>
#include <QStringList>

// Running an installed Blender to turn a ".blend" studio into a ".glb".
namespace BlenderImport {

// "blender" on the search path; else the newest "Blender Foundation/Blender
// X.Y/blender.exe" under ProgramFiles or ProgramW6432; else empty.
QString findBlender();

// The command line: the file is opened with its own scripts switched off,
// then the conversion script writes the output.
QStringList arguments(const QString &blendFile, const QString &script, const QString &output, bool bake);

// One line of the script's progress.
struct Progress
{
    int steps = 0;
    int baked = 0;
    // True when the line changed the baked count.
    bool read(const QString &line);
};

} // namespace BlenderImport
