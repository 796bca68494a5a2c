#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace editor {

// Fetches one catalogue or part file. Only HTTPS is spoken to other hosts;
// plain http only to this computer (redirects too). The body is cut as soon
// as it passes maxBytes; the whole fetch, redirects included, ends at the
// deadline. Waits in a local event loop, so windows keep being drawn.
class PackFetcher
{
public:
    struct Limits
    {
        qint64 maxBytes = 0;
        qint64 expectedSize = -1;  // checked when 0 or more
        QByteArray sha256Hex;      // checked when given
        int timeoutMs = 20000;
    };

    static bool urlAllowed(const QUrl &url);
    static bool fetch(const QUrl &url, const Limits &limits, QByteArray *body, QString *why);
};

} // namespace editor
