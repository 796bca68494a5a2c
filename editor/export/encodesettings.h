#pragma once

#include <QJsonObject>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace editor {

// The settings of one export: a plain value.
struct EncodeSettings
{
    QString path;
    QSize size{1920, 1080};
    int fps = 25;
    bool ntsc = false;
    bool hevc = false;
    QString codec;
    QString profile;
    QString rateMode = QStringLiteral("vbr");
    int quality = 70;
    int videoKbps = 12000;
    QString audioCodec = QStringLiteral("aac");
    int audioKbps = 192;
    int sampleRate = 48000;
    int channels = 2;
    QString encoder = QStringLiteral("auto");
    bool alpha = false;
    QString hdr;
    int hdrPeak = 1000;
    QString reframe = QStringLiteral("fit");
    QString watermarkText;
    QString watermarkImage;
    int watermarkPosition = 8;
    int watermarkOpacity = 70;
    int watermarkSize = 12;
    QMap<QString, QString> metadata;
    QString container;
    bool background = false;
    QString webPage;

    // The codec key, or "hevc"/"h264" by the HEVC flag when the key is empty.
    QString videoCodec() const;
    bool hasPicture() const { return videoCodec() != QLatin1String("none"); }

    QJsonObject toJson() const;
    static EncodeSettings fromJson(const QJsonObject &object);

    bool operator==(const EncodeSettings &) const = default;
};

// "png", "tiff", "jpeg", "dpx" and "exr": one picture file per frame.
bool isPictureFormat(const QString &codec);
// The numbered-picture pattern of a sequence export: folder/base_%06d.suffix.
QString pictureSequenceName(const EncodeSettings &settings);
// The container an export writes: the settings' own, else the file's.
QString containerOf(const EncodeSettings &settings);

// Brings settings within what their codecs and container can carry; one
// line per change in notes. The exporter and the export dialog share it.
EncodeSettings normalise(const EncodeSettings &settings, QStringList *notes = nullptr);

} // namespace editor
