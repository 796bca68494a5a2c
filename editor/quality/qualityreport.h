#pragma once

// A quality check's report as one self-contained HTML page: inline styles,
// thumbnails embedded as PNG data, nothing referenced outside the file.
#include "editor/quality/qualitycheck.h"

#include <QString>

namespace editor {

QString writeQualityReport(const QcReport &report);
// "1 error", "7 errors" and so on, in the "editor::QualityCheck" words; the
// other languages say them as counts ("ошибок: 7").
QString qualityErrorsText(qint64 n);
QString qualityWarningsText(qint64 n);
QString qualityNotesText(qint64 n);

} // namespace editor
