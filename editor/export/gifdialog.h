#pragma once

#include "editor/export/gifwriter.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include <QDialog>
#include <QSet>

#include <memory>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace editor {

// Makes an animated GIF of a part of the open sequence, on a copy of the
// project taken when the dialog opens. Usable without being shown.
class GifDialog : public QDialog
{
    Q_OBJECT
public:
    GifDialog(const Project &project, const QSet<int> &selectedClips, const QString &suggestedPath,
              QWidget *parent = nullptr);

    // The services the renderer needs; without them plain clips still draw.
    void setContext(std::shared_ptr<const EditorContext> context) { m_context = std::move(context); }

    // (first frame, end frame) of the chosen part: between the marks when
    // both are set, else the span of the selected clips, else the whole
    // sequence (from 0, at least one frame).
    std::pair<qint64, qint64> part() const;
    // The file box's text, trimmed, ending ".gif"; empty when the box is.
    QString suggestedPath() const;
    // Renders the part and writes the file; false with the reason (a part
    // of more than 3000 GIF frames is refused).
    bool make(QString *why = nullptr);

    // The settings boxes, for tests and the keyboard.
    QComboBox *partBox() const { return m_part; }
    QSpinBox *widthBox() const { return m_width; }
    QSpinBox *rateBox() const { return m_rate; }
    QComboBox *speedBox() const { return m_speed; }
    QCheckBox *loopBox() const { return m_loop; }
    QCheckBox *ditherBox() const { return m_dither; }
    QLineEdit *fileBox() const { return m_file; }

    // The pictures' size for a width: even, and the height that keeps the
    // sequence's shape, also even.
    QSize frameSize() const;
    // The sequence frames a GIF of the part shows, in order.
    QList<qint64> sourceFrames() const;

private:
    enum class Part { Marks, Selection, Whole };

    Project m_project;
    QSet<int> m_selected;
    std::shared_ptr<const EditorContext> m_context;
    QComboBox *m_part = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_rate = nullptr;
    QComboBox *m_speed = nullptr;
    QCheckBox *m_loop = nullptr;
    QCheckBox *m_dither = nullptr;
    QLineEdit *m_file = nullptr;
};

} // namespace editor
