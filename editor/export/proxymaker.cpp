#include "editor/export/proxymaker.h"

namespace editor {

ProxyMaker::ProxyMaker(QObject *parent)
    : QObject(parent)
{
}

void ProxyMaker::make(const QList<Media> &media)
{
    for (const Media &m : media) {
        m_waiting.append(m);
        emit started(m.id, m.displayName());
    }
}

} // namespace editor
