#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class CaptionHub;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

// The operator's window onto the caption hub: the Live tab runs captions
// during a broadcast; Languages, Speech and translation, and Audio languages
// edit the hub's settings. It keeps no caption data: every control writes
// into the hub at once and every display is rebuilt from it.
class CaptionsWindow : public QDialog
{
    Q_OBJECT
public:
    using Channels = std::function<QList<QPair<QString, QString>>()>; // (audio input id, name)

    // The mixer channels whose speakers can be named; the owner assigns it.
    Channels channels;
    Channels &channelList() { return channels; }

    CaptionsWindow(CaptionHub *hub, QWidget *parent = nullptr);
    ~CaptionsWindow() override;

    CaptionHub *hub() const { return m_hub; }
    // 0 Live, 1 Languages, 2 Speech and translation, 3 Audio languages.
    void showTab(int index);

    // The Live tab's actions, as its controls call them (tests call them too).
    void sendTypedLine();
    void addLanguage(const QString &typed);
    void removeCurrentLanguage();
    // Stores the text fields, which are stored when they are left, as they
    // are now: a field still being typed in when the studio stops.
    void saveFields();

    // The file dialogs' answers; tests replace them. Empty: cancelled.
    std::function<QString(const QString &title, const QString &filter)> chooseImport;
    std::function<QString(const QString &title, const QString &proposed, const QString &filter)> chooseSave;
    // The text asked by "Add a language…"; empty or cancelled: nothing.
    std::function<QString()> askLanguage;
    // Shows an error text in a warning box; tests replace it.
    std::function<void(const QString &text)> warn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildLiveTab();
    QWidget *buildLanguagesTab();
    QWidget *buildSpeechTab();
    QWidget *buildAudioLanguagesTab();
    QLabel *hintLabel(const QString &text);
    void refreshLanguages();
    void refreshLines();
    void refreshStatus();
    void refreshKeys();
    void refreshSpeakers();
    void applyStyle();
    void saveServices();
    void languageCellChanged(int row, int column);
    void speakerCellChanged(int row, int column);
    void importFile();
    void saveTranscriptFile();

    CaptionHub *m_hub = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_typed = nullptr;
    QComboBox *m_typedLanguage = nullptr;
    QComboBox *m_air = nullptr;
    QComboBox *m_air2 = nullptr;
    QComboBox *m_look = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QCheckBox *m_top = nullptr;
    QSpinBox *m_hold = nullptr;
    QPushButton *m_startStop = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_onAir = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_removeFile = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_forward = nullptr;
    QPushButton *m_removeLanguage = nullptr;
    QComboBox *m_importLanguage = nullptr;
    QListWidget *m_lines = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_languages = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_key = nullptr;
    QSpinBox *m_chunk = nullptr;
    QCheckBox *m_identify = nullptr;
    QTableWidget *m_speakers = nullptr;
    QLineEdit *m_claudeKey = nullptr;
    QLineEdit *m_youTube = nullptr;
    QComboBox *m_youTubeLanguage = nullptr;
    QCheckBox *m_youTubeOn = nullptr;
    QLineEdit *m_busA = nullptr;
    QLineEdit *m_busB = nullptr;
    QCheckBox *m_record = nullptr;
    QComboBox *m_transcriptLanguage = nullptr;
    bool m_refreshing = false;
};
