#pragma once

#include <QJsonObject>
#include <QWidget>

// Name titles, QR titles and subtitles on air.
class TitlesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TitlesWindow(QWidget *parent = nullptr);
    // Takes the stored titles ("titles/main"); changes are reported later.
    void load(const QJsonObject &titles);
    QJsonObject titles() const { return m_titles; }

private:
    QJsonObject m_titles;
};
