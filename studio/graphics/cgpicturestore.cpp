/*
 * Passes each call on to one PictureStore, whose limits are set once, at construction, from the
 * constants of the class.
 */
#include "studio/graphics/cgpicturestore.h"

#include "common/picturestore.h"

struct CgPictureStore::Private
{
    PictureStore store;

    static PictureStore::Limits limits()
    {
        PictureStore::Limits l;
        l.maxFileBytes = kMaxFileBytes;
        l.maxEntries = kMaxEntries;
        l.maxPixels = kMaxPixels;
        l.recheckMs = kRecheckMs;
        return l;
    }

    Private()
        : store(limits())
    {
    }
};

CgPictureStore &CgPictureStore::instance()
{
    // Built on the first call; C++ makes that initialisation thread-safe, so several drawing
    // threads may arrive at once.
    static CgPictureStore store;
    return store;
}

CgPictureStore::CgPictureStore()
    : d(std::make_unique<Private>())
{
}

// Defaulted here because unique_ptr needs the complete Private to delete it.
CgPictureStore::~CgPictureStore() = default;

QImage CgPictureStore::picture(const QString &path)
{
    return d->store.picture(path);
}

bool CgPictureStore::waitForIdle(int ms)
{
    return d->store.waitForIdle(ms);
}

void CgPictureStore::clear()
{
    d->store.clear();
}

int CgPictureStore::count() const
{
    return d->store.count();
}
