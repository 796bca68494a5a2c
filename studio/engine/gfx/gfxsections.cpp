/*
 * Holds the rules behind the graphics window: which types belong to a section, the stored items
 * and their JSON, what is on air, the score and clock texts of sport boards, and the preview's
 * timing and pictures. GfxItemStore keeps one editable item per type, while GfxOnAir works on its
 * own copies, one per section, so an edit reaches the air only through refresh or replaceOnAir. No
 * clock is read and no timer started here: callers hand in the time, ask nextDeadline when to come
 * back and then call expire. The sport functions keep their state in the item's texts and clock
 * members.
 */
#include "studio/engine/gfx/gfxsections.h"

#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Labels are looked up in the GfxWindow context; the same text under another context would not
// find its translation.
QString wtr(const char *text)
{
    return QCoreApplication::translate("GfxWindow", text);
}

constexpr int kSportSection = 8;

} // namespace

bool gfxIsValidType(int type)
{
    return (type >= 0 && type < kGfxBasicCount) || gfxIsExtendedType(type);
}

bool gfxIsSection(int section)
{
    return section >= 0 && section < kGfxSectionCount;
}

int gfxSelectableType(int type)
{
    return gfxIsExtendedType(type) ? type : std::clamp(type, 0, kGfxBasicCount - 1);
}

// An unknown section gives an empty list, before its number is used to ask for extended types.
QList<int> gfxTypesOfSection(int section)
{
    QList<int> types;
    if (!gfxIsSection(section))
        return types;
    for (int t = 0; t < kGfxBasicCount; ++t)
        if (gfxSectionOf(t) == section)
            types.append(t);
    for (int k = 0; k < gfxExtendedCount(section); ++k)
        types.append(gfxExtendedType(section, k));
    return types;
}

// Only the first field of an extended type in category 3 gets the longer limit. The category is
// asked for only once the type is known to be an extended one.
QString gfxCapText(int type, int field, const QString &text)
{
    const bool running = field == 0 && gfxIsExtendedType(type) && gfxExtendedCategory(type) == 3;
    return text.left(running ? GfxItem::kMaxRunningText : GfxItem::kMaxText);
}

// -- stored items --

GfxItemStore GfxItemStore::fromDocument(const QByteArray &json)
{
    GfxItemStore store;
    // Text that does not parse, or whose top level is not an object, yields an empty object here
    // and so an empty store.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QHash<int, bool> underOwnName;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject o = it.value().toObject();
        const QJsonValue style = o.value(QLatin1String("style"));
        // A member without a style counts as type 17. One whose style is not a number becomes -1
        // and is dropped below.
        const int raw = style.isUndefined() ? 17 : style.toInt(-1);
        // The comparison as double rejects a number with a fraction: 3.5 is dropped instead of
        // being read as type 3.
        if (!gfxIsValidType(raw) || (!style.isUndefined() && style.toDouble() != double(raw)))
            continue;
        // A member under its own number replaces what another name stored before it and cannot be
        // displaced by one that follows. Between two members under foreign names the later one
        // stays.
        const bool own = it.key() == QString::number(raw);
        if (underOwnName.value(raw) && !own)
            continue;
        GfxItem item = GfxItem::fromJsonObject(o);
        // If reading the object settles on another type, storing it would put an item under a key
        // that contradicts its own type.
        if (item.type != raw)
            continue;
        store.m_items.insert(raw, item);
        underOwnName.insert(raw, own);
    }
    return store;
}

// Const to callers, yet it fills m_written as it goes, so a second call without edits only joins
// kept texts. An empty store gives "{}".
QByteArray GfxItemStore::toDocument() const
{
    // The same compact object QJsonDocument writes, put together from the
    // kept member texts (member order carries no meaning).
    QByteArray doc("{");
    doc.reserve(m_items.size() * 400);
    // types() is sorted, which gives the same items the same document despite the hash's arbitrary
    // order.
    for (int type : types()) {
        auto kept = m_written.find(type);
        if (kept == m_written.end())
            kept = m_written.insert(type,
                                    QJsonDocument(m_items.value(type).toJsonObject()).toJson(QJsonDocument::Compact));
        // Longer than the opening brace means a member has been written already, so a comma is
        // due.
        if (doc.size() > 1)
            doc += ',';
        doc += '"' + QByteArray::number(type) + "\":" + kept.value();
    }
    doc += '}';
    return doc;
}

GfxItem &GfxItemStore::item(int type)
{
    const int t = gfxSelectableType(type);
    m_written.remove(t);
    auto it = m_items.find(t);
    if (it == m_items.end())
        it = m_items.insert(t, GfxItem::defaults(t));
    return it.value();
}

QList<int> GfxItemStore::types() const
{
    QList<int> types = m_items.keys();
    std::sort(types.begin(), types.end());
    return types;
}

// -- on air --

bool GfxOnAir::take(const GfxItem &item, qint64 nowMs)
{
    if (!gfxIsValidType(item.type))
        return false;
    const int s = gfxSectionOf(item.type);
    if (!gfxIsSection(s))
        return false;
    m_items[size_t(s)] = item;
    m_onAir[size_t(s)] = true;
    // Neither takeOff nor allOff clears this flag; it records that the section was used at all.
    m_taken[size_t(s)] = true;
    // A new take restarts the stay, so the newest take decides when it leaves.
    m_due[size_t(s)] = leavesByItself(s) ? nowMs + std::max(0, item.durationMs) : -1;
    return true;
}

// The item itself stays in m_items, so item() can still return it after the section has gone off.
bool GfxOnAir::takeOff(int section)
{
    if (!isOnAir(section))
        return false;
    m_onAir[size_t(section)] = false;
    m_due[size_t(section)] = -1;
    return true;
}

bool GfxOnAir::allOff()
{
    // Has to be read before the flags are cleared, or the result would be false every time.
    const bool any = anyOnAir();
    m_onAir.fill(false);
    m_due.fill(-1);
    return any;
}

bool GfxOnAir::anyOnAir() const
{
    return std::any_of(m_onAir.begin(), m_onAir.end(), [](bool on) { return on; });
}

bool GfxOnAir::isOnAir(int section) const
{
    // The range check must come first, as a negative section cast to size_t would index far
    // outside the array.
    return gfxIsSection(section) && m_onAir[size_t(section)];
}

bool GfxOnAir::isOnAirType(int type) const
{
    const int s = gfxSectionOf(type);
    // Types share sections, so being on air is not enough; the copy there must have this very
    // type.
    return isOnAir(s) && m_items[size_t(s)].type == type;
}

const GfxItem &GfxOnAir::item(int section) const
{
    // Static, so the reference returned for an unknown section stays valid after the call.
    static const GfxItem none;
    return gfxIsSection(section) ? m_items[size_t(section)] : none;
}

// An empty text means keep the old one, so this cannot clear a field. The result is true even if
// all three are empty, as it reports only that the section is on air.
bool GfxOnAir::setTexts(int section, const QString &text1, const QString &text2, const QString &text3)
{
    if (!isOnAir(section))
        return false;
    GfxItem &item = m_items[size_t(section)];
    if (!text1.isEmpty())
        item.text1 = gfxCapText(item.type, 0, text1);
    if (!text2.isEmpty())
        item.text2 = gfxCapText(item.type, 1, text2);
    if (!text3.isEmpty())
        item.text3 = gfxCapText(item.type, 2, text3);
    return true;
}

bool GfxOnAir::refresh(const GfxItem &stored)
{
    // An intro keeps the copy it was taken with.
    if (gfxSectionOf(stored.type) == 1)
        return false;
    return replaceOnAir(stored);
}

bool GfxOnAir::replaceOnAir(const GfxItem &stored)
{
    if (!isOnAirType(stored.type))
        return false;
    // Only the copy is replaced; m_due stays as it was, so a changed duration does not move a
    // deadline that is already set.
    m_items[size_t(gfxSectionOf(stored.type))] = stored;
    return true;
}

// A deadline that equals nowMs counts as reached. takeOff resets it, so a section is reported once
// per take, and the sections come back in ascending order.
QList<int> GfxOnAir::expire(qint64 nowMs)
{
    QList<int> gone;
    for (int s = 0; s < kGfxSectionCount; ++s)
        if (m_onAir[size_t(s)] && m_due[size_t(s)] >= 0 && nowMs >= m_due[size_t(s)]) {
            takeOff(s);
            gone.append(s);
        }
    return gone;
}

// Empty when no section on air has a deadline. One that has already passed is still returned until
// expire handles it.
std::optional<qint64> GfxOnAir::nextDeadline() const
{
    std::optional<qint64> next;
    for (int s = 0; s < kGfxSectionCount; ++s)
        if (m_onAir[size_t(s)] && m_due[size_t(s)] >= 0 && (!next || m_due[size_t(s)] < *next))
            next = m_due[size_t(s)];
    return next;
}

// -- sport boards --

bool gfxIsSportType(int type)
{
    return gfxIsExtendedType(type) && gfxExtendedCategory(type) == kSportSection;
}

// A family has five designs in a row, so index 27 is family 5, and the remainder 2 is its design
// within the family.
int gfxSportFamilyOf(int type)
{
    return gfxIsSportType(type) ? gfxExtendedIndex(type) / 5 : -1;
}

namespace {

GfxFieldEditor line()
{
    return {};
}

GfxFieldEditor parts(QStringList labels)
{
    return {GfxFieldMode::Parts, std::move(labels), QChar()};
}

// The null separator makes a whole row one cell, so a semicolon in such a line is ordinary text.
GfxFieldEditor lines()
{
    return {GfxFieldMode::Table, {wtr("Line")}, QChar()};
}

GfxFieldEditor table(QStringList columns)
{
    return {GfxFieldMode::Table, std::move(columns), QLatin1Char(';')};
}

QStringList homeAway()
{
    return {wtr("Home"), wtr("Away")};
}

QStringList periodClock()
{
    return {wtr("Period"), wtr("Clock"), wtr("Extra")};
}

} // namespace

// Splits the type into family e and design k and picks the editors of the three fields together.
// Families 5 and 6 have layouts of their own and are tested first; the rest share the branches on
// k. What no branch matches, such as design 2 of family 5, keeps three plain lines.
GfxFieldEditor gfxFieldEditorOf(int type, int field, const QString &text3)
{
    const int e = gfxSportFamilyOf(type);
    if (e < 0 || field < 0 || field > 2)
        return line();
    const int k = gfxExtendedIndex(type) % 5;
    // A third text of "Team;P;W" gives three columns with those headings. An empty one still gives
    // a single column, with an empty heading.
    const GfxFieldEditor fromText3 = table(text3.split(QLatin1Char(';')));
    std::array<GfxFieldEditor, 3> f{line(), line(), line()};
    if (e == 5) {
        if (k == 0 || k == 3) // the two-row board writes the same texts as style 0
            f = {parts(homeAway()), parts(homeAway()), parts(periodClock())};
        else if (k == 1)
            f = {parts({wtr("Left"), wtr("Right")}), table({wtr("What"), wtr("Left"), wtr("Right")}), line()};
        else if (k == 4)
            f = {line(), fromText3, line()};
    } else if (e == 6) {
        if (k <= 1)
            f = {line(), fromText3, line()};
        else if (k == 2)
            f = {parts(homeAway()), parts(homeAway()), parts({wtr("Home clock"), wtr("Away clock")})};
        else
            f = {line(), lines(), line()};
    } else if (k == 0) {
        f = {parts(homeAway()), parts(homeAway()), parts(periodClock())};
    } else if (k == 1) {
        // Same home and away parts as design 0, but the third text holds two captions instead of
        // period and clock.
        f = {parts(homeAway()), parts(homeAway()), parts({wtr("Heading"), wtr("Line under the score")})};
    } else if (k == 2 || (k == 3 && (e == 2 || e == 9))) {
        f = {line(), lines(), line()};
    } else if (k == 3) {
        f = {line(), fromText3, line()};
    } else {
        f = {parts(homeAway()), table({wtr("What"), wtr("Home"), wtr("Away")}), line()};
    }
    return f[size_t(field)];
}

// A clock is offered only together with a score. Index 28, for instance, is family 5, design 3: it
// gets score and clock but no logos.
GfxSportControls gfxSportControls(int type)
{
    GfxSportControls c;
    const int e = gfxSportFamilyOf(type);
    if (e < 0 || e == 6)
        return c;
    const int k = gfxExtendedIndex(type) % 5;
    c.score = k == 0 || (e == 5 && k == 3);
    c.clock = c.score && (e == 0 || e == 1 || e == 4 || e == 5 || e == 7);
    c.logos = (k == 0 || k == 1 || k == 4) && (e != 5 || k == 0);
    return c;
}

namespace {

int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// Changes just the last number of the chosen side. For a type with index 10 to 14, "6 4 30 | 3 2
// 40" with side 0 and delta 1 becomes "6 4 40 | 3 2 40"; elsewhere "21 | 18" with delta 3 becomes
// "24 | 18". Anything after a second bar is dropped.
QString gfxAddScore(int type, const QString &text2, int side, int delta)
{
    if (side != 0 && side != 1)
        return text2;
    QStringList sides = text2.split(QLatin1Char('|'));
    // A text without a bar gets a zero for the other side, so both indexes below exist.
    while (sides.size() < 2)
        sides.append(QStringLiteral("0"));
    QStringList numbers = sides[side].trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (numbers.isEmpty())
        numbers.append(QStringLiteral("0"));
    static const QStringList kTennis{QStringLiteral("0"), QStringLiteral("15"), QStringLiteral("30"),
                                     QStringLiteral("40"), QStringLiteral("AD")};
    const int index = gfxIsExtendedType(type) ? gfxExtendedIndex(type) : -1;
    QString &last = numbers.last();
    const qsizetype point = kTennis.indexOf(last);
    // Tennis steps need at least two numbers and a last one that is a known point. The position is
    // clamped, so another point at AD stays AD and the games in front are not touched.
    if (gfxIsSportType(type) && index >= 10 && index <= 14 && numbers.size() >= 2 && point >= 0)
        last = kTennis[std::clamp<qsizetype>(point + delta, 0, kTennis.size() - 1)];
    else
        last = QString::number(std::max(0, decimalOrZero(last) + delta));
    sides[side] = numbers.join(QLatin1Char(' '));
    return sides[0].trimmed() + QStringLiteral(" | ") + sides[1].trimmed();
}

// "12:34" gives 754 and "90" gives 90. Text with more than one colon is not a number as a whole
// and gives 0.
int gfxClockTextSeconds(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char(':'));
    if (pieces.size() == 2)
        return decimalOrZero(pieces[0]) * 60 + decimalOrZero(pieces[1]);
    return decimalOrZero(text);
}

// Minutes are not carried into hours and may grow past two digits: 3725 gives "62:05" and 6000
// gives "100:00".
QString gfxClockText(int seconds)
{
    seconds = std::max(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The ranges are families 1, 4 and 5. Types that are not sport boards have index -1 and end at the
// default.
QString gfxClockResetValue(int type)
{
    const int index = gfxIsSportType(type) ? gfxExtendedIndex(type) : -1;
    if (index >= 5 && index <= 9)
        return QStringLiteral("10:00");
    if (index >= 20 && index <= 24)
        return QStringLiteral("20:00");
    if (index >= 25 && index <= 29)
        return QStringLiteral("03:00");
    return QStringLiteral("00:00");
}

// A positive clockStartMs means the clock is running, with clockBaseSec as its reading at that
// start. While it runs the second part of the text keeps the old reading; only Stop and Reset
// write a new one there.
void gfxSportClock(GfxItem &item, SportClockAction action, qint64 nowEpochMs)
{
    QStringList parts = item.text3.split(QLatin1Char('|'));
    for (QString &p : parts)
        p = p.trimmed();
    // The cases below write to parts[1], so it has to exist even if the text has no bar.
    while (parts.size() < 2)
        parts.append(QString());
    const bool down = gfxSportCountsDown(item.type);
    switch (action) {
    case SportClockAction::Start:
        // A second Start is ignored: it would take the old reading from the text again and lose
        // the time run so far.
        if (item.clockStartMs <= 0) {
            item.clockBaseSec = gfxClockTextSeconds(parts[1]);
            item.clockStartMs = nowEpochMs;
        }
        break;
    case SportClockAction::Stop: {
        // Used as it stands if the clock is not running, so Stop then only tidies the text, "9:5"
        // becoming "09:05".
        int seconds = gfxClockTextSeconds(parts[1]);
        if (item.clockStartMs > 0) {
            // Whole seconds only: 90500 ms after a start at 600 this is 90, giving "08:30"
            // counting down or "11:30" counting up. The lower bound covers a wall clock that was
            // set back, and the upper one below keeps the cast to int in range.
            const qint64 elapsed = std::max<qint64>(0, (nowEpochMs - item.clockStartMs) / 1000);
            seconds = int(down ? std::max<qint64>(0, item.clockBaseSec - elapsed)
                               : std::min<qint64>(item.clockBaseSec + elapsed, 1 << 30));
        }
        parts[1] = gfxClockText(seconds);
        item.clockStartMs = 0;
        break;
    }
    case SportClockAction::Reset:
        parts[1] = gfxClockResetValue(item.type);
        item.clockStartMs = 0;
        break;
    }
    // Parts after the second are joined back in, so a third part survives unless the cap cuts it.
    item.text3 = gfxCapText(item.type, 2, parts.join(QStringLiteral(" | ")));
}

// -- preview and thumbnails --

GfxPreviewTimes gfxPreviewTimes(const GfxItem &item, double elapsedMs)
{
    const int s = gfxSectionOf(item.type);
    if (s == 0)
        return {elapsedMs, -1};
    double hold = 4500;
    double period = 4500 + 500 + 700;
    if (s == 1) {
        hold = std::max(0, item.durationMs);
        period = hold + 1400;
    } else if (s == 3 || s == 6 || s == 7) {
        hold = 9000;
        period = 9000 + 500 + 700;
    }
    const double t = std::fmod(elapsedMs, period);
    return {t, t > hold ? t - hold : -1};
}

double gfxIconTimeMs(const GfxItem &item)
{
    // The moment each section's thumbnail shows its designs whole, by section.
    static constexpr double kBySection[] = {3200, 1700, 2600, 3600, 2600, 2600, 3600, 2600, 2600, 2600, 2600};
    const int section = gfxSectionOf(item.type);
    if (item.type == 13) // the short intro is whole earlier than the other intros
        return 1300;
    return section >= 0 && section < int(std::size(kBySection)) ? kBySection[section] : 2600;
}

void paintGfxPreviewBackground(QPainter &painter, const QRectF &rect)
{
    QLinearGradient sky(rect.topLeft(), rect.bottomLeft());
    // The stops at 0.62 and 0.63 nearly touch, which gives a sharp horizon instead of a soft
    // blend.
    sky.setColorAt(0, QColor(34, 52, 78));
    sky.setColorAt(0.62, QColor(70, 88, 110));
    sky.setColorAt(0.63, QColor(40, 44, 52));
    sky.setColorAt(1, QColor(22, 24, 28));
    painter.fillRect(rect, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 18));
    const double w = rect.width();
    const double h = rect.height();
    // Six faint panels, each 9 % wide and 15 % apart, the last ending at 92 % of the width.
    for (int i = 0; i < 6; ++i)
        painter.drawRect(QRectF(rect.left() + w * (i * 0.15 + 0.08), rect.top() + h * 0.2, w * 0.09, h * 0.42));
    QRadialGradient glow(QPointF(rect.center().x(), rect.top() + h * 0.55), h * 0.5);
    glow.setColorAt(0, QColor(255, 230, 190, 60));
    // Same colour with alpha 0, so the glow fades out without a tint or a visible rim.
    glow.setColorAt(1, QColor(255, 230, 190, 0));
    const QBrush panels = painter.brush();
    painter.fillRect(rect, glow);
    painter.setBrush(panels);
}

QImage gfxItemPicture(const GfxItem &item)
{
    const QRectF all(0, 0, 256, 144);
    // The backdrop is the same under every thumbnail: painted once per
    // thread (its gradients cost most of a thumbnail) and copied.
    thread_local const QImage backdrop = [&all] {
        // The image starts uninitialised; the opaque sky gradient covers it fully, so no clearing
        // is needed.
        QImage b(256, 144, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&b);
        p.setRenderHint(QPainter::Antialiasing);
        paintGfxPreviewBackground(p, all);
        return b;
    }();
    // A separate copy, so drawing the item does not mark the shared backdrop.
    QImage picture = backdrop.copy();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    renderGfx(item, p, all, gfxIconTimeMs(item), -1, 0.05, 0.93);
    // The painter must let go of the picture before it is returned.
    p.end();
    return picture;
}
