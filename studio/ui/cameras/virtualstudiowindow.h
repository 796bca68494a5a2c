#pragma once

#include "studio/engine/colorkey.h"
#include "studio/engine/virtualset.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The live preview of a drawn studio: the set with a grey figure where the
// presenter stands, or the composed live picture while the owner feeds one.
class StudioPreview : public QWidget
{
public:
    static constexpr qint64 kLiveMs = 600;
    explicit StudioPreview(QWidget *parent = nullptr);
    void show(const VirtualSet &set, int shot);
    void setPicture(const QImage &picture);
    bool showsLive() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VirtualSet m_set;
    int m_shot = 0;
    QElapsedTimer m_clock;
    QImage m_live;
    qint64 m_liveAt = -100000;
};

// The editor of a drawn virtual studio: in the creating mode it builds a new
// studio's shots on "Create studio", in the editing mode every change goes to
// the owner at once and new shots are added one by one.
class VirtualStudioWindow : public QDialog
{
    Q_OBJECT
public:
    explicit VirtualStudioWindow(QWidget *parent = nullptr);
    ~VirtualStudioWindow() override;

    void newSet();
    void openStudio(const VirtualSet &set, const QString &camera, const QString &key, const QList<int> &shots);
    int currentShot() const;
    void setPicture(const QImage &picture);
    void setKey(const ColorKey &key);
    void createNamed(const QString &name);
    // The name the set is created under.
    void setSetName(const QString &name);
    // Scripted settings; false for an unknown key or a value that is refused (an accent that is no colour).
    bool setSetting(const QString &key, const QString &value);

    VirtualSet set() const { return m_set; }
    ColorKey key() const { return m_key; }
    bool creating() const { return m_creating; }
    StudioPreview *preview() const { return m_preview; }

signals:
    void createRequested(const QString &name, const VirtualSet &set, const QString &camera, const QString &key,
                         const QList<int> &shots);
    void changed(const VirtualSet &set, const QString &camera, const QString &key);
    void addShotRequested(const VirtualSet &set, const QString &camera, const QString &key, int shot);
    void shotShown(const QString &studio, int shot);
    void keySettingsRequested(const QString &camera, const QString &key);
    void studio3DRequested();

private:
    QString camera() const;
    QString keyText() const;
    void readControls();
    void emitChanged();
    void refresh();
    void changeStyle(int style);
    void create();

    VirtualSet m_set;
    ColorKey m_key;
    QList<int> m_shots;
    bool m_creating = true;
    bool m_loading = false;

    StudioPreview *m_preview = nullptr;
    QComboBox *m_shot = nullptr;
    QList<QCheckBox *> m_shotBoxes;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_style = nullptr;
    QComboBox *m_wall = nullptr;
    QPushButton *m_accent = nullptr;
    QSlider *m_light = nullptr;
    QCheckBox *m_beams = nullptr;
    QLineEdit *m_logo = nullptr;
    QLineEdit *m_headline = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QComboBox *m_camera = nullptr;
    QSlider *m_across = nullptr;
    QSlider *m_up = nullptr;
    QSlider *m_size = nullptr;
    QComboBox *m_behind = nullptr;
    QSlider *m_strength = nullptr;
    QSlider *m_soft = nullptr;
    QSlider *m_spill = nullptr;
    QSlider *m_sides = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_close = nullptr;
};
