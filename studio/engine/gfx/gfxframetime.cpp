/*
 * Keeps a per-thread frame moment that nested scopes save on construction and restore on
 * destruction, with the machine clock as fallback.
 */
#include "studio/engine/gfx/gfxframetime.h"

namespace {

thread_local QDateTime t_frameNow; // invalid: no draw has set it

} // namespace

QDateTime gfxFrameNow()
{
    return t_frameNow.isValid() ? t_frameNow : QDateTime::currentDateTime();
}

GfxFrameTime::GfxFrameTime(const QDateTime &now)
    : m_previous(t_frameNow)
{
    t_frameNow = now;
}

GfxFrameTime::~GfxFrameTime()
{
    t_frameNow = m_previous;
}
