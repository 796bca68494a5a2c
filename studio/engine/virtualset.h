#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

// A television studio drawn in code around a keyed presenter, carried as
// compact JSON in the path of a virtual-studio layer. Geometry is designed in
// 1920 x 1080 units; a shot shows a crop of that space.
struct VirtualSet
{
    QString studio; // all shot scenes of one studio carry the same id
    int style = 0;  // 0 News desk, 1 Weather wall, 2 Talk show, 3 Interview desk, 4 Open studio
    int wall = 0;   // 0 Night, 1 Deep blue, 2 Warm wood, 3 Light
    QColor accent{0, 150, 255};
    int light = 100; // per cent, 40..140
    bool beams = true;
    QString logo;
    QString headline;
    QString picture;
    double px = 0.5;    // presenter centre, fraction of the width
    double ptop = 0.12; // presenter box top, fraction of the height
    double psize = 0.88;
    int layer = 0; // 0 everything behind the presenter, 1 the desk only
    int shot = 0;  // 0 Wide, 1 Medium, 2 Close-up, 3 Angle

    bool operator==(const VirtualSet &) const = default;

    // Text that is not a JSON object, or an empty object, gives defaultSet().
    static VirtualSet fromJson(const QString &text);
    QString toJson() const;
    // The one fixed set of an empty or unreadable text (a News desk), so its
    // drawing is cached like any other set.
    static const VirtualSet &defaultSet();
    // A new set of a style with a fresh studio id.
    static VirtualSet preset(int style);
    // The parsed set of a text, kept by text so a layer is parsed once.
    static std::shared_ptr<const VirtualSet> cached(const QString &text);

    static QString styleName(int style);
    static QString wallName(int wall);
    static QString shotName(int shot);

    VirtualSet forLayer(int layer, int shot) const;
    bool hasDesk() const { return style == 0 || style == 2 || style == 3; }
    QRectF shotRect(int shot) const;      // fractions of the design space
    QRectF presenterRect(int shot) const; // fractions of the target
    QList<QRectF> screenRects() const;
    QColor wallColor(int shade) const;
    double horizon() const;

    // Draws the set's layer into the target at a moment of the caller's clock.
    // Safe on several threads at once.
    void paint(QPainter *painter, const QRectF &target, qint64 timeMs) const;
    // The layer at a pixel size at a moment, as a picture this thread keeps:
    // the static layer is drawn once and each frame draws again only what
    // moves, where the last one drew it. A picture the caller still holds is
    // never written again (the next frame starts from a copy).
    QImage frame(const QSize &size, qint64 timeMs) const;

    // Loads a main-screen picture into the picture cache, scaled to at most
    // 1920 pixels. Called on the GUI thread ahead of use; paint never reads
    // files. A failed load is not kept, so the next call tries again.
    static bool preloadPicture(const QString &path);
    // The size the picture cache holds for the path (empty when not loaded).
    static QSize cachedPictureSize(const QString &path);
    // How many static layers have been drawn in this process (a cache miss each).
    static int staticRenders();

    static constexpr double kWidth = 1920;
    static constexpr double kHeight = 1080;
    static constexpr int kMaxStaticPictures = 24;
    static constexpr int kMaxScreenPictures = 8;
    static constexpr int kMaxPictureSide = 1920;
};
