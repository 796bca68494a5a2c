#pragma once

// Scene designs: animated pictures of layered light elements, a building
// title and kinetic 3D words, kept as ".jvscene" documents, inside clips and
// in a process-wide registry.
#include "editor/graphics/designs/textdesignformula.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace editor {

struct Clip;
struct KineticFace;

// The per-frame camera shared by every element of one frame.
struct SceneCamera
{
    QSizeF size;
    double zoom = 1.0;
    double z = 0.0;
    double x = 0.0;
    double y = 0.0;
    double focus = 1000.0;
    double blur = 1.0;
    int layers = 4;
};

// What the title and its echoes draw: the words' outline or the logo picture.
struct SceneTitleShape
{
    QPainterPath path;
    QImage picture;
    QSizeF size;
};

// A stored number or formula of an element, "camera" or "fade"; anything
// unreadable, non-finite or uncompilable gives the default.
double sceneNumber(const QJsonObject &object, const QString &name, double fallback, const FormulaVars &vars);
// Stateless hash of seed, item and channel, in 0..1.
double sceneRandom(quint32 seed, quint32 item, quint32 channel);
// The hash value of an already mixed number, as sceneRandom finishes it.
double sceneHash(quint32 h);
// The element seed: truncated toward zero from a clamped 64-bit value, wrapped to 32 bits.
quint32 sceneSeed(double value);
// A count truncated and held to lo..hi without an out-of-range conversion.
int sceneCount(double value, int lo, int hi);
double sceneRamp(double x, double a, double b);
double sceneSmoothstep(double x);
double sceneEnvelope(double t, double from, double to, double in, double out);
QColor sceneTowardWhite(const QColor &colour, double amount);
QColor sceneWithAlpha(const QColor &colour, double factor);
QImage sceneLayerBlur(const QImage &picture, int factor);
QImage sceneTinted(const QImage &picture, const QColor &colour);
QImage sceneTitleTile(const QColor &colour, int n);
QString sceneDataText(quint32 seed, quint32 item, quint32 step);

class SceneDesign
{
public:
    QString id;
    QString name;
    double length = 8.0;
    QMap<QString, QString> words;
    QString logo;
    QString font;
    QMap<QString, QColor> palette;
    QJsonObject camera;
    QJsonObject fade;
    QJsonArray elements;

    static SceneDesign fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    static bool parse(const QByteArray &bytes, SceneDesign *out, QString *error = nullptr);
    static bool load(const QString &path, SceneDesign *out, QString *error = nullptr);
    static bool save(const QString &path, const SceneDesign &scene, QString *error = nullptr);

    QStringList readElements() const;
    static void checkFormulas(QStringList &problems, const QJsonObject &object);
    static QStringList elementKinds();
    static const QStringList &kineticKinds();
    static bool isTextMember(const QString &key);
    bool isKinetic() const;
    QColor colour(const QString &name) const;

    // Null for an empty path, an unreadable file, or while another thread reads it.
    static QImage logoPicture(const QString &path);

    static std::optional<SceneDesign> find(const QString &id);
    static QString keep(const SceneDesign &scene);
    static QList<SceneDesign> all();
    static QList<SceneDesign> presets();

    // Drawing.
    static void paintClip(QImage &picture, const Clip &clip, double frame, int fps);
    static void paintJson(QImage &picture, const QJsonObject &scene, double t, double length);
    static void paint(QImage &picture, const SceneDesign &scene, double t, double length);
    static QImage preview(const SceneDesign &scene, const QSize &size, double t, double length);
    static void paintKinetic(QImage &canvas, const QString &kind, const QJsonObject &element, const SceneDesign &scene,
                             const FormulaVars &vars, double t, double visibility, const SceneCamera &camera);

    // Sorts the faces far to near and draws those that face the camera sensibly.
    static void paintFaces(QPainter &painter, QList<KineticFace> &faces, const SceneCamera &camera, double fog);

    static QPointF project(const SceneCamera &camera, double x, double y, double z);
    static int layerOf(const SceneCamera &camera, double z);
    static QList<QImage> makeLayers(const QSize &size, int count);
    static SceneTitleShape titleShape(const SceneDesign &scene, double size);
    static void paintTitleShape(QPainter &painter, const SceneTitleShape &shape, const SceneCamera &camera, double x,
                                double y, double z, double scale, double wire, double grid, double solid,
                                const QColor &main, const QColor &text, double alpha);
};

} // namespace editor
