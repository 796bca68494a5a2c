/*
 * Declares the dialog in which the operator sets up a broadcast and asks for it to start or end.
 * Settings come in through setSettings(), are held in members here and go back out through
 * settings(). Per-destination data sits in parallel arrays that share one slot index. Requests
 * leave as signals, while the set...State() methods bring the progress of the broadcast back in.
 */
#pragma once

#include "studio/engine/livedestination.h"

#include <QDialog>

#include <array>
#include <functional>

// Only pointers to these widgets are held, so forward declarations are enough here. Code that
// calls into a widget must include its own header.
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

// The "Live" window: up to 8 destinations of the broadcast, their servers,
// keys, qualities and framing, saved sets, the clock on air and the states
// of the broadcast. It edits working copies and reports every change with
// edited(); the owner reads them back with settings() and does the work.
class LiveWindow : public QDialog
{
    Q_OBJECT
public:
    // Sizes every per-slot array below, so they all follow the settings type when its number of
    // destinations changes.
    static constexpr int kSlots = BroadcastSettings::kDestinations;

    explicit LiveWindow(QWidget *parent = nullptr);
    ~LiveWindow() override;

    void setSettings(const BroadcastSettings &settings);
    void settings(BroadcastSettings &settings) const;
    void selectDestination(int index);
    void setDestinationEnabled(int index, bool on);
    void setDestinationState(int index, int state, const QString &detail);
    void setAirState(int state);
    void refreshStatus(const QString &text);
    void saveSet(const QString &name);
    void applySet(const QString &name);

    // Empty until someone assigns it, and calling an empty std::function throws, so test it before
    // use.
    std::function<QList<QPair<qint64, QString>>()> sceneList;

    // For the owner and tests.
    int airState() const { return m_airState; }
    int selected() const { return m_selected; }
    // The index is not checked and must be 0 to kSlots - 1. The result refers to the window's own
    // copy, so it shows later edits and must not outlive the window.
    const LiveDestination &destination(int index) const { return m_destinations[size_t(index)]; }
    QString summaryText() const;
    QString tileStatus(int index) const;
    QString tileFormat(int index) const;
    // What a switched-on destination lacks to go live, as going live tells it; empty when ready or off.
    QString destinationProblem(int index) const;

signals:
    void edited();
    void destinationToggled(int index, bool on);
    void goLiveRequested();
    void endLiveRequested();

protected:
    // Qt calls this only for objects on which this window was installed as a filter. Returning
    // true stops the event from reaching the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Plain pointers to the widgets of one slot. Destroying a Tile deletes none of them.
    struct Tile
    {
        QFrame *frame = nullptr;
        QLabel *number = nullptr;
        QLabel *platform = nullptr;
        QLabel *format = nullptr;
        QLabel *status = nullptr;
        QPushButton *toggle = nullptr;
    };

    QSlider *makeFramingSlider(int min, int max, const QString &tooltip);
    void refreshTile(int index);
    void refreshTiles();
    void refreshSummary();
    void loadEditor();
    void refreshWarning();
    void platformChanged();
    void storeEditor();
    void editCustomQuality();
    void resetFraming();
    void refreshSavedSets();
    void askSaveSet();
    void askDeleteSet();
    void clockChanged();
    void fillQualityCustomItem(bool matched);

    StreamQuality m_broadcast{1080, false, 30, 6000, 160};
    // This array, m_senderStates, m_failures and m_tiles use the same index for the same
    // destination, so a change of order must touch them together.
    std::array<LiveDestination, kSlots> m_destinations{};
    std::array<int, kSlots> m_senderStates{};
    std::array<QString, kSlots> m_failures;
    int m_airState = 0;
    int m_selected = 0;
    bool m_loading = false;
    int m_shownPlatform = 0;
    StreamQuality m_custom;
    QList<DestinationSet> m_sets;
    std::array<Tile, kSlots> m_tiles;

    QLabel *m_editorTitle = nullptr;
    QWidget *m_form = nullptr;
    QLabel *m_warning = nullptr;
    QComboBox *m_platform = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_key = nullptr;
    QCheckBox *m_showKeys = nullptr;
    QLineEdit *m_backup = nullptr;
    QComboBox *m_quality = nullptr;
    QCheckBox *m_surround = nullptr;
    QSlider *m_lookX = nullptr;
    QSlider *m_lookZoom = nullptr;
    QSlider *m_lookY = nullptr;
    QCheckBox *m_clean = nullptr;
    QComboBox *m_graphics = nullptr;
    QComboBox *m_encoder = nullptr;
    QCheckBox *m_reconnect = nullptr;
    QComboBox *m_savedSets = nullptr;
    QPushButton *m_deleteSet = nullptr;
    QLabel *m_health = nullptr;
    QCheckBox *m_clockOn = nullptr;
    QComboBox *m_clockCorner = nullptr;
    QCheckBox *m_clockSeconds = nullptr;
    QCheckBox *m_clockDate = nullptr;
    QSpinBox *m_clockSize = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_goLive = nullptr;
};
