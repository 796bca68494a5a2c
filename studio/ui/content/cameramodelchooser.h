#pragma once

#include <QString>

struct HardwareEntry;
class QWidget;
class SettingsStore;

// "cameraModel/" and the camera's device id.
QString cameraModelKey(const QString &deviceId);
// The rich-text hint under a camera layer's Camera row: the stored model and
// how its picture reaches the studio, or how to choose the model.
QString cameraHintText(const SettingsStore *settings, const QString &deviceId);
// Every word of the search (lower-cased, split at blanks) is in the entry's
// category, maker and model, also with "alpha " written "a" and without blanks.
bool cameraModelMatches(const HardwareEntry &entry, const QString &search);
// The chooser dialog; with a picture file it is grabbed there and its current
// model taken, else it runs modally. True when a model was stored.
bool chooseCameraModel(QWidget *parent, SettingsStore *settings, const QString &deviceId, const QString &search = {},
                       const QString &pictureFile = {});
