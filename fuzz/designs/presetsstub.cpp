// The fuzz targets read no presets folder.
#include <QString>

namespace editor {

QString presetsFolder()
{
    return QString();
}

} // namespace editor
