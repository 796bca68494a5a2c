#pragma once

#include "common/sceneeffects.h"

#include <QDialog>
#include <QImage>

// The colour effects of the scene in Preview. A placeholder page until the
// dialog gets its controls: it keeps what the window shows it.
class EffectsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EffectsDialog(QWidget *parent = nullptr);
    void setScene(const QString &name, const SceneEffects &effects);
    QString sceneName() const { return m_name; }
    // Derives the colour effects from a picture of the scene (the "Auto"
    // button); the placeholder keeps the picture it was given.
    void autoCorrect(const QImage &picture) { m_autoPicture = picture; }
    QImage autoPicture() const { return m_autoPicture; }

signals:
    void effectsChanged(const SceneEffects &effects);
    void autoRequested();

private:
    QString m_name;
    SceneEffects m_effects;
    QImage m_autoPicture;
};
