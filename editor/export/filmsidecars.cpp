/*
 * Puts the companion files of an exported film next to it: subtitle files, or for a web film a
 * poster, captions, an HTML page and the player script. Their names are built from the film's path
 * without its last suffix, except the script's, which is fixed. The page refers to the others by
 * bare file name, so the set works only while it stays in one folder. Writing stops at the first
 * file that fails, and files already committed stay on disk.
 */
#include "editor/export/filmsidecars.h"

#include "common/openfailure.h"
#include "editor/export/subtitlestreams.h"
#include "editor/render/jpegwriter.h"
#include "editor/subtitles/subtitlefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <cmath>

namespace editor {

namespace {

// A background film is muted before play() because browsers commonly refuse to start a film with
// sound unasked; the empty catch keeps a refusal from surfacing as an unhandled error.
const char kPlayerScript[] = R"(// The JORV player: a <jorv-video> element around a video element.
class JorvVideo extends HTMLElement {
  connectedCallback() {
    const video = this.querySelector('video');
    if (!video) return;
    if (this.hasAttribute('background')) {
      video.muted = true;
      video.play().catch(() => {});
      return;
    }
    video.addEventListener('click', () => (video.paused ? video.play() : video.pause()));
  }
}
customElements.define('jorv-video', JorvVideo);
)";

// The cues with the track's own place written into each: the files know no track style.
QList<SubtitleCue> placedCues(const SubtitleTrack &track)
{
    // Works on a copy, so the project's own cues keep their positions.
    QList<SubtitleCue> cues = track.cues;
    for (SubtitleCue &c : cues) {
        const CuePlace place = cuePlace(track, c);
        // The position numbers are 1 for top, 2 for middle and 0 for any other place.
        c.position = place == CuePlace::Top ? 1 : (place == CuePlace::Middle ? 2 : 0);
    }
    return cues;
}

QString basePath(const QString &filmPath)
{
    const QFileInfo info(filmPath);
    // completeBaseName drops only the last suffix: "/a/film.v2.mp4" gives "/a/film.v2".
    return info.path() + QLatin1Char('/') + info.completeBaseName();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *why)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and commit() moves it into place, so a failure at any
    // of the three steps leaves an earlier file at this path as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *why = QCoreApplication::translate("FilmSidecars", "%1 could not be written: %2")
                   .arg(QDir::toNativeSeparators(path), OpenFailure::reason(f, OpenFailure::Way::Write));
        return false;
    }
    return true;
}

} // namespace

QString subtitleFileLanguage(const QString &language)
{
    // The result becomes part of a file name, so dots and slashes must not get through. "en-GB" is
    // kept, while "pt_BR" and an empty language become "und".
    static const QRegularExpression fit(QStringLiteral("^[A-Za-z0-9-]{1,16}$"));
    return fit.match(language).hasMatch() ? language : QStringLiteral("und");
}

QByteArray srtText(const SubtitleTrack &track, double fps)
{
    return writeSrt(placedCues(track), fps).toUtf8();
}

QByteArray vttText(const SubtitleTrack &track, double fps)
{
    return writeWebVtt(placedCues(track), fps).toUtf8();
}

QByteArray webPageText(const QString &filmFileName, const QString &posterFileName, const Project &project,
                       const EncodeSettings &settings)
{
    // Any value other than "loop" gives the ordinary page with controls and captions.
    const bool loop = settings.webPage == QLatin1String("loop");
    // The file name stands in only when the metadata has no title key at all.
    const QString title = settings.metadata.value(QStringLiteral("title"), QFileInfo(filmFileName).completeBaseName());
    const QString base = QFileInfo(filmFileName).completeBaseName();
    // Percent-encoding comes first, so that "#" or "?" in a file name does not cut the address
    // short: "a b#1.mp4" becomes "a%20b%231.mp4". HTML escaping then makes the result fit for an
    // attribute.
    const auto address = [](const QString &name) {
        return QString::fromUtf8(QUrl::toPercentEncoding(name, "-._~()")).toHtmlEscaped();
    };
    QString page;
    page += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    page += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    page += QStringLiteral("<title>%1</title>\n</head>\n<body>\n").arg(title.toHtmlEscaped());
    page += loop ? QStringLiteral("<jorv-video background>\n") : QStringLiteral("<jorv-video>\n");
    page += QStringLiteral("<video %1 poster=\"%2\" width=\"%3\" height=\"%4\">\n")
                .arg(loop ? QStringLiteral("muted autoplay loop playsinline") : QStringLiteral("controls playsinline"),
                     address(posterFileName))
                .arg(settings.size.width())
                .arg(settings.size.height());
    page += QStringLiteral("<source src=\"%1\" type=\"video/mp4\">\n").arg(address(filmFileName));
    // writeWebFiles writes captions under the same condition; change both together, or the page
    // will name files that were not written.
    if (!loop) {
        for (const SubtitleTrack *t : closedSubtitleTracks(project)) {
            const QString language = subtitleFileLanguage(t->language);
            // The caption's name must be put together exactly as in writeWebFiles. All three
            // values go in with one arg call, so a percent sign inside one is not taken for a
            // place marker.
            page += QStringLiteral("<track kind=\"captions\" src=\"%1\" srclang=\"%2\" label=\"%3\">\n")
                        .arg(address(base + QLatin1Char('.') + language + QStringLiteral(".vtt")),
                             language.toHtmlEscaped(), (t->name.isEmpty() ? language : t->name).toHtmlEscaped());
        }
    }
    page += QStringLiteral("</video>\n</jorv-video>\n<script src=\"jorv-player.js\"></script>\n</body>\n</html>\n");
    return page.toUtf8();
}

bool writeSubtitleFiles(const QString &filmPath, const Project &project, QString *why)
{
    const QString base = basePath(filmPath);
    for (const SubtitleTrack *t : closedSubtitleTracks(project)) {
        if (!writeFile(base + QLatin1Char('.') + subtitleFileLanguage(t->language) + QStringLiteral(".srt"),
                       srtText(*t, project.fps), why))
            return false;
    }
    return true;
}

bool writeWebFiles(const QString &filmPath, const Project &project, const EncodeSettings &settings,
                   const QImage &poster, QString *why)
{
    const QString base = basePath(filmPath);
    const QString posterPath = base + QStringLiteral("-poster.jpg");
    {
        // The JPEG is encoded straight into the save file, and the block closes that file before
        // the captions are begun.
        QSaveFile f(posterPath);
        const QImage picture = poster.isNull() ? QImage(settings.size, QImage::Format_RGB32) : poster;
        if (!f.open(QIODevice::WriteOnly) || !writeJpeg(picture, kJpegQuality, &f, nullptr) || !f.commit()) {
            *why = QCoreApplication::translate("FilmSidecars", "%1 could not be written.").arg(QDir::toNativeSeparators(posterPath));
            return false;
        }
    }
    if (settings.webPage != QLatin1String("loop")) {
        for (const SubtitleTrack *t : closedSubtitleTracks(project)) {
            if (!writeFile(base + QLatin1Char('.') + subtitleFileLanguage(t->language) + QStringLiteral(".vtt"),
                           vttText(*t, project.fps), why))
                return false;
        }
    }
    const QString folder = QFileInfo(filmPath).path();
    // The script is written only once the page has been. Its name does not depend on the film, so
    // web films exported to one folder share it and each export writes it anew.
    return writeFile(base + QStringLiteral(".html"),
                     webPageText(QFileInfo(filmPath).fileName(), QFileInfo(posterPath).fileName(), project, settings),
                     why)
        && writeFile(folder + QStringLiteral("/jorv-player.js"), QByteArray(kPlayerScript), why);
}

} // namespace editor
