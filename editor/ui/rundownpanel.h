#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

#include <algorithm>

namespace editor {

// The rundown of a programme made of sequences.
class RundownPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RundownPanel(QWidget *parent = nullptr);
    void setProject(const Project &project) { m_sequence = project.sequenceId; }
    // The rundown has one page until its programme pages exist.
    static constexpr int kPageCount = 1;
    // Shows the page, clamped to the pages there are.
    void showPage(int page) { m_page = std::clamp(page, 0, kPageCount - 1); }
    int page() const { return m_page; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void message(const QString &text);
    void templateRequested();
    void seekRequested(int sequenceId, qint64 frame);

private:
    int m_sequence = 0;
    int m_page = 0;
};

} // namespace editor
