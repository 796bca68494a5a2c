/*
 * Holds the choices behind the video layout keys (current layout, places, shapes, animation time
 * and background) and keeps the settings database, the live engine and the key panel in step with
 * them. load reads the settings and sends them to the engine, setPanel ties the panel's signals to
 * the setters, and showStored, which needs the panel to be set, fills it. After that a choice runs
 * from the panel into a member, then to the engine and the database. Background choices all pass
 * through applyLayoutBackground. The shape editor is created on first use and hands its results to
 * applyLayoutShape.
 */
#include "studio/ui/graphics/videolayoutsarea.h"

#include "common/logevent.h"
#include "studio/app/backgrounds.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/layouteditor.h"
#include "studio/ui/widgets/videolayoutpanel.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace {

// Four different places 0..3, else the identity.
VideoLayout::Places placesFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return VideoLayout::kIdentityPlaces;
    // Text that is not a number reads as 0 and larger numbers are cut to 3, so "0,1,2,9" passes as
    // 0,1,2,3, while "x,0,1,2" gives 0 twice and ends as the identity.
    VideoLayout::Places p{};
    for (int i = 0; i < 4; ++i)
        p[size_t(i)] = std::clamp(parts[i].trimmed().toInt(), 0, 3);
    // Four different values within 0..3 must be a full reordering, so this check is enough to
    // ensure that no place is used twice or left out.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (p[size_t(i)] == p[size_t(j)])
                return VideoLayout::kIdentityPlaces;
    return p;
}

} // namespace

VideoLayoutsArea::VideoLayoutsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    // Each layout needs a valid order before load has run; four zeros would name the same place
    // four times.
    m_layoutPlaces.fill(VideoLayout::kIdentityPlaces);
}

void VideoLayoutsArea::load(Database &db)
{
    m_layoutAnimationMs = db.setting(QStringLiteral("layout/animationMs"), 700).toInt();
    m_layoutBackground =
        QColor(db.setting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#000000")).toString());
    m_layoutBackgroundFile = db.setting(QStringLiteral("layout/backgroundFile"), QString()).toString();
    m_layoutBackgroundVideo = db.setting(QStringLiteral("layout/backgroundVideo"), QString()).toString();
    const QColor videoColor(db.setting(QStringLiteral("layout/backgroundVideoColor"), QString()).toString());
    // A missing or unreadable color is invalid and leaves the member's starting value in place.
    if (videoColor.isValid())
        m_layoutBackgroundVideoColor = videoColor;
    for (int k = 0; k < kLayouts; ++k)
        m_layoutPlaces[size_t(k)] =
            placesFromText(db.setting(QStringLiteral("layout/places%1").arg(k), QString()).toString());
    const QJsonObject shapes =
        QJsonDocument::fromJson(db.setting(QStringLiteral("layout/shapes")).toByteArray()).object();
    // Each entry is checked by itself, so a bad one is skipped and the rest still load. Keys must
    // be numbers from 1 up, as layout 0 takes no shape here.
    for (auto it = shapes.begin(); it != shapes.end(); ++it) {
        bool number = false;
        const int layout = it.key().toInt(&number);
        VideoLayout::Frame frame;
        if (number && layout >= 1 && layout < kLayouts && VideoLayout::shapesFromJson(it.value().toObject(), frame))
            m_layoutShapes.set(layout, &frame);
    }
    // sendLayout uses this value as an index, so a stored number out of range must be cut first.
    m_videoLayout = std::clamp(db.setting(QStringLiteral("layout/video"), 0).toInt(), 0, kLayouts - 1);
    // What was kept goes on air as it was at quit, without an animation.
    m_services.engine->layout().setShapes(m_layoutShapes);
    sendLayout(0);
    // sendBackground clears the video name when its file cannot be found. Comparing before and
    // after shows that, and the stale name is then removed from the settings too.
    const bool hadVideo = !m_layoutBackgroundVideo.isEmpty();
    sendBackground();
    if (hadVideo && m_layoutBackgroundVideo.isEmpty())
        m_services.database->setSetting(QStringLiteral("layout/backgroundVideo"), QString());
}

// Meant to be called once for a panel: a second call would connect the signals again and run each
// setter twice.
void VideoLayoutsArea::setPanel(VideoLayoutPanel *panel)
{
    m_layoutKeysPanel = panel;
    connect(m_layoutKeysPanel, &VideoLayoutPanel::layoutChosen, this,
            [this](int layout) { setVideoLayout(layout, true); });
    connect(m_layoutKeysPanel, &VideoLayoutPanel::placesChosen, this, &VideoLayoutsArea::setLayoutPlaces);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::animationChosen, this, &VideoLayoutsArea::setLayoutAnimation);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::blackBackgroundChosen, this,
            &VideoLayoutsArea::chooseBlackBackground);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::colorBackgroundWanted, this,
            &VideoLayoutsArea::chooseColorBackground);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::imageBackgroundWanted, this,
            &VideoLayoutsArea::chooseImageBackground);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::videoColorWanted, this, &VideoLayoutsArea::chooseVideoColor);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::videoBackgroundChosen, this,
            &VideoLayoutsArea::chooseVideoBackground);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::shapeEditWanted, this, &VideoLayoutsArea::openLayoutEditor);
}

// Shows the stored values on the panel, which is used here without a null check, so setPanel must
// come first.
void VideoLayoutsArea::showStored()
{
    // The panel gets a function and not a copy, so it reads the shapes as they are at the time it
    // asks.
    m_layoutKeysPanel->setShapeSource([this](int layout) { return videoLayoutFrames(layout, m_layoutShapes); });
    m_layoutKeysPanel->backgroundVideos = [this] { return backgroundVideoNames(*m_services.context); };
    for (int layout = 0; layout < VideoLayoutPanel::kLayouts; ++layout)
        m_layoutKeysPanel->showPlaces(layout, m_layoutPlaces[size_t(layout)]);
    m_layoutKeysPanel->showAnimation(m_layoutAnimationMs);
    showBackgroundOnKey(backgroundPicture());
    // Connected after the values above are shown, so filling the panel cannot set off a refresh.
    // For animationChosen, setPanel connected setLayoutAnimation earlier, and Qt runs slots in
    // that order, so the refresh already sees the new time.
    connect(m_layoutKeysPanel, &VideoLayoutPanel::secondSceneChosen, this, &VideoLayoutsArea::refreshLayoutPanel);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::videoSceneChosen, this, &VideoLayoutsArea::refreshLayoutPanel);
    connect(m_layoutKeysPanel, &VideoLayoutPanel::animationChosen, this, &VideoLayoutsArea::refreshLayoutPanel);
}

// Makes a layout the current one: the panel if there is one, then the engine, then the settings.
// Without animate the time sent is 0, as at start.
void VideoLayoutsArea::setVideoLayout(int layout, bool animate)
{
    m_videoLayout = std::clamp(layout, 0, kLayouts - 1);
    if (m_layoutKeysPanel)
        m_layoutKeysPanel->setCurrentLayout(m_videoLayout);
    sendLayout(animate ? m_layoutAnimationMs : 0);
    m_services.database->setSetting(QStringLiteral("layout/video"), m_videoLayout);
    m_host.refreshInputs();
}

void VideoLayoutsArea::setLayoutPlaces(int layout, const VideoLayout::Places &places)
{
    if (layout < 0 || layout >= kLayouts)
        return;
    m_layoutPlaces[size_t(layout)] = places;
    if (m_layoutKeysPanel)
        m_layoutKeysPanel->showPlaces(layout, places);
    // Written as "2,0,1,3", the form placesFromText reads back.
    QStringList texts;
    for (int p : places)
        texts.append(QString::number(p));
    m_services.database->setSetting(QStringLiteral("layout/places%1").arg(layout), texts.join(QLatin1Char(',')));
    // Only the current layout is sent. The order of another one waits in m_layoutPlaces until
    // setVideoLayout picks it.
    if (layout == m_videoLayout)
        sendLayout(m_layoutAnimationMs);
}

// Nothing is sent to the engine here; the time takes effect with the next animated layout change.
void VideoLayoutsArea::setLayoutAnimation(int ms)
{
    m_layoutAnimationMs = ms;
    m_services.database->setSetting(QStringLiteral("layout/animationMs"), ms);
}

// File and video must be cleared along with the color, because the black key is marked only when
// both are empty.
void VideoLayoutsArea::chooseBlackBackground()
{
    m_layoutBackground = Qt::black;
    m_layoutBackgroundFile.clear();
    m_layoutBackgroundVideo.clear();
    applyLayoutBackground();
}

// A set m_colorAsker replaces the dialog. Callers take an invalid color as a cancelled choice,
// which is also what QColorDialog returns then.
QColor VideoLayoutsArea::askColor(const QString &title, const QColor &start)
{
    if (m_colorAsker)
        return m_colorAsker(title, start);
    return QColorDialog::getColor(start, m_services.window, title);
}

void VideoLayoutsArea::chooseColorBackground()
{
    const QColor color = askColor(tr("Choose background color"), m_layoutBackground);
    if (!color.isValid())
        return;
    // The video is dropped here and not in the setter, which clears just the picture. This comes
    // after the cancel check, so a cancelled dialog leaves the background as it was.
    m_layoutBackgroundVideo.clear();
    setLayoutBackgroundColor(color);
}

void VideoLayoutsArea::setLayoutBackgroundColor(const QColor &color)
{
    m_layoutBackground = color;
    m_layoutBackgroundFile.clear();
    applyLayoutBackground();
}

void VideoLayoutsArea::chooseImageBackground()
{
    const QString file = m_host.openFile(tr("Choose background image"), tr("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return;
    m_layoutBackgroundVideo.clear();
    setLayoutBackgroundPicture(file);
}

void VideoLayoutsArea::setLayoutBackgroundPicture(const QString &file)
{
    // Keeps the path that importMedia returns, not the one the user picked. The background color
    // is left unchanged.
    m_layoutBackgroundFile = m_services.database->importMedia(file);
    applyLayoutBackground();
}

void VideoLayoutsArea::chooseVideoColor()
{
    const QColor color = askColor(tr("Color of the background video"), m_layoutBackgroundVideoColor);
    if (!color.isValid())
        return;
    setLayoutBackgroundVideoColor(color);
}

void VideoLayoutsArea::setLayoutBackgroundVideoColor(const QColor &color)
{
    m_layoutBackgroundVideoColor = color;
    applyLayoutBackground();
}

bool VideoLayoutsArea::isBuiltinBackgroundVideo(const QString &path) const
{
    return isBuiltinBackground(*m_services.context, path);
}

void VideoLayoutsArea::chooseVideoBackground(const QString &path)
{
    if (!isBuiltinBackgroundVideo(path))
        return;
    // Only the file name is kept, so the setting does not depend on a folder; sendBackground looks
    // up the full path each time.
    m_layoutBackgroundVideo = QFileInfo(path).fileName();
    m_layoutBackgroundFile.clear();
    applyLayoutBackground();
}

// Sends the current layout with its own order of places. m_videoLayout must be a valid index,
// which is why load and setVideoLayout clamp it.
void VideoLayoutsArea::sendLayout(int animationMs)
{
    m_services.engine->setVideoLayout(m_videoLayout, animationMs, m_layoutPlaces[size_t(m_videoLayout)]);
}

// Reads the file anew on each call. With no file, or one that cannot be read, the result is a null
// image.
QImage VideoLayoutsArea::backgroundPicture() const
{
    return m_layoutBackgroundFile.isEmpty() ? QImage() : QImage(m_layoutBackgroundFile);
}

void VideoLayoutsArea::showBackgroundOnKey(const QImage &picture)
{
    if (!m_layoutKeysPanel)
        return;
    m_layoutKeysPanel->showBackground(m_layoutBackgroundVideo.isEmpty() ? m_layoutBackground
                                                                        : m_layoutBackgroundVideoColor,
                                      picture);
    // Comparing rgb() looks at the color values alone, while comparing QColor objects would also
    // look at how the color is specified.
    m_layoutKeysPanel->showBlackBackground(m_layoutBackgroundVideo.isEmpty() && m_layoutBackgroundFile.isEmpty()
                                           && m_layoutBackground.rgb() == QColor(Qt::black).rgb());
}

// Hands color, picture and video to the engine and shows them on the key. As a side effect it
// clears m_layoutBackgroundVideo when no path is found for it, and both callers rely on that.
void VideoLayoutsArea::sendBackground()
{
    const QImage picture = backgroundPicture();
    const QString video = m_layoutBackgroundVideo.isEmpty()
        ? QString()
        : backgroundVideoPath(*m_services.context, m_layoutBackgroundVideo);
    if (video.isEmpty())
        m_layoutBackgroundVideo.clear();
    m_backgroundVideoSource = video.isEmpty() ? QString() : QStringLiteral("video:") + video;
    m_services.engine->setLayoutBackground(m_layoutBackground, picture, m_backgroundVideoSource,
                                           m_layoutBackgroundVideoColor);
    // Passes on the picture loaded above, so the file is not read a second time.
    showBackgroundOnKey(picture);
}

void VideoLayoutsArea::applyLayoutBackground()
{
    // Must come before the settings are written: it may clear the video name, and storing first
    // would keep the name of a video that cannot be found.
    sendBackground();
    m_services.database->setSetting(QStringLiteral("layout/backgroundVideoColor"), m_layoutBackgroundVideoColor.name());
    m_services.database->setSetting(QStringLiteral("layout/backgroundVideo"), m_layoutBackgroundVideo);
    m_host.refreshInputs();
    m_services.database->setSetting(QStringLiteral("layout/backgroundColor"), m_layoutBackground.name());
    m_services.database->setSetting(QStringLiteral("layout/backgroundFile"), m_layoutBackgroundFile);
}

void VideoLayoutsArea::openLayoutEditor(int layout)
{
    // The editor is made once and reused. Its parent window owns it, and its callbacks are set
    // before it is given a layout.
    if (!m_layoutEditor) {
        m_layoutEditor = new LayoutEditor(m_services.window);
        wireLayoutEditor();
    }
    // Layout 0 cannot be edited, so a request for it opens layout 1.
    m_layoutEditor->setLayout(std::clamp(layout, 1, kLayouts - 1));
    m_host.openToolWindow(m_layoutEditor);
}

// Turns the host's scene ids into positions in the list of names. With ids 5, 9, 12 and second
// scene 9, second becomes 1; -1 means no scene.
void VideoLayoutsArea::refreshLayoutPanel()
{
    if (!m_layoutKeysPanel)
        return;
    QStringList names;
    int second = -1;
    std::array<int, 2> videos{-1, -1};
    const QList<Scene> &scenes = m_host.scenes();
    const qint64 secondSceneId = m_host.secondSceneId();
    // Asked once before the loop, so the host is not called again for each scene.
    const std::array<qint64, 2> videoSceneIds{m_host.videoSceneId(0), m_host.videoSceneId(1)};
    for (int i = 0; i < scenes.size(); ++i) {
        names.append(scenes[i].name);
        if (secondSceneId != 0 && scenes[i].id == secondSceneId)
            second = i;
        // An id of 0 means that no scene is set. The checks are independent, because one scene may
        // be the second scene and fill both video slots.
        for (int v = 0; v < 2; ++v)
            if (videoSceneIds[size_t(v)] != 0 && scenes[i].id == videoSceneIds[size_t(v)])
                videos[size_t(v)] = i;
    }
    m_layoutKeysPanel->showScenes(names, second, videos[0], videos[1]);
    m_layoutKeysPanel->showLayout(m_videoLayout);
    m_layoutKeysPanel->showAnimation(m_layoutAnimationMs);
}

void VideoLayoutsArea::wireLayoutEditor()
{
    // value() gives an empty name for a layout beyond the list, where indexing would be out of
    // range.
    m_layoutEditor->layoutName = [this](int layout) { return m_layoutKeysPanel->layoutNames().value(layout); };
    m_layoutEditor->currentShapes = [this] { return m_layoutShapes; };
    m_layoutEditor->applyShape = [this](int layout, const VideoLayout::Frame *shape) {
        applyLayoutShape(layout, shape);
    };
    // Comes last, so the callbacks are in place when the editor opens its layout.
    m_layoutEditor->openLayout(m_layoutEditor->layout());
}

// Puts a shape from the editor into use and stores it. A null shape means going back to the
// original, so the entry is removed instead of written.
void VideoLayoutsArea::applyLayoutShape(int layout, const VideoLayout::Frame *shape)
{
    if (layout < 1 || layout >= VideoLayout::kKeys)
        return;
    m_layoutShapes.set(layout, shape);
    m_services.engine->layout().setShapes(m_layoutShapes);
    // The stored object is read back and one key is changed, so entries of other layouts stay as
    // they are. Text that cannot be parsed counts as an empty object.
    QJsonObject stored =
        QJsonDocument::fromJson(m_services.database->setting(QStringLiteral("layout/shapes")).toString().toUtf8())
            .object();
    if (shape)
        stored.insert(QString::number(layout), VideoLayout::shapesToJson(*shape));
    else
        stored.remove(QString::number(layout));
    m_services.database->setSetting(QStringLiteral("layout/shapes"),
                                    QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    // Runs after the shapes have changed, since the panel's shape source reads m_layoutShapes.
    m_layoutKeysPanel->updateKeys();
    if (shape && layout == m_videoLayout)
        m_host.refreshInputs();
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             QStringLiteral("Shape of layout key %1 %2")
                 .arg(layout + 1)
                 .arg(shape ? QStringLiteral("saved") : QStringLiteral("back to the original")));
}
