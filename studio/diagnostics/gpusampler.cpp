/*
 * Measures graphics load in two ways: the busy percentage each card reports under the DRM folder,
 * and the engine time used by the clients listed in the fdinfo folder. The engine counters only
 * grow meaningful as differences, so each sample keeps its counters and time for the next one to
 * subtract. Both figures are reduced to the busiest card or engine and capped at 100.
 */
#include "studio/diagnostics/gpusampler.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// Reads at most 8192 bytes; a file that cannot be opened gives an empty array, which the callers
// take as no reading.
QByteArray readSmall(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(8192) : QByteArray();
}

struct Client
{
    QByteArray id;
    QHash<QByteArray, qint64> busyNs;  // by engine name
    QHash<QByteArray, int> capacity; // engines of that name, 1 unless given
};

// One DRM client from an fdinfo text; an empty id when the file is no card's.
Client parseClient(const QByteArray &text)
{
    Client c;
    bool drm = false;
    for (const QByteArray &raw : text.split('\n')) {
        const int colon = raw.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = raw.left(colon).trimmed();
        // simplified() leaves single spaces, so "1200 ns" splits into the value and its unit.
        const QList<QByteArray> words = raw.mid(colon + 1).simplified().split(' ');
        if (key == "drm-driver")
            drm = true;
        else if (key == "drm-client-id")
            c.id = words.value(0);
        else if (key.startsWith("drm-engine-capacity-"))
            c.capacity.insert(key.mid(20), std::max(1, words.value(0).toInt()));
        else if (key.startsWith("drm-engine-") && words.value(1) == "ns")
            c.busyNs.insert(key.mid(11), words.value(0).toLongLong());
    }
    if (!drm)
        c.id.clear();
    return c;
}

} // namespace

GpuSampler::GpuSampler(QString drmFolder, QString fdinfoFolder)
    : m_drmFolder(std::move(drmFolder)), m_fdinfoFolder(std::move(fdinfoFolder))
{
}

// Stays -1 when no card gives a usable number, which keeps "unknown" apart from an idle 0.
double GpuSampler::systemBusy() const
{
    double busiest = -1;
    const QStringList cards = QDir(m_drmFolder).entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &card : cards) {
        if (card.contains(QLatin1Char('-'))) // a connector, not a card
            continue;
        bool ok = false;
        const double percent =
            readSmall(m_drmFolder + QLatin1Char('/') + card + QStringLiteral("/device/gpu_busy_percent"))
                .trimmed()
                .toDouble(&ok);
        if (ok && percent >= 0)
            busiest = std::max(busiest, std::min(100.0, percent));
    }
    return busiest;
}

GpuSampler::Reading GpuSampler::sample(qint64 nowNs)
{
    Reading r;
    r.system = systemBusy();

    // Several open files may share one client: each client counts once.
    QHash<QString, qint64> busy;
    QHash<QByteArray, int> capacity;
    const QStringList fds = QDir(m_fdinfoFolder).entryList(QDir::Files);
    for (const QString &fd : fds) {
        const Client c = parseClient(readSmall(m_fdinfoFolder + QLatin1Char('/') + fd));
        if (c.id.isEmpty())
            continue;
        for (auto it = c.busyNs.cbegin(); it != c.busyNs.cend(); ++it) {
            // Keyed by "id/engine", so a second file of the same client overwrites the entry
            // instead of adding to it.
            busy.insert(QString::fromLatin1(c.id + '/' + it.key()), it.value());
            capacity.insert(it.key(), c.capacity.value(it.key(), 1));
        }
    }
    const bool clients = !busy.isEmpty();
    // A rate needs an earlier sample and a later time; otherwise process keeps its default.
    if (clients && m_lastNs >= 0 && nowNs > m_lastNs) {
        // A client that came since the last sample brings no time of its own yet.
        QHash<QByteArray, qint64> byEngine;
        for (auto it = busy.cbegin(); it != busy.cend(); ++it) {
            const auto last = m_lastBusyNs.constFind(it.key());
            if (last != m_lastBusyNs.cend() && it.value() > *last)
                byEngine[it.key().section(QLatin1Char('/'), 1).toLatin1()] += it.value() - *last;
        }
        r.process = 0;
        const double span = double(nowNs - m_lastNs);
        // The busiest engine counts, not the sum: 500 ms of work in a 1 s span is 50 %, or 25 %
        // with a capacity of 2.
        for (auto it = byEngine.cbegin(); it != byEngine.cend(); ++it)
            r.process = std::max(r.process, 100.0 * double(it.value()) / (span * capacity.value(it.key(), 1)));
        r.process = std::min(100.0, r.process);
    }
    // Stored even when empty, so clients that reappear later start afresh.
    m_lastBusyNs = std::move(busy);
    m_lastNs = nowNs;
    return r;
}
