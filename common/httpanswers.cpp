#include "common/httpanswers.h"

bool isHttpMethod(const QByteArray &method)
{
    for (const char *known : {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"})
        if (method == known)
            return true;
    return false;
}

int httpRefusalOf(const HttpRequestHead &head, const QList<QByteArray> &served)
{
    if (head.refusal != 0)
        return head.refusal;
    if (!isHttpMethod(head.method))
        return 501;
    return served.contains(head.method) ? 0 : 405;
}

QByteArray httpRefusalFields(int status, const QList<QByteArray> &served)
{
    if (status != 405)
        return {};
    QByteArray allow = "Allow: ";
    for (qsizetype i = 0; i < served.size(); ++i)
        allow += (i > 0 ? ", " : "") + served.at(i);
    return allow + "\r\n";
}
