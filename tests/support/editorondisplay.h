#pragma once
// The real editor on a private screen under a window manager, driven with
// its keys as a user drives it: its windows by title, a key pressed with a
// window in front, a box answered, text typed, and what a window shows read
// back by tesseract.
#include "editor/model/document.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include <csignal>

namespace testsupport {

// X key symbols and modifier masks.
constexpr quint32 kKeyS = 's';
constexpr quint32 kKeyY = 'y';
constexpr quint32 kKeyF8 = 0xffc5;
constexpr quint32 kKeyO = 'o';
constexpr quint32 kReturn = 0xff0d;
constexpr quint16 kShift = 1;
constexpr quint16 kControl = 4;

// How long a file or a window may take to appear on a busy machine.
constexpr int kAppearMs = 60000;

const QRegularExpression kEditorTitle(QStringLiteral(" \u2014 JORV Editor$"));

// Markers in a project file: the edits of these runs; -1 when it does not read.
inline int markersIn(const QString &path)
{
    editor::Project p;
    QString why;
    return QFileInfo::exists(path) && editor::readProjectFile(path, p, why) ? int(p.markers.size()) : -1;
}

// The editor on the screen with its data folder under home, ended by the test at the latest.
class Editor
{
public:
    // autosaveMs: how often it autosaves, so that a test need not wait a minute;
    // login: the user name it runs under, as a team member.
    Editor(const testsupport::TempDataDir &home, const QByteArray &display, const QStringList &arguments,
           int autosaveMs = 400, const QString &login = QString())
        : m_display(display)
    {
        QProcessEnvironment e = testsupport::programEnvironment(home);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        e.insert(QStringLiteral("JORV_TEST_AUTOSAVE_MS"), QString::number(autosaveMs));
        if (!login.isEmpty())
            e.insert(QStringLiteral("USERNAME"), login);
        // The marketplace a start may open stays in the editor's process.
        e.insert(QStringLiteral("JORV_MARKETPLACE_INPROCESS"), QStringLiteral("1"));
        m_process.setProcessEnvironment(e);
        m_process.start(QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                        QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                    QStringLiteral("--language"), QStringLiteral("en")}
                            + arguments);
        m_process.waitForStarted(10000);
        m_pid = m_process.processId();
    }
    // An editor another one started, known by its process.
    Editor(const QByteArray &display, qint64 pid)
        : m_display(display),
          m_pid(pid),
          m_adopted(true)
    {
    }
    ~Editor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        } else if (m_adopted && window(QRegularExpression(QStringLiteral(".")))) {
            ::kill(pid_t(m_pid), SIGKILL);
        }
    }
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    QProcess &process() { return m_process; }

    std::optional<testsupport::ManagedWindow> window(const QRegularExpression &title, quint32 over = 0) const
    {
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(m_display))
            if (w.pid == m_pid && w.viewable && title.match(w.name).hasMatch() && (!over || w.transientFor == over))
                return w;
        return std::nullopt;
    }
    // The main window, once shown.
    quint32 main()
    {
        const QDeadlineTimer deadline(kAppearMs);
        while (!m_main && !deadline.hasExpired()) {
            if (const auto w = window(kEditorTitle))
                m_main = w->id;
            else
                QTest::qWait(100);
        }
        return m_main;
    }
    // A box of the program's own over the main window ("JORV Editor" alone,
    // as the splash screen is called too).
    std::optional<testsupport::ManagedWindow> question()
    {
        const quint32 over = main();
        return over ? window(QRegularExpression(QStringLiteral("^JORV Editor$")), over) : std::nullopt;
    }
    // A key as the user presses it with the main window in front.
    bool press(quint32 keysym, quint16 modifiers = 0)
    {
        const quint32 w = main();
        if (!w || !testsupport::requestActivate(m_display, w))
            return false;
        const QDeadlineTimer deadline(kAppearMs);
        while (testsupport::activeWindow(m_display) != w && !deadline.hasExpired())
            QTest::qWait(50);
        return testsupport::activeWindow(m_display) == w && testsupport::sendKey(m_display, w, keysym, modifiers);
    }
    // Answers a box of the program's own with a key, as the user does with it in front.
    bool activate(quint32 window)
    {
        if (!testsupport::requestActivate(m_display, window))
            return false;
        const QDeadlineTimer deadline(kAppearMs);
        while (testsupport::activeWindow(m_display) != window && !deadline.hasExpired())
            QTest::qWait(50);
        return testsupport::activeWindow(m_display) == window;
    }
    bool answer(const testsupport::ManagedWindow &box, quint32 keysym)
    {
        return activate(box.id) && testsupport::sendKey(m_display, box.id, keysym);
    }
    // Text typed into a window in front, Shift held for capitals and "_".
    bool type(quint32 window, const QString &text)
    {
        for (const QChar ch : text) {
            const bool shifted = ch.isUpper() || ch == QLatin1Char('_');
            const quint32 keysym = ch == QLatin1Char('_') ? quint32('-') : quint32(ch.toLower().unicode());
            if (!testsupport::sendKey(m_display, window, keysym, shifted ? kShift : 0))
                return false;
        }
        return true;
    }
    // The window's picture as the screen shows it, brought to the front
    // first (taken from the whole screen, which also serves a window
    // reaching past its edge).
    QImage picture(quint32 window)
    {
        if (!activate(window))
            return {};
        QTest::qWait(300);
        QRect area;
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(m_display))
            if (w.id == window)
                area = w.area;
        QProcess grab;
        grab.start(QStringLiteral("import"), {QStringLiteral("-display"), QString::fromLatin1(m_display),
                                              QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
        if (area.isEmpty() || !grab.waitForFinished(30000))
            return {};
        const QImage screen = QImage::fromData(grab.readAllStandardOutput(), "PNG");
        return screen.copy(area.intersected(screen.rect()));
    }
    // The words of a strip of the window (all of it for a null strip), read by tesseract.
    QString words(quint32 window, const QRect &strip)
    {
        const QImage shown = picture(window);
        if (shown.isNull())
            return {};
        // Grey levels, dark ink on light as the reader likes it, at twice the size.
        QImage page = shown.copy(strip.isNull() ? shown.rect() : strip).convertToFormat(QImage::Format_Grayscale8);
        qint64 sum = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                sum += page.constScanLine(y)[x];
        if (sum < qint64(page.width()) * page.height() * 128)
            page.invertPixels();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("words.png"));
        if (!page.scaled(page.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file))
            return {};
        QProcess ocr;
        ocr.start(QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("3")});
        if (!ocr.waitForFinished(60000))
            return {};
        return QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
    }
    bool terminate()
    {
        return ::kill(pid_t(m_process.processId()), SIGTERM) == 0 && m_process.waitForFinished(kAppearMs)
            && m_process.exitStatus() == QProcess::NormalExit;
    }
    bool kill()
    {
        return ::kill(pid_t(m_process.processId()), SIGKILL) == 0 && m_process.waitForFinished(10000)
            && m_process.exitStatus() == QProcess::CrashExit;
    }

private:
    QByteArray m_display;
    QProcess m_process;
    qint64 m_pid = 0;
    bool m_adopted = false;
    quint32 m_main = 0;
};

inline bool waitFor(const std::function<bool()> &done, int ms = kAppearMs)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace testsupport
