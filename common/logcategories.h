#pragma once

#include <QLoggingCategory>

// One Qt logging category per library, named "jorv.<program>.<library>".
// The studio's message handler writes their messages to the system log with
// the library's word as the area; rules such as QT_LOGGING_RULES switch them.
// The platform layer, below this library, has its own (platform/platformlog.h).
Q_DECLARE_LOGGING_CATEGORY(lcCommon)
Q_DECLARE_LOGGING_CATEGORY(lcStudioApp)
Q_DECLARE_LOGGING_CATEGORY(lcStudioModel)
Q_DECLARE_LOGGING_CATEGORY(lcStudioAudio)
Q_DECLARE_LOGGING_CATEGORY(lcStudioSources)
Q_DECLARE_LOGGING_CATEGORY(lcStudioEngine)
Q_DECLARE_LOGGING_CATEGORY(lcStudioUi)
Q_DECLARE_LOGGING_CATEGORY(lcEditorApp)
Q_DECLARE_LOGGING_CATEGORY(lcEditorModel)
Q_DECLARE_LOGGING_CATEGORY(lcEditorCatalog)
Q_DECLARE_LOGGING_CATEGORY(lcEditorRender)
Q_DECLARE_LOGGING_CATEGORY(lcEditorUi)
Q_DECLARE_LOGGING_CATEGORY(lcMarketplace)

// The area word of a category for the logs: its last part ("engine" for
// "jorv.studio.engine"); other categories keep their whole name.
QString logAreaOfCategory(const char *category);
