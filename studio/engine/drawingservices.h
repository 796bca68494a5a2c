#pragma once

#include <QString>

class QThreadPool;

// The one pool of the program for background 3D-studio renders: two threads
// that never expire, so a render never pays for a thread start.
QThreadPool &studio3DPool();

// The donations panel's money text: 2 decimals only when there is a
// fraction; a one-character currency goes in front, a longer one behind.
QString formatAmount(double amount, const QString &currency);
