#pragma once

#include "editor/export/encodesettings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

class Project;

// One container an export can write, with the codecs it may carry.
struct ContainerFormat
{
    QString key;
    QString name;
    QStringList videoCodecs;
    QStringList audioCodecs;
    // The encoder of the text subtitle streams it carries; empty: subtitles
    // go beside the film as SRT files.
    QString subtitleCodec;
};

QList<ContainerFormat> containerFormats();
// The row of one shared table, exact key; null for an unknown key.
const ContainerFormat *findContainerFormat(const QString &key);

QString videoCodecName(const QString &codec);
QString audioCodecName(const QString &codec);
bool codecSupportsHdr(const QString &codec);
bool codecUsesBitrate(const QString &codec);
bool codecSupportsAlpha(const QString &codec);
QStringList codecProfiles(const QString &codec);
QString codecProfileName(const QString &codec, const QString &profile);

// The container an output file name asks for ("mp4" when nothing fits).
QString containerForPath(const QString &fileName);
// The file suffix (without the dot) of a container and picture format.
QString outputSuffix(const QString &container, const QString &pictureFormat);
// Settings made from nothing but an output file name and the project.
EncodeSettings settingsForFormat(const QString &fileName, const Project &project);

} // namespace editor
