/*
 * Keeps one channel's key and bands for the caller to read back; the channel's name goes only into
 * the window title.
 */
#include "studio/ui/equalizerdialog.h"

EqualizerDialog::EqualizerDialog(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("equalizerdialog"));
    setWindowTitle(tr("Equalizer"));
    resize(640, 420);
}

void EqualizerDialog::showChannel(const QString &key, const QString &name, const QList<int> &bands)
{
    m_key = key;
    m_bands = bands;
    setWindowTitle(tr("Equalizer: %1").arg(name));
}
