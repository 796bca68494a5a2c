#pragma once

#include "studio/audio/meterballistics.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;
class QToolButton;

// The gains of a desk's strips: the stored gain and mute of each channel,
// which the whole-dB faders show but never round.
class StripGains
{
public:
    static constexpr int kFaderMin = -60;
    static constexpr int kFaderMax = 12;
    static constexpr double kDefaultGainDb = -6;

    static int faderValue(double gainDb);
    static QString gainText(int faderValue);

    QPair<double, bool> channel(const QString &key) const { return m_levels.value(key, {kDefaultGainDb, false}); }
    void store(const QString &key, double gainDb, bool muted) { m_levels.insert(key, {gainDb, muted}); }

    // A strip's fader, its label and mute button: a fader move stores its
    // whole dB, a mute keeps the stored gain; either is reported through
    // `changed` unless `updating` is set (the desk showing a value itself).
    void wire(QObject *owner, const QString &key, QSlider *fader, QToolButton *mute, QLabel *label,
              const bool *updating, std::function<void(const QString &key, double gainDb, bool muted)> changed);

private:
    QHash<QString, QPair<double, bool>> m_levels;
};

// The stereo peak meter of every mixer and console strip.
class LevelMeter : public QWidget
{
    Q_OBJECT
public:
    explicit LevelMeter(QWidget *parent = nullptr);
    ~LevelMeter() override;

    // One tick's linear peaks; repaints only this widget.
    void setLevels(float left, float right);
    const MeterBallistics &side(int index) const { return m_sides[index == 0 ? 0 : 1]; }

    // The scale marks (dB, 0 first) drawn on a meter of that height.
    static QList<int> scaleMarks(int height);
    // Lit segments and the peak segment of one side at the present height.
    int litSegments(int side) const;
    int peakSegment(int side) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What a paint shows; a tick that changes none of it repaints nothing.
    struct Shown
    {
        int lit[2] = {-1, -1};
        int peak[2] = {-1, -1};
        bool clip[2] = {false, false};
        bool operator==(const Shown &) const = default;
    };
    Shown shown() const;
    void paintBackground();

    MeterBallistics m_sides[2];
    Shown m_shown;
    QPixmap m_background; // dim segments, lamps, letters and scale at this size
    QPixmap m_lit;        // every segment lit, copied over the background up to the level
};

// The name label of a strip: bold red while the channel is on air. A name a
// little too long for the strip is drawn smaller; a longer one is elided in
// the middle, the whole name being the tool tip.
class StripName : public QWidget
{
    Q_OBJECT
    // What is drawn, in which face, and the width it has (for the checks of cut texts).
    Q_PROPERTY(QString shownText READ shownText)
    Q_PROPERTY(QFont shownFont READ shownFont)
    Q_PROPERTY(int shownRoom READ shownRoom)
public:
    // The name drawn, and the whole name its tip tells.
    explicit StripName(const QString &name, const QString &tip = QString(), QWidget *parent = nullptr);
    ~StripName() override;

    void setOnAir(bool on);
    bool onAir() const { return m_onAir; }
    QString text() const { return m_text; }

    QFont shownFont() const;
    QString shownText() const;
    int shownRoom() const;
    // The least width that draws the name whole, in the smallest face and bold as on air.
    static int wholeWidth(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_onAir = false;
};
