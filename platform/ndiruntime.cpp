#include "platform/ndiruntime.h"

#include <QDir>
#include <QMutex>
#include <QStringList>

#include <dlfcn.h>

namespace platform {

namespace {

QMutex g_lock;
bool g_tried = false;
void *g_handle = nullptr;
QString g_places;

} // namespace

QString ndiRuntimeFileName()
{
    return QStringLiteral("libndi.so.6");
}

void *ndiRuntime(QString *tried)
{
    QMutexLocker g(&g_lock);
    if (!g_tried) {
        g_tried = true;
        const QStringList names = {ndiRuntimeFileName(), QStringLiteral("libndi.so.5"), QStringLiteral("libndi.so")};
        QStringList candidates;
        for (const char *var : {"NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5", "NDI_RUNTIME_DIR_V4"}) {
            const QString dir = qEnvironmentVariable(var);
            if (!dir.isEmpty())
                for (const QString &n : names)
                    candidates.append(QDir(dir).filePath(n));
        }
        candidates.append(names); // the loader's own search path
        for (const QString &c : std::as_const(candidates)) {
            g_handle = dlopen(c.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
            if (g_handle)
                break;
        }
        g_places = candidates.join(QStringLiteral(", "));
    }
    if (tried)
        *tried = g_places;
    return g_handle;
}

void *ndiFunction(const char *name)
{
    void *h = ndiRuntime();
    return h ? dlsym(h, name) : nullptr;
}

} // namespace platform
