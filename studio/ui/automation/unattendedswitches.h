#pragma once

#include <QString>

class UnattendedCommands;

// The extra screens, the grid click, the effects preset and the screen reports.
void addScreenCommands(UnattendedCommands &commands);
// The graphics switches: the CG take and the GFX still.
void addGraphicsCommands(UnattendedCommands &commands);
// The 3D switches: a scene's still and a studio model's report.
void addStudio3DCommands(UnattendedCommands &commands);
// The settings dialog's pictures.
void addSettingsCommands(UnattendedCommands &commands);
// The workspace and studio-file commands.
void addStudioFileCommands(UnattendedCommands &commands);
// The content switches: add-logo.
void addContentCommands(UnattendedCommands &commands);
// The audience switch: timed steps of the audience hub.
void addAudienceCommands(UnattendedCommands &commands);
// The sources switches: the transition pick and the sources window's pictures.
void addSourcesCommands(UnattendedCommands &commands);
// Where "sources-screenshot" writes the picture of a page beside the path.
QString sourcesPagePicture(const QString &path, int page);
