#pragma once

#include <QString>
#include <QWidget>

struct ResourceUsage;

// A gauge of the header: its title, a value with a detail after it, and a
// bar of segments that turns red above kRedAbove.
class ResourceGauge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSegments = 23;
    static constexpr double kRedAbove = 0.85;
    static constexpr int kHeight = 26;

    explicit ResourceGauge(const QString &title, QWidget *parent = nullptr);
    ~ResourceGauge() override;

    // A negative fraction: not measured (an empty bar).
    void setValues(double fraction, const QString &value, const QString &detail);
    QString value() const { return m_value; }
    QString detail() const { return m_detail; }
    double fraction() const { return m_fraction; }
    // How many segments are lit and whether they are red.
    int litSegments() const;
    bool red() const { return m_fraction > kRedAbove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_value = QStringLiteral("-");
    QString m_detail;
    double m_fraction = -1;
};

// What the three gauges of the header show for one sample.
struct GaugeReading
{
    double fraction = -1;
    QString value;
    QString detail;
};
// "%1%" rounded, or "-" when not measured.
QString percentText(double percent);
// "/%1" of the percentage, or empty when not measured.
QString percentDetail(double percent);
// "%1 MB" below 1024 MB, "%1 GB" with one decimal from there, "-" when not measured.
QString memoryText(double mb);
// The studio's share of the whole computer (the studio's own processor
// figure is of one core, so it is shared out over the cores).
GaugeReading cpuReading(const ResourceUsage &u, int cores);
GaugeReading gpuReading(const ResourceUsage &u);
GaugeReading memoryReading(const ResourceUsage &u);
