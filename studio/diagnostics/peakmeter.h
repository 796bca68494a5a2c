#pragma once

#include <QWidget>

#include <functional>

class QTimer;

// The programme's peak level from -60 to 0 dBFS with a two-second hold mark;
// the bar falls 1.2 dB every 50 ms tick while the meter is visible.
class PeakMeter : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kFloorDb = -100;
    static constexpr double kFallDb = 1.2;
    static constexpr qint64 kHoldMs = 2000;

    explicit PeakMeter(QWidget *parent = nullptr);

    // The steady clock of the hold mark.
    void setNow(std::function<qint64()> now) { m_now = std::move(now); }
    void start();
    void addLevel(double db);
    // One decay step, as the 50 ms timer runs it.
    void decay();

    double current() const { return m_current; }
    double shown() const { return m_shown; }
    double hold() const { return m_hold; }
    QString readout() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 now() const;

    double m_current = kFloorDb;
    double m_shown = kFloorDb;
    double m_hold = kFloorDb;
    qint64 m_holdTimeMs = 0;
    QTimer *m_timer = nullptr;
    std::function<qint64()> m_now;
};
