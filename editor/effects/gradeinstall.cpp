/*
 * Wires the grading code into the look pass by filling the shared stage table, registers the
 * limiter with the context, which skips null pictures, and returns the tool body runGrade.
 */
#include "editor/effects/gradeinstall.h"

#include "editor/effects/gradenodes.h"
#include "editor/effects/gradestages.h"
#include "editor/effects/gradetools.h"
#include "editor/model/editorcontext.h"
#include "editor/render/looks.h"

namespace editor {

afx::ToolBody installGrading(EditorContext &context)
{
    GradeStages &stages = gradeStages();
    stages.gradeInput = &gradeInput;
    stages.gradeFinish = &gradeFinish;
    stages.applyNodeGrade = &applyNodeGrade;
    context.registerLegalize([](QImage &picture) {
        if (!picture.isNull())
            legalize(picture);
    });
    return &afx::runGrade;
}

} // namespace editor
