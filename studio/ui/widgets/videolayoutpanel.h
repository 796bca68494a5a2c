#pragma once

#include "studio/engine/videolayout.h"

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QActionGroup;
class QButtonGroup;
class QMenu;

// One multi-video layout key: a small picture of where the videos stand.
class LayoutKey : public QAbstractButton
{
public:
    LayoutKey(int layout, QWidget *parent = nullptr);
    int layout() const { return m_layout; }
    VideoLayout::Places places() const { return m_places; }
    void setPlaces(const VideoLayout::Places &places) { m_places = places; }
    // Where each video's shape comes from; the built-in shapes without it.
    std::function<VideoLayout::Frame(int layout)> shapeOf;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_layout = 0;
    VideoLayout::Places m_places = VideoLayout::kIdentityPlaces;
};

// The common face of the two menu keys beside the layouts. Their label is
// drawn under the picture, smaller when the key is narrow for it.
class MenuKey : public QToolButton
{
    Q_OBJECT
    // What the label draws, in which face, and the width it has (for the checks of cut texts).
    Q_PROPERTY(QString shownText READ shownText)
    Q_PROPERTY(QFont shownFont READ shownFont)
    Q_PROPERTY(int shownRoom READ shownRoom)
public:
    explicit MenuKey(QWidget *parent = nullptr);

    virtual QString shownText() const { return text(); }
    QFont shownFont() const;
    int shownRoom() const;

protected:
    void paintFace(QPainter &p) const;
    QRectF innerRect() const;
    void paintLabel(QPainter &p, const QString &text) const;
};

class SecondSceneKey : public MenuKey
{
    Q_OBJECT
public:
    using MenuKey::MenuKey;
    void setLabel(const QString &label)
    {
        m_label = label;
        update();
    }
    QString label() const { return m_label; }
    QString shownText() const override { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

class BackgroundKey : public MenuKey
{
    Q_OBJECT
public:
    explicit BackgroundKey(QWidget *parent = nullptr);
    void setBackground(const QColor &color, const QImage &thumbnail);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::black;
    QImage m_thumbnail;
};

// The layout keys beside the scene rows: which multi-video layout is on air,
// which scenes join it, the background and the change animation. It keeps no
// settings: every choice is a signal, and the owner shows the state back.
class VideoLayoutPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLayouts = 14;
    static const QList<int> kAnimationsMs;

    explicit VideoLayoutPanel(QWidget *parent = nullptr);
    ~VideoLayoutPanel() override;

    // The shape of a layout as the engine draws it; the built-in shapes without it.
    void setShapeSource(std::function<VideoLayout::Frame(int layout)> shapeOf);
    // The background videos (name, path) the Video submenu lists.
    std::function<QList<QPair<QString, QString>>()> backgroundVideos;

    void showLayout(int layout);
    void setCurrentLayout(int layout) { showLayout(layout); }
    int currentLayout() const { return m_layout; }
    void showPlaces(int layout, const VideoLayout::Places &places);
    VideoLayout::Places places(int layout) const;
    void showScenes(const QStringList &sceneNames, int secondRow, int video3Row, int video4Row);
    void showAnimation(int ms);
    void showBackground(const QColor &color, const QImage &picture);
    // Ticks "Black" while the background is plain black (no picture, no video).
    void showBlackBackground(bool black);
    void updateKeys();
    QStringList layoutNames() const { return m_names; }

    // The menu of a layout key as a right-click builds it (the caller owns it).
    QMenu *keyMenu(int layout);
    QMenu *secondSceneMenu() const;
    QMenu *backgroundMenu() const;

    static bool validPlaces(const VideoLayout::Places &places, int count);

signals:
    void layoutChosen(int layout);
    void secondSceneChosen(int row);
    void videoSceneChosen(int video, int row);
    void placesChosen(int layout, const VideoLayout::Places &places);
    void shapeEditWanted(int layout);
    void animationChosen(int ms);
    void blackBackgroundChosen();
    void colorBackgroundWanted();
    void imageBackgroundWanted();
    void videoColorWanted();
    void videoBackgroundChosen(const QString &path);

private:
    void choosePlaces(int layout, const VideoLayout::Places &places);
    VideoLayout::Frame shapeOf(int layout) const;

    QList<LayoutKey *> m_keys;
    QButtonGroup *m_keyGroup = nullptr; // the layout on air is the one checked key
    QAction *m_black = nullptr;
    SecondSceneKey *m_secondKey = nullptr;
    BackgroundKey *m_backgroundKey = nullptr;
    QActionGroup *m_animations = nullptr;
    std::array<VideoLayout::Places, kLayouts> m_places;
    QStringList m_names;
    int m_layout = 0;
    std::function<VideoLayout::Frame(int)> m_shapeOf;
};

// The colour of video v (0 to 3) on the keys and in the layout editor.
QColor layoutVideoColor(int video);
