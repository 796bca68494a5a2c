#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

namespace editor {

// The angles of the multi-camera clip under the playhead.
class MulticamPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MulticamPanel(QWidget *parent = nullptr);

signals:
    void angleChosen(int angle);
};

} // namespace editor
