#pragma once

#include <QString>

#include <memory>

namespace editor {

// The services the editor's libraries need from their owner: settings,
// folders, catalogues and runners. The program makes one at start-up and
// hands it to the renderers, players and windows it builds; tests make their
// own. Members are set before the work that reads them starts.
class EditorContext
{
public:
    EditorContext();
    ~EditorContext();

    EditorContext(const EditorContext &) = delete;
    EditorContext &operator=(const EditorContext &) = delete;

    // -- application: program version, settings, folders --

    // -- model: catalogues --

    // -- catalog --

    // -- render --

    // -- ui --
};

} // namespace editor
