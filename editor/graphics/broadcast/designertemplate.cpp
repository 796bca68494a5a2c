/*
 * Builds designer templates from a broadcast kind's defaults, lists the built-in ones, and loads
 * and saves the user's own as JSON. Built-in templates all start in makeDesignerTemplate, and the
 * variants then override single fields. Reading turns each JSON object into a template with its
 * values forced into range, while writing leaves out an unset colour or font so that reading
 * brings back the same unset state. No state is kept between calls.
 */
#include "editor/graphics/broadcast/designertemplate.h"

#include "editor/graphics/broadcast/broadcastkinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// A templates file is a few kilobytes; a far larger one is not ours.
constexpr qint64 kMaxTemplatesBytes = 4LL * 1024 * 1024;
constexpr double kMinSeconds = 0.5;
// Ten hours.
constexpr double kMaxSeconds = 36000;

// The context must match the one given to QT_TRANSLATE_NOOP at the call, or the lookup falls back
// to the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::BroadcastDesigner", text);
}

// For strings that are filed under the broadcast graphics' own context instead of the designer's.
QString broadcastTr(const char *text)
{
    return QCoreApplication::translate("editor::Broadcast", text);
}

// Never fails: a missing or mistyped field falls back to a default, and a missing name stays empty
// for the caller to drop.
DesignerTemplate readOne(const QJsonObject &o)
{
    DesignerTemplate t;
    t.name = o.value(QLatin1String("name")).toString();
    const QJsonValue kind = o.value(QLatin1String("kind"));
    const double k = kind.toDouble(0);
    // Only a whole JSON number counts: 4.5 or "4" becomes kind 0, and 40 becomes 23. Clamping
    // comes before the cast because a double too large for int has no defined conversion.
    t.kind = kind.isDouble() && std::floor(k) == k ? int(std::clamp(k, 0.0, 23.0)) : 0;
    t.text = o.value(QLatin1String("text")).toString();
    const QJsonValue seconds = o.value(QLatin1String("seconds"));
    // Needs the kind read above, whose usual length stands in for a missing one.
    t.seconds = seconds.isDouble() ? seconds.toDouble() : broadcastSeconds(t.kind);
    t.seconds = std::clamp(t.seconds, kMinSeconds, kMaxSeconds);
    // Without the key the colour stays invalid, which means the kind's accent; text that QColor
    // cannot parse ends the same way.
    if (o.contains(QLatin1String("colour")))
        t.colour = QColor(o.value(QLatin1String("colour")).toString());
    t.font = o.value(QLatin1String("font")).toString();
    return t;
}

} // namespace

DesignerTemplate makeDesignerTemplate(int kind, const QString &name)
{
    DesignerTemplate t;
    t.name = name.isEmpty() ? broadcastKindName(kind) : name;
    t.kind = kind;
    t.seconds = broadcastSeconds(kind);
    // The sample text depends on the length, so the seconds must be set first.
    t.text = broadcastSampleText(kind, int(t.seconds));
    return t;
}

QList<DesignerTemplate> designerPresets()
{
    QList<DesignerTemplate> out;
    for (int kind = 0; kind < broadcastKindCount(); ++kind)
        out.append(makeDesignerTemplate(kind, QString()));
    DesignerTemplate t =
        makeDesignerTemplate(4, tr(QT_TRANSLATE_NOOP("editor::BroadcastDesigner", "Name strap, blue")));
    t.colour = QColor(30, 110, 220);
    out.append(t);
    // Assigning a whole new template clears the colour and text set for the previous variant.
    t = makeDesignerTemplate(4, tr(QT_TRANSLATE_NOOP("editor::BroadcastDesigner", "Name strap, green")));
    t.colour = QColor(30, 170, 110);
    out.append(t);
    t = makeDesignerTemplate(4, tr(QT_TRANSLATE_NOOP("editor::BroadcastDesigner", "Name strap, guest in the studio")));
    t.colour = QColor(150, 90, 210);
    t.text = broadcastTr(QT_TRANSLATE_NOOP("editor::Broadcast", "Name Surname")) + QLatin1Char('\n')
        + tr(QT_TRANSLATE_NOOP("editor::BroadcastDesigner", "Guest in the studio"));
    out.append(t);
    t = makeDesignerTemplate(23, tr(QT_TRANSLATE_NOOP("editor::BroadcastDesigner", "On-air countdown, 5 minutes")));
    // The 300 seconds and the "05:00" in the text state the same length; change them together.
    t.seconds = 300;
    t.text = broadcastTr(QT_TRANSLATE_NOOP("editor::Broadcast", "LIVE IN")) + QStringLiteral("\n05:00");
    out.append(t);
    t = makeDesignerTemplate(22, tr(QT_TRANSLATE_NOOP("editor::BroadcastDesigner", "End credits, serif")));
    t.font = QStringLiteral("Georgia");
    t.colour = QColor(214, 178, 94);
    out.append(t);
    return out;
}

// A missing, oversized or malformed file gives the same empty list as a file without templates.
QList<DesignerTemplate> readBroadcastTemplates(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxTemplatesBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(kMaxTemplatesBytes + 1);
    if (bytes.size() > kMaxTemplatesBytes)
        return {};
    // Each step yields an empty value on a parse error or a wrong type, so the loop simply has
    // nothing to do.
    const QJsonArray list = QJsonDocument::fromJson(bytes).object().value(QLatin1String("templates")).toArray();
    QList<DesignerTemplate> out;
    for (const QJsonValue &v : list) {
        const DesignerTemplate t = readOne(v.toObject());
        // Also drops list entries that are not objects, since those read as nameless.
        if (!t.name.isEmpty())
            out.append(t);
    }
    return out;
}

bool writeBroadcastTemplates(const QString &path, const QList<DesignerTemplate> &templates)
{
    QJsonArray list;
    for (const DesignerTemplate &t : templates) {
        QJsonObject o;
        o.insert(QLatin1String("name"), t.name);
        o.insert(QLatin1String("kind"), t.kind);
        o.insert(QLatin1String("text"), t.text);
        o.insert(QLatin1String("seconds"), t.seconds);
        if (t.colour.isValid())
            o.insert(QLatin1String("colour"), t.colour.name());
        if (!t.font.isEmpty())
            o.insert(QLatin1String("font"), t.font);
        list.append(o);
    }
    // If the folder cannot be made, opening the file fails and the result is false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QJsonObject root;
    root.insert(QLatin1String("templates"), list);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // QSaveFile remembers a failed write and commit() then returns false, so write() needs no
    // check of its own.
    return file.commit();
}

} // namespace editor
