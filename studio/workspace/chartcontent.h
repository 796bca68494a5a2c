#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QHash>
#include <QMap>
#include <QTimer>

class QComboBox;
class QMenu;
class QToolButton;

// Up to eight of the studio's named readings, sampled once a second, as lines
// over the last minutes or as bars of their current values.
class ChartContent : public WorkspaceContent
{
    Q_OBJECT
public:
    ChartContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);

    QJsonObject settings() const override;
    void setActive(bool active) override;
    QString title() const override;

    struct Sample
    {
        qint64 ms = 0;
        double value = 0;
    };
    // One sampling step at that time (milliseconds since the epoch).
    void sampleAt(qint64 nowMs);
    void fillValuesMenu(QMenu *menu);
    QStringList series() const { return m_series; }
    QList<Sample> history(const QString &name) const { return m_history.value(name); }
    // The lines' value scale over the window ending now: its bottom value and span.
    QPair<double, double> lineScale(qint64 nowMs) const;
    // The five grid labels from the bottom for that scale.
    static QStringList gridLabels(double bottom, double span);
    QWidget *canvas() const { return m_canvas; }

private:
    class Canvas;
    void sample();
    void paintCanvas(QPainter &p, const QRect &area) const;
    void paintBars(QPainter &p, const QRect &area, const QRect &plot) const;
    void paintLines(QPainter &p, const QRect &plot) const;
    void toggleSeries(const QString &name, bool on);

    WorkspaceStudio *m_studio = nullptr;
    QStringList m_series;
    QToolButton *m_valuesButton = nullptr;
    QComboBox *m_modeList = nullptr;
    QComboBox *m_minutesList = nullptr;
    QWidget *m_canvas = nullptr;
    QTimer m_tick;
    QMap<QString, double> m_current;
    QHash<QString, QList<Sample>> m_history;
};

WorkspaceContent *makeChartContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
