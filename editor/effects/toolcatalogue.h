#pragma once

// The advanced tool catalogue: one fixed, ordered table of the colour-grading
// and VFX tools with their parameters. How a tool works is found by id
// elsewhere (tools.h).

#include <QList>
#include <QString>
#include <QStringList>

namespace editor::afx {

struct ToolParam {
    const char *name = "";
    double min = 0;
    double max = 100;
    double def = 0;
    int decimals = 0;
    const char *choices = nullptr; // '|'-separated words of a choice parameter
    const char *unit = "";
};

struct ToolInfo {
    const char *id = "";
    int group = 0; // 0 colour grading, 1 VFX
    int stage = 0; // 0 before the video effects, 1 after the masks, 2 an action, never in the pipeline
    bool generator = false;
    const char *fileKind = ""; // "cube", "picture" or empty
    const char *title = "";
    const char *description = "";
    QList<ToolParam> params; // at most 6, in value-slot order
};

// A choice parameter: range 0..number of '|', no decimals, no unit.
ToolParam choiceParam(const char *name, const char *choices, int def);

const QList<ToolInfo> &tools();
int toolCount();
// Rows by index clamp to the nearest row; parameters outside a row read a fallback.
const ToolInfo &toolRow(int tool);
int toolIndex(const QString &id);
QString toolId(int tool);
int toolGroup(int tool);
int toolStage(int tool);
bool toolIsGenerator(int tool);
QString toolFileKind(int tool);
QString toolTitle(int tool);
QString toolDescription(int tool);
int toolParamCount(int tool);
QString toolParamName(int tool, int param);
double toolParamMin(int tool, int param);
double toolParamMax(int tool, int param);
int toolParamDecimals(int tool, int param);
QString toolParamUnit(int tool, int param);
QStringList toolParamChoices(int tool, int param);
int toolsInGroup(int group, int *first = nullptr);
QString catalogueTitle(bool vfx);

} // namespace editor::afx
