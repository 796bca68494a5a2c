// The open dialog, and the file chooser and text question the areas share.
#include "editor/ui/shell/editorwindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace editor {

// A chooser supplied by the context takes the place of the file dialog. Cancelling the dialog
// yields an empty list, so callers test for that alone.
QStringList EditorWindow::chooseFiles(const QString &caption, const QString &folder, const QString &filter,
                                      bool several)
{
    if (m_context && m_context->openFilesChooser())
        return m_context->openFilesChooser()(this, caption, folder, filter, several);
    if (several)
        return QFileDialog::getOpenFileNames(this, caption, folder, filter);
    const QString one = QFileDialog::getOpenFileName(this, caption, folder, filter);
    // A cancelled dialog returns an empty string; wrapped as it is, it would pass for one chosen
    // path.
    return one.isEmpty() ? QStringList() : QStringList{one};
}

// Unsaved work is settled before the chooser appears, and a refusal there ends the whole action.
// Only one file can be chosen, hence constFirst once the list is known to hold something.
void EditorWindow::openProjectDialog()
{
    if (!m_files->askSave())
        return;
    const QStringList chosen =
        chooseFiles(tr("Open project"), m_settings.value(QStringLiteral("lastProjectFolder")).toString(),
                    tr("JORV files: projects, text designs, design code, effect packs")
                        + QStringLiteral(" (*.jorvedit *.jvbps *.jvcode *.jvpxf *.jvscene);;JORV Editor (*.jorvedit)"),
                    false);
    if (!chosen.isEmpty())
        m_files->openProject(chosen.constFirst());
}

QString EditorWindow::askText(const QString &title, const QString &label, const QString &text, bool *ok)
{
    if (m_context->textAsker())
        return m_context->textAsker()(this, title, label, text, ok);
    return QInputDialog::getText(this, title, label, QLineEdit::Normal, text, ok);
}

} // namespace editor
