#pragma once

// Small helpers the main window's scene files share.
#include "studio/model/scene.h"

#include <QList>
#include <QPair>
#include <QStringList>


namespace mainwindow {

constexpr int kTbarMax = 1000;
constexpr double kFaderMinDb = -60;
constexpr double kFaderMaxDb = 12;
constexpr double kDefaultGainDb = -6; // a channel without a stored state

// The mixer's channels as the remote and the control commands see them: the
// master, then the mixer's other channels in its order, without the headphones.
QStringList mixerChannelKeys(const QList<QPair<QString, QString>> &mixerList);
// The channel of mixerChannelKeys named by its key or by its public id (a
// camera's address without its secrets); empty when none is.
QString mixerChannelNamed(const QList<QPair<QString, QString>> &mixerList, const QString &named);

constexpr int kSceneIdRole = Qt::UserRole + 42;
constexpr int kOnAirRole = Qt::UserRole + 40;
constexpr double kWide = 16.0 / 9.0;

inline const Scene *findScene(const QList<Scene> &scenes, qint64 id)
{
    if (id == 0)
        return nullptr;
    for (const Scene &s : scenes)
        if (s.id == id)
            return &s;
    return nullptr;
}

inline bool isKind(const Source &s, SourceKind kind)
{
    return s.kind == int(kind);
}

} // namespace mainwindow
