#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace editor {

// Watches My effects (EffectPack::folder): makes it when it is missing,
// watches it again when it is removed and made anew, and says when its
// "*.jvpxf" files (any case) changed, so the library rebuilds its list.
class EffectPackWatcher : public QObject
{
    Q_OBJECT
public:
    explicit EffectPackWatcher(QObject *parent = nullptr);

    QString folder() const { return m_folder; }

signals:
    void packsChanged();

private:
    void rewatch();
    void check();

    QString m_folder;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
    int m_revision = -1;
};

} // namespace editor
