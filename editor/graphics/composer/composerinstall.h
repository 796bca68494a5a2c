#pragma once

#include <QImage>
#include <QSize>

#include <functional>

namespace editor {

class EditorContext;

// Registers the design sheets' source: the composer's eight designs for a
// request, drawn over the sample picture the caller hands in.
void installComposer(EditorContext &context, std::function<QImage(QSize)> samplePicture = {});

} // namespace editor
