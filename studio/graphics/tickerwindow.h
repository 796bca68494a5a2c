#pragma once

#include "studio/model/scene.h"

#include <QColor>
#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The running text over Program in every scene: its strap design, colours,
// place, size, speed and entrance. Edits a copy of the ticker source and
// announces every change with tickerChanged().
class TickerWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxRunningText = 4000;
    static constexpr int kMaxLabel = 500;

    explicit TickerWindow(QWidget *parent = nullptr);

    // Loads a ticker source without writing it back.
    void setFromSource(const Source &source);
    const Source &source() const { return m_source; }
    void setOnAir(bool on);
    void setText(const QString &text);
    void applyDesign(int index);
    // Where the content panel is; changes only the placement button's text.
    void showPlacement(bool onScreen3);
    // The content panel, for the third screen window to hold.
    QWidget *panel() const { return m_panel; }
    // Puts the content panel back into this window and shows it.
    void takePageBack();
    void restorePanel() { takePageBack(); }

signals:
    void tickerChanged();
    void placementRequested(bool onScreen);

private:
    void writeSource();
    void pickColor(int slot);
    void refreshColorButtons();
    void showOnAir();

    Source m_source;
    bool m_loading = false;
    bool m_onScreen3 = false;
    std::array<QColor, 4> m_colors{}; // background, background 2, label, text
    QWidget *m_panel = nullptr;
    QButtonGroup *m_designs = nullptr;
    QPushButton *m_onAir = nullptr;
    QPushButton *m_placement = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_label = nullptr;
    std::array<QPushButton *, 4> m_colorButtons{};
    QComboBox *m_position = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QDoubleSpinBox *m_textSize = nullptr;
    QSpinBox *m_speed = nullptr;
    QComboBox *m_entrance = nullptr;
    QSpinBox *m_effectTime = nullptr;
    QCheckBox *m_shine = nullptr;
};
