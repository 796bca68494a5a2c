#pragma once

#include "editor/audio/vst3host.h"
#include "editor/model/project.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDial;
class QFrame;
class QHBoxLayout;
class QScrollArea;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace editor {

class ConsoleKnob;
class EqCurve;
class FaderScale;
class PanPad;

// The audio mixer: a strip for every audio track and sound bus of the open
// sequence and a framed master strip. It never changes the project in place:
// every control emits a changed copy with an undo text and a merge key, and
// the owner hands the committed project back through setProject.
class MixerPanel : public QWidget
{
    Q_OBJECT
    // The least width its dock gives it: its keys, a whole strip and the
    // master stand whole, so a narrower dock would scroll them out of sight.
    Q_PROPERTY(int leastWidth READ leastWidth)
public:
    // One strip: the ids it shows (both 0 for the master) and its widgets,
    // owned by its frame.
    struct Strip
    {
        int trackId = 0;
        int busId = 0;
        QFrame *frame = nullptr;
        QLabel *nameLabel = nullptr;
        QToolButton *fxButton = nullptr;
        QToolButton *vstButton = nullptr;
        QDial *panDial = nullptr;
        QSlider *fader = nullptr;
        QLabel *levelLabel = nullptr;
        QToolButton *muteButton = nullptr;
        QToolButton *soloButton = nullptr;
        QComboBox *outputBox = nullptr;
        QCheckBox *dialogueBox = nullptr;
        QSpinBox *duckSpin = nullptr;
        QWidget *console = nullptr;
        QBoxLayout *buttonColumn = nullptr;
        QBoxLayout *speechColumn = nullptr;
        QLabel *duckLabel = nullptr;
        ConsoleKnob *trimKnob = nullptr, *highKnob = nullptr, *midKnob = nullptr, *lowKnob = nullptr;
        ConsoleKnob *gateKnob = nullptr, *compKnob = nullptr, *driveKnob = nullptr, *roomKnob = nullptr;
        ConsoleKnob *echoKnob = nullptr;
        QToolButton *lowCutButton = nullptr;
        QToolButton *limiterButton = nullptr;
        PanPad *panPad = nullptr;
        EqCurve *eqCurve = nullptr;
        FaderScale *scale = nullptr;
    };

    explicit MixerPanel(QWidget *parent = nullptr, bool wide = false);

    using StripFunction = std::function<void(int track, int bus)>;
    using PageFunction = std::function<void()>;
    // Where plug-ins are looked for besides the standard folders, and how a
    // folder the user picks is kept; the owner sets both.
    std::function<QStringList()> extraFolders;
    std::function<void(const QString &)> addFolder;
    // A click on a wide strip's name and every FX button; empty unless set.
    StripFunction stripClicked;
    // Behind the "Mixer page" button, shown only while this is set.
    PageFunction openPage;

    void setProject(const Project &project);
    void setConsoleLook(bool on);
    bool consoleLook() const { return m_consoleLook; }
    bool isConsole() const { return consoleLook(); }
    // Remembers the chosen strip (track, or bus, both 0 for the master) and frames it.
    void highlightStrip(int track, int bus);
    // Writes the project's values into every strip without making edits.
    void refresh();
    // One edit "Mixer effects" replacing the strip's settings and sound look.
    void setStripFx(int track, int bus, const AudioFxSettings &fx, const QString &look);
    // The strip's settings, sound look and name; false for a missing strip.
    bool stripSettings(int track, int bus, AudioFxSettings *fx, QString *look, QString *name) const;
    static QString stripCode(int track, int bus);
    // The console's pan pad and knobs of a strip ("trim", "high", "mid",
    // "low", "gate", "comp", "drive", "room", "echo"); null when missing.
    PanPad *panPadOf(int track, int bus) const;
    PanPad *panPad(int track, int bus) const { return panPadOf(track, bus); }
    ConsoleKnob *consoleKnob(int track, int bus, const QString &key) const;

    const QList<Strip> &strips() const { return m_strips; }
    // The effects dialog while it is open (FX without a stripClicked hook).
    QDialog *fxDialog() const { return m_fxDialog; }
    const Project &project() const { return m_project; }
    bool wide() const { return m_wide; }
    int leastWidth() const { return minimumSizeHint().width(); }
    int highlightedTrack() const { return m_selectedTrack; }
    int highlightedBus() const { return m_selectedBus; }

    // Forwarding names of the panel's first form.
    void setPageMode(bool on) { m_pageMode = on; }
    bool pageMode() const { return m_pageMode; }
    void setPageFunctions(StripFunction strip, PageFunction page);
    const StripFunction &stripFunction() const { return stripClicked; }
    const PageFunction &pageFunction() const { return openPage; }

    // The program's live loudness, shown in the loudness column.
    void showLoudness(double momentary, double shortTerm, double integrated, double truePeak);
    const QList<double> &liveLoudness() const { return m_loudness; }
    // The whole film's measurement: "Film: %1 LUFS, true peak %2 dBTP", or
    // "The film is silent." at or below -70.
    void showFilmLoudness(double integrated, double truePeak);
    const QString &filmLoudnessText() const { return m_filmLoudness; }
    // "Bus +": one edit "Add bus" with a new bus "Bus %1" after the others.
    void addBus();
    // The loudness column's target (LUFS) and its readouts M, S, I, TP.
    double target() const;
    QList<QLabel *> readouts() const
    {
        return {m_momentaryLabel, m_shortTermLabel, m_integratedLabel, m_truePeakLabel};
    }
    // "—" at or below -70, else one decimal.
    static QString loudnessText(double lufs);
    // The rename and remove edits of a bus strip's menu.
    void renameBus(int bus, const QString &name);
    void removeBus(int bus);

    // The strip's plug-in slots (empty for a missing track or bus).
    QList<PluginSlot> pluginSlots(int track, int bus) const;
    // The VST menu of a strip: each slot with Open, On, Move up and Remove,
    // then Add, Look again and Add a folder.
    void fillPluginMenu(QMenu *menu, int track, int bus);
    // The installed effects, scanned once per panel and again when asked.
    const QList<Vst3Info> &findPlugins(bool again);
    // The window of slot i: raised when open, else loaded with its values.
    QWidget *openPlugin(int track, int bus, int index);
    // The window of a slot key ("%1/%2/%3"), while it is open.
    QWidget *pluginWindowOf(const QString &slotKey) const { return m_pluginWindows.value(slotKey); }
    // One edit of the strip's slot list; nothing is emitted when it did not change.
    void editSlots(int track, int bus, const std::function<void(QList<PluginSlot> &)> &change, const QString &what,
                   const QString &mergeKey);

    // The window of the master strip's first plug-in, made on first use,
    // shown and raised; none when the master has no plug-in. Titled
    // "<plug-in> · <strip>" like every plug-in window.
    QWidget *openMasterPlugin();
    QWidget *pluginWindow() const { return m_pluginWindow; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    // The film's loudness measured, and with normalise the master set to the target.
    void measureRequested(bool normalise, double targetLufs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What an edit changes: the strip's common fields, and a track's own.
    struct Target
    {
        double *volume;
        int32_t *pan;
        bool *muted;
        AudioFxSettings *fx;
        QString *look;
        QList<PluginSlot> *plugins;
        Track *track; // null for a bus or the master
    };
    Strip makeStrip(Strip strip);
    QWidget *makeConsole(Strip &strip);
    void busMenu(const Strip &strip, const QPoint &at);
    QLabel *addReadout(QBoxLayout *column, const QString &letter, const QString &tip);
    void rebuildStrips();
    void editStrip(int track, int bus, const std::function<void(Target &)> &change, const QString &what,
                   const QString &mergeKey);
    void openFx(const Strip &strip);
    void applyStripWidth(const Strip &strip);
    void fitStripRowHeight();

    bool m_wide = false;
    bool m_consoleLook = false;
    bool m_pageMode = false;
    bool m_updating = false;
    int m_selectedTrack = -1;
    int m_selectedBus = -1;
    Project m_project;
    QString m_layoutKey;
    QPushButton *m_pageButton = nullptr;
    QList<Strip> m_strips;
    QHBoxLayout *m_stripRow = nullptr;
    QScrollArea *m_stripScroll = nullptr;
    QHBoxLayout *m_masterRow = nullptr;
    QList<double> m_loudness;
    QString m_filmLoudness;
    QLabel *m_momentaryLabel = nullptr;
    QLabel *m_shortTermLabel = nullptr;
    QLabel *m_integratedLabel = nullptr;
    QLabel *m_truePeakLabel = nullptr;
    QLabel *m_filmLabel = nullptr;
    QComboBox *m_targetBox = nullptr;
    QPointer<QWidget> m_pluginWindow;
    QPointer<QDialog> m_fxDialog;
    QList<Vst3Info> m_foundPlugins;
    bool m_scanned = false;
    QMap<QString, QPointer<QWidget>> m_pluginWindows;
};

} // namespace editor
