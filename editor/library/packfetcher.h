#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

#include <functional>

namespace editor {

// Fetches one catalogue or part file. Only HTTPS is spoken to other hosts;
// plain http only to this computer (redirects too). The body is cut as soon
// as it passes maxBytes; the whole fetch, redirects included, ends at the
// deadline (or the caller's earlier one). Waits in a local event loop, so windows keep being drawn.
class PackFetcher
{
public:
    struct Limits
    {
        qint64 maxBytes = 0;
        qint64 expectedSize = -1;  // checked when 0 or more
        QByteArray sha256Hex;      // checked when given
        int timeoutMs = 20000;
        // An earlier end the caller sets for several fetches together.
        QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever);
        // Asked while the fetch waits; true stops it at once.
        std::function<bool()> cancelled;
    };

    static bool urlAllowed(const QUrl &url);
    static bool fetch(const QUrl &url, const Limits &limits, QByteArray *body, QString *why);
};

} // namespace editor
