/*
 * Holds the GLSL sources as text and hands them out by name. The mesh vertex stage feeds the
 * fragment stages that draw scene geometry, while the full-screen stage feeds the image passes.
 * Scene stages write linear light; exposure, glow and gamma come later, in the composite stage.
 * Uniform names are a contract with the C++ side: a misspelt one raises no error, it just leaves
 * the uniform unset.
 */
#include "studio/graphics/studio3d/gpuworker.h"

#include <cstring>

namespace Studio3DGpu {

namespace {

// Positions are used as world coordinates, since no model matrix is applied. The clip distance
// keeps the side of the plane uClip where the dot product is positive, and works only while
// GL_CLIP_DISTANCE0 is enabled: (0, 1, 0, -h) keeps what is above height h.
const char *const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform vec4 uClip;
out vec3 vPos;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vPos = aPos;
    vNormal = aNormal;
    vUv = aUv;
    gl_ClipDistance[0] = dot(vec4(aPos, 1.0), uClip);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Needs no vertex buffer. Vertex numbers 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3),
// one triangle that covers the whole view, with vUv running from 0 to 1 across the visible part.
const char *const kFullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}
)";

// A live screen returns early, unlit. Otherwise alpha below 0.35 is cut, then each light adds
// diffuse and specular; the w of uLightPos picks the kind: 2 directional, 1 spot, else point.
// shadowFactor() averages 25 depth comparisons, so 10 blocked samples give 0.6, and points outside
// the map count as lit. Baked surfaces take black albedo, as their light is already in the
// emissive texture, and only the people's shadow dims that, by at most 70 percent. The floor
// blends in the reflection, read from blurrier mip levels as roughness grows, but not while the
// reflection itself is drawn.
const char *const kMaterialFragment = R"(#version 330 core
in vec3 vPos;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uBase;
uniform sampler2D uMR;
uniform sampler2D uNormalMap;
uniform sampler2D uEmissive;
uniform sampler2D uShadowAll;
uniform sampler2D uShadowPeople;
uniform sampler2D uReflection;
uniform vec3 uEye;
uniform int uLights;
uniform vec4 uLightPos[16];
uniform vec4 uLightDir[16];
uniform vec4 uLightColor[16];
uniform vec2 uLightCone[16];
uniform int uShadowLight;
uniform mat4 uShadowMat;
uniform float uShadows;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShine;
uniform vec2 uViewport;
uniform int uReflected;
uniform int uScreen;
uniform int uFloor;
uniform vec3 uTintR;
uniform vec3 uTintG;
uniform vec3 uTintB;
uniform int uHasBase;
uniform int uHasMR;
uniform int uHasNormal;
uniform int uHasEmissive;
uniform vec4 uBaseFactor;
uniform vec3 uEmissiveFactor;
uniform float uMetal;
uniform float uRough;
uniform float uNormalScale;
uniform int uBaked;
const float PI = 3.14159265;

float shadowFactor(sampler2D map, vec3 p, vec3 n) {
    vec4 c = uShadowMat * vec4(p + 0.015 * n, 1.0);
    if (c.w <= 0.0)
        return 1.0;
    vec3 s = c.xyz / c.w * 0.5 + 0.5;
    if (s.z >= 1.0 || s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0)
        return 1.0;
    vec2 texel = 1.6 / vec2(textureSize(map, 0));
    float lit = 0.0;
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            if (!(s.z - 0.0006 > texture(map, s.xy + vec2(x, y) * texel).r))
                lit += 1.0;
    return lit / 25.0;
}

void main() {
    if (uScreen == 1) {
        vec3 live = pow(max(texture(uEmissive, vUv).rgb, 0.0), vec3(2.2)) * 1.15;
        fragColor = vec4(live, 1.0);
        return;
    }
    vec4 base = uBaseFactor;
    if (uHasBase == 1)
        base *= texture(uBase, vUv);
    if (base.a < 0.35)
        discard;
    float metal = uMetal;
    float rough = uRough;
    if (uHasMR == 1) {
        vec4 mr = texture(uMR, vUv);
        rough *= mr.g;
        metal *= mr.b;
    }
    rough = clamp(rough, 0.04, 1.0);
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vPos);
    if (!gl_FrontFacing)
        n = -n;
    if (uHasNormal == 1) {
        vec3 dp1 = dFdx(vPos);
        vec3 dp2 = dFdy(vPos);
        vec2 du1 = dFdx(vUv);
        vec2 du2 = dFdy(vUv);
        vec3 a1 = cross(dp2, n);
        vec3 a2 = cross(n, dp1);
        vec3 t = a1 * du1.x + a2 * du2.x;
        vec3 b = a1 * du1.y + a2 * du2.y;
        float inv = 1.0 / sqrt(max(dot(t, t), dot(b, b)) + 1e-12);
        t *= inv;
        b *= inv;
        vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
        m.xy *= uNormalScale;
        n = normalize(t * m.x + b * m.y + n * m.z);
    }
    float nv = max(dot(n, v), 1e-4);
    vec3 albedo = uBaked == 1 ? vec3(0.0) : base.rgb;
    vec3 f0 = mix(vec3(0.04), albedo, metal);
    float a = rough * rough;
    vec3 emissive = uEmissiveFactor;
    if (uHasEmissive == 1)
        emissive *= texture(uEmissive, vUv).rgb;
    vec3 colour = vec3(0.0);
    for (int i = 0; i < uLights; ++i) {
        int type = int(uLightPos[i].w);
        vec3 l;
        vec3 e = uLightColor[i].rgb;
        if (type == 2) {
            l = -uLightDir[i].xyz;
        } else {
            vec3 d = uLightPos[i].xyz - vPos;
            float dist2 = max(dot(d, d), 1e-4);
            l = d / sqrt(dist2);
            e = e / (4.0 * PI * dist2);
            float range = uLightDir[i].w;
            if (range > 0.0)
                e *= clamp(1.0 - pow(sqrt(dist2) / range, 4.0), 0.0, 1.0);
            if (type == 1)
                e *= smoothstep(uLightCone[i].y, uLightCone[i].x, dot(-l, uLightDir[i].xyz));
        }
        float nl = dot(n, l);
        if (nl <= 0.0)
            continue;
        if (i == uShadowLight && uShadows > 0.5)
            e *= shadowFactor(uShadowAll, vPos, n);
        vec3 h = normalize(l + v);
        float nh = max(dot(n, h), 0.0);
        vec3 F = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
        float q = nh * nh * (a * a - 1.0) + 1.0;
        float D = a * a / (PI * q * q + 1e-7);
        float k = (a + 1.0) * (a + 1.0) / 8.0;
        float G = (nv / (nv * (1.0 - k) + k)) * (nl / (nl * (1.0 - k) + k));
        vec3 specular = D * G * F / (4.0 * nv * nl + 1e-4);
        vec3 diffuse = (1.0 - F) * (1.0 - metal) * albedo / PI;
        colour += (diffuse + specular) * e * nl;
    }
    vec3 sky = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 fr = f0 + (max(vec3(1.0 - rough), f0) - f0) * pow(1.0 - nv, 5.0);
    vec3 r = reflect(-v, n);
    vec3 around = mix(uGround, uSky, clamp(r.y * 0.5 + 0.5, 0.0, 1.0));
    colour += sky * albedo * (1.0 - metal) + around * fr * (1.0 - 0.7 * rough);
    if (uBaked == 1) {
        float shade = (uShadows > 0.5 && uShadowLight >= 0) ? shadowFactor(uShadowPeople, vPos, n) : 1.0;
        emissive *= mix(1.0, shade, 0.7);
    }
    colour += emissive;
    if (uFloor == 1 && uReflected == 0) {
        vec2 sp = gl_FragCoord.xy / uViewport;
        vec3 mirrored = textureLod(uReflection, sp + n.xz * 0.02, rough * 7.0).rgb;
        float strength = uShine >= 0.0 ? uShine : max((1.0 - rough) * (1.0 - rough), 0.22);
        float fres = mix(0.35, 1.0, pow(1.0 - nv, 4.0));
        colour = colour * (1.0 - 0.35 * strength) + mirrored * strength * fres;
    }
    colour = vec3(dot(uTintR, colour), dot(uTintG, colour), dot(uTintB, colour));
    fragColor = vec4(max(colour, 0.0), 1.0);
}
)";

// Takes premultiplied colour. Gamma must be undone on the straight colour, so alpha is divided out
// first and multiplied back after: 0.25 at alpha 0.5 becomes 0.5, then about 0.218, then 0.109 at
// gain 1. The result is premultiplied again and needs a matching blend mode.
const char *const kPictureFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uPicture;
uniform float uCut;
uniform float uGain;
void main() {
    vec4 c = texture(uPicture, vUv);
    if (c.a < uCut)
        discard;
    vec3 straight = c.rgb / max(c.a, 1e-4);
    vec3 lin = pow(max(straight, 0.0), vec3(2.2)) * uGain;
    fragColor = vec4(lin * c.a, c.a);
}
)";

// Writes a factor to multiply the background by, not a colour. It is 1 - uStrength in the middle
// and exactly 1 from the inscribed circle outwards, so the quad's edges don't show.
const char *const kDarkSpotFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform float uStrength;
void main() {
    vec2 d = (vUv - 0.5) * 2.0;
    float r = dot(d, d);
    float dark = uStrength * exp(-3.0 * r) * (1.0 - smoothstep(0.7, 1.0, r));
    fragColor = vec4(vec3(1.0 - dark), 1.0);
}
)";

// Writes no colour, only the depth that the pipeline stores by itself. Discarding thin alpha makes
// a picture's shadow follow its outline, not its rectangle.
const char *const kDepthFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPicture;
uniform int uUsePicture;
void main() {
    if (uUsePicture == 1 && texture(uPicture, vUv).a < 0.5)
        discard;
}
)";

const char *const kBrightFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uImage;
uniform float uExposure;
void main() {
    vec3 c = texture(uImage, vUv).rgb * uExposure;
    float b = max(c.r, max(c.g, c.b));
    float k = clamp((b - 0.9) / 1.2, 0.0, 1.0);
    fragColor = vec4(c * k * k, 1.0);
}
)";

// Blurs along uStep only, so a round blur takes two passes, one per axis. The weights, with the
// outer four counted twice, add up to 1 and keep the brightness.
const char *const kBlurFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uImage;
uniform vec2 uStep;
void main() {
    const float w[5] = float[5](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec3 sum = texture(uImage, vUv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(uImage, vUv + uStep * float(i)).rgb * w[i];
        sum += texture(uImage, vUv - uStep * float(i)).rgb * w[i];
    }
    fragColor = vec4(sum, 1.0);
}
)";

// The flip of v puts the top of the scene in the lowest row, the order in which images store their
// rows. Depth is turned back into distance to find the blur: with uFocus 2 and uBlur 1, a point at
// distance 4 mixes in 0.8 of the soft image. uFocus must be above zero. Glow is added after
// exposure because the bright pass has already applied it. shoulder() bends values above 0.8 so
// they approach 1 without reaching it; 1.0 becomes about 0.93. The noise, under one 8-bit step,
// hides banding.
const char *const kCompositeFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uImage;
uniform sampler2D uSoft;
uniform sampler2D uDepth;
uniform sampler2D uGlow1;
uniform sampler2D uGlow2;
uniform sampler2D uGlow3;
uniform float uExposure;
uniform float uGlow;
uniform float uBlur;
uniform float uFocus;
uniform float uNear;
uniform float uFar;
uniform float uSeed;
float shoulder(float c) {
    return c < 0.8 ? c : 0.8 + 0.2 * (1.0 - exp(-(c - 0.8) / 0.2));
}
void main() {
    vec2 uv = vec2(vUv.x, 1.0 - vUv.y);
    vec3 c = texture(uImage, uv).rgb;
    float d = texture(uDepth, uv).r;
    float zn = 2.0 * d - 1.0;
    float z = 2.0 * uNear * uFar / (uFar + uNear - zn * (uFar - uNear));
    float coc = clamp(abs(1.0 / max(z, 0.05) - 1.0 / uFocus) * uFocus * uBlur * 1.6, 0.0, 1.0);
    c = mix(c, texture(uSoft, uv).rgb, coc);
    c *= uExposure;
    c += (texture(uGlow1, uv).rgb * 0.5 + texture(uGlow2, uv).rgb * 0.8 + texture(uGlow3, uv).rgb * 1.2) * uGlow;
    c = vec3(shoulder(c.r), shoulder(c.g), shoulder(c.b));
    vec2 dv = uv - 0.5;
    c *= 1.0 - 0.28 * dot(dv, dv);
    c = pow(max(c, 0.0), vec3(1.0 / 2.2));
    float noise = fract(sin(dot(gl_FragCoord.xy + uSeed, vec2(12.9898, 78.233))) * 43758.5453);
    c += (noise - 0.5) / 255.0;
    fragColor = vec4(c, 1.0);
}
)";

} // namespace

// Returns static text that the caller must not free, or null for an unknown name. The match is
// exact, including case.
const char *shaderSource(const char *name)
{
    // These names are also used by kProgramSources in gpuworker.cpp and as keys for shader
    // overrides, so rename them in all places.
    static const struct
    {
        const char *name;
        const char *text;
    } kTable[] = {
        {"mesh", kMeshVertex},         {"fullscreen", kFullScreenVertex}, {"material", kMaterialFragment},
        {"picture", kPictureFragment}, {"darkspot", kDarkSpotFragment},   {"depth", kDepthFragment},
        {"bright", kBrightFragment},   {"blur", kBlurFragment},           {"composite", kCompositeFragment},
    };
    for (const auto &entry : kTable)
        if (std::strcmp(entry.name, name) == 0)
            return entry.text;
    return nullptr;
}

} // namespace Studio3DGpu
