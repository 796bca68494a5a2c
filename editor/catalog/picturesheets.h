#pragma once

#include "editor/model/catalogsources.h"
#include "editor/model/editorcontext.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace editor {

// Reference sheets of the advanced tools, composed designs and motion
// graphics, drawn without a window with the sources registered on the
// context; a sheet kind whose source is not registered cannot be made.

bool hasToolSheetSource(const EditorContext &context);
bool hasDesignSheetSource(const EditorContext &context);
bool hasMotionSheetSource(const EditorContext &context);

// The fixed sample requests of the design sheets, the first one empty.
QStringList designSampleRequests();

// Each writes its sheets as PNG files into the folder (made with its
// parents). False only when the source is missing; pictures that cannot be
// written are passed over.
bool writeToolSheets(const EditorContext &context, const QString &folder);
bool writeDesignSheets(const EditorContext &context, const QString &folder);
bool writeMotionSheets(const EditorContext &context, const QString &folder);

} // namespace editor
