#pragma once

#include "editor/model/project.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace editor {

class EditorContext;

// Subtitle tracks and cues of the open sequence. The panel edits a copy of
// the project and hands every change whole to changed(), never in place.
class SubtitlePanel : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitlePanel(QWidget *parent = nullptr);
    ~SubtitlePanel() override;
    // Questions and file pickers come from the context; unset, the system's dialogs.
    void setContext(std::shared_ptr<const EditorContext> context) { m_context = std::move(context); }

    // Takes the project; without a track of the current id the first track becomes current.
    void rebuildList(const Project &project);
    void setProject(const Project &project) { rebuildList(project); }
    // Keeps the frame and follows it in the cue table.
    void setPlayhead(qint64 frame);
    qint64 playhead() const { return m_playhead; }
    // Makes the track current and asks for the captions again.
    void selectTrack(int trackId);
    // Whether "Show on the program monitor" is on: the current track is drawn over the program.
    bool previewOn() const;
    QCheckBox *previewBox() const { return m_preview; }
    // A "New subtitle" of two seconds at the playhead on the current track,
    // ending where the next cue starts; one edit "Add subtitle".
    void addCue();
    void importFile();
    // kind: "srt", "vtt", "stl" (open subtitling) or "teletext".
    void exportTrack(const QString &kind);

    void newTrack();
    void renameTrack();
    void duplicateTrack();
    void deleteTrack();
    void deleteCue();
    void startHere();
    void endHere();
    void moveAll();
    void firstAtPlayhead();
    void stretchToPlayhead();
    // The table's current row when it holds a cue of the current track, else -1.
    int currentCueRow() const;

    // The id of the track shown and edited; 0 for none.
    int currentTrack = 0;

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);
    void previewChanged();
    void transcribeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A row of the style: a name and its values, or one value alone under the
    // values (a check box) or across the whole row (the font).
    struct StyleRow
    {
        QLabel *name = nullptr;
        QList<QWidget *> values;
        bool across = false;
    };
    // Names beside their values, or above them in a style as narrow as the width.
    void arrangeStyle(int width);
    // The width the style needs with its names beside (or above) the values.
    int styleWidth(bool narrow) const;
    static QLabel *sectionLabel(const QString &text);
    const SubtitleTrack *track() const;
    void editTrack(const QString &what, const std::function<void(SubtitleTrack &)> &change,
                   const QString &mergeKey = QString());
    void editStyle(const QString &what, const std::function<void(SubtitleStyle &)> &change,
                   const QString &mergeKey = QString());
    void commitCopy(const Project &copy, const QString &what);
    void fillCues();
    void showStyle();
    void cellEdited(int row, int column);
    void showCuePosition();
    // A message box, or the context's asker; icon is a QMessageBox::Icon.
    int ask(const QString &title, const QString &text, int buttons, int defaultButton, int icon = 1);
    // One of the table's languages, current first offered; empty when cancelled.
    QString askLanguage(const QString &title, const QString &current);

    std::shared_ptr<const EditorContext> m_context;
    Project m_project;
    qint64 m_playhead = 0;
    bool m_updating = false;
    QList<QWidget *> m_trackBound;

    QWidget *m_styleBox = nullptr;
    QGridLayout *m_styleGrid = nullptr;
    QList<StyleRow> m_styleRows;
    QList<bool> m_styleShape;
    QComboBox *m_tracks = nullptr;
    QComboBox *m_language = nullptr;
    // The language the user last gave a track here; new tracks take it.
    QString m_chosenLanguage;
    QComboBox *m_openClosed = nullptr;
    QCheckBox *m_preview = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_status = nullptr;
    QComboBox *m_cuePosition = nullptr;
    QSpinBox *m_offset = nullptr;
    QFontComboBox *m_font = nullptr;
    QSpinBox *m_size = nullptr;
    QPushButton *m_colour = nullptr;
    QCheckBox *m_outline = nullptr;
    QCheckBox *m_box = nullptr;
    QComboBox *m_position = nullptr;
    QComboBox *m_align = nullptr;
    QSpinBox *m_margin = nullptr;
    QCheckBox *m_teletext = nullptr;
    QComboBox *m_appear = nullptr;
    QDoubleSpinBox *m_appearLength = nullptr;
};

} // namespace editor
