#pragma once

#include <QList>
#include <QString>

class QCommandLineParser;

// The studio's command-line options. Most are automation switches that the
// windows act on once they exist; an option is accepted even while the part
// that serves it is not there yet.
struct StudioOption
{
    const char *name;
    const char *valueName; // empty for a switch without a value
    const char *help;
    const char *defaultValue;
};

const QList<StudioOption> &studioOptions();
void addStudioOptions(QCommandLineParser &parser);

// "JORV Tremola 0.1.200"
QString studioVersionText();
QString studioVersion();
