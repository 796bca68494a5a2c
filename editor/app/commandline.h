#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

// One option of the editor's command line (long name only, at most one value).
struct EditorOption
{
    const char *name;
    const char *valueName; // empty for a switch
    const char *help;
};

// The 38 options in the order the help lists them.
const QList<EditorOption> &editorOptions();

// The editor's command line: the options, the positional "files", help
// and version, and the choice of the one mode a run performs.
class EditorCommandLine
{
public:
    EditorCommandLine();

    // -1 to go on; otherwise the exit code after printing help (0), the
    // version (0) or the parser's error (1).
    int process(const QStringList &arguments);

    bool isSet(const char *name) const;
    QString value(const char *name) const;
    QStringList files() const { return m_parser.positionalArguments(); }
    QString helpText() const { return m_parser.helpText(); }

    // The mode that runs, in dispatch order; "" for window mode. Modes that
    // need a project are passed over without one.
    QString earlyMode() const;  // runs before the data folder exists
    QString laterMode() const;  // runs after it
    static bool isEarlyMode(const QString &mode);

private:
    QCommandLineParser m_parser;
};

} // namespace editor
