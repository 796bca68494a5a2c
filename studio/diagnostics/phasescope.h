#pragma once

#include <QWidget>

#include <utility>
#include <vector>

// The stereo point cloud (mono upright) with the correlation bar below it.
class PhaseScope : public QWidget
{
    Q_OBJECT
public:
    explicit PhaseScope(QWidget *parent = nullptr);
    ~PhaseScope() override;

    void setCorrelation(double correlation) { m_correlation = correlation; }
    void setPoints(std::vector<std::pair<double, double>> points) { m_points = std::move(points); }
    double correlation() const { return m_correlation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_correlation = 1.0;
    std::vector<std::pair<double, double>> m_points;
};
