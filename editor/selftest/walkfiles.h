#pragma once

// Files of fixed names the walk-through writes into the user's folder. A
// file of such a name that is there before the run belongs to the user: it
// is moved aside at the start and put back, over whatever the run left
// under its name, at the end.

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace editor {

class WalkFiles
{
public:
    // Moves every named file that exists in the folder into a hidden folder beside them.
    WalkFiles(const QString &folder, const QStringList &names);
    ~WalkFiles();
    WalkFiles(const WalkFiles &) = delete;
    WalkFiles &operator=(const WalkFiles &) = delete;

    // The names whose files were moved aside.
    const QStringList &keptAside() const { return m_kept; }
    // Puts the moved files back; later calls do nothing.
    void restore();

private:
    QString m_folder;
    QStringList m_kept;
    std::unique_ptr<QTemporaryDir> m_aside;
};

} // namespace editor
