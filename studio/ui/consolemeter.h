#pragma once

#include "studio/audio/meterballistics.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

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

// The name label of a strip: bold red while the channel is on air.
class StripName : public QWidget
{
    Q_OBJECT
public:
    explicit StripName(const QString &name, QWidget *parent = nullptr);
    ~StripName() override;

    void setOnAir(bool on);
    bool onAir() const { return m_onAir; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_onAir = false;
};
