#include "editor/library/effectpackwatcher.h"
#include "editor/library/myeffects.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace editor {

namespace {
// Changes arriving together (a copy in several writes) are read once.
constexpr int kSettleMs = 250;
}

EffectPackWatcher::EffectPackWatcher(std::shared_ptr<MyEffects> mine, QObject *parent)
    : QObject(parent),
      m_mine(mine ? std::move(mine) : MyEffects::at(QString())),
      m_folder(m_mine->folder()),
      m_watcher(new QFileSystemWatcher(this)),
      m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &EffectPackWatcher::check);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        rewatch();
        m_settle->start();
    });
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
    rewatch();
    m_revision = m_mine->revision();
}

void EffectPackWatcher::rewatch()
{
    if (m_folder.isEmpty())
        return;
    // The parent tells when the folder itself is removed or made again.
    const QString parent = QFileInfo(m_folder).absolutePath();
    if (!m_watcher->directories().contains(parent) && QFileInfo(parent).isDir())
        m_watcher->addPath(parent);
    if (!m_watcher->directories().contains(m_folder) && QFileInfo(m_folder).isDir())
        m_watcher->addPath(m_folder);
}

void EffectPackWatcher::check()
{
    // The revision moves only when a pack file's name, size or time changed.
    const int revision = m_mine->revision();
    if (revision == m_revision)
        return;
    m_revision = revision;
    emit packsChanged();
}

} // namespace editor
