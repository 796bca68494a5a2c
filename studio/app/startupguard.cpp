#include "studio/app/startupguard.h"

#include "common/logevent.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;

QStringList textList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        if (v.isString() && !v.toString().isEmpty() && !out.contains(v.toString()))
            out.append(v.toString());
    return out;
}

} // namespace

StartupGuard::StartupGuard(const QString &dataFolder, QObject *parent)
    : QObject(parent),
      m_path(QDir(dataFolder).filePath(QString::fromLatin1(kFileName)))
{
}

void StartupGuard::begin()
{
    QJsonObject last;
    QFile f(m_path);
    if (f.size() <= kMaxFileBytes && f.open(QIODevice::ReadOnly))
        last = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    m_held = textList(last.value(QLatin1String("heldBack")));
    m_failed.clear();
    if (last.value(QLatin1String("running")).toBool()) {
        // Only the kinds that were starting at this end count on; the rest
        // were not in a row.
        const QJsonObject failed = last.value(QLatin1String("failedStarts")).toObject();
        const QStringList starting = textList(last.value(QLatin1String("starting")));
        for (const QString &kind : starting)
            m_failed.insert(kind, qMax(0, failed.value(kind).toInt()) + 1);
        logEvent(LogLevel::Warning, QStringLiteral("studio"),
                 starting.isEmpty()
                     ? QStringLiteral("The last start ended abnormally within its first seconds.")
                     : QStringLiteral("The last start ended abnormally within its first seconds while %1 was starting.")
                           .arg(starting.join(QStringLiteral(", "))));
        for (const QString &kind : starting)
            if (m_failed.value(kind) >= kEndsBeforeHolding && !m_held.contains(kind))
                m_held.append(kind);
    }
    m_running = true;
    m_starting.clear();
    write();
}

void StartupGuard::starting(const QString &kind)
{
    if (!m_running || m_starting.contains(kind))
        return;
    m_starting.append(kind);
    write();
}

void StartupGuard::passed()
{
    if (!m_running)
        return;
    m_running = false;
    m_starting.clear();
    m_failed.clear();
    write();
}

void StartupGuard::nameKind(const QString &kind, const QString &name)
{
    m_names.insert(kind, name);
}

QString StartupGuard::kindName(const QString &kind) const
{
    return m_names.value(kind, kind);
}

void StartupGuard::bringBack(const QString &kind)
{
    if (!m_held.removeAll(kind))
        return;
    write();
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("%1 brought back.").arg(kindName(kind)));
    emit broughtBack(kind);
}

void StartupGuard::write() const
{
    if (!m_running && m_held.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    QJsonObject failed;
    for (auto it = m_failed.cbegin(); it != m_failed.cend(); ++it)
        failed.insert(it.key(), it.value());
    const QJsonObject o{{QStringLiteral("running"), m_running},
                        {QStringLiteral("starting"), QJsonArray::fromStringList(m_starting)},
                        {QStringLiteral("failedStarts"), failed},
                        {QStringLiteral("heldBack"), QJsonArray::fromStringList(m_held)}};
    // Written whole before the engine it names starts, which may end the process.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    out.commit();
}
