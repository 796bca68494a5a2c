#pragma once

// A studio data folder for runs of the studio program with the audience page:
// one red scene on a full-HD Program and the page on a free port of its own,
// not the one a running studio holds.
#include "studio/app/database.h"
#include "tests/support/freeport.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

namespace testsupport {

// The page's port; 0 when none could be had or the folder not made.
inline quint16 redSceneWithAudiencePage(const TempDataDir &home)
{
    const quint16 port = freeTcpPort();
    Database db;
    if (port == 0 || !db.open(home.subdir(QStringLiteral("data")), nullptr))
        return 0;
    db.addSource(db.addScene(QStringLiteral("Red")), solidLayer(Qt::red));
    db.setSetting(QStringLiteral("output/height"), 1080);
    db.setSetting(QStringLiteral("audience/pagePort"), port);
    return port;
}

} // namespace testsupport
