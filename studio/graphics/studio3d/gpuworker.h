#pragma once

#include "studio/graphics/studio3d/gpu.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QOffscreenSurface;
class QThread;
class QOpenGLContext;

// The card side of the 3D studio. Everything here runs on the worker thread
// with its context current.
namespace Studio3DGpu {

struct MeshDraw
{
    GLuint vao = 0;
    GLuint vbo = 0;
    int vertexCount = 0;
    int material = -1;
    int part = -1;
};

struct GpuModel
{
    std::shared_ptr<const Studio3D::Model> model;
    QList<MeshDraw> nonDesk; // loose then floor, the same objects as the two lists below
    QList<MeshDraw> floor;
    QList<MeshDraw> loose;
    QList<MeshDraw> desk;
    bool baked = false;
    QHash<QString, QList<MeshDraw>> screens;
    QMap<std::pair<int, bool>, GLuint> textures; // (texture index, sRGB)
    qint64 lastUsed = 0;
};

struct Stage
{
    GLuint tempFbo = 0;
    GLuint temp = 0;
    GLuint fbo = 0;
    GLuint texture = 0;
    QSize size;
};

struct RenderTargets
{
    QSize size;
    int samples = 1;
    GLuint msaaFbo = 0;
    GLuint msaaColor = 0;
    GLuint msaaDepth = 0;
    GLuint resolveFbo = 0;
    GLuint resolveColor = 0;
    GLuint resolveDepth = 0;
    GLuint reflectionFbo = 0;
    GLuint reflectionColor = 0;
    GLuint reflectionDepth = 0;
    Stage soft;
    std::array<Stage, 3> glow;
    GLuint outputFbo = 0;
    GLuint output = 0;
    GLuint readBuffer = 0;
    qint64 bytes = 0; // what the set's storage takes on the card, by its formats
};

struct Feet
{
    bool found = false;
    float x = 0.5f;
    float y = 1.0f;
};

struct FrameLights
{
    std::vector<Studio3D::Light> lights;
    int shadowLight = -1;
    QMatrix4x4 shadowMatrix;
};

enum class Program { Material, Picture, DarkSpot, Depth, Bright, Blur, Composite };
constexpr int kProgramCount = 7;
constexpr int kShadowMapSize = 2048;
constexpr int kMaxModels = 4;
constexpr int kMaxTargetSizes = 6;

struct Timing
{
    double up = 0;
    double sub = 0;
    double read = 0;
    std::array<double, 5> passes{};
};

class Worker : public QObject
{
public:
    explicit Worker(QOffscreenSurface *surface);
    ~Worker() override;

    QImage render(const Studio3D::RenderRequest &request);
    // Drops every GPU copy and the context; the worker is unprepared afterwards.
    void release();
    QString error() const { return m_error; }
    // Hands a stage text (by its name in the shader table) in place of the
    // built-in one, before the first render; how tests meet a driver that refuses one.
    void overrideShader(const QByteArray &name, const QByteArray &text) { m_shaderOverrides.insert(name, text); }
    Timing timing() const { return m_timing; }
    // The card memory the render targets may take (0: no limit). A frame whose
    // targets need more ends as if the card reported GL_OUT_OF_MEMORY, so the
    // fall-back can be reached where the driver never runs out.
    void setMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }
    qint64 targetBytes() const;

    // What the frame and its tests look at.
    int gpuModelCount() const { return int(m_models.size()); }
    int targetSetCount() const { return int(m_targets.size()); }
    int samplesFor(QSize size) const;
    int pictureUploads() const { return m_pictureUploads; }
    int pictureAllocations() const { return m_pictureAllocations; }
    qint64 modelUploads() const { return m_modelUploads; }

private:
    bool prepare();
    GLuint linkProgram(const char *vertex, const char *fragment);
    GLuint compileShader(GLenum type, const char *source);
    void setVertexLayout();
    void use(Program p);
    GLint at(const char *name) const;
    void setInt(const char *name, int v);
    void setFloat(const char *name, float v);
    void setVec2(const char *name, float x, float y);
    void setVec3(const char *name, const QVector3D &v);
    void setUniform4(GLuint program, const char *name, float x, float y, float z, float w);
    void setMatrix(const char *name, const QMatrix4x4 &m);
    void bindTexture(int unit, GLuint texture);

    GpuModel &gpuModel(const std::shared_ptr<const Studio3D::Model> &model);
    void releaseModel(GpuModel &model);
    QList<MeshDraw> uploadMeshes(const std::vector<Studio3D::Triangle> &triangles);
    GLuint modelTexture(GpuModel &model, int index, bool srgb);
    void uploadPicture(GLuint &texture, const QImage &picture);
    RenderTargets &targets(QSize size);
    void dropTargets();
    GLuint makeTexture(QSize size, GLenum internalFormat, bool mipmaps);
    GLuint makeFramebuffer(GLuint color, GLuint depthRenderbuffer, GLuint depthTexture);
    void drawMeshes(GpuModel &model, const QList<MeshDraw> &draws, bool withMaterials);
    void drawTriangles(const std::vector<Studio3D::Triangle> &triangles);
    void fullScreen();
    void blurPass(GLuint source, const Stage &target, float spread);
    void passDone(int index);
    // One scene pass into the bound framebuffer; mirrored for the floor reflection.
    void drawStudio(GpuModel &model, const Studio3D::RenderRequest &request, const QList<Studio3D::Person> &people,
                    const QList<Feet> &feet, const QMatrix4x4 &viewProj, const FrameLights &lights,
                    const QList<std::vector<Studio3D::Triangle>> &quads,
                    const QHash<QString, std::vector<Studio3D::Triangle>> &screenShapes, bool reflected, QSize size,
                    GLuint reflection);

    QOffscreenSurface *m_surface = nullptr;
    QOpenGLContext *m_context = nullptr;
    QOpenGLFunctions_3_3_Core *m_gl = nullptr;
    QString m_error;
    bool m_ready = false;
    std::array<GLuint, kProgramCount> m_programs{};
    GLuint m_current = 0;
    GLuint m_fullScreenVao = 0;
    GLuint m_streamVao = 0;
    GLuint m_streamVbo = 0;
    std::array<GLuint, 2> m_shadowFbo{};
    std::array<GLuint, 2> m_shadowTexture{};
    int m_shadowMapSize = kShadowMapSize;
    GLuint m_white = 0;

    QList<GpuModel> m_models;
    QMap<std::pair<int, int>, RenderTargets> m_targets;
    QHash<GLuint, QSize> m_textureSizes;
    std::vector<GLuint> m_peopleTextures;
    QHash<QString, GLuint> m_screenTextures;
    QHash<QString, GLuint> m_frameScreenTextures;
    std::vector<Studio3D::PartLook> m_partLooks;
    qint64 m_frame = 0;
    Timing m_timing;
    qint64 m_frameStartNs = 0;
    std::vector<float> m_stream; // reused vertex data of streamed triangles
    QHash<QByteArray, QByteArray> m_shaderOverrides;
    int m_pictureUploads = 0;
    int m_pictureAllocations = 0;
    qint64 m_modelUploads = 0;
    qint64 m_memoryLimit = 0;
};

// Strongest lights first, or a three-light rig around the people.
FrameLights frameLights(const Studio3D::Model &model, const Studio3D::View &view, const QList<Studio3D::Person> &people,
                        bool anyBaked);
Studio3D::Light spotLightAt(const QVector3D &target, const QVector3D &position, float intensity,
                            const QVector3D &colour);
// Where a keyed person's feet touch the bottom of their picture.
Feet findFeet(const QImage &picture);
// Flips u when the screen is seen from behind, so a live picture never reads mirrored.
std::vector<Studio3D::Triangle> unmirrorScreen(std::vector<Studio3D::Triangle> triangles, const Studio3D::View &view);
std::vector<Studio3D::Triangle> floorSpot(const QVector3D &position, float halfX, float halfZ, float height);

// Quits the worker's thread and deletes both once it has stopped within the limit; a
// thread still running then is logged and left alive with its worker (false).
bool stopWorkerThread(QThread *thread, QObject *worker, int limitMs);

// The shader texts.
const char *shaderSource(const char *name);

} // namespace Studio3DGpu
