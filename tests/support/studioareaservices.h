#pragma once

// What the studio window's areas are built from in their own tests: a
// private database, a context, an engine that never starts and a bare window.
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "tests/support/tempdatadir.h"

#include <QTest>
#include <QWidget>

namespace testsupport {

struct StudioAreaServices
{
    TempDataDir dir;
    Database db;
    StudioContext context;
    LiveEngine engine{nullptr, nullptr};
    QWidget window;

    StudioAreaServices() { QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr)); }
};

} // namespace testsupport
