#include "editor/export/renderqueue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace editor {

namespace {

struct StateName
{
    RenderQueue::JobState state;
    const char *name;
};

constexpr StateName kStates[] = {
    {RenderQueue::JobState::Queued, "queued"},
    {RenderQueue::JobState::Rendering, "rendering"},
    {RenderQueue::JobState::Done, "done"},
    {RenderQueue::JobState::Failed, "failed"},
};

RenderQueue::JobState stateOf(const QString &name)
{
    for (const StateName &s : kStates)
        if (name == QLatin1String(s.name))
            return s.state;
    return RenderQueue::JobState::Queued;
}

} // namespace

RenderQueue::RenderQueue(const QString &queueFile, QObject *parent)
    : QObject(parent),
      m_file(queueFile)
{
}

const RenderQueue::Job *RenderQueue::job(const QString &id) const
{
    for (const Job &j : m_jobs)
        if (j.id == id)
            return &j;
    return nullptr;
}

int RenderQueue::restore()
{
    m_jobs.clear();
    QFile f(m_file);
    // A file grown beyond any real queue is not read into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes)
        return 0;
    int interrupted = 0;
    const QJsonArray jobs =
        QJsonDocument::fromJson(f.read(kMaxFileBytes)).object().value(QStringLiteral("jobs")).toArray();
    for (const QJsonValue &v : jobs) {
        const QJsonObject o = v.toObject();
        Job j{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("output")).toString(),
              stateOf(o.value(QStringLiteral("state")).toString())};
        if (j.state == JobState::Rendering) {
            j.state = JobState::Queued;
            ++interrupted;
        }
        m_jobs.append(j);
    }
    return interrupted;
}

void RenderQueue::start()
{
    if (isRendering())
        return;
    for (Job &j : m_jobs) {
        if (j.state == JobState::Queued) {
            j.state = JobState::Rendering;
            return;
        }
    }
}

bool RenderQueue::isRendering() const
{
    for (const Job &j : m_jobs)
        if (j.state == JobState::Rendering)
            return true;
    return false;
}

} // namespace editor
