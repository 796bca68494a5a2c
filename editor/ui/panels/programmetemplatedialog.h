#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace editor {

// "New programme from a template": picks a template, its name, a spot's
// length and whether its parts become the rundown. Changes nothing itself.
class ProgrammeTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    ProgrammeTemplateDialog(int fps, bool rundownHasStories, QWidget *parent = nullptr);
    ~ProgrammeTemplateDialog() override;

    int templateIndex() const;
    QString sequenceName() const;
    int spotSeconds() const;
    bool putInRundown() const;

private:
    void showTemplate();

    int m_fps = 1;
    QListWidget *m_list = nullptr;
    QLabel *m_description = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_spotLabel = nullptr;
    QComboBox *m_spot = nullptr;
    QLabel *m_parts = nullptr;
    QCheckBox *m_rundown = nullptr;
};

} // namespace editor
