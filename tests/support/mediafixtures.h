#pragma once

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <functional>

namespace testsupport {

// A picture whose every pixel carries the frame number, so a test can tell
// which source frame a decoder or renderer produced: grey level (frame * 8) % 256,
// with a white square whose x position is frame % 8 of the width.
QImage frameNumberPicture(int width, int height, int frame);
// Reads back the frame number of such a picture (from its grey level), -1 if unsure.
int frameNumberOf(const QImage &picture);
// A moving noisy texture, so a decoder has real work as with camera footage.
QImage movingTexturePicture(int width, int height, int frame);
// Opaque random pixels from a seed: a picture that compresses badly.
QImage noisePicture(int seed, int width, int height);

struct VideoSpec
{
    int width = 320;
    int height = 240;
    int fps = 25;
    int frames = 25;
    QString codec = QStringLiteral("libx264"); // falls back to mpeg4 when missing
    int bitRate = 0;                            // 0: the codec's quality default
    bool withTone = false;
    double toneHz = 1000.0;
    double toneAmplitude = 0.5;
    int sampleRate = 48000;
    int channels = 2;
    // How the pictures become 4:2:0: with BT.601's weights, untagged; or
    // with BT.709's (as HD cameras record) or BT.601's, tagged so.
    enum class Colours { Untagged601, Bt709, Bt601 };
    Colours colours = Colours::Untagged601;
    // Paints frame i; defaults to frameNumberPicture.
    std::function<QImage(int)> painter;
};

// Encodes a short video (container from the file's suffix: mp4, mkv, mov, ts...).
bool makeVideo(const QString &path, const VideoSpec &spec, QString *error = nullptr);

// Copies a film's streams into an MP4 or MOV whose video carries a display
// matrix: a clockwise turn in degrees, then mirrored left-right and/or upside down.
bool remuxWithDisplayMatrix(const QString &from, const QString &to, double clockwise, bool mirrorX, bool mirrorY,
                            QString *error = nullptr);

// An MP4/MOV of a lavfi picture source (H.264, 2 s) shown turned: by the
// MOV muxer's rotate tag as ffmpeg writes it (rotate 90, 180 or 270), or with
// rotate 0 by a mirroring display matrix (mirror 1 left-right, 2 upside down).
bool makeTurnedFilm(const QString &path, const QString &lavfi, int rotate, int mirror, QString *error = nullptr);
// The ffmpeg filter that shows such a film as it should be seen; empty where
// ffmpeg turns it by itself.
QString turnedFilmFilter(int mirror);

// Two 1280 x 720 camera films of 110 frames with sound that look and sound
// apart, for the montage checks: the frame-number grey ramp with a 1 kHz
// tone, and moving noise with 440 Hz.
bool makeTwoCameras(const QString &first, const QString &second, QString *error = nullptr);

// The 3D studio's GLB fixtures and their manifest.json (or, with corpus, the
// reader's damaged files), written into folder by the repository's script.
bool write3DFixtures(const QString &folder, bool corpus = false);
// Writes a 16-bit PCM WAV file of a sine tone.
bool makeToneWav(const QString &path, double hz, double seconds, double amplitude,
                 int sampleRate = 48000, int channels = 2, QString *error = nullptr);
// A 320 x 240 film at 25 a second, all of one colour, with the sound of one
// event of clicks as a camera started `late` seconds after the first heard
// it (periodic: a click every half second, which matches itself at many
// moves), as 16-bit PCM in a Matroska file.
bool makeEventFilm(const QString &path, const QColor &colour, double seconds, double late, bool periodic,
                   QString *error = nullptr);
// Writes a picture file (format from the suffix).
bool makePicture(const QString &path, const QImage &picture, QString *error = nullptr);
// A picture red in its left half and blue in its right: which way it was
// turned shows at a glance.
QImage redLeftBlueRight(QSize size);
// Writes the picture as a JPEG as a phone stores a photo taken turned: the
// pixels as they are, with an EXIF orientation tag (6: to be turned a
// quarter clockwise for showing).
bool makeTaggedJpeg(const QString &path, const QImage &picture, int orientation, QString *error = nullptr);

// Full path of a program on PATH ("ffmpeg", "ffprobe"), empty if missing.
QString findProgram(const QString &name);
// Runs ffmpeg quietly with these arguments, overwriting its outputs; true when it succeeds.
bool runFfmpeg(const QStringList &args);
// A film that breaks off while it plays: the first `share` of the bytes of a
// 6 s H.264 MP4 of test pictures with its index first, so it claims all 6 s;
// a share of 0 gives bytes that are no film at all.
bool makeCutFilm(const QString &path, double share);
// A small H.264 film of test pictures at 25 a second with a 440 Hz AAC tone,
// made once in folder for these further options (group length, muxing);
// its path, empty on failure.
QString seekFilm(const QString &folder, const QString &suffix, int seconds, const QStringList &encode);
// One second of test pictures and tone written by ffmpeg in one of the forms
// cameras, discs and tools write, whatever the path's ending: "mpg" (MPEG-2
// program stream), "vob" (DVD), "mts" and "m2ts" (H.264 and AAC in an MPEG
// transport stream, as AVCHD cameras record), "mp4", "wav" (sound only) or
// "png" (one picture); or "text", a few lines of words that are none of them.
// True when the file was made.
bool makeMediaForm(const QString &path, const QString &form);
// Muxing options for an MP4 whose fragments each hold their sound before their pictures.
QStringList soundFirstFragments();
// ffprobe -show_streams -show_format as JSON; empty object on failure.
QJsonObject probe(const QString &pathOrUrl, const QStringList &extraArgs = {}, int timeoutMs = 30000);

// An H.264 MP4 by ffmpeg whose every frame shows its number, in eight black
// and white columns (bit 0 at the left), at a rate such as "30000/1001";
// jittered: each frame shown up to 16 ms away from the rate's even steps,
// as a phone records. The numbers go round after 255.
bool makeNumberedFilm(const QString &path, QSize size, const QString &rate, double seconds, bool jittered = false);
// A long-group film by ffmpeg ("libx264" or "libx265", a key frame every
// `group` frames and no other) at 25 a second: moving noisy test pictures
// under a band of kNumberSquares squares along the top sixth, white for
// each set bit of the frame number (bit 0 at the left; 12 bits). bitRate in
// bits a second, as a camera holds it; 0: the encoder's own quality.
constexpr int kNumberSquares = 12;
bool makeSquaresFilm(const QString &path, QSize size, int frames, const QString &codec, int group, int bitRate = 0);
// The number such a picture shows, read at the squares' centres within
// `area` of it (the whole picture when empty); -1 where a square is neither
// clearly white nor black.
int squaresNumberOf(const QImage &picture, QRectF area = {});
// Each frame of such a film as ffmpeg decodes it, every frame kept: its
// number (-1 where unsure) and its time from the film's first frame, in seconds.
struct NumberedFrame
{
    int number = -1;
    double seconds = 0;
};
QList<NumberedFrame> numberedFrames(const QString &file);

// The colour of one pixel in every frame of a film, in order (ffmpeg rawvideo).
QList<QColor> pixelTrack(const QString &file, const QPoint &at);
// The frame of a film shown at that time, decoded by ffmpeg; null on failure.
QImage frameAt(const QString &file, double seconds);
// The same, decoded from the file's start rather than after a seek of
// ffmpeg's own (which can land past the key frame in a transport stream).
// With a filter, ffmpeg turns nothing by itself and applies that filter.
QImage frameDecodedAt(const QString &file, double seconds, const QString &filter = {});
// A film's first video stream: its average frame rate (0 when unknown) and
// the colour of its centre pixel in every frame.
struct CentreTrack
{
    double fps = 0;
    QList<QColor> colors;
};
CentreTrack centreTrack(const QString &file);
// Peak signal-to-noise ratio of two pictures over their red, green and blue,
// in dB (99 when alike); 0 when their sizes differ or either is null.
double psnr(const QImage &a, const QImage &b);
// Every channel within tolerance of the other colour's.
bool colorsNear(const QColor &a, const QColor &b, int tolerance);

} // namespace testsupport
