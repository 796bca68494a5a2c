#pragma once

#include "studio/model/scene.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class Database;

// The built-in groups of ready-made scenes (news, talk show, sports, event,
// webinar) as a table, and what writes them into the studio database.
namespace scenetemplates {

enum class Role { Background, Text, Camera, Screen, Clock };

// One source of a template scene; the role decides which fields count.
struct Layer
{
    Role role = Role::Background;
    const char *text = nullptr; // a text's words or a camera's name
    QRectF rect{0, 0, 1, 1};
    double fontPct = 8;
    QColor color; // invalid: the template's background (Background) or white (Text)
};

struct SceneSpec
{
    const char *name = nullptr;
    QList<Layer> layers; // back to front
};

// What the templates' cameras and screens show.
struct Devices
{
    QString cameraId;
    QString screenId;
};

// The template's scenes: 0 news, 1 talk show, 2 sports, 3 event, any other webinar.
const QList<SceneSpec> &scenes(int number);
// The background colour by the number clamped to 0..4.
QColor background(int number);
// A template layer as a source, its words translated in the main window's context.
Source source(const Layer &layer, int number, const Devices &devices);
// Writes the template's scenes and their sources; the id of the first scene.
// A scene the database cannot make stops the template: 0 when none was
// made, and why names the scene.
qint64 add(Database &database, int number, const Devices &devices, QString *why);

} // namespace scenetemplates
