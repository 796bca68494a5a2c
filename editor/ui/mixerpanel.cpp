#include "editor/ui/mixerpanel.h"

namespace editor {

MixerPanel::MixerPanel(QWidget *parent, int mode)
    : QWidget(parent),
      m_mode(mode)
{
}

} // namespace editor
