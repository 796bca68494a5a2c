#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

class MainWindow;
class QWidget;

// The studio's scripted window commands: a timed list given on the command
// line, each entry one thing an operator could do by hand or a picture or
// report of what the studio shows. Each group of commands is one file that
// adds its rows to the table; the order in which names are tried is kept
// here, in one list per handler.

// Runs one command text; called by the timers the schedule arms.
void runUiTestCommand(MainWindow &w, const QString &command);
// The chained handlers: true when the text named one of their commands.
bool runUiTestCommand2(MainWindow &w, const QString &command);
bool runUiTestCommand3(MainWindow &w, const QString &command);

// One entry of the command list: the text before the first "@" and the
// delay between the first and the second (0 when missing or unreadable).
struct UiTestEntry
{
    QString command;
    int delayMs = 0;
};
// The list split at ";", empty entries kept; nothing is trimmed.
QList<UiTestEntry> parseUiTestCommands(const QString &list);
// One precise single-shot timer per entry on the receiver, every delay
// counted from now; a negative delay never runs.
void scheduleUiTestEntries(QObject &receiver, const QString &list, std::function<void(const QString &)> run);
// The start-up's schedule: each entry runs through runUiTestCommand on the window.
void scheduleUiTestCommands(MainWindow &w, const QString &list);

// The layout a text names under the last rule: the whole text read as a
// number (0 when it is none), kept to the video layouts.
int uiTestLayoutNumber(const QString &text);

// -- the table --
class UiTestCommands
{
public:
    // Where a row is tried: the entry handler's first group, the two chained
    // handlers, then the entry handler's second group.
    enum class Group { First, Chained2, Chained3, Second };
    using Run = std::function<void(MainWindow &w, const QString &value)>;
    struct Row
    {
        Group group = Group::Second;
        QString name; // ending in "=" or ":": matches the start of the text; else the whole text
        Run run;      // given the text after the name
    };

    void add(Group group, const QString &name, Run run);
    // The row the text names in that group, or null; value gets the text after the name.
    const Row *match(Group group, const QString &text, QString *value = nullptr) const;
    // The rows of a group in the order they are tried.
    QList<const Row *> rows(Group group) const;

    // Every built-in group.
    static const UiTestCommands &builtin();

private:
    QList<Row> m_rows;
};

// The command groups' files.
void addUiTestLayoutCommands(UiTestCommands &table);
void addUiTestSourceCommands(UiTestCommands &table);
void addUiTestWindowCommands(UiTestCommands &table);
void addUiTestRundownCommands(UiTestCommands &table);
void addUiTestReplayCommands(UiTestCommands &table);
void addUiTestCameraCommands(UiTestCommands &table);
void addUiTestStudio3DCommands(UiTestCommands &table);
void addUiTestTitleCommands(UiTestCommands &table);
void addUiTestGfxCommands(UiTestCommands &table);
void addUiTestWeatherCommands(UiTestCommands &table);
void addUiTestLiveCommands(UiTestCommands &table);
void addUiTestRecordingCommands(UiTestCommands &table);
void addUiTestSoundCommands(UiTestCommands &table);
void addUiTestNewsroomCommands(UiTestCommands &table);
void addUiTestAudienceCommands(UiTestCommands &table);
void addUiTestPanelCommands(UiTestCommands &table);

// -- the frame every command runs in --
// A command that waits in a modal dialog lets later commands run inside the
// dialog's event loop. What would delete the main window or a window under
// the waiting command waits until the outermost command has returned.
class UiTestFrame
{
public:
    UiTestFrame();
    ~UiTestFrame();
    UiTestFrame(const UiTestFrame &) = delete;
    UiTestFrame &operator=(const UiTestFrame &) = delete;

    // True while another command waits under the one running.
    static bool nested();
    // Runs fn now when no command waits under this one, else once the outermost has returned.
    static void whenSettled(std::function<void()> fn);
};

// Rejects the open modal dialogs and closes the other modal windows, so the
// commands waiting in them go on; none is deleted under its command.
void closeUiTestModalWindows();

// -- the value terms --
// "n": the whole text as a decimal whole number, 0 when it is none.
int uiNumber(const QString &text);
// "flag": exactly "1" is on.
bool uiFlag(const QString &text);
// The scene id of rundown row n, 0 when n is no row.
qint64 uiRowScene(MainWindow &w, int row);
// The value split into fields f0, f1...; a missing field is empty (0 as a number).
class UiFields
{
public:
    UiFields(const QString &value, QChar separator = QLatin1Char(','));
    int count() const { return int(m_fields.size()); }
    bool has(int i) const { return i >= 0 && i < count(); }
    QString text(int i) const { return has(i) ? m_fields[i] : QString(); }
    int number(int i) const { return uiNumber(text(i)); }
    double real(int i) const;
    // Field i with everything after it, separators included.
    QString rest(int i) const;

private:
    QStringList m_fields;
    QChar m_separator;
};

// -- pictures --
// The format the path's suffix names, empty when it names none.
QByteArray uiPictureFormat(const QString &path);
// Saves in the suffix's format; no file is left when the format is unknown or the write fails.
bool saveUiPicture(const QImage &picture, const QString &path);
// The widget grabbed whole with its children (hidden ones as they would paint).
bool saveUiWindowPicture(QWidget *widget, const QString &path);
// The widget grabbed after ms, a timer on `clock` (the main window); nothing
// when the widget or the clock is gone by then.
void saveUiWindowPictureAfter(QObject &clock, QWidget *widget, int ms, const QString &path);
// Opens a window of the studio and grabs it after ms, once it has laid
// itself out; a window closed (or gone) by then is not grabbed.
void showUiWindowPictureAfter(MainWindow &w, QWidget *window, int ms, const QString &path);
// An off-screen canvas of drawn pictures.
QImage uiDrawnCanvas(const QColor &fill, int width = 1280, int height = 720);

// -- reports --
// A text file written in text mode as UTF-8; appending where a command says so.
class UiReport
{
public:
    explicit UiReport(const QString &path, bool append = false);
    bool isOpen() const { return m_file.isOpen(); }
    UiReport &operator<<(const QString &text);
    UiReport &operator<<(const char *text);
    UiReport &operator<<(int value);
    UiReport &operator<<(qint64 value);
    UiReport &operator<<(double value);
    UiReport &operator<<(bool value);
    // A line end.
    UiReport &end();

private:
    template <typename T> UiReport &put(const T &value)
    {
        if (m_file.isOpen())
            m_stream << value;
        return *this;
    }

    QFile m_file;
    QTextStream m_stream;
};
