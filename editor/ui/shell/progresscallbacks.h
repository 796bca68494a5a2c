#pragma once

#include <QList>

#include <functional>

class QProgressDialog;

namespace editor {

// Progress reports of the long tasks the window runs with a modal dialog.
// Each call sets the dialog's value, lets pending events through (so Cancel
// is seen) and answers true to go on, false once the dialog was cancelled.
// Clicks and keys wait until the dialog stands over the window: before it
// shows, one could start the same task again inside this one.
bool progressGoesOn(QProgressDialog *dialog, int value);

// Fraction done (0 to 1) of a dialog ranging 0 to 1000.
std::function<bool(double)> fractionProgress(QProgressDialog *dialog);
// Fraction of the current clip; `done` counts the finished clips and is read
// at every call, so the value moves on from clip to clip.
std::function<bool(double)> clipsProgress(QProgressDialog *dialog, const int &done, const int &clipCount);
// One stage of several on one dialog: span × fraction + offset.
std::function<bool(double)> stageProgress(QProgressDialog *dialog, int offset, int span);
// Bytes of a download; the label names the megabytes.
std::function<bool(qint64, qint64)> downloadProgress(QProgressDialog *dialog);
// Items done of all.
std::function<bool(int, int)> countProgress(QProgressDialog *dialog);

} // namespace editor
