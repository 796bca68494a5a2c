#include "studio/control/remoteserver.h"

RemoteServer::RemoteServer(QObject *parent)
    : QObject(parent)
{
}
