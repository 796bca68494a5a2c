#pragma once

#include "editor/graphics/broadcast/designertemplate.h"

#include <QDialog>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace editor {

class EditorContext;

// The designer's live preview: the graphic over the program picture in the
// largest 16:9 box of the widget.
class DesignerPreview : public QWidget
{
public:
    DesignerPreview(const QImage &picture, int fps, QWidget *parent = nullptr);
    ~DesignerPreview() override;

    int heightForWidth(int w) const override { return w * 9 / 16; }
    bool hasHeightForWidth() const override { return true; }
    void setTemplate(const DesignerTemplate &t, double time);
    // The box the frame is drawn in.
    QRect frameBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    int m_fps = 1;
    DesignerTemplate m_template;
    double m_time = 0;
};

// "Graphics template designer": shapes a broadcast graphic and closes with
// 0 (closed), 2 (place at the playhead) or 3 (apply to the selected clip);
// the window reads currentTemplate back. Changes no project itself.
class BroadcastDesigner : public QDialog
{
    Q_OBJECT
public:
    // (parent, start colour, title) -> the colour, invalid when cancelled.
    using ColourChooser = std::function<QColor(QWidget *, const QColor &, const QString &)>;

    BroadcastDesigner(const QString &templatesPath, const QImage &picture, int fps,
                      std::shared_ptr<const EditorContext> context = {}, QWidget *parent = nullptr);
    ~BroadcastDesigner() override;

    DesignerTemplate currentTemplate() const;
    void loadTemplate(const DesignerTemplate &t);
    void loadFromClip(const DesignerTemplate &t);
    void startWithKind(int kind, double time);
    void setApplyEnabled(bool enabled);
    void refresh();
    // Unset, the system's colour dialog.
    void setColourChooser(ColourChooser chooser) { m_colourChooser = std::move(chooser); }

    // The list and its sections.
    void rebuildList(const QString &select);
    void toggleSection(const QString &key);
    void selectRow(int row);
    void saveAsTemplate();
    void deleteTemplate();
    int sectionCount() const;
    QStringList sectionItems(const QString &key) const;
    const QList<DesignerTemplate> &myTemplates() const { return m_mine; }

private:
    void addSectionHeader(const QString &key, const QString &title, int count);
    void updateSectionHeader(QListWidgetItem *item);
    void kindChosen(int kind);
    void chooseColour();
    void seek(int frame);
    void togglePlay();
    void showPlaying();
    QString timeText(int frame) const;
    bool storeMine();

    QString m_path;
    int m_fps = 1;
    QList<DesignerTemplate> m_mine;
    QString m_arialFamily; // what the font box shows for "Arial"
    QColor m_colour;
    bool m_updating = false;
    std::shared_ptr<const EditorContext> m_context;
    ColourChooser m_colourChooser;
    QListWidget *m_list = nullptr;
    QSet<QString> m_folded;
    DesignerPreview *m_preview = nullptr;
    QToolButton *m_play = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_time = nullptr;
    QTimer *m_timer = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QToolButton *m_colourButton = nullptr;
    QFontComboBox *m_font = nullptr;
    QDoubleSpinBox *m_length = nullptr;
    QPlainTextEdit *m_words = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace editor
