#pragma once

#include "studio/model/scene.h"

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

    // The on-air switch (not stored), the next subtitle and an empty picture until it.
    void setOnAir(bool on);
    bool isOnAir() const { return m_onAir; }
    void next();
    void clear();
    int current() const { return m_subtitles.value(QStringLiteral("current")).toInt(-1); }
    bool cleared() const { return m_cleared; }
    // The line on air: the document's "lines" at "current"; empty while cleared or past the end.
    QString currentText() const;
    // The overlay layer (kind 16) over the whole picture, its look key ("look") in the path; shown while on air.
    Source overlaySource() const;
    static constexpr qint64 kOverlayId = 0x7fff0016; // a drawn layer (not a preview): it shows the published line

signals:
    void changed();

private:
    QJsonObject m_subtitles;
    bool m_onAir = false;
    bool m_cleared = false;
};
