/*
 * Turns a task's report (a fraction, bytes or a count) into a progress dialog's value, and the
 * dialog's cancel into the answer the task reads. The returned functions end in progressGoesOn and
 * hold the dialog as a plain pointer, so it must outlive them.
 */
#include "editor/ui/shell/progresscallbacks.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace editor {

bool progressGoesOn(QProgressDialog *dialog, int value)
{
    // Comes before the visibility test because setValue may itself bring the dialog up.
    dialog->setValue(value);
    // Shown, the modal dialog keeps input from the window and takes its own Cancel.
    QCoreApplication::processEvents(dialog->isVisible() ? QEventLoop::AllEvents
                                                        : QEventLoop::ExcludeUserInputEvents);
    return !dialog->wasCanceled();
}

std::function<bool(double)> fractionProgress(QProgressDialog *dialog)
{
    return [dialog](double fraction) { return progressGoesOn(dialog, int(fraction * 1000)); };
}

std::function<bool(double)> clipsProgress(QProgressDialog *dialog, const int &done, const int &clipCount)
{
    // Both counters are held by reference and must outlive the function. With 2 of 4 clips done
    // and half of the third, the value is 625.
    return [dialog, &done, &clipCount](double fraction) {
        return progressGoesOn(dialog, int((done + fraction) * 1000 / std::max(clipCount, 1)));
    };
}

std::function<bool(double)> stageProgress(QProgressDialog *dialog, int offset, int span)
{
    return [dialog, offset, span](double fraction) { return progressGoesOn(dialog, int(span * fraction) + offset); };
}

std::function<bool(qint64, qint64)> downloadProgress(QProgressDialog *dialog)
{
    return [dialog](qint64 done, qint64 total) {
        dialog->setLabelText(QCoreApplication::translate("editor::EditorWindow",
                                                         "Downloading the speech model... %1 of %2 MB")
                                 .arg(done >> 20)
                                 .arg(total >> 20));
        // An unknown total stays at 0 instead of dividing by it.
        return progressGoesOn(dialog, total < 1 ? 0 : int(done * 1000 / total));
    };
}

std::function<bool(int, int)> countProgress(QProgressDialog *dialog)
{
    return [dialog](int done, int total) {
        // A maximum of 0 would make the bar a busy indicator, so an empty task still counts to 1.
        dialog->setMaximum(total < 2 ? 1 : total);
        return progressGoesOn(dialog, done);
    };
}

} // namespace editor
