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
    // Subtitles text and the file name shown for it; kept in the document
    // ("text", "file") until the captions module parses it.
    void setText(const QString &text, const QString &fileName);
    // The followed video source (its capture id), then the mode: 0 by hand,
    // 1 following the source, 2 timed from start().
    void setFollow(int mode, const QString &captureId);
    // The clock of the timed mode starts now.
    void start();
    bool started() const { return m_started; }
    // The design of the "Design" list; a number outside it changes nothing.
    static constexpr int kDesignCount = 5;
    void setDesign(int design);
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
    bool m_started = false;
};
