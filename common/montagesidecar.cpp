/*
 * Turns a film's description into JSON and back, and picks the folder it travels through; the
 * reader accepts only the format mark the writer puts in.
 */
#include "common/montagesidecar.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

QByteArray MontageSidecar::toBytes() const
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), QLatin1String(kFormat));
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("file"), file);
    o.insert(QStringLiteral("duration"), duration);
    o.insert(QStringLiteral("width"), width);
    o.insert(QStringLiteral("height"), height);
    o.insert(QStringLiteral("created"), created.toString(Qt::ISODateWithMs));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool MontageSidecar::fromBytes(const QByteArray &bytes, MontageSidecar *out)
{
    // Checked before parsing, so the parser gets at most 64 KiB: 65536 bytes pass, 65537 do not.
    if (bytes.size() > kMaxBytes)
        return false;
    // Bytes that are not JSON, or hold an array at the top, give an empty object, which the format
    // check refuses.
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        return false;
    // Filled apart, so refused input leaves *out as it was.
    MontageSidecar s;
    s.file = o.value(QStringLiteral("file")).toString();
    if (s.file.isEmpty() || s.file.endsWith(QLatin1String(".part")))
        return false;
    s.title = o.value(QStringLiteral("title")).toString();
    // A missing or mistyped value here does not fail the read: numbers become 0, the date invalid.
    s.duration = o.value(QStringLiteral("duration")).toDouble();
    s.width = o.value(QStringLiteral("width")).toInt();
    s.height = o.value(QStringLiteral("height")).toInt();
    s.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODateWithMs);
    *out = s;
    return true;
}

QString montageInbox()
{
    const QString env = qEnvironmentVariable("JORV_STUDIO_INBOX");
    // A variable set but empty counts as unset.
    if (!env.isEmpty())
        return env;
    const QString published = QSettings(QStringLiteral("Quennic"), QStringLiteral("JORV Tremola"))
                                  .value(QStringLiteral("Link/Inbox"))
                                  .toString();
    if (!published.isEmpty())
        return published;
    // Only the path is built; the folder is not created here.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("JORV/To Tremola"));
}
