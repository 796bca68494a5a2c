#pragma once

#include "editor/model/project.h"

#include <QImage>
#include <QString>

#include <functional>

namespace editor {

class ProxyMaker;

// Ripple trims, slide, speed, nesting, multicam, sync lock and clip markers on
// a made-up film, each read back from the saved project; with the files of
// JORV_TEST_CLIP and JORV_TEST_CLIP2 also the pictures and sound of nested and
// multicam clips and a proxy. One line per check and the summary; 0 when every
// check held. `proxyMade`, when given, sees the proxy file before its private
// folder goes.
int montageTest(const std::function<void(const QString &proxy)> &proxyMade = {});

// Replaces the project by a default one holding clips A (source frames
// 100..199) and B (500..599) of a 40-second file, each with its sound.
void makeTestFilm(Project &project, int32_t &a, int32_t &b, int32_t &video, int32_t &audio);

// A media entry for the file as openMediaFile sees it, under the path given.
Media mediaFromFile(const QString &path);

// The mean difference per channel (0..255) of the two pictures scaled to
// 64 x 36; 1e9 when either is null.
double meanPictureDifference(const QImage &a, const QImage &b);

// Asks the maker for a proxy of the media and waits for it in a local loop at
// most timeoutMs; true when it was made. A failure prints the maker's message.
bool waitForProxy(ProxyMaker &maker, const Media &media, int fps, const QString &target, int timeoutMs);

} // namespace editor
