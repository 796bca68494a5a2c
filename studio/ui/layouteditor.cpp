/*
 * Holds the layout being edited; layout 1 is titled key 2, counting from one.
 */
#include "studio/ui/layouteditor.h"

LayoutEditor::LayoutEditor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("layoutEditor"));
    resize(720, 480);
}

void LayoutEditor::setLayout(int layout)
{
    m_layout = layout;
    setWindowTitle(tr("Shape of layout key %1").arg(layout + 1));
}
