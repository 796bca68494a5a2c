#pragma once

#include "editor/export/encodesettings.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QSize>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QPushButton;
class QSettings;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;

namespace editor {

class RenderQueue;

// Seconds rounded, as "m:ss" (minutes unbounded, seconds in two digits).
QString formatMinutesSeconds(double seconds);

// The editor's export dialog: a format, every setting on four tabs, then
// export now or hand films to the render queue. Usable without being shown.
class RenderDialog : public QDialog
{
    Q_OBJECT
public:
    // The store and the queue are not owned; a null queue hides "Add to
    // render queue". outputPath is in native form.
    RenderDialog(const Project &project, const QString &filmName, const QString &outputPath, QSettings *store,
                 RenderQueue *queue, QWidget *parent = nullptr);
    ~RenderDialog() override;

    // Where the encoder preference "auto" is read from; unset, it stays "auto".
    // Its question, text and file hooks answer the dialog's questions.
    void setContext(std::shared_ptr<const EditorContext> context);
    // What "Export now" reads besides the project; its context replaces the dialog's.
    void setServices(const ExportServices &services);

    // The settings the controls describe.
    EncodeSettings makeJob() const;
    // Sets every control from a container key and settings.
    void applySettings(const QString &container, const EncodeSettings &settings);
    // The File field, trimmed, as typed.
    QString fileName() const;
    // 0 File, 1 Video, 2 Sound, 3 Watermark.
    void showTab(int index);
    // Chooses a preset or profile of the format tree, or a "vtool-" preset on
    // the Video tool page; false when it has none.
    bool selectPreset(const QString &key);
    // The records of the selected tree items, in selection order.
    QList<const ExportPreset *> selectedPresets() const;
    bool videoToolMode() const { return m_videoToolMode; }
    const QList<ExportPreset> &profiles() const { return m_profiles; }

    void saveAsProfile();
    void deleteProfile();
    void importProfiles();
    void exportProfiles();
    void exportNow();
    void addToRenderQueue();
    // Stops a running export and stays open; otherwise closes.
    void reject() override;

    // The controls, for tests and the keyboard.
    QLineEdit *fileBox() const { return m_file; }
    QComboBox *formatBox() const { return m_format; }
    QComboBox *videoCodecBox() const { return m_videoCodec; }
    QComboBox *profileBox() const { return m_profile; }
    QComboBox *sizeBox() const { return m_size; }
    QSpinBox *widthBox() const { return m_width; }
    QSpinBox *heightBox() const { return m_height; }
    QComboBox *reframeBox() const { return m_reframe; }
    QComboBox *rateBox() const { return m_rate; }
    QComboBox *rateModeBox() const { return m_rateMode; }
    QSpinBox *videoKbpsBox() const { return m_videoKbps; }
    QSpinBox *qualityBox() const { return m_quality; }
    QComboBox *encoderBox() const { return m_encoder; }
    QCheckBox *alphaBox() const { return m_alpha; }
    QComboBox *webPageBox() const { return m_webPage; }
    QComboBox *hdrBox() const { return m_hdr; }
    QSpinBox *nitsBox() const { return m_nits; }
    QComboBox *audioCodecBox() const { return m_audioCodec; }
    QComboBox *audioKbpsBox() const { return m_audioKbps; }
    QComboBox *channelsBox() const { return m_channels; }
    QComboBox *sampleRateBox() const { return m_sampleRate; }
    QComboBox *markKindBox() const { return m_markKind; }
    QTabWidget *tabs() const { return m_tabs; }
    QLabel *notesLabel() const { return m_notes; }
    QTreeWidget *formatTree() const { return m_tree; }
    QLabel *statusText() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *queueButton() const { return m_addToQueue; }
    QPushButton *exportButton() const { return m_exportNow; }
    QPushButton *deleteProfileButton() const { return m_deleteProfile; }
    QPushButton *filmButton() const { return m_filmMode; }
    QPushButton *videoToolButton() const { return m_toolMode; }
    QRadioButton *webmToolButton() const { return m_toolWebm; }
    QRadioButton *proresToolButton() const { return m_toolProres; }
    QLabel *toolFileLabel() const { return m_toolFile; }
    QLineEdit *watermarkTextBox() const { return m_markText; }
    Exporter *exporter() const { return m_exporter; }
    const QList<QPushButton *> &shapeButtons() const { return m_shapeButtons; }

signals:
    void queued(int count);
    void videoToolMade(const QString &file);

private:
    QWidget *buildFilmPage();
    QWidget *buildToolPage();
    QWidget *buildFileTab();
    QWidget *buildVideoTab();
    QWidget *buildSoundTab();
    QWidget *buildWatermarkTab();
    void connectControls();

    void formatChanged();
    void updateCodecControls(bool fromVideoCodec = false);
    void alphaToggled(bool on);
    void hdrChanged();
    void applyShape(const QSize &shape);
    void updateShapeButtons();
    QString outputPathFor(const QString &container, const QString &codec) const;
    void updateSummary();
    void chooseOutputFile();
    void chooseWatermarkPicture();
    void chooseSize(const QSize &size);
    QSize sizeInUse() const;

    void fillFormatTree(const QString &key);
    void presetSelectionChanged();
    void enterVideoToolMode(const QString &key);
    void showFilmMode();
    void exportProgress(qint64 done, qint64 total);
    void exportFinished(bool ok, const QString &message);
    void setToolFileLabel(const QString &path);
    QString lastPreset() const;
    qint64 steadyMillis() const;

    int ask(const QString &title, const QString &text, int buttons, int defaultButton);
    void tell(const QString &title, const QString &text);
    QString askSaveFile(const QString &caption, const QString &start, const QString &filter);
    QString askOpenFile(const QString &caption, const QString &filter);

    Project m_project;
    QString m_filmName;
    QSettings *m_store = nullptr;
    RenderQueue *m_queue = nullptr;
    Exporter *m_exporter = nullptr;
    std::shared_ptr<const EditorContext> m_context;
    ExportServices m_services;
    QList<ExportPreset> m_presets;
    QList<ExportPreset> m_profiles;
    int m_lengthLimit = 0;
    bool m_videoToolMode = false;
    bool m_updating = false;
    qint64 m_startedMs = 0; // when "Export now" was last pressed
    QMap<QString, QLineEdit *> m_metadataEdits;
    QList<QPushButton *> m_shapeButtons;

    QPushButton *m_filmMode = nullptr;
    QPushButton *m_toolMode = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_notes = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_addToQueue = nullptr;
    QPushButton *m_exportNow = nullptr;

    QTreeWidget *m_tree = nullptr;
    QPushButton *m_saveProfile = nullptr;
    QPushButton *m_deleteProfile = nullptr;
    QPushButton *m_importProfiles = nullptr;
    QPushButton *m_exportProfiles = nullptr;
    QTabWidget *m_tabs = nullptr;

    QLineEdit *m_file = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_background = nullptr;

    QComboBox *m_videoCodec = nullptr;
    QComboBox *m_profile = nullptr;
    QComboBox *m_size = nullptr;
    QSpinBox *m_width = nullptr;
    QLabel *m_times = nullptr;
    QSpinBox *m_height = nullptr;
    QComboBox *m_reframe = nullptr;
    QComboBox *m_rate = nullptr;
    QComboBox *m_rateMode = nullptr;
    QSpinBox *m_videoKbps = nullptr;
    QSpinBox *m_quality = nullptr;
    QComboBox *m_encoder = nullptr;
    QCheckBox *m_alpha = nullptr;
    QComboBox *m_webPage = nullptr;
    QComboBox *m_hdr = nullptr;
    QSpinBox *m_nits = nullptr;

    QComboBox *m_audioCodec = nullptr;
    QComboBox *m_audioKbps = nullptr;
    QComboBox *m_channels = nullptr;
    QComboBox *m_sampleRate = nullptr;

    QComboBox *m_markKind = nullptr;
    QLineEdit *m_markText = nullptr;
    QLineEdit *m_markImage = nullptr;
    QComboBox *m_markPlace = nullptr;
    QSpinBox *m_markOpacity = nullptr;
    QSpinBox *m_markSize = nullptr;

    QRadioButton *m_toolWebm = nullptr;
    QRadioButton *m_toolProres = nullptr;
    QLabel *m_toolFile = nullptr;
};

} // namespace editor
