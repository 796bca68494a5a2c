#pragma once

#include <QList>
#include <QString>

// One object of a character-generator page (its fields belong to the CG).
struct CgObject
{
    QString text;
};

// A page of the character generator.
struct CgPage
{
    QString name;
    QList<CgObject> objects;
    int entrance = 1;
    int entranceMs = 500;
    bool cascade = true;
    bool together = false;
    int autoOff = 0;
    int dim = 0;
    bool ar = false;
    double arTilt = 25.0;
    double arTurn = 0.0;
    double arX = 0.5;
    double arY = 0.92;
    double arSize = 0.85;
    qint64 takenAt = 0;
    qint64 offAt = 0;
};
