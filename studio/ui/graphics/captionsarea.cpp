/*
 * Links the caption hub to recordings, audio levels and the live data. The hub's two change
 * signals lead to publishLiveState, which compares the hub's state with what was last published
 * and writes the differences. The recording and level calls are passed on to the hub, and without
 * a hub they do nothing.
 */
#include "studio/ui/graphics/captionsarea.h"

#include "studio/audience/datahub.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/captionswindow.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {

const QString kMicrophone = QStringLiteral("microphone");
const QString kLivePrefix = QStringLiteral("captions.");

} // namespace

CaptionsArea::CaptionsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    if (!m_services.hub)
        return;
    connect(m_services.hub, &CaptionHub::airChanged, this, &CaptionsArea::publishLiveState);
    connect(m_services.hub, &CaptionHub::linesChanged, this, &CaptionsArea::publishLiveState);
}

void CaptionsArea::wireWindow(CaptionsWindow *window)
{
    if (!window)
        return;
    // The mixer is asked at each call, so the window gets the current inputs. The function holds
    // this area, which must still exist when the window calls it.
    window->channels = [this] {
        return m_host.channels ? captionChannels(m_host.channels()) : QList<QPair<QString, QString>>();
    };
}

QList<QPair<QString, QString>> CaptionsArea::captionChannels(const QList<QPair<QString, QString>> &mixer)
{
    // Two passes put the microphone first wherever the mixer has it, and drop entries of other
    // kinds: "input:2", "microphone", "input:1" become "microphone", "input:2", "input:1".
    QList<QPair<QString, QString>> out;
    for (const QPair<QString, QString> &c : mixer)
        if (c.first == kMicrophone)
            out.append({kMicrophone, QCoreApplication::translate("MainWindow", "Microphone")});
    for (const QPair<QString, QString> &c : mixer)
        if (c.first.startsWith(QLatin1String("input:")))
            out.append(c);
    return out;
}

void CaptionsArea::recordingStarted(const QString &firstFile)
{
    if (!m_services.hub || firstFile.isEmpty())
        return;
    m_services.hub->markRecordingStart();
    m_services.hub->recordLanguageAudio(firstFile);
}

void CaptionsArea::recordingStopped(const QString &firstFile)
{
    if (!m_services.hub)
        return;
    // The language audio is stopped even when there is no file name; only the transcripts need
    // one.
    m_services.hub->stopLanguageAudio();
    if (!firstFile.isEmpty())
        m_services.hub->writeTranscripts(firstFile);
}

void CaptionsArea::takeLevels(const QHash<QString, float> &levels)
{
    if (m_services.hub)
        m_services.hub->takeLevels(levels);
}

void CaptionsArea::publishLiveState()
{
    if (!m_services.hub || !m_services.data)
        return;
    const QJsonObject state = m_services.hub->liveState();
    // A track renamed or removed leaves no stale value behind.
    for (const QString &key : std::as_const(m_published))
        if (!state.contains(key))
            m_services.data->setValue(kLivePrefix + key, QString());
    m_published = state.keys();
    // Only a changed value is written, so a hub signal that alters nothing here causes no write to
    // the live data.
    for (auto it = state.begin(); it != state.end(); ++it)
        if (m_services.data->values().value(kLivePrefix + it.key()) != it.value().toString())
            m_services.data->setValue(kLivePrefix + it.key(), it.value().toString());
}

bool CaptionsArea::indicatorOn() const
{
    return m_services.hub && (m_services.hub->isRunning() || m_services.hub->overlaySource().visible);
}
