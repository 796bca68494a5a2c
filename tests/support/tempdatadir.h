#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A private folder for one test, removed afterwards. It also points the
// XDG folders at itself so no test touches the real user's files.
class TempDataDir
{
public:
    TempDataDir();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Creates (if needed) and returns a subfolder.
    QString subdir(const QString &name) const;
    // A path under a plain file of the folder: no folder can be made there,
    // not even by root, so nothing is written outside the folder.
    QString blockedPath(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
