/*
 * Converts buses and plug-in chains between the model and JSON. The sound members go through one
 * template that serves buses and tracks alike, so both store them under the same keys. A report
 * passed to a reader travels down to the plug-in reader, which counts the slots it drops there.
 * Key names are repeated in readers and writers and must be kept in step.
 */
#include "editor/model/buses.h"

#include "editor/model/document.h"
#include "editor/model/documentjson.h"

namespace editor {

using namespace docjson;

template<typename T>
void readSoundMembers(T& target, const QJsonObject& o, DocumentReport* report)
{
    target.volume = readDouble(o, "volume", 0, -60, 12);
    target.pan = readInt(o, "pan", 0, -100, 100);
    target.fx = readAudioFxSettings(readObject(o, "fx"));
    target.fxLook = readString(o, "fxLook");
    target.plugins = readPluginSlots(readArray(o, "plugins"), report);
}
// The header only declares the template, so other source files link against these two
// instantiations; another target type needs its own line here.
template void readSoundMembers<Bus>(Bus&, const QJsonObject&, DocumentReport*);
template void readSoundMembers<Track>(Track&, const QJsonObject&, DocumentReport*);

QJsonObject writeSoundSettings(const AudioFxSettings& fx)
{
    return writeKeptAudioFxSettings(fx);
}

Bus readBus(const QJsonObject& o, DocumentReport* report)
{
    Bus b;
    b.id = readInt(o, "id", 0);
    b.name = readString(o, "name");
    b.muted = readBool(o, "muted");
    readSoundMembers(b, o, report);
    return b;
}

// Writes every member, defaults included, and the sound settings even when they are an empty
// object.
QJsonObject writeBus(const Bus& b)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), b.id);
    o.insert(QStringLiteral("name"), b.name);
    o.insert(QStringLiteral("volume"), b.volume);
    o.insert(QStringLiteral("pan"), b.pan);
    o.insert(QStringLiteral("muted"), b.muted);
    o.insert(QStringLiteral("fx"), writeSoundSettings(b.fx));
    o.insert(QStringLiteral("fxLook"), b.fxLook);
    o.insert(QStringLiteral("plugins"), writePluginSlots(b.plugins));
    return o;
}

QList<PluginSlot> readPluginSlots(const QJsonArray& a, DocumentReport* report)
{
    QList<PluginSlot> out;
    for (const QJsonValue& v : a) {
        // An element that is not an object turns into an empty one here, so it has no path and is
        // dropped below.
        const QJsonObject o = v.toObject();
        PluginSlot s;
        s.path = readString(o, "path");
        s.cid = readString(o, "cid");
        s.name = readString(o, "name");
        s.on = readBool(o, "on", true);
        s.state = QByteArray::fromBase64(readString(o, "state").toLatin1());
        s.controllerState = QByteArray::fromBase64(readString(o, "controllerState").toLatin1());
        // QJsonObject iterates its members in ascending name order.
        const QJsonObject params = readObject(o, "params");
        // Because of that fixed order, keys that end up with the same id are inserted in the same
        // sequence on every read.
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            bool ok = false;
            // Keys are plug-in parameter ids in decimal: "7" gives 7, while text, a negative
            // number or one beyond 32 bits gives 0.
            uint32_t id = it.key().toUInt(&ok, 10);
            if (!ok)
                id = 0;
            s.params.insert(id, toDouble(it.value(), 0, 0, 1));
        }
        // Both path and class id are required; the slots that remain keep their order.
        if (s.path.isEmpty() || s.cid.isEmpty()) {
            if (report)
                ++report->droppedPlugins;
            continue;
        }
        out.append(s);
    }
    return out;
}

QJsonArray writePluginSlots(const QList<PluginSlot>& chain)
{
    QJsonArray a;
    for (const PluginSlot& s : chain) {
        QJsonObject o;
        o.insert(QStringLiteral("path"), s.path);
        o.insert(QStringLiteral("cid"), s.cid);
        o.insert(QStringLiteral("name"), s.name);
        o.insert(QStringLiteral("on"), s.on);
        QJsonObject params;
        // JSON member names are strings, so ids are written in decimal, matching the base 10 parse
        // in readPluginSlots.
        for (auto it = s.params.constBegin(); it != s.params.constEnd(); ++it)
            params.insert(QString::number(it.key()), it.value());
        o.insert(QStringLiteral("params"), params);
        // Both state blobs are binary and travel as Base64 text. An empty one is left out, as a
        // missing key yields an empty array again on reading.
        if (!s.state.isEmpty())
            o.insert(QStringLiteral("state"), QString::fromLatin1(s.state.toBase64()));
        if (!s.controllerState.isEmpty())
            o.insert(QStringLiteral("controllerState"), QString::fromLatin1(s.controllerState.toBase64()));
        a.append(o);
    }
    return a;
}

} // namespace editor
