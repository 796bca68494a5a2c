/*
 * Keeps a performance record in place for performance() to dereference, from construction on and
 * when a null one is set, and shares one constant empty context.
 */
#include "editor/model/editorcontext.h"

namespace editor {

EditorContext::EditorContext()
    : m_performance(std::make_shared<FixedPerformance>())
    , m_generators(GeneratorTable::builtIn())
{
}

EditorContext::~EditorContext() = default;

std::shared_ptr<const EditorContext> EditorContext::empty()
{
    // Made on the first call, once even when several threads ask together.
    static const std::shared_ptr<const EditorContext> context = std::make_shared<const EditorContext>();
    return context;
}

// -- application --

void EditorContext::setPerformance(std::shared_ptr<const PerformanceAccess> performance)
{
    m_performance = performance ? std::move(performance) : std::make_shared<FixedPerformance>();
}

// -- model --

// -- catalog --

// -- render --

// -- ui --

} // namespace editor
