#pragma once

#include "editor/model/audiofxsettings.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QSpinBox;
class QTimer;

namespace editor {

// The full effects card of one mixer strip: every sound parameter as a
// control in framed sections, the ready-made sounds, "No effects" and a
// before/after picture. It edits its own copy and reports every user change
// to its owner through onChanged; it never touches a project.
class SoundSettingsEditor : public QWidget
{
public:
    explicit SoundSettingsEditor(QWidget *parent = nullptr);

    std::function<void(const AudioFxSettings &, const QString &look)> onChanged;

    // Replaces what the card shows; the hook is not called.
    void setSettings(const QString &title, const AudioFxSettings &settings, const QString &look);
    const AudioFxSettings &settings() const { return m_settings; }
    const QString &look() const { return m_look; }
    QString title() const;
    // Moves the slider or check box of a table key as the user would; false
    // for the modulation row and keys not in the table.
    bool setControl(const QString &key, int value);
    bool setValueByKey(const QString &key, int value) { return setControl(key, value); }
    int columns() const { return m_columns; }
    const QList<QFrame *> &cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Control
    {
        int row = 0;
        QWidget *control = nullptr;
        QSpinBox *spin = nullptr;
        QLabel *valueLabel = nullptr;
    };
    void refreshControls();
    void relayoutCards();
    void userChanged(bool refresh);
    void drawPicture();

    AudioFxSettings m_settings;
    QString m_look;
    bool m_updating = false;
    QLabel *m_titleLabel = nullptr;
    QComboBox *m_soundBox = nullptr;
    QCheckBox *m_onBox = nullptr;
    QLabel *m_testPicture = nullptr;
    QTimer *m_pictureTimer = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QFrame *> m_cards;
    int m_columns = 0;
    QList<Control> m_controls;
};

} // namespace editor
