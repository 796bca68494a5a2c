#include "studio/ui/equalizerdialog.h"

EqualizerDialog::EqualizerDialog(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("equalizerdialog"));
    setWindowTitle(tr("Equalizer"));
    resize(640, 420);
}
