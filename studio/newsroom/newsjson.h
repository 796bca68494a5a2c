#pragma once

#include "studio/newsroom/newsrecords.h"

#include <QJsonArray>
#include <QJsonObject>

// The stored JSON form of the newsroom records. Times and 64-bit numbers are
// strings of digits; readers fall back to each field's default for a member
// of another form, and give rundowns, stories and people without an id a new one.
namespace News {

QJsonObject toJson(const Story &story);
QJsonObject toJson(const Rundown &rundown);
QJsonObject toJson(const Person &person);
QJsonObject toJson(const Headline &headline);
QJsonObject toJson(const Graphic &graphic);
QJsonObject toJson(const Clip &clip);
QJsonArray toJson(const QList<Rundown> &rundowns);

Story storyFromJson(const QJsonObject &o);
Rundown rundownFromJson(const QJsonObject &o);
Person personFromJson(const QJsonObject &o);
Headline headlineFromJson(const QJsonObject &o);
Graphic graphicFromJson(const QJsonObject &o);
Clip clipFromJson(const QJsonObject &o);

} // namespace News
