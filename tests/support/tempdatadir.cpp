#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>

namespace testsupport {

TempDataDir::TempDataDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/jorv-test-XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = subdir(QString::fromLatin1(var).toLower());
        qputenv(var, QFile::encodeName(dir));
    }
}

QString TempDataDir::subdir(const QString &name) const
{
    QDir(m_dir.path()).mkpath(name);
    return m_dir.filePath(name);
}

QString TempDataDir::blockedPath(const QString &name) const
{
    const QString file = m_dir.filePath(QStringLiteral("a file, not a folder"));
    QFile plain(file);
    if (!plain.exists() && plain.open(QIODevice::WriteOnly))
        plain.write("x");
    return file + QLatin1Char('/') + name;
}

} // namespace testsupport
