#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One named command of the studio: the vocabulary that shortcuts, the web
// remote, control commands, quick keys and macros share.
struct StudioCommand
{
    const char *id;         // camel case, ASCII
    const char *label;      // English; translated in the context "StudioCommand" when shown
    const char *defaultKey; // portable key text; may be empty
    const char *group;
};

// The fixed table of 69 commands, in order.
const QList<StudioCommand> &studioCommands();
// nullptr when no command has the id.
const StudioCommand *findStudioCommand(const QString &id);
// The ids outside the group "Windows", in table order (what the remote and macros may run).
QStringList studioCommandIds();
extern const char *const kWindowsCommandGroup;
