#pragma once

#include "studio/graphics/studio3d/slides.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Looks of later modules that the sources form only carries. Each keeps what
// it read, unknown keys included, and writes it back byte for byte, so a
// layer saved by a newer studio survives an edit here.

// A weather board, carried as JSON in a weather layer's path.
class WeatherBoard
{
public:
    // An unreadable text gives an invalid board (`*ok` false).
    static WeatherBoard fromJson(const QString &text, bool *ok = nullptr);
    // The board with its defaults and three sample cities.
    static WeatherBoard makeDefault();
    QString toJson() const { return m_text; }
    QJsonObject object() const { return m_object; }
    bool isValid() const { return !m_object.isEmpty(); }

private:
    QJsonObject m_object;
    QString m_text;
};

// A subtitle look key with its design, size and colour replaced; the place
// and the edge distance stay as the old key reads.
QString subtitleLookKey(const QString &oldKey, int style, double sizePct, const QString &colorName);
int subtitleLookStyle(const QString &key);
