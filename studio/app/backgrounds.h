#pragma once

#include "studio/model/studiocontext.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Background videos live in the context's backgrounds folder (the data
// folder's "backgrounds"); the built-in ones are copied out of the resources
// (":/backgrounds/") when missing. Nothing is found while it is not set.

QStringList builtinBackgroundNames();

// The full path of a background video by file name (built-in ones copied out
// first); empty when there is none or the name is not a plain file name.
QString backgroundVideoPath(const StudioContext &context, const QString &name);

// True when the file lies in the backgrounds folder and is a built-in video.
bool isBuiltinBackground(const StudioContext &context, const QString &path);

// (display name, path) of the videos found, built-in names first; the
// display name is the base name with underscores shown as spaces.
QList<QPair<QString, QString>> backgroundVideoNames(const StudioContext &context);
