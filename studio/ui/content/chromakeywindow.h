#pragma once

#include "studio/engine/colorkey.h"
#include "studio/model/scene.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>

class CaptureHub;
class QButtonGroup;
class QPushButton;
class QSpinBox;
class QTimer;

// The live picture of a source as the key leaves it; a click takes the
// screen colour.
class KeyPicture : public QWidget
{
    Q_OBJECT
public:
    enum View { Result = 0, Mask = 1, Original = 2 };
    enum Background { Checkerboard = 0, Black = 1, White = 2 };

    KeyPicture(CaptureHub *hub, QWidget *parent = nullptr);

    void setCaptureId(const QString &id);
    void setKey(const ColorKey &key);
    void setView(int view);
    void setBackground(int background);
    // A picture to show instead of the hub's (the hub may have none yet).
    void setPictureSource(std::function<QImage()> source) { m_pictureSource = std::move(source); }
    QRect shownRect() const { return m_shownRect; }
    QImage shownPicture() const { return m_shownPicture; }
    // The keyed picture at the shown size as the current view draws it.
    QImage viewPicture() const;
    // The mean of the 7 x 7 pixels around a widget point that lie in the
    // picture; invalid outside it.
    QColor colorAt(const QPoint &position) const;

    static constexpr int kPickSquare = 7;
    static constexpr int kRepaintMs = 100;

signals:
    void picked(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QImage currentPicture() const;
    void prepare();

    CaptureHub *m_hub = nullptr;
    QString m_captureId;
    std::function<QImage()> m_pictureSource;
    ColorKey m_key;
    int m_view = Result;
    int m_background = Checkerboard;
    QRect m_shownRect;
    QImage m_shownPicture;
    mutable QImage m_keyed;
    mutable QImage m_mask;
    QTimer *m_timer = nullptr;
};

// Edits the colour key of one source against its live picture. Every change
// goes out at once as the whole key; the owner stores it.
class ChromaKeyWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ChromaKeyWindow(CaptureHub *hub, QWidget *parent = nullptr);

    void editKey(const Source &source);
    void setViewMode(int view);
    ColorKey key() const { return m_key; }
    KeyPicture *picture() const { return m_picture; }
    void reset();
    void setScreenColor(const QColor &color);

    static QColor green() { return {0, 177, 64}; }
    static QColor blue() { return {0, 71, 187}; }

signals:
    void keyEdited(const ColorKey &key);

private:
    void apply();
    void refresh();
    void showColour();

    ColorKey m_key;
    bool m_loading = false;
    KeyPicture *m_picture = nullptr;
    QButtonGroup *m_views = nullptr;
    QPushButton *m_colour = nullptr;
    QSpinBox *m_tolerance = nullptr;
    QSpinBox *m_softness = nullptr;
    QSpinBox *m_spill = nullptr;
    QSpinBox *m_brightness = nullptr;
    QSpinBox *m_contrast = nullptr;
    QSpinBox *m_cropLeft = nullptr;
    QSpinBox *m_cropTop = nullptr;
    QSpinBox *m_cropRight = nullptr;
    QSpinBox *m_cropBottom = nullptr;
};
