#include "studio/playout/rundown.h"

#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"
#include "studio/playout/cliplibrary.h"
#include "studio/playout/mediafilecheck.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

const QString Rundown::kSettingKey = QStringLiteral("playout/rundown");

namespace {

constexpr qint64 kHalfDayMs = 12LL * 3600 * 1000;
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

qint64 readLength(const QJsonValue &v)
{
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? n : 0;
    }
    return v.isDouble() ? qint64(v.toDouble()) : 0;
}

} // namespace

void Rundown::insertAt(int row, const Item &item)
{
    m_items.insert(row, item);
    if (m_current >= 0 && row <= m_current)
        ++m_current;
}

QStringList Rundown::addClips(const QStringList &paths, int at, const LengthOf &lengthOf)
{
    int row = (at < 0 || at > size()) ? size() : at;
    QStringList added;
    for (const QString &path : paths) {
        if (MediaFiles::check(path).kind != MediaFileKind::Video)
            continue;
        Item item;
        item.path = path;
        item.name = QFileInfo(path).completeBaseName();
        const qint64 known = lengthOf ? lengthOf(path) : 0;
        item.ms = known > 0 ? known : 0;
        insertAt(row++, item);
        added << path;
    }
    return added;
}

int Rundown::addBlock(const QString &text, int selected)
{
    Item item;
    item.block = true;
    item.at = parseBlockTime(text);
    const bool append = selected < 0 || selected >= size() || selected == m_current;
    const int row = append ? size() : selected;
    insertAt(row, item);
    return row;
}

bool Rundown::remove(int row)
{
    if (row < 0 || row >= size() || row == m_current)
        return false;
    m_items.removeAt(row);
    if (m_current > row)
        --m_current;
    return true;
}

bool Rundown::moveUp(int row)
{
    if (row <= 0 || row >= size() || row == m_current || row == m_current + 1)
        return false;
    m_items.swapItemsAt(row, row - 1);
    return true;
}

bool Rundown::moveDown(int row)
{
    if (row < 0 || row >= size() - 1 || row == m_current || row + 1 == m_current)
        return false;
    m_items.swapItemsAt(row, row + 1);
    return true;
}

void Rundown::clear()
{
    m_items.clear();
    m_current = -1;
}

bool Rundown::takeLength(const QString &path, qint64 ms)
{
    if (ms <= 0)
        return false;
    bool changed = false;
    for (Item &item : m_items) {
        if (!item.block && item.path == path && item.ms != ms) {
            item.ms = ms;
            changed = true;
        }
    }
    return changed;
}

QTime Rundown::parseBlockTime(const QString &text)
{
    const QString t = text.trimmed();
    return QTime::fromString(t, t.count(QLatin1Char(':')) == 2 ? kTimeFormat : QStringLiteral("HH:mm"));
}

QString Rundown::presetBlockText(const QDateTime &now)
{
    return now.addSecs(3600).toString(QStringLiteral("HH:00"));
}

QString Rundown::formatLength(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(ms / 3600000) + QLatin1Char(':') + two((ms / 60000) % 60) + QLatin1Char(':') + two((ms / 1000) % 60);
}

QByteArray Rundown::toJson() const
{
    QJsonArray array;
    for (const Item &item : m_items) {
        QJsonObject o;
        if (item.block) {
            o.insert(QStringLiteral("block"), true);
            o.insert(QStringLiteral("blockName"), item.blockName);
            if (item.at.isValid())
                o.insert(QStringLiteral("at"), item.at.toString(kTimeFormat));
        } else {
            o.insert(QStringLiteral("path"), item.path);
            o.insert(QStringLiteral("name"), item.name);
            // As text: a 64-bit length survives readers that keep JSON numbers as doubles.
            o.insert(QStringLiteral("ms"), QString::number(item.ms));
        }
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void Rundown::fromJson(const QByteArray &json)
{
    clear();
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        Item item;
        item.block = o.value(QStringLiteral("block")).toBool(false);
        item.path = o.value(QStringLiteral("path")).toString();
        item.name = o.value(QStringLiteral("name")).toString();
        item.blockName = o.value(QStringLiteral("blockName")).toString();
        item.ms = readLength(o.value(QStringLiteral("ms")));
        item.at = QTime::fromString(o.value(QStringLiteral("at")).toString(), kTimeFormat);
        m_items.append(item);
    }
}

void Rundown::save(SettingsStore &settings) const
{
    settings.setSetting(kSettingKey, toJson());
}

void Rundown::load(const SettingsStore &settings)
{
    fromJson(settings.setting(kSettingKey).toByteArray());
}

QDateTime Rundown::nearestOccurrence(const QDateTime &clock, const QTime &at)
{
    QDateTime when(clock.date(), at, clock.timeZone());
    const qint64 d = clock.msecsTo(when);
    if (d > kHalfDayMs)
        when = QDateTime(clock.date().addDays(-1), at, clock.timeZone());
    else if (d <= -kHalfDayMs)
        when = QDateTime(clock.date().addDays(1), at, clock.timeZone());
    return when;
}

QList<Rundown::RowView> Rundown::project(const StudioClock &clock, qint64 startedSteady, const LengthOf &lengthOf)
{
    QDateTime proj = clock.localNow();
    if (m_current >= 0 && startedSteady > 0)
        proj = proj.addMSecs(-(clock.steadyMillis() - startedSteady));

    int next = -1;
    if (m_current >= 0) {
        for (int i = m_current + 1; i < size(); ++i) {
            if (!m_items[i].block) {
                next = i;
                break;
            }
        }
    }

    QList<RowView> rows;
    rows.reserve(size());
    for (int i = 0; i < size(); ++i) {
        Item &item = m_items[i];
        if (!item.block && item.ms <= 0 && lengthOf) {
            const qint64 known = lengthOf(item.path);
            if (known > 0)
                item.ms = known;
        }
        const bool played = m_current >= 0 && i < m_current;
        RowView row;
        if (item.block) {
            qint64 total = 0;
            for (int j = i + 1; j < size() && !m_items[j].block; ++j)
                total += std::max<qint64>(m_items[j].ms, 0);
            row.look = RowView::Look::Block;
            row.title = item.at.isValid() ? QStringLiteral("Block %1").arg(item.at.toString(kTimeFormat))
                                          : QStringLiteral("Block (follows on)");
            if (!item.blockName.isEmpty())
                row.title += QStringLiteral("  ") + item.blockName;
            row.title += QStringLiteral("   [%1]").arg(formatLength(total));
            if (item.at.isValid() && !played && (m_current < 0 || m_current < i)) {
                const QDateTime start = nearestOccurrence(proj, item.at);
                const qint64 d = proj.msecsTo(start);
                if (d < -kOnTimeBandMs)
                    row.title += QStringLiteral("   late by %1").arg(formatLength(-d));
                else if (d > kOnTimeBandMs)
                    row.title += QStringLiteral("   waits %1").arg(formatLength(d));
                if (d > 0)
                    proj = start; // a block never starts before its time
            }
        } else {
            row.starts = played ? QStringLiteral("✓") : proj.toString(kTimeFormat);
            row.length = item.ms < 1 ? QStringLiteral("--:--:--") : formatLength(item.ms);
            row.folder = QFileInfo(item.path).dir().dirName();
            if (!played)
                proj = proj.addMSecs(std::max<qint64>(item.ms, 0));
            if (i == m_current)
                row.look = RowView::Look::OnAir;
            else if (i == next)
                row.look = RowView::Look::Next;
            else if (played)
                row.look = RowView::Look::Played;
            else if (!QFileInfo::exists(item.path))
                row.look = RowView::Look::Missing;
        }
        rows.append(row);
    }
    return rows;
}

QString Rundown::check() const
{
    if (m_current < -1 || m_current >= size())
        return QStringLiteral("current %1 outside %2 rows").arg(m_current).arg(size());
    if (m_current >= 0 && m_items[m_current].block)
        return QStringLiteral("current row %1 is a block").arg(m_current);
    for (int i = 0; i < size(); ++i) {
        const Item &item = m_items[i];
        if (item.block && (!item.path.isEmpty() || item.ms != 0))
            return QStringLiteral("block row %1 carries a clip").arg(i);
        if (!item.block && item.path.isEmpty())
            return QStringLiteral("clip row %1 has no path").arg(i);
    }
    return {};
}
