/*
 * Turns pages and their objects into JSON and back, and supplies names, starting values, field
 * texts and leave timing for them. Writing is sparse: many values are left out when they equal
 * their default or do not matter for the kind, and reading puts the defaults back, so the
 * fallbacks in fromJson, the conditions in toJson and the struct initialisers must agree. Reading
 * does not report errors; bad input ends in defaults, clamped values or empty results. Field
 * placeholders are filled in a copy of the page, so the original keeps its braces.
 */
#include "studio/graphics/cgpage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The context must be the same "CgPage" as in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation.
QString tr(const char *text) { return QCoreApplication::translate("CgPage", text); }

QString nameOf(const char *const *names, int count, int value)
{
    // `count` comes from the kCg constants and not from the table itself, so a constant must not
    // exceed its table's length. Values out of range give an empty string.
    return value >= 0 && value < count ? tr(names[value]) : QString();
}

// The position in each of these tables is the enum value, which is also the number stored in
// pages. Reordering would rename existing objects; a new entry belongs at the end of both enum and
// table, with the count raised. The macro just marks the text, and translation happens on each
// call of nameOf.
const char *const kKindNames[] = {QT_TRANSLATE_NOOP("CgPage", "Text"), QT_TRANSLATE_NOOP("CgPage", "Box"),
    QT_TRANSLATE_NOOP("CgPage", "Circle"), QT_TRANSLATE_NOOP("CgPage", "Star"),
    QT_TRANSLATE_NOOP("CgPage", "Polygon"), QT_TRANSLATE_NOOP("CgPage", "Line"),
    QT_TRANSLATE_NOOP("CgPage", "Picture"), QT_TRANSLATE_NOOP("CgPage", "Clock"),
    QT_TRANSLATE_NOOP("CgPage", "Timer"), QT_TRANSLATE_NOOP("CgPage", "QR code"),
    QT_TRANSLATE_NOOP("CgPage", "Chart"), QT_TRANSLATE_NOOP("CgPage", "Map")};
const char *const kMotionNames[] = {QT_TRANSLATE_NOOP("CgPage", "Still"),
    QT_TRANSLATE_NOOP("CgPage", "Crawl to the left"), QT_TRANSLATE_NOOP("CgPage", "Roll up"),
    QT_TRANSLATE_NOOP("CgPage", "Pulse"), QT_TRANSLATE_NOOP("CgPage", "Spin"), QT_TRANSLATE_NOOP("CgPage", "Blink"),
    QT_TRANSLATE_NOOP("CgPage", "Slow zoom (pictures)")};
const char *const kEntranceNames[] = {QT_TRANSLATE_NOOP("CgPage", "Cut"), QT_TRANSLATE_NOOP("CgPage", "Fade"),
    QT_TRANSLATE_NOOP("CgPage", "Slide up"), QT_TRANSLATE_NOOP("CgPage", "Slide in from the left"),
    QT_TRANSLATE_NOOP("CgPage", "Wipe"), QT_TRANSLATE_NOOP("CgPage", "Zoom"),
    QT_TRANSLATE_NOOP("CgPage", "Slide in from the right"), QT_TRANSLATE_NOOP("CgPage", "Slide down"),
    QT_TRANSLATE_NOOP("CgPage", "Pop")};
const char *const kChartNames[] = {QT_TRANSLATE_NOOP("CgPage", "Columns"), QT_TRANSLATE_NOOP("CgPage", "Bars"),
    QT_TRANSLATE_NOOP("CgPage", "Line"), QT_TRANSLATE_NOOP("CgPage", "Area"), QT_TRANSLATE_NOOP("CgPage", "Pie"),
    QT_TRANSLATE_NOOP("CgPage", "Ring of shares"), QT_TRANSLATE_NOOP("CgPage", "Big number"),
    QT_TRANSLATE_NOOP("CgPage", "Progress ring"), QT_TRANSLATE_NOOP("CgPage", "Timeline"),
    QT_TRANSLATE_NOOP("CgPage", "Facts in numbers"), QT_TRANSLATE_NOOP("CgPage", "Comparison")};

const QString kDefaultQrLink = QStringLiteral("https://tremola.example/");

// -- JSON readers: a missing key or a wrong type keeps the default --

int readInt(const QJsonObject &o, const char *key, int def, int lo = INT_MIN, int hi = INT_MAX)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return def;
    const double d = v.toDouble();
    // Fractions are refused and not rounded, so 2.5 gives the default.
    if (d != std::floor(d) || !std::isfinite(d))
        return def;
    // Clamps while still a double, because converting a double outside the int range is undefined.
    // An "op" of 250 becomes 100.
    return int(std::clamp(d, double(lo), double(hi)));
}

double readDouble(const QJsonObject &o, const char *key, double def)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : def;
}

bool readBool(const QJsonObject &o, const char *key, bool def)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : def;
}

QString readString(const QJsonObject &o, const char *key, const QString &def = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : def;
}

QColor readColor(const QJsonObject &o, const char *key, const QColor &def)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return def;
    const QColor c = QColor::fromString(v.toString());
    return c.isValid() ? c : def;
}

qint64 readTime(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Times travel as decimal strings, since a JSON number is read as a double and is exact only
    // up to 2^53. A plain number therefore counts as 0, which stands for "not set".
    if (!v.isString())
        return 0;
    bool ok = false;
    const qint64 t = v.toString().toLongLong(&ok, 10);
    return ok ? t : 0;
}

// Keeps the alpha in front, in a form readColor takes back: (20, 22, 30, 225) becomes "#e114161e".
QString colorText(const QColor &c) { return c.name(QColor::HexArgb); }

} // namespace

QString cgKindName(int value) { return nameOf(kKindNames, kCgKinds, value); }
QString cgMotionName(int value) { return nameOf(kMotionNames, kCgMotions, value); }
QString cgEntranceName(int value) { return nameOf(kEntranceNames, kCgEntrances, value); }
QString cgChartKindName(int value) { return nameOf(kChartNames, kCgChartKinds, value); }

CgObject CgObject::ofKind(int kind)
{
    CgObject o;
    // An unknown kind yields the struct defaults: type 0 and no name.
    if (kind < 0 || kind >= kCgKinds)
        return o;
    o.type = kind;
    // The name is translated once, here, and is plain data from then on; a later change of
    // language does not alter it.
    o.name = cgKindName(kind);
    const QColor white(255, 255, 255, 255);
    // Each case sets just what differs from the struct's initialisers, so changing an initialiser
    // also changes the new objects of the kinds that rely on it.
    switch (CgKind(kind)) {
    case CgKind::Text:
        o.rect = {200, 460, 1100, 120};
        o.text = tr("New text");
        o.fill = white;
        break;
    case CgKind::Box:
        o.rect = {160, 800, 1100, 140};
        o.fill = QColor(20, 22, 30, 225);
        o.corner = 8;
        break;
    case CgKind::Circle:
        o.rect = {860, 440, 200, 200};
        break;
    case CgKind::Star:
        o.rect = {860, 440, 200, 200};
        o.points = 5;
        break;
    case CgKind::Polygon:
        o.rect = {860, 440, 200, 200};
        o.points = 6;
        break;
    case CgKind::Line:
        // The rect has no height and the default stroke width is 0, so a line needs its own stroke
        // width.
        o.rect = {160, 790, 1100, 0};
        o.strokeW = 6;
        break;
    case CgKind::Picture:
        o.rect = {1500, 60, 360, 200};
        o.fill = QColor(0, 0, 0, 0);
        break;
    case CgKind::Clock:
        o.rect = {1560, 50, 300, 80};
        o.text = QStringLiteral("HH:mm:ss");
        o.fill = white;
        o.align = 1;
        o.size = 56;
        break;
    case CgKind::Timer:
        o.rect = {1560, 140, 300, 80};
        o.fill = white;
        o.align = 1;
        o.size = 56;
        break;
    case CgKind::QrCode:
        o.rect = {1620, 780, 240, 240};
        o.text = kDefaultQrLink;
        o.fill = QColor(10, 10, 12, 255);
        o.fill2 = white;
        break;
    case CgKind::Chart:
        o.rect = {260, 240, 1000, 560};
        o.text = tr("Yes: 62%\nNo: 31%\nUndecided: 7%");
        o.fill = QColor(232, 64, 52, 255);
        o.fill2 = QColor(52, 120, 232, 255);
        o.grad = true;
        o.size = 48;
        o.corner = 6;
        break;
    case CgKind::Map:
        o.rect = {160, 140, 1600, 800};
        o.path = QStringLiteral("world");
        // paintCgMap reads this as one place or route per line: a pin, then a route. Translations
        // must keep the line break and the arrow.
        o.text = tr("Yerevan\nParis > Yerevan");
        o.fill = QColor(52, 66, 92, 255);
        o.fill2 = QColor(12, 20, 36, 255);
        o.stroke = QColor(120, 140, 175, 255);
        o.strokeW = 1;
        o.ink = QColor(255, 196, 40, 255);
        o.size = 48;
        o.corner = 10;
        o.zoom = true;
        break;
    }
    return o;
}

bool CgObject::hasFont() const
{
    // Also decides in toJson whether font, size, bold, italic, align and caps are written. A kind
    // missing here would lose them on saving.
    const CgKind k = kind();
    return k == CgKind::Text || k == CgKind::Clock || k == CgKind::Timer || k == CgKind::Chart || k == CgKind::Map;
}

CgObject CgObject::fromJson(const QJsonObject &j)
{
    CgObject o;
    // The clamp matters because kind() casts without a check: a stored 99 becomes 11, the last
    // kind.
    o.type = readInt(j, "type", 0, 0, kCgKinds - 1);
    o.name = readString(j, "name");
    const QJsonValue r = j.value(QLatin1String("rect"));
    // Anything but exactly four entries keeps the default rect; an entry that is not a number
    // becomes 0.
    if (r.isArray() && r.toArray().size() == 4) {
        const QJsonArray a = r.toArray();
        o.rect = QRectF(a[0].toDouble(0), a[1].toDouble(0), a[2].toDouble(0), a[3].toDouble(0));
    }
    o.rot = readDouble(j, "rot", 0);
    o.op = readInt(j, "op", 100, 0, 100);
    // Stored the other way round, so that an ordinary visible object needs no key.
    o.visible = !readBool(j, "hidden", false);
    o.locked = readBool(j, "locked", false);
    o.flipH = readBool(j, "flipH", false);
    o.flipV = readBool(j, "flipV", false);
    o.fill = readColor(j, "fill", o.fill);
    o.grad = readBool(j, "grad", false);
    o.fill2 = readColor(j, "fill2", o.fill2);
    o.gradAngle = readInt(j, "gradAngle", 90);
    o.strokeW = readDouble(j, "strokeW", 0);
    o.stroke = readColor(j, "stroke", o.stroke);
    // The key's presence alone turns the shadow on, and its value is the colour. An unreadable
    // colour still gives a shadow, in the default colour.
    o.shadow = j.contains(QLatin1String("shadow"));
    o.shadowColor = readColor(j, "shadow", o.shadowColor);
    o.shadowD = readDouble(j, "shadowD", 6);
    o.shadowS = readDouble(j, "shadowS", 8);
    o.corner = readDouble(j, "corner", 0);
    o.points = readInt(j, "points", 5);
    o.text = readString(j, "text");
    o.font = readString(j, "font", o.font);
    o.size = readDouble(j, "size", 64);
    o.bold = readBool(j, "bold", true);
    o.italic = readBool(j, "italic", false);
    o.align = readInt(j, "align", 0);
    o.caps = readBool(j, "caps", false);
    o.path = readString(j, "path");
    o.seconds = readInt(j, "seconds", 300);
    o.down = readBool(j, "down", true);
    o.chart = readInt(j, "chart", 0, 0, kCgChartKinds - 1);
    o.ink = readColor(j, "ink", o.ink);
    o.zoom = readBool(j, "zoom", false);
    o.motion = readInt(j, "motion", 0, 0, kCgMotions - 1);
    o.speed = readInt(j, "speed", 4, 1, 10);
    // A missing key gives an empty array and so no values. Entries that are not numbers become 0
    // and keep their place, so later values do not shift.
    for (const QJsonValue &v : j.value(QLatin1String("glideFrom")).toArray())
        o.glideFrom.append(v.toDouble());
    o.glideAt = readTime(j, "glideAt");
    return o;
}

QJsonObject CgObject::toJson() const
{
    QJsonObject j;
    const CgKind k = kind();
    j[QStringLiteral("type")] = type;
    j[QStringLiteral("name")] = name;
    j[QStringLiteral("rect")] = QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
    // From here on a key is left out when fromJson would restore the same value without it. If a
    // default changes, both functions must follow, or stored pages change their look.
    if (rot != 0)
        j[QStringLiteral("rot")] = rot;
    if (op != 100)
        j[QStringLiteral("op")] = op;
    if (!visible)
        j[QStringLiteral("hidden")] = true;
    if (locked)
        j[QStringLiteral("locked")] = true;
    if (flipH)
        j[QStringLiteral("flipH")] = true;
    if (flipV)
        j[QStringLiteral("flipV")] = true;
    j[QStringLiteral("fill")] = colorText(fill);
    if (grad)
        j[QStringLiteral("grad")] = true;
    // These three kinds have a use for the second colour without a gradient. For other kinds with
    // the gradient off it is not stored and reads back as the default.
    if (grad || k == CgKind::QrCode || k == CgKind::Chart || k == CgKind::Map)
        j[QStringLiteral("fill2")] = colorText(fill2);
    if (grad)
        j[QStringLiteral("gradAngle")] = gradAngle;
    // With no width the stroke colour is dropped too and returns as the default white.
    if (strokeW > 0) {
        j[QStringLiteral("stroke")] = colorText(stroke);
        j[QStringLiteral("strokeW")] = strokeW;
    }
    if (shadow) {
        j[QStringLiteral("shadow")] = colorText(shadowColor);
        j[QStringLiteral("shadowD")] = shadowD;
        j[QStringLiteral("shadowS")] = shadowS;
    }
    if (corner != 0)
        j[QStringLiteral("corner")] = corner;
    if (k == CgKind::Star || k == CgKind::Polygon)
        j[QStringLiteral("points")] = points;
    if (!text.isEmpty())
        j[QStringLiteral("text")] = text;
    if (hasFont()) {
        j[QStringLiteral("font")] = font;
        j[QStringLiteral("size")] = size;
        j[QStringLiteral("bold")] = bold;
        if (italic)
            j[QStringLiteral("italic")] = true;
        if (align != 0)
            j[QStringLiteral("align")] = align;
        if (caps)
            j[QStringLiteral("caps")] = true;
    }
    if (!path.isEmpty())
        j[QStringLiteral("path")] = path;
    if (k == CgKind::Timer) {
        // Both are written even at their defaults, unlike most optional values.
        j[QStringLiteral("seconds")] = seconds;
        j[QStringLiteral("down")] = down;
    }
    if (k == CgKind::Chart)
        j[QStringLiteral("chart")] = chart;
    if (k == CgKind::Chart || k == CgKind::Map)
        j[QStringLiteral("ink")] = colorText(ink);
    if (zoom && k == CgKind::Map)
        j[QStringLiteral("zoom")] = true;
    // The speed is kept only along with a motion; a still object reads back with speed 4.
    if (motion != 0) {
        j[QStringLiteral("motion")] = motion;
        j[QStringLiteral("speed")] = speed;
    }
    // The old values mean something only together with their moment, so both are written or
    // neither is.
    if (glideAt != 0 && k == CgKind::Chart) {
        QJsonArray from;
        for (double v : glideFrom)
            from.append(v);
        j[QStringLiteral("glideFrom")] = from;
        j[QStringLiteral("glideAt")] = QString::number(glideAt);
    }
    return j;
}

CgPage CgPage::fromJson(const QJsonObject &j)
{
    CgPage p;
    p.name = readString(j, "name");
    // An entry that is not an object still adds an object with default values, so the number and
    // order of objects are kept.
    for (const QJsonValue &v : j.value(QLatin1String("objects")).toArray())
        p.objects.append(CgObject::fromJson(v.toObject()));
    p.entrance = readInt(j, "entrance", 1, 0, kCgEntrances - 1);
    p.entranceMs = readInt(j, "entranceMs", 500, 0, 5000);
    p.cascade = readBool(j, "cascade", true);
    p.together = readBool(j, "together", false);
    p.autoOff = readInt(j, "autoOff", 0, 0);
    p.dim = readInt(j, "dim", 0, 0, 100);
    p.ar = readBool(j, "ar", false);
    p.arTilt = readDouble(j, "arTilt", 25);
    p.arTurn = readDouble(j, "arTurn", 0);
    p.arX = readDouble(j, "arX", 0.5);
    p.arY = readDouble(j, "arY", 0.92);
    p.arSize = readDouble(j, "arSize", 0.85);
    p.takenAt = readTime(j, "takenAt");
    p.offAt = readTime(j, "offAt");
    return p;
}

QJsonObject CgPage::toJson() const
{
    QJsonObject j;
    j[QStringLiteral("name")] = name;
    QJsonArray list;
    for (const CgObject &o : objects)
        list.append(o.toJson());
    j[QStringLiteral("objects")] = list;
    j[QStringLiteral("entrance")] = entrance;
    j[QStringLiteral("entranceMs")] = entranceMs;
    j[QStringLiteral("cascade")] = cascade;
    if (together)
        j[QStringLiteral("together")] = true;
    if (autoOff != 0)
        j[QStringLiteral("autoOff")] = autoOff;
    if (dim != 0)
        j[QStringLiteral("dim")] = dim;
    // The perspective values are stored only while `ar` is on; a page saved with it off reads back
    // with the default tilt, turn, position and size.
    if (ar) {
        j[QStringLiteral("ar")] = true;
        j[QStringLiteral("arTilt")] = arTilt;
        j[QStringLiteral("arTurn")] = arTurn;
        j[QStringLiteral("arX")] = arX;
        j[QStringLiteral("arY")] = arY;
        j[QStringLiteral("arSize")] = arSize;
    }
    if (takenAt != 0)
        j[QStringLiteral("takenAt")] = QString::number(takenAt);
    if (offAt != 0)
        j[QStringLiteral("offAt")] = QString::number(offAt);
    return j;
}

QString CgPage::toJsonText() const
{
    // QJsonObject keeps its keys sorted, so pages with equal contents give the same text and can
    // be compared by it.
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

CgPage CgPage::fromJsonText(const QString &text)
{
    // Text that does not parse gives an empty object, and so a page with default rules and no
    // objects.
    return fromJson(QJsonDocument::fromJson(text.toUtf8()).object());
}

QRectF CgPage::lowerBand() const
{
    constexpr double kSheetWidth = 1920, kSheetHeight = 1080;
    QRectF band;
    if (ar)
        return band;
    for (const CgObject &o : objects)
        if (o.visible && o.rect.center().y() > kSheetHeight / 2)
            band |= o.rect.normalized();
    // A lone horizontal line has no height, so it gives no band.
    if (band.isEmpty())
        return {};
    // A box at (160, 800) of 1100 x 140 gives about (0.083, 0.741, 0.573, 0.130). The intersection
    // cuts off what hangs over the sheet's edge.
    return QRectF(band.x() / kSheetWidth, band.y() / kSheetHeight, band.width() / kSheetWidth,
                  band.height() / kSheetHeight)
        .intersected(QRectF(0, 0, 1, 1));
}

int CgPage::cascadeStep() const { return cascade && !together ? 60 : 0; }

int CgPage::exitMs() const
{
    if (CgEntrance(entrance) == CgEntrance::Cut)
        return 0;
    // Only the first ten objects lengthen the leave: at 500 ms with a step of 60, 3 objects take
    // 680 ms, and 25 take 1100 ms.
    return entranceMs + cascadeStep() * std::min<int>(int(objects.size()), 10);
}

// -- fields --

QStringList cgStandardFields()
{
    // The lookup in fillCgFields is by exact, case-sensitive key, so placeholders must spell these
    // names the same way.
    return {QStringLiteral("Headline"), QStringLiteral("Subheadline"), QStringLiteral("Name"), QStringLiteral("Role"),
        QStringLiteral("Category"), QStringLiteral("Info1"), QStringLiteral("Info2"), QStringLiteral("Info3")};
}

QString fillCgFields(const QString &text, const CgFields *fields)
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    // A placeholder is 1 to 40 characters between braces with no brace inside; "{}" and longer
    // runs stay as ordinary text.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]{1,40})\\}"));
    QString out;
    qsizetype at = 0;
    // Matches are taken from the original text in a single pass, so a value that itself contains
    // "{Name}" is inserted as it is and not filled again.
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        const QString key = m.captured(1).trimmed();
        const auto found = fields ? fields->constFind(key) : CgFields::const_iterator();
        // A field that exists but is empty removes its placeholder, while an unknown one stays
        // visible. With Name = Ann, "{ Name }, {X}" becomes "Ann, {X}". Null fields must be tested
        // first, as there is then no end iterator to compare with.
        if (fields && found != fields->constEnd())
            out += found.value();
        else
            out += m.capturedView();
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

CgPage CgPage::withFields(const CgFields &fields) const
{
    CgPage p = *this;
    for (CgObject &o : p.objects) {
        const CgKind k = o.kind();
        // Filling goes by kind: clock formats and QR texts keep their braces, and of the paths
        // only a picture's is filled, so a map's name is taken literally.
        if (k == CgKind::Text || k == CgKind::Chart || k == CgKind::Map)
            o.text = fillCgFields(o.text, &fields);
        else if (k == CgKind::Picture)
            o.path = fillCgFields(o.path, &fields);
    }
    return p;
}

// -- settings documents --

QByteArray cgPagesDocument(const QList<CgPage> &pages)
{
    QJsonArray list;
    for (const CgPage &p : pages)
        list.append(p.toJson());
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<CgPage> cgPagesFromDocument(const QByteArray &bytes)
{
    QList<CgPage> pages;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Damaged bytes or another top-level type give an empty list, the same result as a stored
    // empty array.
    if (!doc.isArray())
        return pages;
    for (const QJsonValue &v : doc.array())
        pages.append(CgPage::fromJson(v.toObject()));
    return pages;
}

QByteArray cgFieldsDocument(const CgFields &fields)
{
    QJsonObject o;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        o[it.key()] = it.value();
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

CgFields cgFieldsFromDocument(const QByteArray &bytes)
{
    CgFields fields;
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    // The key is kept even when its value is not a string, with an empty text, so its placeholder
    // is blanked and not shown in braces.
    for (auto it = o.begin(); it != o.end(); ++it)
        fields.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    return fields;
}
