/*
 * Registers a design sheet source whose callback parses the request, composes designs and wraps
 * each as a sample with its check results, bytes and preview.
 */
#include "editor/graphics/composer/composerinstall.h"

#include "editor/graphics/composer/designbrain.h"
#include "editor/model/catalogsources.h"
#include "editor/model/editorcontext.h"

namespace editor {

namespace {

// With no mood in the request the composer cycles through eight moods, so each appears once.
constexpr int kSheetDesigns = 8;

} // namespace

void installComposer(EditorContext &context, std::function<QImage(QSize)> samplePicture)
{
    DesignSheetSource source;
    source.compose = [](const QString &request, int seed) {
        QList<DesignSample> samples;
        for (const DesignCode &code : DesignBrain::compose(DesignBrain::understand(request), kSheetDesigns, seed)) {
            DesignSample s;
            s.kind = code.kind;
            s.name = code.name;
            s.font = code.font;
            s.seconds = code.length;
            s.problems = DesignCode::check(code);
            s.code = DesignCode::toBytes(code);
            // Holds its own copy of the design, as the loop's reference ends before the preview
            // can run.
            s.preview = [code](QSize size, double seconds, const QImage &background) {
                return DesignCode::preview(code, size, seconds, background);
            };
            samples << s;
        }
        return samples;
    };
    source.samplePicture = std::move(samplePicture);
    context.registerDesignSheetSource(source);
}

} // namespace editor
