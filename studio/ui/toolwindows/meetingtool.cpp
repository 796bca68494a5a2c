#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/cameras/meetingstreamwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QPushButton>
#include <QSpinBox>

namespace {

QWidget *buildMeetingWindow(ToolWindowsArea &area)
{
    auto *meeting = new ZoomWindow(area.services().windowParent);
    QObject::connect(meeting, &ZoomWindow::windowRequested, &area,
                     [&area](const QString &title) { area.host().addMeetingWindowScene(title); });
    QObject::connect(meeting, &ZoomWindow::streamRequested, &area,
                     [&area](int port, const QString &key) { area.host().addMeetingStreamScene(port, key); });
    return meeting;
}

// "zoomwin=<picture>": the meeting window.
QWidget *openMeetingWindow(ToolWindowsArea &area, const QString &)
{
    area.openZoomWindow();
    return area.zoomWindow();
}

// "zoomstream=<port>". The port goes through the window's own request, so
// the stream key is handed out once as when the operator asks.
QWidget *requestMeetingStream(ToolWindowsArea &area, const QString &value)
{
    bool isPort = false;
    const int port = value.trimmed().toInt(&isPort);
    area.openZoomWindow();
    ZoomWindow *meeting = area.zoomWindow();
    auto *portBox = meeting->findChild<QSpinBox *>(QStringLiteral("port"));
    auto *request = meeting->findChild<QPushButton *>(QStringLiteral("waitForStream"));
    if (!isPort || !portBox || !request || port < portBox->minimum() || port > portBox->maximum())
        return nullptr;
    portBox->setValue(port);
    request->click();
    return nullptr;
}

} // namespace

// The meeting program's window and stream as scenes, made on first use.
ToolWindowInfo meetingToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("zoom");
    w.build = buildMeetingWindow;
    w.commands = {{"zoomwin=", kToolWindowPictureMs, openMeetingWindow}, {"zoomstream=", 0, requestMeetingStream}};
    return w;
}
