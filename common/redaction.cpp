#include "common/redaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool startsWith(const QString &s, const char *prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool masked(QStringView value)
{
    return !value.isEmpty() && value.count(QLatin1Char('*')) == value.size();
}

} // namespace

QString redactedAddress(const QString &address)
{
    // Platforms put keys under names of their own in queries (an HLS ingest's
    // "cid", for one), so every query value is hidden but those of the
    // transport settings that carry nothing secret. A value runs to the next
    // "&": SRT stream ids begin with "#!::".
    static const QStringList harmless{"mode",      "latency", "pkt_size",    "pbkeylen", "listen", "timeout",
                                      "transtype", "ttl",     "buffer_size", "maxbw",    "file",   "copy"};
    static const QRegularExpression query(QStringLiteral("([?&])([^=&#]*)=([^&]*)"));
    QString out;
    qsizetype from = 0;
    for (auto it = query.globalMatch(address); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool shown = harmless.contains(m.captured(2), Qt::CaseInsensitive) || masked(m.capturedView(3));
        out += address.mid(from, m.capturedStart() - from) + m.captured(1) + m.captured(2) + QLatin1Char('=')
            + (shown ? m.captured(3) : QStringLiteral("***"));
        from = m.capturedEnd();
    }
    out += address.mid(from);
    static const QRegularExpression userInfo(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*://([^/@]*)@"));
    if (const QRegularExpressionMatch u = userInfo.match(out); u.hasMatch()) {
        const QStringView info = u.capturedView(1);
        const qsizetype colon = info.indexOf(QLatin1Char(':'));
        if (!masked(info) && !(colon >= 0 && masked(info.mid(colon + 1))))
            out.replace(u.capturedStart(1), u.capturedLength(1), QStringLiteral("***"));
    }
    if (startsWith(out, "rtmp")) {
        // rtmp://host/app/<key>: everything after the application is the key.
        const int schemeEnd = int(out.indexOf(QLatin1String("://"))) + 3;
        const int appStart = int(out.indexOf(QLatin1Char('/'), schemeEnd));
        const int keyStart = appStart < 0 ? -1 : int(out.indexOf(QLatin1Char('/'), appStart + 1));
        if (keyStart > 0 && keyStart + 1 < out.size() && !masked(QStringView(out).mid(keyStart + 1)))
            out = out.left(keyStart + 1) + QLatin1String("***");
    }
    return out;
}

QString redactedText(const QString &text)
{
    // Any address in the text, up to white space or a quote.
    static const QRegularExpression address(QStringLiteral("[a-zA-Z][a-zA-Z0-9+.-]*://[^\\s'\"]+"));
    QString out;
    qsizetype from = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from) + redactedAddress(m.captured());
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}
