#pragma once

// Folders where writing fails as it fails for users: a disk that fills (a
// small tmpfs) and a folder that cannot be written (a read-only tmpfs, or a
// folder without write permission for a user who cannot mount). A path
// under a plain file is a folder that cannot be made, for anyone.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace testsupport {

class SmallDisk
{
public:
    enum Kind { Fills, ReadOnly, CannotBeMade };

    // bytes: the size of the disk that fills.
    explicit SmallDisk(Kind kind, qint64 bytes = 96 * 1024)
    {
        const QString at = m_dir.filePath(QStringLiteral("disk"));
        if (kind == CannotBeMade) {
            QFile plain(at);
            plain.open(QIODevice::WriteOnly);
            m_path = QDir(at).filePath(QStringLiteral("rec"));
            return;
        }
        QDir().mkpath(at);
        m_path = at;
        QString options = QStringLiteral("size=%1,mode=0777").arg(bytes);
        if (kind == ReadOnly)
            options += QStringLiteral(",ro");
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                               QStringLiteral("tmpfs"), at})
            == 0) {
            m_mounted = true;
            return;
        }
        // Permissions hold for everyone but root, who reaches here only where mounting is refused.
        if (kind == ReadOnly && geteuid() != 0)
            QFile::setPermissions(at, QFile::ReadOwner | QFile::ExeOwner);
        else
            m_why = QStringLiteral("no small disk can be mounted here");
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
        else
            QFile::setPermissions(m_dir.filePath(QStringLiteral("disk")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // Empty when the folder is as asked; else why it cannot be had here.
    QString why() const { return m_why; }
    QString path() const { return m_path; }
    // A disk of its own: for ReadOnly a disk mounted read-only rather than a
    // folder without write permission.
    bool mounted() const { return m_mounted; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_why;
    bool m_mounted = false;
};

} // namespace testsupport
