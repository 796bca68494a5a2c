#pragma once

// The edit tests' timelines come from the shared project builder; this adds
// what only they use: a table column holding an edit, and the check that the
// project still holds together after each step.
#include "editor/model/project.h"
#include "tests/support/projectbuilder.h"

#include <QMetaType>
#include <QTest>

#include <functional>

namespace edits {

using editor::Clip;
using editor::Media;
using editor::Project;
using testsupport::A1;
using testsupport::A2;
using testsupport::V1;
using testsupport::V2;
using testsupport::addFile;
using testsupport::addStill;
using testsupport::cut;
using testsupport::lock;
using testsupport::markerFrames;
using testsupport::overlaps;
using testsupport::put;

using Edit = std::function<void(Project&)>;

} // namespace edits

Q_DECLARE_METATYPE(edits::Edit)

// Fails the test, naming the first fault, when the project does not hold together.
#define CHECK_CONSISTENT(project)                                                                   \
    do {                                                                                            \
        QString consistencyFault_;                                                                  \
        QVERIFY2((project).checkConsistency(&consistencyFault_), qPrintable(consistencyFault_));    \
    } while (false)
