#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector3D>

// The set-up of one 3D studio view, kept as JSON text in its source: where the
// set is seen from, who stands where, what the screens show and how parts look.
namespace Studio3D {

// Slow camera motion of a view; stored in the text by these numbers.
enum class Motion : qint32 { Still = 0, PushPull = 1, Orbit = 2, Jib = 3, Rails = 4 };

struct PartLook
{
    bool shown = true;
    double bright = 1.0;
    double hue = 0.0;
    double sat = 1.0;

    bool isDefault() const { return shown && bright == 1.0 && hue == 0.0 && sat == 1.0; }
};

struct Panel
{
    bool shown = true;
    qint64 scene = 0;
    QVector3D at;
    double width = 1.6; // height is width x 9/16
    double turn = 0.0;
};

struct SetupCamera
{
    QString name;
    QVector3D position;
    QVector3D target;
    double lens = 35.0;
    qint64 scene = 0;
    QStringList devices; // per person; empty means as in the studio scene
};

struct Setup
{
    QString camera;
    QHash<QString, qint64> screens;
    QList<double> sizes;
    QList<double> lifts;
    QList<double> turns; // NaN: automatic
    QList<int> hiddenPeople;
    QHash<QString, PartLook> parts;
    bool free = false;
    QVector3D position;
    QVector3D target;
    double lens = 35.0;
    QVector3D moveFrom;
    QVector3D moveFromTarget;
    qint64 moveStart = 0; // wall-clock ms since the epoch
    int moveMs = 0;
    QList<Panel> panels;
    QList<SetupCamera> cams;
    bool camsMade = false;
    QList<qint64> peopleScenes; // -1 nobody, 0 automatic, >0 a scene id
    qint32 desk = -1;           // -1 as the model says, 0 without, 1 with
    QString court;
    QList<QVector3D> places;
    qint32 motion = 0; // a Motion value
    double motionSize = 0.5;
    double exposure = 1.0;
    double shine = -1.0; // negative: each surface's own
    double blur = 0.35;
    double glow = 0.4;
    bool shadows = true;

    // The free camera's place and aim at a wall-clock time, along its move.
    void cameraAt(qint64 wallMs, QVector3D &position, QVector3D &target) const;
};

// Never fails: text that is not a JSON object gives the default set-up.
Setup readSetup(const QString &text);
QString writeSetup(const Setup &setup);

} // namespace Studio3D
