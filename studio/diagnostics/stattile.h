#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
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
    // Where the title, the value and the detail are drawn, one line each,
    // the texts made smaller (the title and detail then cut short) to fit.
    struct TextPlaces
    {
        QRectF title;
        QRectF value;
        QRectF detail;
    };
    TextPlaces textPlaces() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line
    {
        QRectF room;
        QFont font;
        QString text;
    };
    struct Lines
    {
        Line title;
        Line value;
        Line detail;
    };
    Lines lines() const;
    QRectF graphArea() const;

    QString m_title;
    QColor m_color;
    double m_scale = 1;
    QString m_value;
    QString m_detail;
    bool m_warning = false;
    QList<double> m_history;
};
