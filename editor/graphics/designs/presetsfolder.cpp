/*
 * Works out the presets folder anew on each call, so a changed override takes effect with the next
 * one.
 */
#include "editor/graphics/designs/presetsfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace editor {

namespace {

QString &presetsOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString presetsFolder()
{
    if (!presetsOverride().isEmpty())
        return presetsOverride();
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/presets");
    if (QFileInfo(beside).isDir())
        return beside;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../assets/presets");
}

// An empty path clears the override and brings back the usual search.
void setPresetsFolderOverride(const QString &folder)
{
    presetsOverride() = folder;
}

} // namespace editor
