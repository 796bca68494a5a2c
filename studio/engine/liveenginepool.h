#pragma once

#include <QFuture>
#include <QImage>
#include <QThreadPool>

#include <functional>

// The process-wide one-thread pool that draws a transition's incoming scene.
QThreadPool &incomingScenePool();
// Runs work on the pool and hands its picture back through a future.
QFuture<QImage> runOnPool(QThreadPool &pool, std::function<QImage()> work);
