#pragma once

// How guests reach the studio: the router's port mapping over UPnP IGD, the
// router's own address and the address public STUN servers see. The tests
// point the search ("JORV_TEST_SSDP", host:port) and the STUN servers
// ("JORV_TEST_STUN", host:port pairs joined by commas) at local peers.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace pelmo {

struct RouterPort
{
    bool mapped = false;
    QHostAddress external;
    QHostAddress local;
    QString message;
};

struct Gateway
{
    QUrl controlUrl;
    QString serviceType;
    QHostAddress localAddress;
};

RouterPort openRouterPort(int externalPort, int internalPort, const QString &description);
Gateway findGateway(QString *error);
bool addPortMapping(const Gateway &gateway, int externalPort, int internalPort, const QString &protocol,
                    const QString &description, QString *error);
void deletePortMapping(int externalPort);
// Forgets the gateway found (tests only: each case meets its own router).
void forgetGateway();
QHostAddress stunAddress(int timeoutMs);
QByteArray httpRequest(const QUrl &url, const QByteArray &method, const QByteArray &extraHeaders,
                       const QByteArray &body, int timeoutMs, QHostAddress *localAddress, int *status);
QString soapCall(const Gateway &gateway, const QString &action, const QString &arguments, int *status);
QString xmlTagValue(const QString &text, const QString &tag, qsizetype from = 0);
bool isPrivateAddress(const QHostAddress &address);
QString localAddress();

} // namespace pelmo
