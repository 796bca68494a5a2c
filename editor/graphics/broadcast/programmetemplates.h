#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QString>
#include <QStringList>

// The programme templates: whole sequences laid out for a kind of
// programme, one marker and placeholder per part, graphics waiting on V2.
namespace editor {

struct ProgrammeTemplate
{
    struct Part
    {
        const char *name;
        const char *kind; // VO, SOT, PTC, PKG, LIVE, GFX or SPOT
        int seconds;
        int graphic; // broadcast kind on V2 at the part's start, -1 for none
    };
    const char *name;
    const char *description;
    QList<Part> parts;
    bool spot = false; // an exact-length commercial with a clock slate before it
};

const QList<ProgrammeTemplate> &programmeTemplates();
int programmeTemplateCount();
// The index is clamped to the table in all of these.
QString programmeTemplateName(int index);
QString programmeTemplateDescription(int index);
bool programmeTemplateIsSpot(int index);
// A spot's parts fitted to the spot's length.
QList<ProgrammeTemplate::Part> programmeTemplateParts(int index, int spotSeconds);
// The template listed for the dialog: a line per part and the total.
QStringList programmeTemplateLines(int index, int fps, int spotSeconds);

// Builds the template as a new sequence, left open; its parts become the
// rundown's stories when asked. The new sequence's id.
int addProgrammeFromTemplate(Project &project, int index, const QString &name, int spotSeconds, bool putInRundown);

} // namespace editor
