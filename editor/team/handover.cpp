// Handing a project over to another person.
#include "editor/team/team.h"

#include "common/boundedread.h"

#include "editor/model/document.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTextStream>

#include <limits>

namespace editor {

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("editor::Team", source);
}

QString timecode(qint64 frame, double fps)
{
    const qint64 rate = fps < 2 ? 1 : qint64(fps);
    const qint64 f = std::max<qint64>(0, frame);
    const qint64 seconds = f / rate;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60)
        + QLatin1Char(':') + two(f % rate);
}

// The most a file of the team folder may hold to go along, by its kind.
qint64 copyCap(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".jorvedit")))
        return MaxProjectDocumentBytes;
    if (fileName.endsWith(QLatin1String(".jpg")))
        return Team::kMaxPictureBytes;
    if (fileName.endsWith(QLatin1String(".jsonl")))
        return Team::kMaxHistoryBytes;
    return Team::kMaxJsonBytes;
}

// Every plain file below from goes to the same place below to, except the
// edit lock; files already there stay. Links (to files or folders), FIFOs and
// devices stay behind, and so does a second name of a file already taken.
void copyTeamFolder(const QString &from, const QString &to)
{
    QSet<QPair<quint64, quint64>> taken;
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QFileInfo info(source);
        const QString fileName = info.fileName();
        if (fileName == QLatin1String("lock.json") || fileName == QLatin1String("lock.json.taking") || info.isSymLink())
            continue;
        const FileStamp stamp = folderFileStamp(source, copyCap(fileName));
        if (!stamp.isValid() || taken.contains({stamp.device, stamp.inode}))
            continue;
        taken.insert({stamp.device, stamp.inode});
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        copyFolderFile(source, target, true, copyCap(fileName));
    }
}

// Two files are the same when their bytes are; only plain files are compared.
bool sameFile(const QString &a, const QString &b)
{
    QFile one;
    QFile two;
    constexpr qint64 kAny = std::numeric_limits<qint64>::max();
    if (!openFolderFile(&one, a, false, kAny) || !openFolderFile(&two, b, false, kAny) || one.size() != two.size())
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!one.atEnd()) {
        if (one.read(kChunk) != two.read(kChunk))
            return false;
    }
    return true;
}

// The recipient becomes the owner; an owner before becomes an editor. Media
// packed beside the project make its Media folder the team's media folder,
// where the recipient's editor takes the media the project names.
void makeOwner(const QString &teamJson, const QString &recipient, bool packedMedia)
{
    QJsonObject team = Team::readJsonFile(teamJson);
    QJsonArray members;
    bool matched = false;
    for (const QJsonValue &value : team.value(QStringLiteral("members")).toArray()) {
        QJsonObject member = value.toObject();
        if (member.value(QStringLiteral("name")).toString().compare(recipient, Qt::CaseInsensitive) == 0) {
            member.insert(QStringLiteral("role"), QStringLiteral("owner"));
            matched = true;
        } else if (member.value(QStringLiteral("role")).toString() == QLatin1String("owner")) {
            member.insert(QStringLiteral("role"), QStringLiteral("editor"));
        }
        members.append(member);
    }
    if (!matched && !recipient.isEmpty())
        members.append(QJsonObject{{QStringLiteral("name"), recipient}, {QStringLiteral("role"), QStringLiteral("owner")}});
    team.insert(QStringLiteral("members"), members);
    if (packedMedia)
        team.insert(QStringLiteral("mediaRoot"), QStringLiteral("Media"));
    writeJsonFile(teamJson, team);
}

} // namespace

bool Team::handOver(const Project &project, const QString &destination, const QString &recipient, const QString &note,
                    bool copyMedia, QString *projectFile, QString *why, const HandOverProgress &progress)
{
    const QString to = recipient.trimmed();
    const QString name = m_projectPath.isEmpty() ? text("Project") : QFileInfo(m_projectPath).completeBaseName();
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString file = destination + QLatin1Char('/') + name + QStringLiteral(".jorvedit");
    if (const QString refusal = writeRefusal(file); !refusal.isEmpty())
        return fail(refusal);
    if (!QDir().mkpath(destination + QStringLiteral("/Media")))
        return fail(text("The folder could not be made: %1").arg(QDir::toNativeSeparators(destination)));

    Project copy = project;
    QSet<QString> used;
    QStringList missing;
    const int total = int(copy.media.size());
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            return fail(text("Handing over was stopped."));
        Media &media = copy.media[i];
        media.proxy.clear();
        if (!media.generator.isEmpty() || media.path.isEmpty() || !copyMedia)
            continue;
        const QFileInfo source(media.path);
        if (!source.isFile()) {
            missing.append(QDir::toNativeSeparators(media.path));
            continue;
        }
        // A file left by an earlier hand-over is reused only when it is this
        // very file; otherwise the next free name is taken.
        QString fileName = source.fileName();
        QString target = destination + QStringLiteral("/Media/") + fileName;
        for (int k = 2;
             used.contains(fileName.toLower()) || (QFileInfo::exists(target) && !sameFile(media.path, target)); ++k) {
            fileName = QStringLiteral("%1 (%2).%3").arg(source.completeBaseName()).arg(k).arg(source.suffix());
            target = destination + QStringLiteral("/Media/") + fileName;
        }
        used.insert(fileName.toLower());
        // Only a plain file goes along, and no more of it than it held: a
        // media path a version names may be a FIFO or a device.
        if (!QFileInfo::exists(target)
            && !copyFolderFile(media.path, target, false, std::numeric_limits<qint64>::max()))
            return fail(text("%1 could not be copied.").arg(QDir::toNativeSeparators(media.path)));
        media.path = target;
    }

    QString unused;
    if (!writeProjectFile(file, copy, unused))
        return fail(text("The project could not be written to %1.").arg(QDir::toNativeSeparators(file)));
    if (projectFile)
        *projectFile = file;

    const bool team = !m_folder.isEmpty();
    if (team) {
        const QString newFolder = destination + QLatin1Char('/') + name + QStringLiteral(".jorvteam");
        copyTeamFolder(m_folder, newFolder);
        makeOwner(newFolder + QStringLiteral("/team.json"), to, copyMedia);
    }

    QFile letter(destination + QStringLiteral("/HANDOVER.txt"));
    if (letter.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream out(&letter);
        out << text("Project handed over by %1 to %2 on %3")
                   .arg(m_user, to, QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat))
            << "\n\n";
        if (!note.trimmed().isEmpty())
            out << note.trimmed() << "\n\n";
        out << text("Open the project: %1").arg(QFileInfo(file).fileName()) << '\n';
        if (team) {
            out << approvalStatus() << "\n\n" << text("Open comments:") << '\n';
            int open = 0;
            for (const Comment &c : comments()) {
                if (c.resolved || !c.parent.isEmpty())
                    continue;
                out << "  " << timecode(c.frame, project.fps) << "  " << c.author << ": " << c.text << '\n';
                ++open;
            }
            if (open == 0)
                out << "  " << text("none") << '\n';
        }
        if (!missing.isEmpty()) {
            out << '\n' << text("These files were missing and are not in the Media folder:") << '\n';
            for (const QString &path : std::as_const(missing))
                out << "  " << path << '\n';
        }
    }
    log(text("Handed the project over to %1").arg(to));
    if (progress)
        progress(total, total);
    return true;
}

} // namespace editor
