#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QSlider;

inline constexpr int kGraphicBands = 10;

// Draws the response of the ten graphic bands.
class EqualizerCurve : public QWidget
{
    Q_OBJECT
public:
    explicit EqualizerCurve(QWidget *parent = nullptr);
    ~EqualizerCurve() override;
    void setGains(const std::array<int, kGraphicBands> &gains);
    std::array<int, kGraphicBands> gains() const { return m_gains; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<int, kGraphicBands> m_gains{};
};

// The channel equaliser: ten graphic bands of one channel, a preset choice
// and Reset. It owns no processing state; every operator change is emitted.
class EqualizerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EqualizerDialog(QWidget *parent = nullptr);
    ~EqualizerDialog() override;

    // Retargets the dialog and loads the gains without emitting.
    void showChannel(const QString &key, const QString &name, const QList<int> &bands);
    void showChannel(const QString &key, const QString &name, const std::array<int, kGraphicBands> &bands);
    // Moves one band as the operator would; an index outside 0..9 does nothing.
    void setBand(int index, int gainDb);
    QString channelKey() const { return m_key; }
    // The gains as last loaded or read back from the sliders.
    QList<int> bands() const;
    QComboBox *presetBox() const { return m_preset; }
    QSlider *bandSlider(int index) const;
    QLabel *gainLabel(int index) const;
    EqualizerCurve *curve() const { return m_curve; }
    void reset();

signals:
    void bandsChanged(const QString &key, const QList<int> &bands);

private:
    void load(const std::array<int, kGraphicBands> &gains);
    void matchPreset();
    void sliderMoved();

    QString m_key;
    bool m_updating = false;
    std::array<int, kGraphicBands> m_gains{};
    EqualizerCurve *m_curve = nullptr;
    QComboBox *m_preset = nullptr;
    std::array<QSlider *, kGraphicBands> m_sliders{};
    std::array<QLabel *, kGraphicBands> m_labels{};
};
