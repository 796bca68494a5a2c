/*
 * Owns an OpenGL 3.3 context on an offscreen surface and the GPU objects made in it: programs,
 * shadow maps, model meshes, textures and render targets. prepare() has to succeed first, since
 * nearly everything else calls through m_gl and expects the context to be current. Models, their
 * textures and the targets are then built on first request and cached; the oldest model is evicted
 * when the cache is full, while targets are dropped all together. release() forgets the lot, after
 * which prepare() can build it again.
 */
#include "studio/graphics/studio3d/gpuworker.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>
#include <map>

namespace Studio3DGpu {

namespace {

// Small images can afford more samples; see samplesFor().
constexpr int kWantedSamplesSmall = 8;
constexpr int kWantedSamplesLarge = 4;
constexpr int kSmallPixels = 1280 * 720;
// How far, in scene units, a corner may be from the floor height and still count as floor.
constexpr float kFloorBand = 0.02f;
constexpr int kLogChars = 2047;
constexpr int kShownLogChars = 300;
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
// Anisotropic filtering is an extension in OpenGL 3.3, so the headers may lack the constant.
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FE;
#endif

const QString kNoOpenGl = QStringLiteral("OpenGL 3.3 is not available on this graphics card.");

struct ProgramSource
{
    const char *vertex;
    const char *fragment;
};
// The order must follow the Program enumeration, because use() takes the enum value as the index
// into the programs built from this table.
const ProgramSource kProgramSources[kProgramCount] = {
    {"mesh", "material"},     {"mesh", "picture"},    {"mesh", "darkspot"},        {"mesh", "depth"},
    {"fullscreen", "bright"}, {"fullscreen", "blur"}, {"fullscreen", "composite"},
};

} // namespace

// Takes ownership of the surface. No OpenGL call is made here; the context waits for prepare().
Worker::Worker(QOffscreenSurface *surface)
    : m_surface(surface)
{
}

Worker::~Worker()
{
    // Null if release() has already run, in which case this does nothing.
    delete m_context;
    // The surface was made on the GUI thread; deleting it there is not required by Qt.
    delete m_surface;
}

// Picks the multisampling level, never below 1 or above what the driver reports. 1280 x 720 is
// exactly the limit and asks for 8; 1920 x 1080 asks for 4, and gets 2 if the driver stops there.
int Worker::samplesFor(QSize size) const
{
    // The product is taken in 64 bits so that a huge size can't overflow.
    const int wanted = qint64(size.width()) * size.height() <= kSmallPixels ? kWantedSamplesSmall : kWantedSamplesLarge;
    GLint most = 0;
    if (m_gl)
        m_gl->glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Without functions, or when the query left the value untouched, 4 is assumed.
    if (most == 0)
        most = 4;
    if (most < 1)
        return 1;
    return wanted < most ? wanted : most;
}

// Builds everything that doesn't depend on a model or an image size. Once ready it returns at
// once, without making the context current again. A failure is remembered in m_error and later
// calls fail straight away instead of trying again; release() doesn't clear it.
bool Worker::prepare()
{
    if (m_ready)
        return true;
    if (!m_error.isEmpty())
        return false;
    if (!m_context) {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        m_context = new QOpenGLContext;
        m_context->setFormat(format);
        if (!m_context->create()) {
            m_error = kNoOpenGl;
            return false;
        }
    }
    if (!m_context->makeCurrent(m_surface)) {
        m_error = kNoOpenGl;
        return false;
    }
    m_gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(m_context);
    if (!m_gl || !m_gl->initializeOpenGLFunctions()) {
        // Cleared so that the null checks elsewhere, as in samplesFor(), see that there are no
        // usable functions.
        m_gl = nullptr;
        m_error = kNoOpenGl;
        return false;
    }
    bool linked = true;
    // Goes on after a failure, so m_error ends up with the message of the last shader that failed.
    for (int i = 0; i < kProgramCount; ++i) {
        const auto text = [this](const char *name) {
            // An override registered under the same name replaces the built-in source. The pointer
            // is into the stored byte array and is used before the map can change.
            const auto found = m_shaderOverrides.constFind(QByteArray(name));
            return found != m_shaderOverrides.constEnd() ? found->constData() : shaderSource(name);
        };
        m_programs[size_t(i)] = linkProgram(text(kProgramSources[i].vertex), text(kProgramSources[i].fragment));
        linked = linked && m_programs[size_t(i)] != 0;
    }
    if (!linked) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The 3D shaders could not be prepared.");
        return false;
    }
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    // Stays empty: the full-screen triangle reads no attributes, but the core profile refuses to
    // draw without a bound vertex array.
    gl.glGenVertexArrays(1, &m_fullScreenVao);
    gl.glGenVertexArrays(1, &m_streamVao);
    gl.glGenBuffers(1, &m_streamVbo);
    gl.glBindVertexArray(m_streamVao);
    // The buffer must be bound before setVertexLayout(), which ties the attributes to whichever
    // buffer is bound at that moment.
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
    setVertexLayout();
    gl.glBindVertexArray(0);
    // Two depth maps of equal size, as the material shader takes one for everything and one for
    // people only.
    for (int i = 0; i < 2; ++i) {
        gl.glGenTextures(1, &m_shadowTexture[size_t(i)]);
        gl.glBindTexture(GL_TEXTURE_2D, m_shadowTexture[size_t(i)]);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_shadowMapSize, m_shadowMapSize, 0, GL_DEPTH_COMPONENT,
                        GL_FLOAT, nullptr);
        // No filtering, because the shader compares each depth itself and averages the results;
        // blended depths would give wrong comparisons at edges.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glGenFramebuffers(1, &m_shadowFbo[size_t(i)]);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo[size_t(i)]);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTexture[size_t(i)], 0);
        // There is no colour attachment, and OpenGL 3.3 treats the framebuffer as incomplete
        // unless drawing and reading colour are turned off.
        gl.glDrawBuffer(GL_NONE);
        gl.glReadBuffer(GL_NONE);
    }
    // Stands in wherever a texture is missing: multiplying by white leaves the material's own
    // factor unchanged.
    const quint8 white[4] = {255, 255, 255, 255};
    gl.glGenTextures(1, &m_white);
    gl.glBindTexture(GL_TEXTURE_2D, m_white);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Set last, so an early return above never leaves a half-built worker marked as ready.
    m_ready = true;
    return true;
}

// Returns 0 on failure and leaves the start of the driver's log in m_error for the user.
GLuint Worker::compileShader(GLenum type, const char *source)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    const GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    char log[kLogChars + 1] = {};
    gl.glGetShaderInfoLog(shader, kLogChars, nullptr, log);
    m_error = QStringLiteral("A 3D shader failed: %1").arg(QString::fromLatin1(log).left(kShownLogChars));
    gl.glDeleteShader(shader);
    return 0;
}

// Returns 0 on failure. Both stages are compiled before either is checked, so the one that did
// compile has to be deleted here.
GLuint Worker::linkProgram(const char *vertex, const char *fragment)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    const GLuint vs = compileShader(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs)
            gl.glDeleteShader(vs);
        if (fs)
            gl.glDeleteShader(fs);
        return 0;
    }
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    // Only marks the shaders; while attached they live on and go away with the program.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    char log[kLogChars + 1] = {};
    gl.glGetProgramInfoLog(program, kLogChars, nullptr, log);
    m_error = QStringLiteral("A 3D shader failed: %1").arg(QString::fromLatin1(log).left(kShownLogChars));
    gl.glDeleteProgram(program);
    return 0;
}

// Describes one vertex as eight floats: position at byte 0, normal at 12, texture coordinate at
// 24, 32 bytes in all. The locations 0 to 2 match the mesh vertex shader, and uploadMeshes() must
// write in the same order. The vertex array and its buffer must both be bound before the call.
void Worker::setVertexLayout()
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    constexpr GLsizei stride = 8 * sizeof(float);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(0));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(12));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(24));
}

// Must come before the setters below: they look names up in m_current and write to the program in
// use.
void Worker::use(Program p)
{
    m_current = m_programs[size_t(p)];
    m_gl->glUseProgram(m_current);
}

GLint Worker::at(const char *name) const
{
    // Gives -1 for a name the program doesn't have or has optimised away, and OpenGL ignores
    // writes to -1. The same setters can therefore serve programs with different uniforms, but a
    // typing error goes unnoticed.
    return m_gl->glGetUniformLocation(m_current, name);
}

void Worker::setInt(const char *name, int v)
{
    m_gl->glUniform1i(at(name), v);
}

void Worker::setFloat(const char *name, float v)
{
    m_gl->glUniform1f(at(name), v);
}

void Worker::setVec2(const char *name, float x, float y)
{
    m_gl->glUniform2f(at(name), x, y);
}

void Worker::setVec3(const char *name, const QVector3D &v)
{
    m_gl->glUniform3f(at(name), v.x(), v.y(), v.z());
}

// Only the lookup uses the given program; the value goes to the one in use, so the two must be the
// same.
void Worker::setUniform4(GLuint program, const char *name, float x, float y, float z, float w)
{
    m_gl->glUniform4f(m_gl->glGetUniformLocation(program, name), x, y, z, w);
}

void Worker::setMatrix(const char *name, const QMatrix4x4 &m)
{
    // Not transposed, because QMatrix4x4 already stores its data column by column, as OpenGL
    // wants.
    m_gl->glUniformMatrix4fv(at(name), 1, GL_FALSE, m.constData());
}

// Leaves this unit active, so a later upload, which binds to the active unit, replaces the texture
// set here. Bind for drawing after uploading.
void Worker::bindTexture(int unit, GLuint texture)
{
    m_gl->glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    m_gl->glBindTexture(GL_TEXTURE_2D, texture ? texture : m_white);
}

// The OpenGL objects are not deleted one by one; they go with the context, which shares with no
// other. The stored names mean nothing in a new context, so the caches must be emptied too.
void Worker::release()
{
    if (m_context && m_context->makeCurrent(m_surface)) {
        for (GpuModel &model : m_models)
            model.model.reset();
        m_models.clear();
        m_context->doneCurrent();
    }
    // Repeated for the case where the context could not be made current.
    m_models.clear();
    m_targets.clear();
    m_textureSizes.clear();
    m_peopleTextures.clear();
    m_screenTextures.clear();
    delete m_context;
    m_context = nullptr;
    m_gl = nullptr;
    m_ready = false;
}

// Finds or uploads a model. Models are compared by address, not content, and the cached shared
// pointer keeps that address from being reused by another model. The reference holds only until
// the next call that adds or removes an entry.
GpuModel &Worker::gpuModel(const std::shared_ptr<const Studio3D::Model> &model)
{
    for (GpuModel &g : m_models)
        if (g.model.get() == model.get()) {
            g.lastUsed = m_frame;
            return g;
        }
    if (m_models.size() >= kMaxModels) {
        // Evicts the entry that was asked for longest ago, judged by frame number.
        qsizetype oldest = 0;
        for (qsizetype i = 1; i < m_models.size(); ++i)
            if (m_models[i].lastUsed < m_models[oldest].lastUsed)
                oldest = i;
        releaseModel(m_models[oldest]);
        m_models.removeAt(oldest);
    }
    GpuModel g;
    g.model = model;
    std::vector<Studio3D::Triangle> desk, floor, loose;
    for (const Studio3D::Triangle &t : model->triangles) {
        // The desk is taken out first, so a desk triangle at floor height still counts as desk.
        if (t.desk) {
            desk.push_back(t);
            continue;
        }
        // All three corners must lie within the band: with the floor at 0, heights 0, 0.01 and
        // 0.03 make a loose triangle, not floor.
        const bool flat = model->hasFloor
            && std::all_of(t.position.cbegin(), t.position.cend(),
                           [&](const QVector3D &p) { return std::abs(p.y() - model->floorY) < kFloorBand; });
        (flat ? floor : loose).push_back(t);
    }
    g.loose = uploadMeshes(loose);
    g.floor = uploadMeshes(floor);
    g.desk = uploadMeshes(desk);
    // Joins copies of the draw entries, not the buffers; both lists name the same OpenGL objects.
    g.nonDesk = g.loose + g.floor;
    g.baked = std::any_of(model->materials.cbegin(), model->materials.cend(),
                          [](const Studio3D::Material &m) { return m.baked; });
    for (auto it = model->screens.cbegin(); it != model->screens.cend(); ++it)
        g.screens.insert(it.key(), uploadMeshes(it.value()));
    g.lastUsed = m_frame;
    ++m_modelUploads;
    m_models.append(std::move(g));
    return m_models.last();
}

// Deletes the OpenGL objects of one cached model and needs the context current. nonDesk and desk
// keep their stale names, so the entry must be removed right after, as gpuModel() does.
void Worker::releaseModel(GpuModel &model)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    const auto drop = [&gl](const QList<MeshDraw> &draws) {
        for (const MeshDraw &d : draws) {
            gl.glDeleteBuffers(1, &d.vbo);
            gl.glDeleteVertexArrays(1, &d.vao);
        }
    };
    // Covers loose and floor as well. Dropping those again could delete names that have since been
    // given to new objects, so they are only cleared below.
    drop(model.nonDesk);
    drop(model.desk);
    for (const QList<MeshDraw> &screen : std::as_const(model.screens))
        drop(screen);
    for (GLuint t : std::as_const(model.textures))
        if (t)
            gl.glDeleteTextures(1, &t);
    model.textures.clear();
    model.loose.clear();
    model.floor.clear();
}

// Makes one buffer and one draw entry for each pair of part and material, ordered by part and then
// by material. No triangles give an empty list.
QList<MeshDraw> Worker::uploadMeshes(const std::vector<Studio3D::Triangle> &triangles)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    // Holds pointers into the caller's vector, which must stay unchanged during the call.
    std::map<std::pair<int, int>, std::vector<const Studio3D::Triangle *>> groups;
    for (const Studio3D::Triangle &t : triangles)
        groups[{t.part, t.material}].push_back(&t);
    QList<MeshDraw> out;
    std::vector<float> data;
    for (const auto &[key, list] : groups) {
        data.clear();
        // Three corners of eight floats each: two triangles take 48 floats, or 192 bytes, and give
        // a vertexCount of 6.
        data.reserve(list.size() * 24);
        for (const Studio3D::Triangle *t : list)
            for (int c = 0; c < 3; ++c) {
                const QVector3D &p = t->position[size_t(c)];
                const QVector3D &n = t->normal[size_t(c)];
                const QVector2D &uv = t->uv[size_t(c)];
                data.insert(data.end(), {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), uv.x(), uv.y()});
            }
        MeshDraw d;
        gl.glGenVertexArrays(1, &d.vao);
        gl.glGenBuffers(1, &d.vbo);
        gl.glBindVertexArray(d.vao);
        gl.glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        setVertexLayout();
        d.vertexCount = int(list.size() * 3);
        d.part = key.first;
        d.material = key.second;
        out.append(d);
    }
    // Unbound so that later attribute calls can't alter the last mesh.
    gl.glBindVertexArray(0);
    return out;
}

// Uploads a model's image when it is first needed. Returns 0 for an index out of range or an empty
// image, which bindTexture() turns into white.
GLuint Worker::modelTexture(GpuModel &model, int index, bool srgb)
{
    if (index < 0 || index >= model.model->textures.size())
        return 0;
    // The same image may serve as colour, which the GPU must decode from sRGB, and as plain data,
    // which it must not, so each use gets its own texture.
    const auto key = std::make_pair(index, srgb);
    const auto found = model.textures.constFind(key);
    if (found != model.textures.constEnd())
        return *found;
    const QImage &source = model.model->textures.at(index);
    if (source.isNull()) {
        // The failure is cached as well, so an empty image is not looked at again every frame.
        model.textures.insert(key, 0);
        return 0;
    }
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    GLuint t = 0;
    gl.glGenTextures(1, &t);
    gl.glBindTexture(GL_TEXTURE_2D, t);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Image rows may be padded, so the row length is given in pixels of four bytes. It is global
    // state and has to return to 0 afterwards, or later uploads would read with the wrong stride.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rgba.bytesPerLine() / 4));
    gl.glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA,
                    GL_UNSIGNED_BYTE, rgba.constBits());
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glGenerateMipmap(GL_TEXTURE_2D);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
    gl.glGetError(); // the anisotropy may be unknown to the driver
    model.textures.insert(key, t);
    return t;
}

// Puts a picture into a texture that is used again and again, creating it when the name passed in
// is 0. Storage is only allocated anew when the size changes: two pictures of 640 x 480 in a row
// count two uploads but one allocation.
void Worker::uploadPicture(GLuint &texture, const QImage &picture)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    if (texture == 0) {
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // OpenGL may hand out a deleted name again; an old size under it would lead to updating
        // storage that doesn't exist.
        m_textureSizes.remove(texture);
    }
    const bool usable =
        picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32;
    const QImage image = usable ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(image.bytesPerLine() / 4));
    // A new entry starts as an invalid size that matches no image, which forces the first
    // allocation.
    QSize &stored = m_textureSizes[texture];
    if (stored == image.size()) {
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width(), image.height(), GL_BGRA, GL_UNSIGNED_BYTE,
                           image.constBits());
    } else {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                        image.constBits());
        stored = image.size();
        ++m_pictureAllocations;
    }
    ++m_pictureUploads;
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // RGB32 has no meaningful alpha, so it reads as 1. Set on every upload, as the format may
    // change from one picture to the next.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, image.format() == QImage::Format_RGB32 ? GL_ONE : GL_ALPHA);
}

// Makes an empty texture for drawing into. With mipmaps the smaller levels are allocated here, but
// they must be generated again each time the first level has been drawn.
GLuint Worker::makeTexture(QSize size, GLenum internalFormat, bool mipmaps)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    GLuint t = 0;
    gl.glGenTextures(1, &t);
    gl.glBindTexture(GL_TEXTURE_2D, t);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), size.width(), size.height(), 0, GL_RGBA, GL_FLOAT,
                    nullptr);
    if (mipmaps)
        gl.glGenerateMipmap(GL_TEXTURE_2D);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// A zero argument leaves that attachment out. The new framebuffer stays bound.
GLuint Worker::makeFramebuffer(GLuint color, GLuint depthRenderbuffer, GLuint depthTexture)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    GLuint fbo = 0;
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (color)
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (depthRenderbuffer)
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    if (depthTexture)
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    return fbo;
}

// Frees the targets of every size, so references from targets() are no longer valid. Names that
// are 0 are ignored by the delete calls.
void Worker::dropTargets()
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    for (const RenderTargets &t : std::as_const(m_targets)) {
        const GLuint fbos[] = {t.msaaFbo,     t.resolveFbo,      t.reflectionFbo, t.soft.tempFbo,
                               t.soft.fbo,    t.glow[0].tempFbo, t.glow[0].fbo,   t.glow[1].tempFbo,
                               t.glow[1].fbo, t.glow[2].tempFbo, t.glow[2].fbo,   t.outputFbo};
        const GLuint textures[] = {t.resolveColor,    t.resolveDepth, t.reflectionColor, t.soft.temp,
                                   t.soft.texture,    t.glow[0].temp, t.glow[0].texture, t.glow[1].temp,
                                   t.glow[1].texture, t.glow[2].temp, t.glow[2].texture, t.output};
        const GLuint renderbuffers[] = {t.msaaColor, t.msaaDepth, t.reflectionDepth};
        gl.glDeleteFramebuffers(GLsizei(std::size(fbos)), fbos);
        gl.glDeleteTextures(GLsizei(std::size(textures)), textures);
        gl.glDeleteRenderbuffers(GLsizei(std::size(renderbuffers)), renderbuffers);
        if (t.readBuffer)
            gl.glDeleteBuffers(1, &t.readBuffer);
    }
    m_targets.clear();
}

qint64 Worker::targetBytes() const
{
    qint64 bytes = 0;
    for (const RenderTargets &t : m_targets)
        bytes += t.bytes;
    return bytes;
}

// Returns the set of render targets for exactly this image size, building it on first use. Asking
// for a new size when the cache is full drops all the others first, so don't keep a reference
// across calls.
RenderTargets &Worker::targets(QSize size)
{
    const auto key = std::make_pair(size.width(), size.height());
    auto found = m_targets.find(key);
    if (found != m_targets.end())
        return *found;
    if (m_targets.size() >= kMaxTargetSizes)
        dropTargets();
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    RenderTargets t;
    t.size = size;
    // Colour and depth must have the same number of samples, or the framebuffer is incomplete.
    t.samples = samplesFor(size);
    // Rounds up, so 1281 x 721 gives 641 x 361 and a side of 1 doesn't become 0.
    const QSize half((size.width() + 1) / 2, (size.height() + 1) / 2);
    gl.glGenRenderbuffers(1, &t.msaaColor);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, t.msaaColor);
    gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_RGBA16F, size.width(), size.height());
    gl.glGenRenderbuffers(1, &t.msaaDepth);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, t.msaaDepth);
    gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_DEPTH_COMPONENT24, size.width(), size.height());
    gl.glGenFramebuffers(1, &t.msaaFbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msaaColor);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msaaDepth);

    // Multisampled renderbuffers can't be read by a shader, so colour and depth are resolved into
    // these textures. Depth keeps the same format, which copying between framebuffers requires.
    t.resolveColor = makeTexture(size, GL_RGBA16F, false);
    gl.glGenTextures(1, &t.resolveDepth);
    gl.glBindTexture(GL_TEXTURE_2D, t.resolveDepth);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.width(), size.height(), 0, GL_DEPTH_COMPONENT,
                    GL_FLOAT, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.resolveFbo = makeFramebuffer(t.resolveColor, 0, t.resolveDepth);

    // Has mipmaps because the material shader reads blurrier levels for rougher floors.
    t.reflectionColor = makeTexture(half, GL_RGBA16F, true);
    gl.glGenRenderbuffers(1, &t.reflectionDepth);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, t.reflectionDepth);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, half.width(), half.height());
    t.reflectionFbo = makeFramebuffer(t.reflectionColor, t.reflectionDepth, 0);

    // Each stage has two textures of one size, as a blur pass can't read the texture it is
    // writing: one direction goes to temp, the other to texture.
    const auto stage = [&](QSize s) {
        Stage st;
        st.size = s;
        st.temp = makeTexture(s, GL_RGBA16F, false);
        st.tempFbo = makeFramebuffer(st.temp, 0, 0);
        st.texture = makeTexture(s, GL_RGBA16F, false);
        st.fbo = makeFramebuffer(st.texture, 0, 0);
        return st;
    };
    t.soft = stage(half);
    QSize level = half;
    for (Stage &g : t.glow) {
        // Each glow level halves the one before: from 1280 x 720 they are 320 x 180, 160 x 90 and
        // 80 x 45. Tiny images stop at 1.
        level = QSize(std::max(1, level.width() / 2), std::max(1, level.height() / 2));
        g = stage(level);
    }
    // Eight bits are enough here, since the composite shader has already applied gamma.
    t.output = makeTexture(size, GL_RGBA8, false);
    t.outputFbo = makeFramebuffer(t.output, 0, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // 16-bit float colour 8 bytes a pixel, depth 4, output and read-back 4 each.
    const auto pixels = [](QSize s) { return qint64(s.width()) * s.height(); };
    // An estimate, not a driver figure. The half-size part is reflection with a third more for
    // mipmaps (10 after integer division), its depth, and two soft textures. At 1280 x 720 with 8
    // samples the total, glow included, is 115,027,200 bytes.
    t.bytes = pixels(size) * (12 * t.samples + 12 + 8) + pixels(half) * (8 * 4 / 3 + 4 + 16);
    for (const Stage &g : t.glow)
        t.bytes += pixels(g.size) * 16;
    return *m_targets.insert(key, t);
}

} // namespace Studio3DGpu
