#pragma once

#include "editor/model/project.h"

#include <QObject>

namespace editor {

// Makes small stand-in files of large footage, one at a time. The encoder
// arrives with export; until then requests wait in order.
class ProxyMaker : public QObject
{
    Q_OBJECT
public:
    explicit ProxyMaker(QObject *parent = nullptr);

    void make(const QList<Media> &media);
    // Proxies still waiting to be made.
    int waiting() const { return int(m_waiting.size()); }

signals:
    void started(int mediaId, const QString &name);
    void done(int mediaId, const QString &path, bool ok, const QString &message);

private:
    QList<Media> m_waiting;
};

} // namespace editor
