#pragma once

#include "studio/captions/subtitletext.h"
#include "studio/model/scene.h"
#include "studio/model/subtitlelook.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;

// The on-air subtitles page of the titles window: subtitles from a file or
// pasted text, stepped by hand, following a video source or a clock, a line
// typed on the spot, their look and the on-air switch. It does not draw: it
// keeps the record the studio draws over every scene.
class SubtitlesPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { ByHand, FollowVideo, Clock };
    using VideoList = std::function<QList<QPair<QString, QString>>()>; // (label, capture id)
    using VideoPosition = std::function<qint64(const QString &id)>;    // ms, or -1

    static constexpr qint64 kOverlayId = -5;
    static constexpr int kTickMs = 80;

    explicit SubtitlesPanel(QWidget *parent = nullptr);
    ~SubtitlesPanel() override;

    // The record drawn over every scene: text on air, look key in the path.
    const Source &source() const { return m_source; }
    Source overlaySource() const { return m_source; }
    QString currentText() const { return m_source.text; }
    bool onAir() const { return m_onAir; }
    bool isOnAir() const { return m_onAir; }

    void setOnAir(bool on);
    void next();
    void previous();
    void clear();

    // The state document, kept in the titles' settings.
    void load(const QJsonObject &state);
    QJsonObject toJson() const;

    void setVideoProviders(VideoList videoList, VideoPosition videoPosition);
    void loadText(const QString &text, const QString &name);
    void setText(const QString &text, const QString &name) { loadText(text, name); }
    // The file and paste paths of the "Open file..." and "Paste text..." keys.
    void openFile();
    // Steps 2-4 of opening: false with the status line's words when the file cannot be read.
    bool openPath(const QString &path);
    void pasteText();

    // For the scripted commands.
    void loadTestText(const QString &text) { loadText(text, QStringLiteral("test.srt")); }
    void setModeAndVideo(int mode, const QString &id);
    void setFollow(int mode, const QString &id) { setModeAndVideo(mode, id); }
    void setDesign(int index);
    void startClock();
    void start() { startClock(); }

    // Read by owners and tests.
    const QList<SubtitleCue> &cues() const { return m_cues; }
    int current() const { return m_current; }
    bool cleared() const { return m_cleared; }
    QString typed() const { return m_typed; }
    bool started() const { return m_clockRunning; }
    Mode mode() const;
    int shift() const;
    SubtitleLook look() const { return m_look; }
    QString videoSource() const { return m_videoSource; }
    qint64 position() const;
    QString statusText() const;
    QString fileName() const { return m_fileName; }
    QString text() const { return m_text; }
    // The operator's typed line, as Enter in it takes it.
    void typeLine(const QString &line);
    // A row of the list activated (double click or Enter).
    void activateRow(int row);
    // The clock's Start/Stop and "From the beginning" keys.
    void toggleClock();
    void fromTheBeginning();
    void tick();
    void refreshPreview();

signals:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select(int index);
    void updateOnAir();
    void fillList();
    void applyMode();
    void refreshVideoList();
    void lookEdited();
    void refreshOnAirButton();
    void restartClockAt(qint64 base);
    void setClockRunning(bool on);

    Source m_source;
    bool m_onAir = false;
    bool m_updating = false;
    QList<SubtitleCue> m_cues;
    QString m_text;
    bool m_cut = false; // the text brought more than the panel holds
    QString m_fileName;
    int m_current = -1;
    bool m_cleared = false;
    QString m_typed;
    SubtitleLook m_look;
    QElapsedTimer m_clock;
    bool m_clockRunning = false;
    qint64 m_clockBase = 0;
    VideoList m_videoList;
    VideoPosition m_videoPosition;
    QString m_videoSource;

    QLabel *m_status = nullptr;
    QListWidget *m_list = nullptr;
    QLineEdit *m_typedLine = nullptr;
    QPushButton *m_onAirButton = nullptr;
    QComboBox *m_modeBox = nullptr;
    QComboBox *m_videoBox = nullptr;
    QPushButton *m_startButton = nullptr;
    QLabel *m_clockLabel = nullptr;
    QSpinBox *m_shiftBox = nullptr;
    QComboBox *m_designBox = nullptr;
    QDoubleSpinBox *m_sizeBox = nullptr;
    QComboBox *m_placeBox = nullptr;
    QDoubleSpinBox *m_edgeBox = nullptr;
    QPushButton *m_colorButton = nullptr;
    QLabel *m_preview = nullptr;
    QTimer *m_timer = nullptr;
};
