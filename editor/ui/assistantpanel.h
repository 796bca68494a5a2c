#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// JORV Assistant: requests in words carried out as edits.
class AssistantPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AssistantPanel(QWidget *parent = nullptr);

signals:
    // A request starts and ends; the window counts its commits between.
    void requestStarted(const QString &request);
    void requestFinished(bool keep);
    // A request's last answer came (ok) or it failed or was stopped.
    void finished(bool ok);
};

} // namespace editor
