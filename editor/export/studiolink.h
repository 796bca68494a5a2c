#pragma once

#include <QString>

namespace editor {

// What the editor knows of the live studio program installed with it.
class StudioLink
{
public:
    // The studio's program file name on this system.
    static QString studioProgramName();
    // True when the studio program stands in the given program folder (the
    // editor's own folder by default), where the studio expects the editor.
    static bool isStudioInstalled(const QString &programFolder = {});
};

} // namespace editor
