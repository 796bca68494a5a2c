#pragma once

#include "studio/app/outsidedatabase.h"
#include "studio/model/scene.h"

#include <QList>
#include <QString>

class Database;

// The copy of before the split and the separate program's database are
// read as files from outside, under a connection name held for one restore.
using LinkedDatabase = OutsideDatabase;

// "studio3d.db" of the separate 3D studio program: in JORV_3D_DATA_DIR when
// set, else in "Quennic/JORV 3D Studio" of the user's data folder.
QString studio3dDatabasePath();

// The sources of a scene of a linked copy in drawing order; empty when the
// connection is not open.
QList<Source> readLinkedSources(const QString &connectionName, qint64 sceneId);

// The separate program's set-up without its scene ids, which mean nothing here.
QString cleanLinkedSetup(const QString &setupText);

// Turns every scene's linked 3D source (kind 21's predecessor) into a 3D
// studio source with its model, set-up and keyed people, from the backup of
// before the split or the separate program's database, else the ready-made
// studio. One transaction per scene, so a scene is converted whole or not at
// all. Both copies are only read. Returns true; count gets the scenes
// converted, message a note when no copy was found.
bool restore3DStudios(Database &database, const QString &dataFolder, int *count, QString *message = nullptr);

// The start-up's step: restores and writes the count to the event log.
void restore3DStudiosAtStart(Database &database, const QString &dataFolder);
