/*
 * Maps a scene source's kind and path to a capture id, and masks the network address inside such
 * an id wherever a public form is needed. Masking cannot be undone, so settings keyed by public id
 * find their full ids again only through a list of the current ones. The address checks resolve
 * SDP addresses through nmosReceiverSdp, so such an address is supported exactly when it yields a
 * path. Screens and windows get their names here too, from what the system reports at the time of
 * the call.
 */
#include "studio/sources/sourceids.h"

#include "platform/x11capture.h"
#include "studio/model/sourcekind.h"
#include "studio/sources/networkinput.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QUrl>

namespace {

constexpr int kMaxNmosReceivers = 64;

} // namespace

QString sourceCaptureId(int kind, const QString &path, bool clearPage)
{
    const SourceKindInfo *info = SourceKinds::byStored(kind);
    if (path.isEmpty() || !info)
        return {};
    if (info->captureIsPath)
        return path;
    // An entry ending in a colon matches as a prefix, any other only as the whole path; a match is
    // already a capture id and gets no second prefix.
    for (const QString &own : info->pathIsCaptureFor)
        if (path == own || (own.endsWith(QLatin1Char(':')) && path.startsWith(own)))
            return path;
    const QString &prefix = clearPage && !info->clearCapturePrefix.isEmpty() ? info->clearCapturePrefix
                                                                              : info->capturePrefix;
    return prefix.isEmpty() ? QString() : prefix + path;
}

QString publicCaptureId(const QString &captureId)
{
    const qsizetype mark = captureId.indexOf(QLatin1String("://"));
    if (mark < 0)
        return captureId;
    const qsizetype schemeStart = captureId.lastIndexOf(QLatin1Char(':'), mark - 1) + 1;
    return captureId.left(schemeStart) + maskedNetworkAddress(captureId.mid(schemeStart));
}

QJsonObject byCaptureIds(const QJsonObject &byPublicId, const QStringList &captureIds)
{
    QHash<QString, QString> captureOf;
    // When two capture ids mask to the same public id, the later one in the list gets the
    // settings.
    for (const QString &id : captureIds)
        captureOf.insert(publicCaptureId(id), id);
    QJsonObject out;
    for (auto it = byPublicId.begin(); it != byPublicId.end(); ++it)
        out.insert(captureOf.value(it.key(), it.key()), it.value());
    return out;
}

QJsonObject byPublicIds(const QJsonObject &byCaptureId)
{
    QJsonObject out;
    for (auto it = byCaptureId.begin(); it != byCaptureId.end(); ++it)
        out.insert(publicCaptureId(it.key()), it.value());
    return out;
}

QString screenId(const QScreen *screen)
{
    if (!screen)
        return {};
    // The count follows the order of screens(): two screens named "DP-1" become "DP-1#0" and
    // "DP-1#1".
    int earlier = 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *s : screens) {
        if (s == screen)
            break;
        if (s->name() == screen->name())
            ++earlier;
    }
    return screen->name() + QLatin1Char('#') + QString::number(earlier);
}

bool isListenerAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("rtmp://0.0.0.0")))
        return true;
    return address.startsWith(QLatin1String("srt://0.0.0.0")) && address.contains(QLatin1String("mode=listener"));
}

bool isSdpAddress(const QString &address)
{
    const QString a = address.trimmed();
    return a.startsWith(QLatin1String("nmos:"), Qt::CaseInsensitive)
        || a.endsWith(QLatin1String(".sdp"), Qt::CaseInsensitive);
}

bool isSupportedNetworkAddress(const QString &address, const QString &nmosFolder)
{
    // Tested before the URL rules, because "nmos:3" or a plain file path has no host and would be
    // turned down there.
    if (isSdpAddress(address))
        return !nmosReceiverSdp(address, nmosFolder).isEmpty();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    static const QStringList schemes = {
        QStringLiteral("rtsp"), QStringLiteral("rtsps"), QStringLiteral("srt"), QStringLiteral("rtmp"),
        QStringLiteral("rtmps"), QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("tcp"),
        QStringLiteral("http"), QStringLiteral("https")};
    return schemes.contains(url.scheme().toLower());
}

QString nmosReceiverSdp(const QString &address, const QString &nmosFolder)
{
    const QString a = address.trimmed();
    if (a.startsWith(QLatin1String("nmos:"), Qt::CaseInsensitive)) {
        bool ok = false;
        // "nmos:12" gives 12 and so "receiver-12.sdp"; "nmos:0", "nmos:65" and "nmos:x" all give
        // an empty result. Whether the file exists is not checked.
        const int n = a.mid(5).toInt(&ok);
        if (!ok || n < 1 || n > kMaxNmosReceivers || nmosFolder.isEmpty())
            return {};
        return QDir(nmosFolder).filePath(QStringLiteral("receiver-%1.sdp").arg(n));
    }
    if (a.isEmpty() || !QFileInfo(a).isAbsolute())
        return {};
    return QDir::cleanPath(a);
}

QStringList cleanWindowTitles(const QStringList &raw)
{
    static const QRegularExpression unnamed(QStringLiteral("^Window 0x[0-9a-fA-F]+$"));
    QStringList out;
    QSet<QString> seen;
    for (const QString &t : raw) {
        // Trimmed before the comparison, so " Mail " and "Mail" count as one title. The pattern is
        // anchored at both ends: "Window 0x3a" is dropped, "Window 0x3a notes" stays.
        const QString title = t.trimmed();
        if (title.isEmpty() || unnamed.match(title).hasMatch() || seen.contains(title))
            continue;
        seen.insert(title);
        out.append(title);
    }
    return out;
}

QStringList capturableWindowTitles()
{
    QStringList raw;
    const QList<platform::X11Window> windows = platform::x11Windows();
    for (const platform::X11Window &w : windows)
        raw.append(w.title);
    return cleanWindowTitles(raw);
}

QStringList spoutSenderNames()
{
    return {};
}
