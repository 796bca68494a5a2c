/*
 * Draws one studio picture with OpenGL and reads it back as an image. render uploads the people
 * and screen pictures, fills two shadow maps, draws a mirrored half-size scene for a shiny floor,
 * then draws the real view into a multisampled target. The resolved colour and depth feed a blur
 * and a chain of glow stages, which a composite pass joins before the pixels are copied out.
 * drawStudio serves both the mirrored and the real pass. The methods share the GL state, the
 * current program and one streaming vertex buffer, so uniforms have to be set after use() and
 * changed state has to be put back.
 */
#include "studio/graphics/studio3d/gpuworker.h"

#include "common/picturemark.h"
#include "studio/graphics/studio3d/software.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Studio3DGpu {

namespace {

constexpr QSize kMinSize(16, 16);
constexpr QSize kMaxSize(7680, 4320);
constexpr float kSoftSpread = 1.6f;
constexpr float kGlowSpread = 1.4f;
constexpr float kContactStrength = 0.5f;
constexpr float kContactReach = 0.3f;
constexpr float kSpotHalfX = 0.55f;
constexpr float kSpotHalfZ = 0.32f;
constexpr float kDirectionalBack = 20.0f;

// The fallback is static so that the returned reference stays valid. An index of -1 or one past
// the end of the list gets it.
const Studio3D::Material &materialOr(const Studio3D::Model &model, int index)
{
    static const Studio3D::Material fallback = [] {
        Studio3D::Material m;
        m.metallic = 0.0f;
        m.roughness = 0.6f;
        return m;
    }();
    return index >= 0 && index < model.materials.size() ? model.materials.at(index) : fallback;
}

bool passesTimed()
{
    static const bool timed = qEnvironmentVariableIsSet("JORV_3D_PASSES");
    return timed;
}

double msSince(qint64 startNs, const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed() - startNs) / 1e6;
}

// Started on a thread's first use and never restarted; frames store their own start and subtract
// it.
QElapsedTimer &frameClock()
{
    thread_local QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

// The three normals of each triangle point from the feet point to the view's eye, so the card is
// lit as one flat surface. If the eye sits exactly on that point the normal is zero. The shadow
// pass calls this with the light's position as the eye.
std::vector<Studio3D::Triangle> personCard(const Studio3D::Person &p, const Studio3D::View &view, const Feet &feet)
{
    std::vector<Studio3D::Triangle> quad =
        Studio3D::personQuad(p.position, p.picture.size(), p.size, p.lift, view, feet.x, feet.y, p.turn);
    QVector3D towards = view.eye - p.position;
    towards = towards.lengthSquared() > 0.0f ? towards.normalized() : QVector3D();
    for (Studio3D::Triangle &t : quad)
        t.normal = {towards, towards, towards};
    return quad;
}

} // namespace

// Scans rows from the bottom up, no higher than the upper third, for the first one with more than
// two mostly opaque samples. That row gives the feet as fractions of the picture. Small pictures,
// pictures without alpha and rows that do not look like feet return the default Feet with nothing
// found.
Feet findFeet(const QImage &picture)
{
    Feet feet;
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 15 || h <= 15 || !picture.hasAlphaChannel())
        return feet;
    // Both accepted formats keep alpha in the same byte, so premultiplied and plain pixels can be
    // read alike without a conversion.
    const QImage image =
        picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Wide pictures are sampled about 240 times a row: 1920 pixels give a step of 8, and anything
    // narrower than 480 is read pixel by pixel.
    const int step = std::max(1, w / 240);
    for (int row = h - 1; row >= h / 3; row -= step) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        int count = 0;
        qint64 sum = 0;
        for (int x = 0; x < w; x += step)
            if (qAlpha(line[x]) > 140) {
                ++count;
                sum += x;
            }
        if (count <= 2)
            continue;
        // A figure that reaches the bottom edge is cut off by the frame, and a very wide row is
        // not a pair of feet. For 1920x1080 with step 8, rows from 1055 down and rows with more
        // than 144 samples are refused.
        if (row >= h - 3 * step - 1 || double(count) * step > 0.6 * w)
            return feet;
        feet.found = true;
        // x is the mean column of the opaque samples and y the lower edge of the row: row 975 of
        // 1080 gives about 0.904.
        feet.x = float(double(sum) / count / w);
        feet.y = float(double(row + 1) / h);
        return feet;
    }
    return feet;
}

// Compares the turning direction of the first triangle on screen with that of its uv. Opposite
// signs mean the picture would read backwards from this side, so u is flipped on the whole shape;
// the first triangle decides for all.
std::vector<Studio3D::Triangle> unmirrorScreen(std::vector<Studio3D::Triangle> triangles, const Studio3D::View &view)
{
    if (triangles.empty())
        return triangles;
    const Studio3D::Triangle &t = triangles.front();
    QVector2D p[3];
    for (int i = 0; i < 3; ++i) {
        const QVector4D c = view.viewProjection * QVector4D(t.position[size_t(i)], 1.0f);
        // A corner on or behind the eye plane has no usable projection, so the shape is left as it
        // is.
        if (c.w() <= 1e-6f)
            return triangles;
        p[i] = QVector2D(c.x() / c.w(), -c.y() / c.w());
    }
    const auto area = [](QVector2D a, QVector2D b, QVector2D c) {
        return (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
    };
    // Screen corners (0,0), (1,0), (1,1) have area 1, while uv (1,0), (0,0), (0,1) has -1. The
    // product is negative, so the u values 1, 0, 0 become 0, 1, 1. A zero area on either side
    // changes nothing.
    if (area(p[0], p[1], p[2]) * area(t.uv[0], t.uv[1], t.uv[2]) < 0.0f)
        for (Studio3D::Triangle &tri : triangles)
            for (QVector2D &uv : tri.uv)
                uv.setX(1.0f - uv.x());
    return triangles;
}

// Builds a level rectangle around the point from two triangles sharing a diagonal, with uv running
// 0 to 1 across it. Half sizes of 0.55 and 0.32 cover 1.1 by 0.64.
std::vector<Studio3D::Triangle> floorSpot(const QVector3D &position, float halfX, float halfZ, float height)
{
    const float x = position.x();
    const float z = position.z();
    Studio3D::Triangle a;
    a.position = {QVector3D(x - halfX, height, z - halfZ), QVector3D(x + halfX, height, z - halfZ),
                  QVector3D(x + halfX, height, z + halfZ)};
    a.uv = {QVector2D(0, 0), QVector2D(1, 0), QVector2D(1, 1)};
    Studio3D::Triangle b;
    b.position = {QVector3D(x - halfX, height, z - halfZ), QVector3D(x + halfX, height, z + halfZ),
                  QVector3D(x - halfX, height, z + halfZ)};
    b.uv = {QVector2D(0, 0), QVector2D(1, 1), QVector2D(0, 1)};
    for (Studio3D::Triangle *t : {&a, &b})
        t->normal = {QVector3D(0, 1, 0), QVector3D(0, 1, 0), QVector3D(0, 1, 0)};
    return {a, b};
}

void Worker::passDone(int index)
{
    if (!passesTimed())
        return;
    // GL commands are merely queued, so without this wait the clock would measure the queueing.
    // The stored times count from the frame's start, not from the previous pass. The wait slows
    // drawing, hence the switch.
    m_gl->glFinish();
    m_timing.passes[size_t(index)] = msSince(m_frameStartNs, frameClock());
}

// Covers the target with a single triangle. The caller sets the program, target, viewport and
// textures first.
void Worker::fullScreen()
{
    m_gl->glBindVertexArray(m_fullScreenVao);
    m_gl->glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Blurs across into the temporary texture, then down into the target. The source may be the
// target's own texture, since it has been read in full before the second half overwrites it.
void Worker::blurPass(GLuint source, const Stage &target, float spread)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    const QSize s = target.size;
    gl.glViewport(0, 0, s.width(), s.height());
    use(Program::Blur);
    setInt("uImage", 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.tempFbo);
    bindTexture(0, source);
    // The step is in texture coordinates: a spread of 1.6 on a 960 wide stage moves 1.6 texels, or
    // 1.6/960.
    setVec2("uStep", spread / float(s.width()), 0.0f);
    fullScreen();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    bindTexture(0, target.temp);
    setVec2("uStep", 0.0f, spread / float(s.height()));
    fullScreen();
}

// Draws with whatever program and textures are current. Each corner takes eight floats (position,
// normal, uv), so a quad of two triangles streams 48 floats.
void Worker::drawTriangles(const std::vector<Studio3D::Triangle> &triangles)
{
    if (triangles.empty())
        return;
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    m_stream.clear();
    for (const Studio3D::Triangle &t : triangles)
        for (size_t c = 0; c < 3; ++c) {
            const QVector3D &p = t.position[c];
            const QVector3D &n = t.normal[c];
            const QVector2D &uv = t.uv[c];
            m_stream.insert(m_stream.end(), {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), uv.x(), uv.y()});
        }
    gl.glBindVertexArray(m_streamVao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
    // Giving the buffer new storage on each call keeps earlier queued draws from seeing this data
    // or making the upload wait for them.
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_stream.size() * sizeof(float)), m_stream.data(), GL_STREAM_DRAW);
    gl.glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size() * 3));
}

// With withMaterials false just the geometry is sent, as the shadow pass needs; the uniforms below
// belong to the material program. Hidden parts are skipped in both cases, so they cast no shadow
// either.
void Worker::drawMeshes(GpuModel &model, const QList<MeshDraw> &draws, bool withMaterials)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    const Studio3D::PartLook defaultLook;
    for (const MeshDraw &d : draws) {
        const Studio3D::PartLook &look =
            d.part >= 0 && size_t(d.part) < m_partLooks.size() ? m_partLooks[size_t(d.part)] : defaultLook;
        if (!look.shown)
            continue;
        if (withMaterials) {
            const Studio3D::ColorMatrix m = Studio3D::lookColorMatrix(look);
            setVec3("uTintR", QVector3D(m[0], m[1], m[2]));
            setVec3("uTintG", QVector3D(m[3], m[4], m[5]));
            setVec3("uTintB", QVector3D(m[6], m[7], m[8]));
            const Studio3D::Material &mat = materialOr(*model.model, d.material);
            const GLuint base = modelTexture(model, mat.baseColorTexture, true);
            const GLuint mr = modelTexture(model, mat.metallicRoughnessTexture, false);
            const GLuint normal = modelTexture(model, mat.normalTexture, false);
            const GLuint emissive = modelTexture(model, mat.emissiveTexture, true);
            bindTexture(0, base);
            bindTexture(1, mr);
            bindTexture(2, normal);
            bindTexture(3, emissive);
            // Texture name 0 means the material has none, and the flag passes that on to the
            // shader.
            setInt("uHasBase", base != 0);
            setInt("uHasMR", mr != 0);
            setInt("uHasNormal", normal != 0);
            setInt("uHasEmissive", emissive != 0);
            setUniform4(m_current, "uBaseFactor", mat.baseColor[0], mat.baseColor[1], mat.baseColor[2],
                        mat.baseColor[3]);
            setVec3("uEmissiveFactor", QVector3D(mat.emissive[0], mat.emissive[1], mat.emissive[2]));
            setFloat("uMetal", mat.metallic);
            setFloat("uRough", mat.roughness);
            setFloat("uNormalScale", mat.normalScale);
            setInt("uBaked", mat.baked);
        }
        gl.glBindVertexArray(d.vao);
        gl.glDrawArrays(GL_TRIANGLES, 0, d.vertexCount);
    }
}

// The caller binds and clears the target and sets the viewport. Solid parts come first, then live
// screens, then the dark spots, and people last, because their soft edges blend with what is
// already behind them.
void Worker::drawStudio(GpuModel &g, const Studio3D::RenderRequest &request, const QList<Studio3D::Person> &people,
                        const QList<Feet> &feet, const QMatrix4x4 &viewProj, const FrameLights &lights,
                        const QList<std::vector<Studio3D::Triangle>> &quads,
                        const QHash<QString, std::vector<Studio3D::Triangle>> &screenShapes, bool reflected, QSize size,
                        GLuint reflection)
{
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    const Studio3D::Model &model = *g.model;
    const QVector3D eye = request.view.eye;
    QVector3D passEye = eye;
    float clip[4] = {0, 0, 0, 1};
    if (reflected) {
        // The plane keeps what lies more than 2 mm above the floor. With the floor at 0, a point
        // at height 0.5 gives 0.498 and stays, while one at 0 gives -0.002 and is cut. Otherwise
        // things below the floor would show up in the reflection.
        gl.glEnable(GL_CLIP_DISTANCE0);
        clip[1] = 1.0f;
        clip[3] = -(model.floorY + 0.002f);
        // The eye is mirrored in the floor like the scene: floor 0.5 and eye height 1.6 give -0.6.
        passEye = QVector3D(eye.x(), 2.0f * model.floorY - eye.y(), eye.z());
    } else {
        gl.glDisable(GL_CLIP_DISTANCE0);
    }

    use(Program::Material);
    setMatrix("uViewProj", viewProj);
    setUniform4(m_current, "uClip", clip[0], clip[1], clip[2], clip[3]);
    setVec3("uEye", passEye);
    const char *samplers[] = {"uBase", "uMR", "uNormalMap", "uEmissive", "uShadowAll", "uShadowPeople", "uReflection"};
    // Each sampler's number in this list is its texture unit. Units 0 to 3 change with the mesh; 4
    // to 6 are bound once and hold for the pass.
    for (int i = 0; i < 7; ++i)
        setInt(samplers[i], i);
    bindTexture(4, m_shadowTexture[0]);
    bindTexture(5, m_shadowTexture[1]);
    bindTexture(6, reflection);
    const int count = int(lights.lights.size());
    setInt("uLights", count);
    for (int i = 0; i < count; ++i) {
        const Studio3D::Light &l = lights.lights[size_t(i)];
        const QByteArray n = QByteArray::number(i);
        gl.glUniform4f(at(QByteArray("uLightPos[" + n + "]").constData()), l.position.x(), l.position.y(),
                       l.position.z(), float(int(l.type)));
        gl.glUniform4f(at(QByteArray("uLightDir[" + n + "]").constData()), l.direction.x(), l.direction.y(),
                       l.direction.z(), l.range);
        gl.glUniform4f(at(QByteArray("uLightColor[" + n + "]").constData()), l.color.x(), l.color.y(), l.color.z(),
                       0.0f);
        gl.glUniform2f(at(QByteArray("uLightCone[" + n + "]").constData()), l.cosInner, l.cosOuter);
    }
    setInt("uShadowLight", lights.shadowLight);
    setMatrix("uShadowMat", lights.shadowMatrix);
    setFloat("uShadows", request.shadows ? 1.0f : 0.0f);
    // Baked models get about a sixth of the sky light and a fifth of the ground light that others
    // get.
    setVec3("uSky", g.baked ? QVector3D(0.01f, 0.01f, 0.012f) : QVector3D(0.06f, 0.065f, 0.075f));
    setVec3("uGround", g.baked ? QVector3D(0.004f, 0.004f, 0.005f) : QVector3D(0.02f, 0.02f, 0.022f));
    setFloat("uShine", float(request.shine));
    setVec2("uViewport", float(size.width()), float(size.height()));
    setInt("uReflected", reflected);
    setInt("uScreen", 0);
    setInt("uFloor", 0);

    drawMeshes(g, g.loose, true);
    if (request.showDesk)
        drawMeshes(g, g.desk, true);
    if (!g.floor.isEmpty()) {
        // The floor mirrors only in the real pass; in the reflected one its own target is still
        // being drawn. The flag is cleared again so that the screens that follow do not count as
        // floor.
        setInt("uFloor", model.hasFloor && !reflected);
        drawMeshes(g, g.floor, true);
        setInt("uFloor", 0);
    }
    for (auto it = g.screens.cbegin(); it != g.screens.cend(); ++it) {
        // A screen with a live picture is drawn from its shape below; drawing its mesh too would
        // put two surfaces in the same place.
        if (screenShapes.contains(it.key()))
            continue;
        if (!request.showDesk && model.deskScreens.contains(it.key()))
            continue;
        const auto look = request.partLooks.constFind(it.key());
        if (look != request.partLooks.constEnd() && !look->shown)
            continue;
        drawMeshes(g, it.value(), true);
    }

    setInt("uScreen", 1);
    for (auto it = screenShapes.cbegin(); it != screenShapes.cend(); ++it) {
        // Live pictures go to unit 3, the one uEmissive reads.
        bindTexture(3, m_frameScreenTextures.value(it.key()));
        drawTriangles(it.value());
    }
    setInt("uScreen", 0);

    if (model.hasFloor && !people.isEmpty()) {
        use(Program::DarkSpot);
        setMatrix("uViewProj", viewProj);
        setUniform4(m_current, "uClip", clip[0], clip[1], clip[2], clip[3]);
        setFloat("uStrength", kContactStrength);
        gl.glEnable(GL_BLEND);
        // This blend multiplies what is there by the shader's colour, so the spot can darken the
        // floor but add no light of its own. Depth writes are off so that overlapping spots do not
        // hide one another.
        gl.glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        gl.glDepthMask(GL_FALSE);
        for (qsizetype i = 0; i < people.size(); ++i) {
            const Studio3D::Person &p = people.at(i);
            // Only people whose feet were found and stand near the floor get a spot: a height of
            // 0.2 plus a lift of 0.2 is 0.4 above a floor at 0, beyond the 0.3 reach. The extra 3
            // mm keep the spot from flickering against the floor.
            if (feet.at(i).found && std::abs(p.position.y() + float(p.lift) - model.floorY) <= kContactReach)
                drawTriangles(floorSpot(p.position, kSpotHalfX, kSpotHalfZ, model.floorY + 0.003f));
        }
        gl.glDepthMask(GL_TRUE);
        gl.glDisable(GL_BLEND);
    }

    if (!quads.isEmpty()) {
        use(Program::Picture);
        setMatrix("uViewProj", viewProj);
        setUniform4(m_current, "uClip", clip[0], clip[1], clip[2], clip[3]);
        setInt("uPicture", 0);
        // The inverse of the exposure that the composite pass gets: exposure 2 gives 0.5. Values
        // below 0.25 are held there, so the gain stays at 4 or less.
        setFloat("uGain", float(1.0 / std::max(request.exposure, 0.25)));
        const auto sweep = [&] {
            for (qsizetype i = 0; i < quads.size(); ++i) {
                bindTexture(0, size_t(i) < m_peopleTextures.size() ? m_peopleTextures[size_t(i)] : 0);
                drawTriangles(quads.at(i));
            }
        };
        // People are drawn twice. The first sweep writes depth alone, with the high cut, so solid
        // bodies hide each other whatever their order in the list.
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        setFloat("uCut", 0.5f);
        sweep();
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The second sweep meets the depth its own cards just wrote; with GL_LESS those equal
        // pixels would fail and the bodies would disappear.
        gl.glDepthFunc(GL_LEQUAL);
        gl.glDepthMask(GL_FALSE);
        setFloat("uCut", 0.01f);
        sweep();
        // The state goes back to what solid meshes expect, since the real pass may follow the
        // mirrored one directly.
        gl.glDepthMask(GL_TRUE);
        gl.glDepthFunc(GL_LESS);
        gl.glDisable(GL_BLEND);
    }
    gl.glDisable(GL_CLIP_DISTANCE0);
}

// Must run on the thread that owns the context. A null picture means failure, and m_error is what
// makes renderOnGpu give up the card for good.
QImage Worker::render(const Studio3D::RenderRequest &request)
{
    if (!prepare())
        return {};
    if (!m_context->makeCurrent(m_surface))
        return {};
    QOpenGLFunctions_3_3_Core &gl = *m_gl;
    ++m_frame;
    const QElapsedTimer &clock = frameClock();
    m_frameStartNs = clock.nsecsElapsed();
    m_timing = Timing();

    // Drawing happens at the clamped size and the result is scaled back at the end: 8000x4000 is
    // drawn at 7680x4000.
    const QSize size = request.size.expandedTo(kMinSize).boundedTo(kMaxSize);
    const int w = size.width();
    const int h = size.height();
    // Rounded up so that odd sizes lose no edge: 1081 rows give 541.
    const QSize half((w + 1) / 2, (h + 1) / 2);
    GpuModel &g = gpuModel(request.model);
    const Studio3D::Model &model = *g.model;

    // Looks are put in part order once per frame, so drawMeshes can find them by index instead of
    // by name. Names the request does not mention get the default look.
    m_partLooks.assign(size_t(model.partNames.size()), Studio3D::PartLook());
    for (qsizetype i = 0; i < model.partNames.size(); ++i)
        m_partLooks[size_t(i)] = request.partLooks.value(model.partNames.at(i));
    RenderTargets &t = targets(size);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDisable(GL_CULL_FACE);

    // People in request order; those without a picture leave no slot.
    if (m_peopleTextures.size() < size_t(request.people.size()))
        m_peopleTextures.resize(size_t(request.people.size()), 0);
    QList<Studio3D::Person> people;
    QList<Feet> feet;
    QList<std::vector<Studio3D::Triangle>> quads;
    for (const Studio3D::Person &p : request.people) {
        if (p.picture.isNull())
            continue;
        // The slot is counted over the people kept, so texture, feet and quad share one index even
        // when someone without a picture was skipped.
        const size_t slot = size_t(people.size());
        uploadPicture(m_peopleTextures[slot], p.picture);
        const Feet f = findFeet(p.picture);
        people.append(p);
        feet.append(f);
        quads.append(personCard(p, request.view, f));
    }

    // Live pictures: one upload per distinct picture, shared by the screens showing it.
    m_frameScreenTextures.clear();
    QHash<QString, std::vector<Studio3D::Triangle>> screenShapes;
    QHash<PictureMark, GLuint> uploaded;
    for (auto it = request.screenPictures.cbegin(); it != request.screenPictures.cend(); ++it) {
        const QString &name = it.key();
        const QImage &picture = it.value();
        // The model's own screen wins over a panel shape of the same name.
        const auto own = model.screens.constFind(name);
        const std::vector<Studio3D::Triangle> shape =
            own != model.screens.constEnd() ? *own : request.panelShapes.value(name);
        if (shape.empty() || picture.isNull())
            continue;
        if (!request.showDesk && model.deskScreens.contains(name))
            continue;
        const auto look = request.partLooks.constFind(name);
        if (look != request.partLooks.constEnd() && !look->shown)
            continue;
        const PictureMark key = PictureMark::of(picture);
        if (!uploaded.contains(key)) {
            // The texture is filed under the first screen that shows this picture; later screens
            // take its name from uploaded.
            GLuint &texture = m_screenTextures[name];
            uploadPicture(texture, picture);
            uploaded.insert(key, texture);
        }
        m_frameScreenTextures.insert(name, uploaded.value(key));
        screenShapes.insert(name, unmirrorScreen(shape, request.view));
    }
    m_timing.up = msSince(m_frameStartNs, clock);
    passDone(0);

    const FrameLights lights = frameLights(model, request.view, people, g.baked);

    // Map 0 holds the set and the people, map 1 the people alone. When this is skipped, the old
    // maps stay bound but uShadows or uShadowLight tells the material program.
    if (lights.shadowLight >= 0 && request.shadows) {
        const Studio3D::Light &l = lights.lights[size_t(lights.shadowLight)];
        gl.glViewport(0, 0, m_shadowMapSize, m_shadowMapSize);
        use(Program::Depth);
        setMatrix("uViewProj", lights.shadowMatrix);
        setUniform4(m_current, "uClip", 0, 0, 0, 1);
        setInt("uPicture", 0);
        gl.glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the light; without it lit surfaces would
        // shade themselves in stripes.
        gl.glPolygonOffset(1.5f, 2.0f);
        Studio3D::View lightView = request.view;
        for (int map = 0; map < 2; ++map) {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo[size_t(map)]);
            gl.glClear(GL_DEPTH_BUFFER_BIT);
            if (map == 0) {
                setInt("uUsePicture", 0);
                drawMeshes(g, g.nonDesk, false);
                if (request.showDesk)
                    drawMeshes(g, g.desk, false);
                for (auto it = g.screens.cbegin(); it != g.screens.cend(); ++it) {
                    if (!request.showDesk && model.deskScreens.contains(it.key()))
                        continue;
                    const auto look = request.partLooks.constFind(it.key());
                    if (look != request.partLooks.constEnd() && !look->shown)
                        continue;
                    drawMeshes(g, it.value(), false);
                }
            }
            setInt("uUsePicture", 1);
            for (qsizetype i = 0; i < people.size(); ++i) {
                const Studio3D::Person &p = people.at(i);
                // Cards are turned to the light, or someone seen edge-on by it would cast a thin
                // line. A directional light has no position, so a point upstream stands in:
                // direction (0,0,-1) and a person at (1,0,2) give an eye at (1,0,22).
                lightView.eye = l.type == Studio3D::LightType::Directional ? p.position - kDirectionalBack * l.direction
                                                                           : l.position;
                bindTexture(0, m_peopleTextures[size_t(i)]);
                drawTriangles(personCard(p, lightView, feet.at(i)));
            }
        }
        gl.glDisable(GL_POLYGON_OFFSET_FILL);
    }
    passDone(1);

    bool reflectedPass = false;
    // Exactly 0 turns the reflection off; the negative default still draws it.
    if (model.hasFloor && request.shine != 0.0) {
        QMatrix4x4 mirror;
        // Qt applies the last step first: lower by the floor height, flip, raise again. With the
        // floor at 0.5, height 2 goes to 1.5, -1.5 and then -1.
        mirror.translate(0, model.floorY, 0);
        mirror.scale(1, -1, 1);
        mirror.translate(0, -model.floorY, 0);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, t.reflectionFbo);
        gl.glViewport(0, 0, half.width(), half.height());
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A plain texture stands in for the reflection here, because a target may not be sampled
        // while it is being drawn.
        drawStudio(g, request, people, feet, request.view.viewProjection * mirror, lights, quads, screenShapes, true,
                   half, m_white);
        gl.glBindTexture(GL_TEXTURE_2D, t.reflectionColor);
        // The pass filled the base level alone, so the smaller levels are rebuilt from it each
        // frame.
        gl.glGenerateMipmap(GL_TEXTURE_2D);
        reflectedPass = true;
    }
    passDone(2);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo);
    gl.glViewport(0, 0, w, h);
    gl.glClearColor(0.004f, 0.005f, 0.008f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawStudio(g, request, people, feet, request.view.viewProjection, lights, quads, screenShapes, false, size,
               reflectedPass ? t.reflectionColor : 0);

    // A multisampled target has to be resolved before the later passes can sample it as an
    // ordinary texture. Depth may be copied with GL_NEAREST only.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msaaFbo);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolveFbo);
    gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // The full-screen passes must not be held back by depth; the next frame turns the test on
    // again.
    gl.glDisable(GL_DEPTH_TEST);
    passDone(3);

    blurPass(t.resolveColor, t.soft, kSoftSpread);
    GLuint previous = t.resolveColor;
    // Each stage takes the previous one as its source. The first keeps the bright pixels; later
    // ones run the blur with a zero step, which merely resamples the image to the new size, and
    // then blur it in place.
    for (size_t level = 0; level < t.glow.size(); ++level) {
        const Stage &stage = t.glow[level];
        gl.glViewport(0, 0, stage.size.width(), stage.size.height());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, stage.fbo);
        if (level == 0) {
            use(Program::Bright);
            setInt("uImage", 0);
            setFloat("uExposure", float(request.exposure));
        } else {
            use(Program::Blur);
            setInt("uImage", 0);
            setVec2("uStep", 0.0f, 0.0f);
        }
        bindTexture(0, previous);
        fullScreen();
        blurPass(stage.texture, stage, kGlowSpread);
        previous = stage.texture;
    }

    gl.glBindFramebuffer(GL_FRAMEBUFFER, t.outputFbo);
    gl.glViewport(0, 0, w, h);
    use(Program::Composite);
    // The order here matches textures below, and the three glow inputs need at least three stages
    // in t.glow.
    const char *inputs[] = {"uImage", "uSoft", "uDepth", "uGlow1", "uGlow2", "uGlow3"};
    const GLuint textures[] = {t.resolveColor,    t.soft.texture,    t.resolveDepth,
                               t.glow[0].texture, t.glow[1].texture, t.glow[2].texture};
    for (int i = 0; i < 6; ++i) {
        setInt(inputs[i], i);
        bindTexture(i, textures[i]);
    }
    setFloat("uExposure", float(request.exposure));
    setFloat("uGlow", float(request.glow * 0.9));
    setFloat("uBlur", float(request.blur));
    setFloat("uFocus", std::max(request.view.focus, 0.3f));
    setFloat("uNear", 0.05f);
    setFloat("uFar", 1000.0f);
    setFloat("uSeed", float(m_frame % 97));
    fullScreen();
    passDone(4);
    m_timing.sub = msSince(m_frameStartNs, clock);

    QImage picture(w, h, QImage::Format_RGB32);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, t.outputFbo);
    gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The row length is given in pixels, four bytes each, so that GL's rows land exactly on the
    // image's rows.
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, GLint(picture.bytesPerLine() / 4));
    const GLsizeiptr bytes = GLsizeiptr(picture.sizeInBytes());
    // Created once and kept with these targets, so its size holds as long as the targets keep
    // theirs.
    if (!t.readBuffer) {
        gl.glGenBuffers(1, &t.readBuffer);
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, t.readBuffer);
        gl.glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, t.readBuffer);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer. Mapping it then
    // waits until the pixels have arrived. GL reads from y 0 and nothing is flipped here, so the
    // composite has to leave the top row there.
    gl.glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    const void *mapped = gl.glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (mapped) {
        std::memcpy(picture.bits(), mapped, size_t(bytes));
        gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        // If mapping fails the pixels are read straight into the image. The buffer has to be
        // unbound first, or the address would be taken as an offset into it.
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        gl.glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, picture.bits());
    }
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    m_timing.read = msSince(m_frameStartNs, clock);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glBindVertexArray(0);

    const bool outOfMemory = gl.glGetError() == GL_OUT_OF_MEMORY;
    // The finished picture is dropped even though it was read, and the error text moves later
    // requests to software. A limit of 0 means none is set.
    if (outOfMemory || (m_memoryLimit > 0 && targetBytes() > m_memoryLimit)) {
        m_error = QStringLiteral("The graphics card has no memory left for the 3D studio.");
        return {};
    }
    if (request.size == size)
        return picture;
    // The aspect ratio is ignored on purpose: clamping may have squeezed one side, and stretching
    // back to the requested size undoes that.
    return picture.scaled(request.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Studio3DGpu
