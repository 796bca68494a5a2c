#pragma once

#include "studio/audio/meterballistics.h"

#include <QList>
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
    MeterBallistics m_sides[2];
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
