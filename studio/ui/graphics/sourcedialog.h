#pragma once

#include "studio/model/scene.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Edits one layer of the simple kinds (test pattern, solid colour, text,
// image, camera, screen, video file): the overlays that stay over Program.
class SourceDialog : public QDialog
{
    Q_OBJECT
public:
    SourceDialog(const Source &source, QWidget *parent = nullptr);

    // The edited record; id, visibility and the rest come from the one given.
    Source source() const;

    // The kinds offered, by stable id, in the Type box's order.
    static QStringList kindIds();

private:
    void followKind();
    void updateColorButton();

    Source m_source;
    QColor m_color;
    QFormLayout *m_form = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_name = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QLineEdit *m_text = nullptr;
    QDoubleSpinBox *m_textSize = nullptr;
    QPushButton *m_colorButton = nullptr;
    QLineEdit *m_file = nullptr;
    QWidget *m_fileRow = nullptr;
    QComboBox *m_camera = nullptr;
    QComboBox *m_display = nullptr;
};
