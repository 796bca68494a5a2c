#pragma once

#include "editor/model/animationeffects.h"
#include "editor/model/editorcontext.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace editor {

// The surface the motion scripts draw on during one frame call. The script
// engine sets the frame fields before the call and clears them after it.
class ScriptPicture : public QObject
{
    Q_OBJECT
public:
    explicit ScriptPicture(QObject *parent = nullptr);
    ~ScriptPicture() override;

    // Frame state, set and cleared by the script engine around each call.
    QImage *target = nullptr;
    QImage originalPicture; // the frame as it began, or as keep() last left it
    double seconds = 0;
    double unitScale = 1.0;
    int seed = 0;

    // The effect engine's runner (from the context); unset, effect() and
    // every blur (glow, feather, shadow) leave the picture as it is.
    void setEffectRunner(ScriptEffectRunner runner);

    void beginFrame(QImage *picture, double secondsNow, double scale, int seedNow);
    void endFrame();

    Q_INVOKABLE void transform(const QVariantMap &o);
    Q_INVOKABLE void piece(const QVariantList &pts, const QVariantMap &o);
    Q_INVOKABLE void keep();
    Q_INVOKABLE void quad(const QVariantList &from, const QVariantList &to, const QVariantMap &o);
    Q_INVOKABLE void store(const QString &name);
    Q_INVOKABLE void stored(const QString &name, const QVariantMap &o);
    Q_INVOKABLE void original(const QVariantMap &o);
    Q_INVOKABLE void effect(const QString &id, const QVariantList &values);
    Q_INVOKABLE void fill(const QString &c, const QVariantMap &o);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void opacity(double a);
    Q_INVOKABLE void rect(double x, double y, double w, double h, const QVariantMap &o);
    Q_INVOKABLE void ellipse(double x, double y, double w, double h, const QVariantMap &o);
    Q_INVOKABLE void line(double x1, double y1, double x2, double y2, const QVariantMap &o);
    Q_INVOKABLE void poly(const QVariantList &pts, const QVariantMap &o);
    Q_INVOKABLE void arc(double x, double y, double r, double from, double span, const QVariantMap &o);
    Q_INVOKABLE double measure(const QString &s, const QVariantMap &o);
    Q_INVOKABLE void text(const QString &s, double x, double y, const QVariantMap &o);
    Q_INVOKABLE void linear(double x1, double y1, double x2, double y2, const QVariantList &stops,
                            const QVariantMap &o);
    Q_INVOKABLE void radial(double x, double y, double r, const QVariantList &stops, const QVariantMap &o);
    Q_INVOKABLE void clipRect(double x, double y, double w, double h, const QVariantMap &o);
    Q_INVOKABLE void clipCircle(double x, double y, double r, const QVariantMap &o);
    Q_INVOKABLE void clipRects(const QVariantList &list, const QVariantMap &o);
    Q_INVOKABLE void clipPoly(const QVariantList &pts, const QVariantMap &o);

private:
    void drawPicture(const QImage &source, const QVariantMap &o, bool replace);
    const QImage &sourcePicture(const QVariantMap &o) const;
    void paintShape(const QPainterPath &path, const QVariantMap &o);
    void fillGradient(QGradient &gradient, const QVariantList &stops, const QVariantMap &o);
    void clipToPath(const QPainterPath &path, const QVariantMap &o);

    QHash<QString, QImage> m_stored;
    ScriptEffectRunner m_effectRunner;
};

} // namespace editor
