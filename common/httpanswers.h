#pragma once

// What every HTTP server of the studio answers alike before its own routes
// see a request: the refusals its head earns, and a method HTTP does not
// have (501) or that this server does not serve (405, with what it serves).
#include "common/httprequesthead.h"

#include <QByteArray>
#include <QList>

// Whether the method is one HTTP defines.
bool isHttpMethod(const QByteArray &method);

// The status refusing the request, 0 to serve it: the head's own refusal,
// else 501 or 405 by its method.
int httpRefusalOf(const HttpRequestHead &head, const QList<QByteArray> &served);

// The field lines a refusal's answer carries besides the server's own:
// "Allow" with the served methods for a 405, nothing otherwise.
QByteArray httpRefusalFields(int status, const QList<QByteArray> &served);
