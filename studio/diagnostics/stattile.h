#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// A figure of the studio: a title, a big value, a small detail, a warning
// frame and a sparkline of the last 600 samples (ten minutes at one a second).
class StatTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHistory = 600;

    StatTile(const QString &title, const QColor &color, double scale, QWidget *parent = nullptr);
    ~StatTile() override;

    // One call per second: the shown texts and one sample of the sparkline.
    void setValue(const QString &value, const QString &detail, double sample, bool warning);

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QString detail() const { return m_detail; }
    bool warning() const { return m_warning; }
    const QList<double> &history() const { return m_history; }
    // The sparkline's points in widget coordinates; empty when none is drawn.
    QList<QPointF> sparkline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF graphArea() const;

    QString m_title;
    QColor m_color;
    double m_scale = 1;
    QString m_value;
    QString m_detail;
    bool m_warning = false;
    QList<double> m_history;
};
