#include "xvfbserver.h"

#include "tests/support/childdies.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace testsupport {

namespace {
constexpr int kAttempts = 5;
} // namespace

XvfbServer::XvfbServer(QSize screen)
    : m_size(screen)
{
}

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool XvfbServer::start(QString *why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        if (why)
            *why = QStringLiteral("Xvfb is not installed");
        return false;
    }
    const QString screen = QStringLiteral("%1x%2x24").arg(m_size.width()).arg(m_size.height());
    endWithTheTest(m_process);
    // Its log goes nowhere: a pipe nobody reads fills, and the server then
    // stops at its next line, every window on it with it.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // No reset when the last client leaves: a program started just after
    // another ended would meet the server regenerating and fail to connect.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        m_process.start(program,
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                         QStringLiteral("0"), screen});
        if (!m_process.waitForStarted(5000)) {
            if (why)
                *why = m_process.errorString();
            return false;
        }
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            if (!m_process.waitForReadyRead(10000))
                break;
        const QByteArray number = m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
        // The number is written once the server listens; make sure it still does.
        if (!number.isEmpty() && !m_process.waitForFinished(100)
            && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number))) {
            m_display = ":" + number;
            return true;
        }
        stop();
        QThread::msleep(100 * attempt);
    }
    if (why)
        *why = QStringLiteral("Xvfb did not start after %1 attempts").arg(kAttempts);
    return false;
}

void XvfbServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    m_display.clear();
}

} // namespace testsupport
