/*
 * Stores the held picture and the compare mode, and emits changed after each set, even for an
 * equal value.
 */
#include "editor/ui/referencepanel.h"

namespace editor {

ReferencePanel::ReferencePanel(QWidget *parent)
    : QWidget(parent)
{
}

void ReferencePanel::setPicture(const QImage &picture, const QString &timecode)
{
    m_picture = picture;
    m_timecode = timecode;
    emit changed();
}

void ReferencePanel::setCompareMode(int mode)
{
    m_compareMode = mode;
    emit changed();
}

} // namespace editor
