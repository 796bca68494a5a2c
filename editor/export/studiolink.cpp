/*
 * Prepares films for the studio's inbox and completes the hand-off once they are written. A title
 * becomes a file name in safeTitle(), inboxNames() builds a free set of paths from it, and
 * sendSettings() points an export at the film path. When the export is done, publish() takes the
 * same set of names, so film and sidecar share one base. The functions keep no state between
 * calls; the InboxNames value carries it.
 */
#include "editor/export/studiolink.h"

#include "editor/export/containerformat.h"

#include "common/montagesidecar.h"
#include "common/openfailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace editor {

namespace {

// Counted in UTF-16 units before a counter or suffix is added: a full title with " (2)" and
// ".mp4.part" comes to 133.
constexpr int kMaxTitle = 120;

} // namespace

QString StudioLink::inbox()
{
    const QString folder = QDir(montageInbox()).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

// For example "../My/Film.." becomes ".. My Film..", then ". My Film.", and without its outer dots
// and blanks "My Film".
QString StudioLink::safeTitle(const QString &title)
{
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        // The line and paragraph separators U+2028 and U+2029 are in neither the control nor the
        // format category, so they are named one by one.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || c == QChar(0x2028) || c == QChar(0x2029))
            out += QLatin1Char(' ');
        else
            out += c;
    }
    // One pass is not enough for longer runs: "...." becomes ".." and only then ".".
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    out = out.simplified();
    // Leading dots would hide the file; trailing dots and blanks trouble other systems.
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    // Cut before the end is trimmed, since the cut itself can leave a dot or blank last. The test
    // for an empty name comes after all removals.
    out = out.left(kMaxTitle);
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    if (out.isEmpty())
        out = QStringLiteral("Montage");
    return out;
}

StudioLink::InboxNames StudioLink::inboxNames(const QString &inbox, const QString &title)
{
    const QString name = safeTitle(title);
    const QDir dir(inbox);
    for (int n = 1;; ++n) {
        InboxNames names;
        names.base = dir.absoluteFilePath(n == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n));
        names.film = names.base + QStringLiteral(".mp4");
        names.part = names.film + QStringLiteral(".part");
        names.sidecar = names.base + QStringLiteral(".json");
        // exists() follows a link and is false when its target is gone, so links are asked about
        // separately. All three names must be free: a lone "Trip.json" already moves the whole set
        // to "Trip (2)".
        const auto taken = [](const QString &p) { return QFileInfo(p).exists() || QFileInfo(p).isSymLink(); };
        if (!taken(names.film) && !taken(names.part) && !taken(names.sidecar))
            return names;
    }
}

// The film gets its final name before the sidecar is written, so a sidecar never points at a film
// still called .part. If a later step fails the film keeps that name, and another call skips the
// rename. The reason is set only on failure, and its pointer must not be null.
bool StudioLink::publish(const InboxNames &names, const QString &title, const Project &project, QString *why)
{
    if (QFileInfo::exists(names.part) && !QFileInfo::exists(names.film) && !QFile::rename(names.part, names.film)) {
        *why = QCoreApplication::translate("StudioLink", "The film could not be given its name %1.").arg(QDir::toNativeSeparators(names.film));
        return false;
    }
    const QFileInfo film(names.film);
    if (!film.isFile() || film.isSymLink()) {
        *why = QCoreApplication::translate("StudioLink", "The film %1 is missing.").arg(QDir::toNativeSeparators(names.film));
        return false;
    }
    if (QFileInfo(names.sidecar).exists() || QFileInfo(names.sidecar).isSymLink()) {
        *why = QCoreApplication::translate("StudioLink", "%1 is already there.").arg(QDir::toNativeSeparators(names.sidecar));
        return false;
    }
    MontageSidecar sidecar;
    // The sidecar keeps the title as typed, apart from outer blanks; a blank title falls back to
    // the file name, counter included.
    sidecar.title = title.trimmed().isEmpty() ? QFileInfo(names.base).fileName() : title.trimmed();
    sidecar.file = film.fileName();
    // In seconds: an end frame of 250 at 25 fps gives 10, and a rate of zero gives 0 instead of a
    // division by zero.
    sidecar.duration = project.fps > 0 ? double(project.endFrame()) / project.fps : 0;
    sidecar.width = project.size.width();
    sidecar.height = project.size.height();
    sidecar.created = QDateTime::currentDateTimeUtc();
    QSaveFile out(names.sidecar);
    const QByteArray bytes = sidecar.toBytes();
    // QSaveFile puts the file under its real name only in commit(), so a failed or short write
    // leaves no half sidecar behind.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *why = QCoreApplication::translate("StudioLink", "The note beside the film could not be written: %1")
                   .arg(OpenFailure::reason(out, OpenFailure::Way::Write));
        return false;
    }
    return true;
}

QString StudioLink::studioProgramName()
{
    return QStringLiteral("Tremola");
}

bool StudioLink::isStudioInstalled(const QString &programFolder)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QFileInfo program(folder + QLatin1Char('/') + studioProgramName());
    return program.isFile() && program.isExecutable();
}

// Works on its own copy, so the caller's settings stay as they were.
EncodeSettings StudioLink::sendSettings(EncodeSettings settings, const Project &project, const InboxNames &names)
{
    // One partial film: the export writes it beside the final name.
    settings.path = names.film;
    settings.container = QStringLiteral("mp4");
    settings.size = project.size;
    settings.fps = project.fps;
    settings.ntsc = false;
    // Codecs the mp4 entry lists are kept, and others give way to h264 and aac. This relies on the
    // format table having an mp4 entry.
    const ContainerFormat *mp4 = findContainerFormat(settings.container);
    if (!mp4->videoCodecs.contains(settings.videoCodec()))
        settings.codec = QStringLiteral("h264");
    if (!mp4->audioCodecs.contains(settings.audioCodec))
        settings.audioCodec = QStringLiteral("aac");
    settings.webPage.clear();
    return settings;
}

} // namespace editor
