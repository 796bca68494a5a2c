// The receive ports' addresses.
#include "studio/ui/shell/mainwindow.h"

#include <QUrl>

// Writes the address an RTMP or SRT receive port listens on, and reads the stream name back out of
// an RTMP one.
QString listenerUrl(bool srt, int port, const QString &streamName, const QString &passphrase)
{
    if (!srt)
        return QStringLiteral("rtmp://0.0.0.0:%1/live/%2")
            .arg(port)
            .arg(streamName.isEmpty() ? QStringLiteral("cam") : streamName);
    QString url = QStringLiteral("srt://0.0.0.0:%1?mode=listener").arg(port);
    // Percent-encoded, so that an & in the passphrase cannot start another parameter.
    if (!passphrase.isEmpty())
        url += QStringLiteral("&passphrase=") + QString::fromLatin1(QUrl::toPercentEncoding(passphrase))
            + QStringLiteral("&pbkeylen=16");
    return url;
}

QString listenerStreamName(const QString &address)
{
    if (address.startsWith(QLatin1String("srt://")))
        return {};
    // The path "/live/cam" splits at the slashes into "", "live" and "cam"; field 2 is the name.
    return QUrl(address).path(QUrl::FullyDecoded).section(QLatin1Char('/'), 2, 2);
}
