#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

#include <memory>

namespace editor {

class MyEffects;

// Watches a My effects folder: makes it when it is missing,
// watches it again when it is removed and made anew, and says when its
// "*.jvpxf" files (any case) changed, so the library rebuilds its list.
class EffectPackWatcher : public QObject
{
    Q_OBJECT
public:
    explicit EffectPackWatcher(std::shared_ptr<MyEffects> mine, QObject *parent = nullptr);

    QString folder() const { return m_folder; }

signals:
    void packsChanged();

private:
    void rewatch();
    void check();

    std::shared_ptr<MyEffects> m_mine;
    QString m_folder;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
    int m_revision = -1;
};

} // namespace editor
