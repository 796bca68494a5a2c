#pragma once

#include <QComboBox>

struct WorkspaceStudio;

// The studio pictures a content may show: Programme, Preview and every input.
// Item data is the picture key; the list is read again each time it opens.
class PictureChoice : public QComboBox
{
    Q_OBJECT
public:
    explicit PictureChoice(WorkspaceStudio *studio, QWidget *parent = nullptr);

    // A key no longer offered stays chosen as an extra item of its own.
    void fill(const QString &current);
    QString key() const { return currentData().toString(); }
    void showPopup() override;

private:
    WorkspaceStudio *m_studio = nullptr;
};
