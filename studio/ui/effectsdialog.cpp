/*
 * Keeps the last scene name and effects given to setScene, replacing both together.
 */
#include "studio/ui/effectsdialog.h"

EffectsDialog::EffectsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("effectsDialog"));
}

void EffectsDialog::setScene(const QString &name, const SceneEffects &effects)
{
    m_name = name;
    m_effects = effects;
}
