#pragma once

// The controls of the web remote's "more" tab, as the page draws them: a
// part is a titled list of controls for one section of the studio.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A key's light colour on the page.
enum class RemoteKeyColour { Red, Green, Brass };

// One part: its section id (sent back as "section"), the station role that
// owns it ("graphics", "sound", "replay" or "director"), its title and controls.
QJsonObject remotePart(const QString &id, const QString &owner, const QString &title, const QJsonArray &items);
QJsonObject remoteKey(const QString &id, const QString &label, bool lit, RemoteKeyColour colour);
QJsonObject remoteSelect(const QString &id, const QString &label, const QStringList &options, int value);
QJsonObject remoteSlider(const QString &id, const QString &label, int min, int max, int value, const QString &unit);
QJsonObject remoteText(const QString &id, const QString &label, const QString &value);
QJsonObject remoteHeading(const QString &label);
