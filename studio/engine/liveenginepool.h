#pragma once

#include <QFuture>
#include <QImage>
#include <QThreadPool>

#include <functional>

class QString;

// How long the engine waits for a pool or its loop before it logs the delay.
constexpr int kPoolWaitLimitMs = 5000;

// Waits for every job of the pool. Past limitMs it logs the error entry
// lateText (its %1 the limit in seconds) and goes on waiting: a job still
// running may use an encoder or compositor its caller is about to free.
// Returns whether the jobs ended within the limit.
bool waitForPoolJobs(QThreadPool &pool, int limitMs, const QString &lateText);

// The process-wide one-thread pool that draws a transition's incoming scene.
QThreadPool &incomingScenePool();
// Runs work on the pool and hands its picture back through a future.
QFuture<QImage> runOnPool(QThreadPool &pool, std::function<QImage()> work);
