#pragma once

#include "common/sceneeffects.h"

#include <QDialog>
#include <QImage>

#include <array>

class ColorWheel;
class QComboBox;
class QSlider;

// One ready-made look of the colour effects dialog.
struct EffectPreset
{
    const char *name;
    SceneEffects effects;
};
// The nine looks in the order of the preset box, "None" first.
const std::array<EffectPreset, 9> &effectPresets();

// Lift, gamma and gain that set black, white and the grey balance from a
// picture; the other values of the current effects stay.
SceneEffects autoCorrectEffects(const QImage &picture, const SceneEffects &current);

// The colour effects of the scene in Preview: sliders, lift/gamma/gain
// wheels, nine looks, the automatic correction and Reset. Made as a dialog,
// shown as a page of the sources window.
class EffectsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EffectsDialog(QWidget *parent = nullptr);
    ~EffectsDialog() override;
    // Shows the scene's effects; emits nothing.
    void setScene(const QString &name, const SceneEffects &effects);
    QString sceneName() const { return m_name; }
    SceneEffects effects() const;
    // Balances the scene from its picture and emits the result once.
    void autoCorrect(const QImage &picture);
    QImage autoPicture() const { return m_autoPicture; }
    // Chooses a look as the user would; -1 or out of range does nothing.
    void choosePreset(int index);
    int presetIndex() const;
    // Sets a wheel's level, then its tint from a point of its disc.
    void driveWheel(int wheel, QPointF point, double level);
    // Wheel 0 lift, 1 gamma, any other number gain.
    void setWheel(int wheel, QPointF point, double level)
    {
        driveWheel(wheel == 0 || wheel == 1 ? wheel : 2, point, level);
    }

signals:
    void effectsChanged(const SceneEffects &effects);
    void autoRequested();

private:
    QWidget *makeNeutralSlider(const QString &name, int minimum, int maximum, QSlider **slider);
    QSlider *addSliderRow(class QFormLayout *form, const QString &name, int minimum, int maximum);
    void setControls(const SceneEffects &effects);
    void emitChanged();

    QComboBox *m_preset = nullptr;
    std::array<QSlider *, 5> m_sliders{}; // brightness, contrast, saturation, temperature, vignette
    QSlider *m_hue = nullptr;
    std::array<ColorWheel *, 3> m_wheels{};
    bool m_updating = false;
    QString m_name;
    QImage m_autoPicture;
};
