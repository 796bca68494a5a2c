#include "editor/model/editorcontext.h"

namespace editor {

EditorContext::EditorContext() = default;
EditorContext::~EditorContext() = default;

} // namespace editor
