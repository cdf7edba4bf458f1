#pragma once
// GLSL ES 3.00 sources of the renderer's programs. Attribute locations follow AttributeSlot (GpuCache.h).
namespace engine::shaders {

// Meshes. Variants by define: SKINNED adds four bone influences per vertex from up to 64 affine bone matrices;
// TEXTURED samples the base-colour texture; CUTOFF drops pixels below the alpha cutoff; UNLIT skips lighting.
// Lit meshes take the ambient colour plus a Lambert term from each of the first uLightCount directional lights
// (MAX_LIGHTS, defined by the renderer, sizes the arrays).
// Lighting is per vertex: on a software rasteriser the per-pixel work is what costs, and the smooth normals of
// our meshes light well enough at their vertices. Without CUTOFF the fragment stage never discards, which keeps
// early depth rejection on.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#ifdef SKINNED
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4x3 uBones[64];
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uBaseColor;
#ifndef UNLIT
uniform int uDoubleSided;
uniform vec3 uToLight[MAX_LIGHTS];
uniform vec3 uLightColor[MAX_LIGHTS];
uniform int uLightCount;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
#endif
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;
void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
#ifdef SKINNED
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    if (total > 0.0001) {
        mat4x3 skin = aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)]
                    + aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)];
        skin *= 1.0 / total;
        local = vec4(skin * local, 1.0);
        normal = mat3(skin) * normal;
    }
#endif
    vec4 world = uModel * local;
    vUv = aUv;
    vColor = uBaseColor * aColor;
#ifdef UNLIT
    vLight = vec3(1.0);
#else
    vec3 n = uNormalMatrix * normal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0);
    // Two-sided surfaces are lit on the side the camera sees.
    if (uDoubleSided == 1 && dot(n, uCameraPosition - world.xyz) < 0.0) n = -n;
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) light += uLightColor[i] * max(dot(n, uToLight[i]), 0.0);
    vLight = light;
#endif
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
#ifdef CUTOFF
uniform float uAlphaCutoff;
#endif
out vec4 fragColor;
void main() {
    vec4 color = vColor;
#ifdef TEXTURED
    color *= texture(uTexture, vUv);
#endif
#ifdef CUTOFF
    if (color.a < uAlphaCutoff) discard;
#endif
    fragColor = vec4(color.rgb * vLight, color.a);
}
)";

// Textured, tinted quads: canvas images and text, particles, blits.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace engine::shaders
