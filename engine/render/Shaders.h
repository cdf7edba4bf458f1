#pragma once
// GLSL ES 3.00 sources of the renderer's programs. Attribute locations follow AttributeSlot (GpuCache.h).
namespace engine::shaders {

// Lit or unlit meshes; SKINNED adds four bone influences per vertex from up to 64 affine bone matrices.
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
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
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
    vWorld = world.xyz;
    vNormal = uNormalMatrix * normal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uBaseColor;
uniform int uUnlit;
uniform int uDoubleSided;
uniform float uAlphaCutoff;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 color = uBaseColor * texture(uTexture, vUv) * vColor;
    if (color.a < uAlphaCutoff) discard;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        // Two-sided surfaces are lit on the side the camera sees.
        if (uDoubleSided == 1 && dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
        color.rgb *= uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
    }
    fragColor = color;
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
