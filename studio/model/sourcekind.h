#pragma once

#include "studio/model/scene.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CaptureOpening; // studio/sources/capturehub.h: the hub's hand-over to a
                      // kind's opener
class Compositor; // studio/engine/compositor.h
class QPainter;
class QRect;
class QSize;

enum class SourceKindFlag {
    Live = 0x1, // a live picture: drawn keyed, may pass through untouched
    Graphic = 0x2, // animates out after hiding, so it is drawn while hidden
    OutsideZoom = 0x4, // drawn flat, outside the virtual camera's zoom
    Sound = 0x8, // sound only: nothing to draw
    Composite = 0x10, // carries the camera itself and may take in later layers
};
Q_DECLARE_FLAGS(SourceKindFlags, SourceKindFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(SourceKindFlags)

// The description of one kind of scene layer. The library that knows a part
// fills its slot: the hub opens the kind's inputs, the compositor draws it.
struct SourceKindInfo
{
    using Draw = std::function<void(
        Compositor &, QPainter &, const Source &, const QRect &rect, const QSize &canvas, qint64 time)>;
    using Open = std::function<void(CaptureOpening &)>;
    using Prepare = std::function<void(const Source &)>;

    QString id; // stable text id
    int stored = -1; // the number studio.db keeps in Source::kind
    const char *name = ""; // user text, translated in the context "SourceKind"
    SourceKindFlags flags;
    // Capture id of a layer: the prefix followed by its path; no prefix, no
    // input.
    QString capturePrefix;
    QString clearCapturePrefix; // a web page drawn over a transparent background
    bool captureIsPath = false; // the path itself is the capture id
    // Paths equal to one of these, or beginning with one that ends in ':',
    // are capture ids themselves (the mixer's own channels); other paths
    // take the prefix.
    QStringList pathIsCaptureFor;
    Open open; // empty: the hub's own opener for the prefix
    Draw draw; // empty: the layer draws nothing
    // Loads the files the layer draws from when its scene is loaded, on the
    // thread that loads it: the frame threads never read them, whichever way
    // the scene goes to air. Empty: nothing to load.
    Prepare prepare;

    QString displayName() const;
    bool has(SourceKindFlag flag) const { return flags.testFlag(flag); }
};

// The registered kinds. Each registration publishes a whole new table, so a
// lookup never waits and a description it returned stays valid for good.
class SourceKinds
{
public:
    // Registers a kind, replacing the description of the same id or number.
    static void add(const SourceKindInfo &info);
    // Registers a kind unless its id is registered already (built-in kinds,
    // which a module may have replaced earlier).
    static void provide(const SourceKindInfo &info);

    static const SourceKindInfo *byStored(int stored);
    static const SourceKindInfo *byId(const QString &id);
    // The kind whose capture prefix begins the capture id (the longest such
    // prefix); *rest receives the id after it, *clear whether it was the clear
    // prefix.
    static const SourceKindInfo *byCaptureId(const QString &captureId, QString *rest = nullptr, bool *clear = nullptr);
    static QList<const SourceKindInfo *> all();
};
