/*
 * Takes the X11 window of another program into the panel and gives it back. The window menu and a
 * started program both end in embed(), which wraps the handle in a QWindow inside a container
 * widget. release() is the way out, called before another window is embedded, on letting go and on
 * destruction. m_windowHandle is non-zero while a window is held, and a timer checks every second
 * that it still exists. Only the program's path, arguments and start flag are saved, and resume()
 * works from them.
 */
#include "studio/workspace/programcontent.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kResumeMs = 300;
constexpr int kWatchMs = 1000;
constexpr int kWaitTickMs = 250;
constexpr int kWaitLimitMs = 20000;
constexpr int kMenuTitleChars = 70;
constexpr int kTitleChars = 60;
constexpr int kHandBackOffset = 30;
const QSize kHandBackMinimum(400, 300);
constexpr char kProgramsFolder[] = "/usr/bin";

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void syncQtConnection()
{
    // The interface is null when Qt runs on another platform, and nothing is done then.
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        platform::syncConnection(x11->connection());
}

} // namespace

ProgramContent::ProgramContent(const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent)
{
    kind = 18;
    QVBoxLayout *column = flatColumn(this);
    QHBoxLayout *head = headRow(this, column);
    auto *choose = new QToolButton(this);
    choose->setText(tr("Choose a window ▾"));
    choose->setPopupMode(QToolButton::InstantPopup);
    m_windowMenu = new QMenu(choose);
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { fillWindowMenu(m_windowMenu); });
    choose->setMenu(m_windowMenu);
    head->addWidget(choose);
    auto *start = new QPushButton(tr("Start a program..."), this);
    // Cancelling the dialog leaves path, arguments and flag as they were. After a choice, a window
    // already held stays until embed() replaces it.
    connect(start, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, tr("Start a program"), QString::fromLatin1(kProgramsFolder));
        if (file.isEmpty())
            return;
        m_programPath = file;
        m_arguments.clear();
        m_startsProgram = true;
        startProgram();
    });
    head->addWidget(start);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setStyleSheet(QStringLiteral("color: #9aa6b8;"));
    head->addWidget(m_titleLabel, 1);
    auto *letGoButton = new QPushButton(tr("Let go"), this);
    letGoButton->setToolTip(tr("The program's window becomes a window of its own again"));
    connect(letGoButton, &QPushButton::clicked, this, &ProgramContent::letGoProgram);
    head->addWidget(letGoButton);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body, 1);
    m_hint =
        new QLabel(tr("Another program's window works inside this panel: choose one that is open, or start a program"),
                   this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #8a96a8;"));
    m_body->addWidget(m_hint);

    m_watchTimer.setInterval(kWatchMs);
    connect(&m_watchTimer, &QTimer::timeout, this, &ProgramContent::checkWindow);

    m_programPath = settings.value(QStringLiteral("exe")).toString();
    m_arguments = settings.value(QStringLiteral("args")).toString();
    m_startsProgram = settings.value(QStringLiteral("start")).toBool();
    // With this as context object, the call is dropped if the panel is destroyed first.
    if (!m_programPath.isEmpty())
        QTimer::singleShot(kResumeMs, this, &ProgramContent::resume);
}

// release() still writes to the title and hint labels. That works here because Qt deletes child
// widgets later, in the QWidget destructor.
ProgramContent::~ProgramContent()
{
    // A program's window is never destroyed with the panel.
    release();
}

QJsonObject ProgramContent::settings() const
{
    // The window handle is left out: it means nothing once that window has closed, while the path
    // can be used again.
    return {{QStringLiteral("exe"), m_programPath},
            {QStringLiteral("args"), m_arguments},
            {QStringLiteral("start"), m_startsProgram}};
}

QString ProgramContent::title() const
{
    if (m_programPath.isEmpty())
        return kindName(kind);
    // completeBaseName() cuts at the last dot, so /usr/bin/player.bin shows as player.
    return kindName(kind) + QStringLiteral(": ") + QFileInfo(m_programPath).completeBaseName();
}

QString ProgramContent::hintText() const
{
    // isHidden() reports an explicit hide(), so the text is also returned while the panel itself
    // is not on screen.
    return m_hint->isHidden() ? QString() : m_hint->text();
}

QString ProgramContent::windowTitleText() const
{
    return m_titleLabel->text();
}

void ProgramContent::showHint(const QString &text)
{
    m_hint->setText(text);
    m_hint->show();
}

QList<platform::CandidateWindow> ProgramContent::candidates()
{
    return onX11() ? platform::candidateWindows() : QList<platform::CandidateWindow>();
}

void ProgramContent::fillWindowMenu(QMenu *menu)
{
    menu->clear();
    if (!onX11()) {
        menu->addAction(tr("Other programs' windows can be shown only on an X11 desktop"))->setEnabled(false);
        return;
    }
    const QList<platform::CandidateWindow> windows = candidates();
    if (windows.isEmpty()) {
        menu->addAction(tr("No other program has a window open"))->setEnabled(false);
        return;
    }
    // Each entry captures its window by value, since the list is gone by the time an entry is
    // chosen.
    for (const platform::CandidateWindow &w : windows)
        menu->addAction(w.title.left(kMenuTitleChars) + QStringLiteral("  —  ") + QFileInfo(w.programPath).fileName(),
                        this, [this, w] {
                            // The fields are set before embed(), which emits changed(). With the
                            // flag false, resume() asks for the window instead of launching the
                            // program.
                            m_startsProgram = false;
                            m_programPath = w.programPath;
                            m_arguments.clear();
                            embed(w.handle);
                        });
}

// Lets go of the present window first, even if the new handle turns out to be gone; the panel is
// then left empty.
void ProgramContent::embed(quint32 handle)
{
    release();
    if (!onX11() || !platform::windowExists(handle))
        return;
    m_windowHandle = handle;
    // X11 windows carry no frame style of their own: the window manager's frame goes with the reparenting.
    platform::restoreWindow(handle);
    m_foreignWindow = QWindow::fromWinId(WId(handle));
    // The container takes ownership of the QWindow, which decides how release() and checkWindow()
    // tidy up.
    m_container = QWidget::createWindowContainer(m_foreignWindow, this);
    m_container->setFocusPolicy(Qt::StrongFocus);
    m_hint->hide();
    m_body->addWidget(m_container);
    m_titleLabel->setText(platform::windowTitleOf(handle).left(kTitleChars));
    m_watchTimer.start();
    emit changed();
}

void ProgramContent::release()
{
    m_watchTimer.stop();
    if (!m_windowHandle)
        return;
    // Cleared before the teardown, so a further call finds nothing left to release.
    const quint32 handle = std::exchange(m_windowHandle, 0);
    const QRect place(mapToGlobal(QPoint(0, 0)), size());
    // Taken out of the container before that is deleted, as the container would otherwise take the
    // window it owns along.
    if (m_foreignWindow)
        m_foreignWindow->setParent(nullptr);
    delete m_container;
    delete m_foreignWindow;
    m_container = nullptr;
    m_foreignWindow = nullptr;
    // The reparenting went through Qt's own connection, so that one is synchronised before the
    // window is handed back.
    syncQtConnection();
    // The window returns slightly offset from the panel and at a usable size: a 250 x 500 panel at
    // (100, 200) gives 400 x 500 at (130, 230).
    if (platform::windowExists(handle))
        platform::handBackWindow(handle,
                                 QRect(place.left() + kHandBackOffset, place.top() + kHandBackOffset,
                                       std::max(place.width(), kHandBackMinimum.width()),
                                       std::max(place.height(), kHandBackMinimum.height())));
    m_titleLabel->clear();
    m_hint->show();
}

void ProgramContent::letGoProgram()
{
    release();
    // An empty path also keeps the constructor from calling resume() when these settings are
    // loaded again.
    m_programPath.clear();
    emit changed();
}

// Handles a window that closed by itself. There is nothing to hand back, and deleting the
// container deletes its QWindow, so that pointer is only cleared. The path stays, so title and
// settings still name the program.
void ProgramContent::checkWindow()
{
    if (!m_windowHandle || platform::windowExists(m_windowHandle))
        return;
    m_windowHandle = 0;
    delete m_container;
    m_container = nullptr;
    m_foreignWindow = nullptr;
    m_watchTimer.stop();
    m_titleLabel->clear();
    showHint(tr("The program was closed"));
}

void ProgramContent::startProgram()
{
    if (!QFileInfo::exists(m_programPath)) {
        showHint(tr("The program was not found: %1").arg(m_programPath));
        return;
    }
    // Remembers the windows open before the launch, so that waitForWindow() takes only a new one.
    QSet<quint32> earlier;
    for (const platform::CandidateWindow &w : candidates())
        earlier.insert(w.handle);
    // splitCommand() honours double quotes: --title "My notes" becomes two arguments. The detached
    // program runs on if the studio ends, and its working directory is its own folder.
    if (!QProcess::startDetached(m_programPath, QProcess::splitCommand(m_arguments),
                                 QFileInfo(m_programPath).absolutePath())) {
        showHint(tr("The program did not start"));
        return;
    }
    showHint(tr("Waiting for the program's window..."));
    m_waited = 0;
    auto *timer = new QTimer(this);
    timer->setInterval(kWaitTickMs);
    connect(timer, &QTimer::timeout, this, [this, earlier, timer] { waitForWindow(earlier, timer); });
    timer->start();
}

// Runs every 250 ms until a new window of the program appears. The limit is tested with >, so the
// wait ends at tick 81, after 20250 ms.
void ProgramContent::waitForWindow(const QSet<quint32> &earlier, QTimer *timer)
{
    m_waited += kWaitTickMs;
    const QFileInfo program(m_programPath);
    // The paths are compared as files, not as text. A window that reports another executable does
    // not match, even if this program caused it to open.
    for (const platform::CandidateWindow &w : candidates())
        if (!earlier.contains(w.handle) && !w.programPath.isEmpty() && QFileInfo(w.programPath) == program) {
            // deleteLater() because the timer is still emitting the signal that led here, and
            // earlier lives in the lambda connected to it.
            timer->stop();
            timer->deleteLater();
            embed(w.handle);
            return;
        }
    if (m_waited > kWaitLimitMs) {
        timer->stop();
        timer->deleteLater();
        showHint(tr("The program opened no window that can be shown here"));
    }
}

// Only a program once started from the panel is launched again; for a window picked from the menu
// the user is asked to choose.
void ProgramContent::resume()
{
    if (m_startsProgram)
        startProgram();
    else
        showHint(tr("Choose the window of %1 again, or start the program from here.")
                     .arg(QFileInfo(m_programPath).completeBaseName()));
}

WorkspaceContent *makeProgramContent(int, WorkspaceStudio *, const QJsonObject &settings, QWidget *parent)
{
    return new ProgramContent(settings, parent);
}
