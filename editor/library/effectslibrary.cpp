#include "editor/library/effectslibrary.h"

namespace editor {

EffectsLibrary::EffectsLibrary(QWidget *parent, int mode)
    : QWidget(parent),
      m_mode(mode)
{
}

void EffectsLibrary::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged(page == 1);
}

} // namespace editor
