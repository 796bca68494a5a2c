#pragma once

#include "studio/engine/videolayout.h"
#include "studio/model/scene.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class Database;
class LayoutEditor;
class LiveEngine;
class QWidget;
class StudioContext;
class VideoLayoutPanel;

// The video layout on air (0 to 13) with the places of its pictures, the
// shapes edited in the shape editor, the background behind the pictures
// (a colour, a picture or a built-in video with its colour) and the change
// animation; the layout keys' panel shows them and asks for changes.
class VideoLayoutsArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLayouts = 14;

    // What the area uses and does not own.
    struct Services
    {
        QWidget *window = nullptr; // parents the shape editor and the colour dialog
        const StudioContext *context = nullptr;
        Database *database = nullptr;
        LiveEngine *engine = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        // The scenes of the second picture and of the lanes 3 and 4 (0: none).
        std::function<qint64()> secondSceneId;
        std::function<qint64(int lane)> videoSceneId;
        std::function<void()> refreshInputs;
        std::function<QString(const QString &title, const QString &filter)> openFile;
        std::function<void(QWidget *window)> openToolWindow;
    };

    VideoLayoutsArea(Services services, Host host, QObject *parent = nullptr);

    // The stored animation, background, places, shapes and layout; the engine
    // starts on them as they were at quit.
    void load(Database &db);
    // The layout keys' requests come here; showStored then shows what the settings hold.
    void setPanel(VideoLayoutPanel *panel);
    // The layout keys draw the shapes the engine draws, and show what the settings hold.
    void showStored();
    // The keys' scenes, layout and animation again.
    void refreshLayoutPanel();

    // Video layouts: the layout on air (0 to 13), the places of its pictures, its background.
    int videoLayout() const { return m_videoLayout; }
    VideoLayout::Places layoutPlaces(int layout) const { return m_layoutPlaces[size_t(layout)]; }
    const VideoLayout::EditedShapes &layoutShapes() const { return m_layoutShapes; }
    void setVideoLayout(int layout, bool animate);
    void setLayoutPlaces(int layout, const VideoLayout::Places &places);
    void setLayoutAnimation(int ms);
    // The shape editor on a layout (1 to 13).
    void openLayoutEditor(int layout);
    LayoutEditor *layoutEditor() const { return m_layoutEditor; }
    // Stores a layout key's own shape (null: back to its built-in shape) in the engine and the settings.
    void applyLayoutShape(int layout, const VideoLayout::Frame *shape);

    // The layout keys' background choices; a cancelled dialog changes nothing.
    void chooseBlackBackground();
    void chooseColorBackground();
    void chooseImageBackground();
    void chooseVideoColor();
    void chooseVideoBackground(const QString &path);
    // A colour behind the pictures, or a picture file (copied into the media
    // folder); the background video stays as it is.
    void setLayoutBackgroundColor(const QColor &color);
    void setLayoutBackgroundPicture(const QString &file);
    void setLayoutBackgroundVideoColor(const QColor &color);
    bool isBuiltinBackgroundVideo(const QString &path) const;
    void applyLayoutBackground();
    QColor layoutBackgroundColor() const { return m_layoutBackground; }
    QString layoutBackgroundFile() const { return m_layoutBackgroundFile; }
    QString layoutBackgroundVideo() const { return m_layoutBackgroundVideo; }
    // The background video's source as the engine reads it ("video:" and its path), empty without one.
    QString backgroundVideoSource() const { return m_backgroundVideoSource; }
    QColor layoutBackgroundVideoColor() const { return m_layoutBackgroundVideoColor; }
    // Replaces the colour dialog (tests); an invalid colour is a cancel.
    void setColorAsker(std::function<QColor(const QString &title, const QColor &start)> ask)
    {
        m_colorAsker = std::move(ask);
    }

private:
    QColor askColor(const QString &title, const QColor &start);
    // The layout with its places to the engine.
    void sendLayout(int animationMs);
    // The background to the engine and the BG key; a video that cannot be found is dropped.
    void sendBackground();
    QImage backgroundPicture() const;
    void showBackgroundOnKey(const QImage &picture);
    void wireLayoutEditor();

    Services m_services;
    Host m_host;
    VideoLayoutPanel *m_layoutKeysPanel = nullptr;
    LayoutEditor *m_layoutEditor = nullptr;
    int m_layoutAnimationMs = 700;
    QColor m_layoutBackground = Qt::black;
    QString m_layoutBackgroundFile;
    QString m_layoutBackgroundVideo;
    QString m_backgroundVideoSource;
    QColor m_layoutBackgroundVideoColor{30, 90, 216};
    std::array<VideoLayout::Places, kLayouts> m_layoutPlaces;
    VideoLayout::EditedShapes m_layoutShapes;
    int m_videoLayout = 0;
    std::function<QColor(const QString &title, const QColor &start)> m_colorAsker;
};
