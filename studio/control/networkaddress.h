#pragma once

class QHostAddress;

// True for loopback, private and link-local IPv4 (127/8, 10/8, 172.16/12,
// 192.168/16, 169.254/16) and for IPv6 loopback, link-local and unique-local
// addresses; the studio's network links take requests only from such peers.
bool isPrivateNetworkAddress(const QHostAddress &address);
