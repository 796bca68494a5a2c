/*
 * Turns a text list of timed entries into actions on the main window: the list is parsed, one
 * timer is armed per entry, and each timer passes its command to runUiTestCommand(). That function
 * looks the text up in a table of named rows, built once on first use, and hands the matching row
 * the text behind its name; a text no handler takes is read as a video layout number. A depth
 * counter shared by all frames tracks commands nested in a dialog's event loop and holds back work
 * until the outermost one ends. The rest are helpers for the rows: lenient readers of numbers and
 * fields, picture saving and text reports.
 */
#include "studio/scripted/uitestcommands.h"

#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/workspace/updatesarea.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The order in which the entry handler tries its names: the first group
// before the chained handlers, the second after them. A group's file adds
// its rows by name; a name without a row is skipped.
const QStringList &firstGroupOrder()
{
    static const QStringList order{
        QStringLiteral("srcaudio="),   QStringLiteral("sceneaudio="),    QStringLiteral("donation="),
        QStringLiteral("addkind="),    QStringLiteral("donationlink="),  QStringLiteral("donationwin="),
        QStringLiteral("macronew="),   QStringLiteral("macrorun="),      QStringLiteral("macrowin="),
        QStringLiteral("whatsnewstate="), QStringLiteral("whatsnew="),
    };
    return order;
}

const QStringList &secondGroupOrder()
{
    // The pieces join into one string before the split, so each piece but the last must end with a
    // space; without it two names would fuse into one that fits no row, and both rows would fall
    // to the end of the order.
    static const QStringList order = QStringLiteral(
        "inputsreport= titleqr winshot= ws= clicktool= breakingpic= tplpic= chartpic= weathermapfill bg= "
        "bgvideocolor= bgvideo= vlayout= vplaces= helpwin= titlewin= titleperson= strapstyle= strapon= "
        "straptext= subload= submode= subon= addsubtitle subnext subclear substart sublook= subwin= "
        "strapclock= clock= strapwin= titlestyle= titleon= platforms= slide= keywin= srcwin= vkeys= anim= "
        "vis= take= control= b: video= videostate= videowindow= videopage= livepage= replay= replaycmd= "
        "replaystop replaywindow= playlistadd= grade= weatherscene= weatherset= weathercity= studionew= "
        "studioset= zoomwin= zoomstream= studiokey= studiowin= outputadd= outputsource= outputscreen output "
        "outputwin= outputmenu= weatherwin= gradeauto gradewin= playliststart playliststop playlistwindow= "
        "livewindow= liveprofile= liveencoder= livebackup= liveurl= livetoggle= golive gfxtake= gfxoff= "
        "gfxalloff rundownpage= gfxsel= gfxtext= clickbtn= devices= testsrc= mic= micsave= closeall toolwin= toolwinall= windows= gfxwin= "
        "gfxpic= shortcut= schedadd= schedday= schedwin= introadd= introplay= introstop introwindow= "
        "introgallery= intropic= scenemenu= teletake= telemark= teleair= telewindow= micadd= micremove= "
        "mixer= tickerscreen= screen3= place= framepic= placesreport= toppic= mainpic= pagereset= ticker= "
        "tickerdesign= tickertext= tickerwindow= programmenu= monitorpic= second=")
                                        .split(QLatin1Char(' '));
    return order;
}

// A null result tells rows() to leave the rows in the order they were added.
const QStringList *orderOf(UiTestCommands::Group group)
{
    switch (group) {
    case UiTestCommands::Group::First:
        return &firstGroupOrder();
    case UiTestCommands::Group::Second:
        return &secondGroupOrder();
    case UiTestCommands::Group::Chained2:
    case UiTestCommands::Group::Chained3:
        break;
    }
    return nullptr; // the chained handlers try their rows as they were added
}

// The colon counts too, so that "b:" can take a value like the names ending in "=".
bool isPrefixName(const QString &name)
{
    return name.endsWith(QLatin1Char('=')) || name.endsWith(QLatin1Char(':'));
}

// Case and spaces matter. "gfxoff=2" fits "gfxoff=", but "gfxalloff" must be the whole text, so
// "gfxalloff2" does not fit it.
bool matches(const QString &name, const QString &text)
{
    return isPrefixName(name) ? text.startsWith(name) : text == name;
}

// The result says that a row was named, not that it achieved anything: a command that finds its
// window missing still counts as handled, and no later handler is tried.
const UiTestCommands::Row *runRow(const UiTestCommands &table, UiTestCommands::Group group, MainWindow &w,
                                  const QString &command)
{
    QString value;
    const UiTestCommands::Row *row = table.match(group, command, &value);
    if (row)
        row->run(w, value);
    return row;
}

} // namespace

// -- the table --

void UiTestCommands::add(Group group, const QString &name, Run run)
{
    // Duplicates are not refused; the row added first wins in match(). Adding may move the stored
    // rows, so pointers from rows() or match() must not be kept across a call.
    m_rows.append({group, name, std::move(run)});
}

// Returns pointers into m_rows, valid while the table lives and gets no new rows. The list is
// gathered and sorted anew on each call.
QList<const UiTestCommands::Row *> UiTestCommands::rows(Group group) const
{
    QList<const Row *> out;
    for (const Row &r : m_rows)
        if (r.group == group)
            out.append(&r);
    const QStringList *order = orderOf(group);
    if (order) {
        // Rows missing from the order (none should be) go last.
        auto rank = [order](const Row *r) {
            // A name missing from the list ranks just past its end: the first group has 11 names
            // at 0 to 10, so an unlisted row gets 11.
            const qsizetype i = order->indexOf(r->name);
            return i < 0 ? order->size() : i;
        };
        // The sort has to be stable so that rows of equal rank, such as several unlisted ones,
        // keep the order in which they were added.
        std::stable_sort(out.begin(), out.end(), [&](const Row *a, const Row *b) { return rank(a) < rank(b); });
    }
    return out;
}

// The value is written only when a row matches, and is emptied for a whole-text name. For
// "gfxtext=1,a=b" it becomes "1,a=b": only the name is cut off.
const UiTestCommands::Row *UiTestCommands::match(Group group, const QString &text, QString *value) const
{
    for (const Row *r : rows(group)) {
        if (!matches(r->name, text))
            continue;
        if (value)
            *value = isPrefixName(r->name) ? text.mid(r->name.size()) : QString();
        return r;
    }
    return nullptr;
}

const UiTestCommands &UiTestCommands::builtin()
{
    // Built on the first call and constant from then on, which keeps the row pointers handed out
    // by match() valid for the rest of the run.
    static const UiTestCommands table = [] {
        UiTestCommands t;
        addUiTestSourceCommands(t);
        addUiTestLayoutCommands(t);
        addUiTestWindowCommands(t);
        addUiTestRecordingCommands(t); // the chained handlers' rows, in their order
        addUiTestRundownCommands(t);
        addUiTestReplayCommands(t);
        addUiTestCameraCommands(t);
        addUiTestStudio3DCommands(t);
        addUiTestSoundCommands(t);
        addUiTestNewsroomCommands(t);
        addUiTestAudienceCommands(t);
        addUiTestPanelCommands(t);
        addUiTestTitleCommands(t);
        addUiTestGfxCommands(t);
        addUiTestWeatherCommands(t);
        addUiTestLiveCommands(t);
        return t;
    }();
    return table;
}

// -- matching --

int uiTestLayoutNumber(const QString &text)
{
    // Text that is no number and negative numbers both give layout 0; a number that is too large
    // gives the last layout.
    return std::clamp(uiNumber(text), 0, VideoLayoutsArea::kLayouts - 1);
}

void runUiTestCommand(MainWindow &w, const QString &command)
{
    using Group = UiTestCommands::Group;
    // Must come before any handler runs and live until the function returns, since its destructor
    // starts the work put off with whenSettled().
    const UiTestFrame frame;
    const UiTestCommands &table = UiTestCommands::builtin();
    if (runRow(table, Group::First, w, command))
        return;
    // Stops at the first handler that takes the text, so the sound desk sees it only after
    // Chained2 has passed, and Chained3 only after the sound desk.
    if (runUiTestCommand2(w, command) || w.soundDesk()->runConsoleCommand(command) || runUiTestCommand3(w, command))
        return;
    if (runRow(table, Group::Second, w, command))
        return;
    if (command == QLatin1String("version")) {
        w.updates()->checkForUpdates();
        return;
    }
    // Whatever is left ends here, an empty or misspelled command too: it switches to layout 0
    // unless it reads as a number.
    w.videoLayouts()->setVideoLayout(uiTestLayoutNumber(command), true);
}

bool runUiTestCommand2(MainWindow &w, const QString &command)
{
    return runRow(UiTestCommands::builtin(), UiTestCommands::Group::Chained2, w, command) != nullptr;
}

bool runUiTestCommand3(MainWindow &w, const QString &command)
{
    return runRow(UiTestCommands::builtin(), UiTestCommands::Group::Chained3, w, command) != nullptr;
}

// -- scheduling --

QList<UiTestEntry> parseUiTestCommands(const QString &list)
{
    QList<UiTestEntry> entries;
    // Empty parts are entries of their own, so "a;;b" gives three, and even an empty list gives
    // one empty entry with delay 0.
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
        const qsizetype at = entry.indexOf(QLatin1Char('@'));
        if (at < 0) {
            entries.append({entry, 0});
            continue;
        }
        // "srctab=2@500" gives the command "srctab=2" and 500 ms. A second "@" ends the delay and
        // the text behind it is dropped: "x@200@note" waits 200 ms. A command therefore cannot
        // contain "@" or ";" itself.
        const QString after = entry.mid(at + 1);
        const qsizetype end = after.indexOf(QLatin1Char('@'));
        entries.append({entry.left(at), uiNumber(end < 0 ? after : after.left(end))});
    }
    return entries;
}

void scheduleUiTestEntries(QObject &receiver, const QString &list, std::function<void(const QString &)> run)
{
    // Every timer starts here, so each delay counts from this one moment.
    for (const UiTestEntry &e : parseUiTestCommands(list)) {
        if (e.delayMs < 0)
            continue;
        // The receiver is the timer's context, so a pending entry is dropped when the receiver is
        // destroyed. Each timer holds its own copy of the function and the command. Even a delay
        // of 0 runs only once the event loop is reached.
        QTimer::singleShot(e.delayMs, Qt::PreciseTimer, &receiver, [run, command = e.command] { run(command); });
    }
}

void scheduleUiTestCommands(MainWindow &w, const QString &list)
{
    // Capturing the window by reference works because the same window is the receiver: its timers
    // do not outlive it.
    scheduleUiTestEntries(w, list, [&w](const QString &command) { runUiTestCommand(w, command); });
}

// -- the frame --

namespace {

// Number of frames alive: 0 outside any command, 1 in a plain one, more when commands run inside
// another's event loop. It has no lock, so frames belong on one thread.
int g_frameDepth = 0;
// Work handed over by nested commands, run in the order it was added once the depth is back to 0.
QList<std::function<void()>> g_whenSettled;

} // namespace

UiTestFrame::UiTestFrame()
{
    ++g_frameDepth;
}

UiTestFrame::~UiTestFrame()
{
    if (--g_frameDepth > 0)
        return;
    // The list is emptied before its functions run, so one that starts another command cannot run
    // the same work twice or change the list being walked. The depth is already 0 here, so a
    // whenSettled() call made directly from one of them runs at once.
    const QList<std::function<void()>> due = std::exchange(g_whenSettled, {});
    for (const auto &fn : due)
        fn();
}

bool UiTestFrame::nested()
{
    return g_frameDepth > 1;
}

void UiTestFrame::whenSettled(std::function<void()> fn)
{
    // If command A waits in a dialog (depth 1) and B runs in that dialog's loop (depth 2), B's
    // function is stored and runs when A returns. At depth 1 or 0 nothing waits below, so it runs
    // now.
    if (g_frameDepth > 1)
        g_whenSettled.append(std::move(fn));
    else
        fn();
}

// -- the value terms --

int uiNumber(const QString &text)
{
    // The whole text must be a number: "12px" gives 0, as does a value too large for an int. Base
    // 10 is fixed, so "0x10" is 0 as well.
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

bool uiFlag(const QString &text)
{
    return text == QLatin1String("1");
}

qint64 uiRowScene(MainWindow &w, int row)
{
    const QList<Scene> &scenes = w.sceneState()->scenes();
    // The range is checked before the access, because QList does not allow an index outside its
    // size.
    return row >= 0 && row < scenes.size() ? scenes[row].id : 0;
}

// Empty parts are kept so that field numbers do not shift: in "1,,3" the 3 is still field 2. An
// empty value splits into one empty field, so count() is at least 1 and has(0) is true.
UiFields::UiFields(const QString &value, QChar separator)
    : m_fields(value.split(separator, Qt::KeepEmptyParts))
    , m_separator(separator)
{
}

// Reads with a point as the decimal mark whatever the system's language, and gives 0 for anything
// else.
double UiFields::real(int i) const
{
    bool ok = false;
    const double v = text(i).toDouble(&ok);
    return ok ? v : 0.0;
}

QString UiFields::rest(int i) const
{
    // Joined with the separator it was split by, so the text comes back unchanged: for "5,a,b"
    // rest(1) is "a,b". This is why commands put a path last.
    return has(i) ? m_fields.mid(i).join(m_separator) : QString();
}

// -- pictures --

QByteArray uiPictureFormat(const QString &path)
{
    // Takes the last suffix in lower case, so "shot.PNG" gives "png". What counts as supported
    // depends on the image plugins Qt finds at run time.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

bool saveUiPicture(const QImage &picture, const QString &path)
{
    const QByteArray format = uiPictureFormat(path);
    if (format.isEmpty() || picture.isNull())
        return false;
    // Encoded first and written whole, so a failed write leaves no file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format.constData()))
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit(). If any step before
    // that fails, a file already at the path stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool saveUiWindowPicture(QWidget *widget, const QString &path)
{
    // The format is checked before the grab, so an unusable path does not cost the painting of a
    // whole window.
    if (!widget || uiPictureFormat(path).isEmpty())
        return false;
    if (!widget->isVisible()) {
        // A window never shown has not laid itself out yet.
        widget->ensurePolished();
        // A widget may have no layout at all. Activating it gives the children their places before
        // grab() paints them.
        if (widget->layout())
            widget->layout()->activate();
    }
    return saveUiPicture(widget->grab().toImage(), path);
}

void saveUiWindowPictureAfter(QObject &clock, QWidget *widget, int ms, const QString &path)
{
    // QPointer turns null when the widget is deleted during the wait, and the timer goes away with
    // the clock, so neither is touched after its end.
    QTimer::singleShot(ms, &clock, [window = QPointer<QWidget>(widget), path] {
        if (window)
            saveUiWindowPicture(window, path);
    });
}

void showUiWindowPictureAfter(MainWindow &w, QWidget *window, int ms, const QString &path)
{
    if (!window)
        return;
    w.openToolWindow(window);
    QTimer::singleShot(ms, &w, [window = QPointer<QWidget>(window), path] {
        // A window closed but not deleted would still pass the pointer check and could be grabbed
        // while hidden, hence the test for visibility, which saveUiWindowPictureAfter() does not
        // make.
        if (window && window->isVisible())
            saveUiWindowPicture(window, path);
    });
}

QImage uiDrawnCanvas(const QColor &fill, int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled even when the colour is
    // transparent.
    canvas.fill(fill);
    return canvas;
}

// -- reports --

UiReport::UiReport(const QString &path, bool append)
    : m_file(path)
{
    const QIODevice::OpenMode mode = QIODevice::Text | (append ? QIODevice::Append : QIODevice::Truncate);
    // On failure the stream gets no device and put() skips each write, so callers may go on
    // writing without a check.
    if (!m_file.open(QIODevice::WriteOnly | mode))
        return;
    m_stream.setDevice(&m_file);
    m_stream.setEncoding(QStringConverter::Utf8);
}

UiReport &UiReport::operator<<(const QString &text)
{
    return put(text);
}

// Without this overload a string literal would turn into a bool rather than a QString, and "|"
// would be written as "1".
UiReport &UiReport::operator<<(const char *text)
{
    return put(QString::fromUtf8(text));
}

UiReport &UiReport::operator<<(int value)
{
    return put(value);
}

UiReport &UiReport::operator<<(qint64 value)
{
    return put(value);
}

UiReport &UiReport::operator<<(double value)
{
    return put(value);
}

UiReport &UiReport::operator<<(bool value)
{
    // Written as a single character, the same "1" that uiFlag() reads as on.
    return put(value ? '1' : '0');
}

UiReport &UiReport::end()
{
    // The file is open in text mode, so this becomes the platform's own line end. It does not
    // flush; the stream writes out what is left when the report is destroyed.
    return put('\n');
}
