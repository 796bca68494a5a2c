/*
 * Downloads one file into memory, following redirects by hand so that each new address passes the
 * same check as the first. Each hop sends a request and waits in a local event loop until the
 * reply finishes, a size limit is passed, the caller cancels or the time runs out. The result is
 * then judged in a fixed order: time, size, redirect, network error, status, expected length and
 * checksum. The caller's body is written only after all of these pass.
 */
#include "editor/library/packfetcher.h"

#include "common/boundedread.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace editor {

namespace {

// Hops run from 0 to 5, so the start address and five redirects make at most six requests.
constexpr int kMaxRedirects = 5;
// How often a waiting fetch asks whether it was cancelled.
constexpr int kCancelPollMs = 50;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::MarketplaceWindow", text);
}

} // namespace

bool PackFetcher::urlAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    // A host that is not a literal address gives a null QHostAddress, which is not loopback; no
    // name lookup takes place here.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool PackFetcher::fetch(const QUrl &start, const Limits &limits, QByteArray *body, QString *why)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    QNetworkAccessManager manager;
    const QDeadlineTimer own(limits.timeoutMs);
    // The earlier of the two ends wins. The time is set once, outside the loop, so redirects do
    // not renew it.
    const bool callersEnd = limits.until.deadlineNSecs() < own.deadlineNSecs();
    const QDeadlineTimer deadline = callersEnd ? limits.until : own;
    // -1 marks the caller's end, which gets a message without a number of seconds.
    const qint64 seconds = callersEnd ? -1 : limits.timeoutMs / 1000;
    QUrl url = start;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        if (!urlAllowed(url))
            return fail(tr("Only secure (https) addresses are used: %1").arg(url.toDisplayString()));
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Zero switches off Qt's own transfer timeout and leaves the deadline as the one clock.
        request.setTransferTimeout(0);
        QNetworkReply *reply = manager.get(request);
        QByteArray data;
        bool tooLarge = false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        bool cancelled = false;
        QTimer poll;
        if (limits.cancelled) {
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (limits.cancelled()) {
                    cancelled = true;
                    loop.quit();
                }
            });
            poll.start(kCancelPollMs);
        }
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Aborting makes the reply emit finished, which also ends the loop.
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (!readWithin(reply, &data, limits.maxBytes)) {
                tooLarge = true;
                reply->abort();
            }
        });
        // A declared length over the limit stops the transfer before the body has to arrive.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limits.maxBytes) {
                tooLarge = true;
                reply->abort();
            }
        });
        // Precise and rounded up, so the wait never ends before the deadline.
        timer.setTimerType(Qt::PreciseTimer);
        // With 1500000 ns left this gives 2 ms; a deadline already passed gives 0.
        timer.start(int(std::max<qint64>((deadline.remainingTimeNSecs() + 999999) / 1000000, 0)));
        // A reply that has already finished will not signal again, so entering the loop would only
        // wait for the timer.
        if (!reply->isFinished() && !(limits.cancelled && limits.cancelled()))
            loop.exec();
        const bool timedOut = !reply->isFinished();
        if (timedOut) {
            reply->abort();
            reply->deleteLater();
            if (cancelled || (limits.cancelled && limits.cancelled()))
                return fail(tr("The download was cancelled."));
            if (seconds < 0)
                return fail(tr("The install did not finish in the time it is given."));
            return fail(tr("No answer from %1 within %2 seconds.").arg(url.host()).arg(seconds));
        }
        // Takes the bytes that came after the last readyRead.
        if (!tooLarge && !readWithin(reply, &data, limits.maxBytes))
            tooLarge = true;
        reply->deleteLater();
        if (tooLarge)
            return fail(tr("The file at %1 is larger than allowed.").arg(url.toDisplayString()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400) {
            const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (!target.isValid())
                return fail(tr("A redirect without a target at %1.").arg(url.toDisplayString()));
            // Resolving lets a relative target such as "/b" keep the current scheme and host.
            url = url.resolved(target);
            continue;
        }
        if (reply->error() != QNetworkReply::NoError)
            return fail(tr("The download from %1 failed: %2").arg(url.host(), reply->errorString()));
        if (status != 200)
            return fail(tr("The server at %1 answered %2.").arg(url.host()).arg(status));
        if (limits.expectedSize >= 0 && data.size() != limits.expectedSize)
            return fail(tr("The file at %1 has %2 bytes, not %3.")
                            .arg(url.toDisplayString())
                            .arg(data.size())
                            .arg(limits.expectedSize));
        // toHex() gives lower case, so the expected text is lowered before the comparison.
        if (!limits.sha256Hex.isEmpty()
            && QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()
                   != limits.sha256Hex.toLower())
            return fail(tr("The file at %1 does not match its checksum.").arg(url.toDisplayString()));
        if (body)
            *body = data;
        return true;
    }
    return fail(tr("Too many redirects from %1.").arg(start.toDisplayString()));
}

} // namespace editor
