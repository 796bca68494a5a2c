#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QScreen;

// The capture id of a scene source of `kind` (its small integer) with `path`; `clearPage` picks
// "browserclear:" (a page drawn over a transparent background) for web pages.
QString sourceCaptureId(int kind, const QString &path, bool clearPage = false);

// The same for any scene-source record with `kind` and `path`; a web page whose
// text is "transparent" (the layer's "Transparent background") or whose colour
// is fully transparent is a clear page.
template <class S>
QString sourceCaptureId(const S &source)
{
    bool clear = false;
    if constexpr (requires { source.color.alpha(); })
        clear = source.color.alpha() == 0;
    if constexpr (requires { source.text == QLatin1String(""); })
        clear = clear || source.text == QLatin1String("transparent");
    return sourceCaptureId(int(source.kind), source.path, clear);
}

// The capture id as it may be shown, stored or sent: an address without its
// password, SRT passphrase or stream id, and an RTMP address without its
// stream key. Ids without an address are themselves.
QString publicCaptureId(const QString &captureId);
// Channel settings kept by public id, keyed again by the capture ids they
// stand for; a key that is none of their public ids stays as it is (an older
// studio's full address among them).
QJsonObject byCaptureIds(const QJsonObject &byPublicId, const QStringList &captureIds);
// The other way: the same settings keyed by public id.
QJsonObject byPublicIds(const QJsonObject &byCaptureId);

// Name, "#" and the number of earlier screens of the same name.
QString screenId(const QScreen *screen);

// True for addresses on which the studio listens for its sender.
bool isListenerAddress(const QString &address);
// True for "nmos:..." or "*.sdp" (any case, trimmed).
bool isSdpAddress(const QString &address);
// "nmos:N" is supported when the NMOS folder is known and N is in range.
bool isSupportedNetworkAddress(const QString &address, const QString &nmosFolder = QString());

// "nmos:N" (1..64) to "receiver-N.sdp" in the NMOS folder (empty without a
// folder); other addresses to their clean absolute path (empty when relative).
QString nmosReceiverSdp(const QString &address, const QString &nmosFolder = QString());

// Titles of the windows window capture can take: trimmed, in the system's
// order, without empty, "Window 0x..." and repeated titles.
QStringList capturableWindowTitles();
// Filters raw titles as capturableWindowTitles does.
QStringList cleanWindowTitles(const QStringList &raw);

// Spout exists only on Windows: always empty here.
QStringList spoutSenderNames();
