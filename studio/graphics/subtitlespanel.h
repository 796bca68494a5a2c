#pragma once

#include <QJsonObject>
#include <QWidget>

// The on-air subtitles page of the titles window. Until the captions module
// fills it, it keeps the document's subtitles member as it was given.
class SubtitlesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitlesPanel(QWidget *parent = nullptr);
    void load(const QJsonObject &subtitles);
    QJsonObject toJson() const { return m_subtitles; }

signals:
    void changed();

private:
    QJsonObject m_subtitles;
};
