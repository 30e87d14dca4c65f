/*
 * Holds the GLSL bodies for lit meshes, their shadow depth and the UI, and builds programs from
 * them. Link compiles the vertex body, then the fragment body, through Compile, which puts the
 * platform's header in front; the first failure ends the build with 0 and the driver's log in the
 * caller's string. Attribute locations are fixed in the text, so the vertex setup has to use the
 * same numbers.
 */
#include "render/Shaders.h"

namespace render::shaders {
namespace {
#ifdef DIGDEEP_GLES
// GLSL ES gives fragment shaders no default precision for float or sampler2DShadow, so
// kMeshFragment would not compile there without these lines.
constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
#else
constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

// GL joins the two strings in order, header first, because the version has to lead the source. On
// success `error` keeps whatever it held, so callers test the result against 0, not the string.
GLuint Compile(GLenum type, const char* body, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* sources[] = {kShaderHeader, body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here, and GL frees it when the program goes. That covers a
    // failed link too, where just the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader program: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The model attributes are the matrix's columns. With x scaled by 2, the column (2, 0, 0) over its
// squared length 4 gives (0.5, 0, 0), so no axis may have zero length. Light space is not divided
// by w, which holds only for an orthographic light matrix such as FitShadow's.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aOcclusion;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;

out vec3 vNormal;
out vec4 vColor;
out float vOcclusion;
out vec3 vLightSpace;
out vec3 vLocal;
out vec3 vScale;
out float vDistance;

uniform vec3 uEye;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Rotation and per-axis scale: dividing each axis by its squared length is the inverse transpose.
    vec3 c0 = aModel0.xyz / dot(aModel0.xyz, aModel0.xyz);
    vec3 c1 = aModel1.xyz / dot(aModel1.xyz, aModel1.xyz);
    vec3 c2 = aModel2.xyz / dot(aModel2.xyz, aModel2.xyz);
    vNormal = c0 * aNormal.x + c1 * aNormal.y + c2 * aNormal.z;
    vColor = aColor;
    vOcclusion = aOcclusion;
    vLightSpace = (uLightViewProjection * world).xyz * 0.5 + 0.5;
    vLocal = aPosition;
    vScale = vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz));
    vDistance = distance(world.xyz, uEye);
    gl_Position = uViewProjection * world;
}
)";

// uToLight has to be of unit length, as its dot product serves as a cosine. EdgeShade drops the
// least and the greatest distance from the sum to get the middle one: (0, 0.1, 0.5) leaves 0.1,
// which with an edge width of 0.2 shades to 0.81. It takes boxes to span -0.5 to 0.5 on each axis.
// Points beyond the shadow map count as lit.
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in float vOcclusion;
in vec3 vLightSpace;
in vec3 vLocal;
in vec3 vScale;
in float vDistance;

uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform float uEdgeWidth;  // boxes: world units of darkening along each edge; 0 for other meshes
uniform vec2 uFog;         // start and end distance; end <= start: no fog
uniform vec3 uFogColor;

out vec4 fragColor;

// Darkens a box towards its edges, so that boxes side by side (the cells of a layer) read as separate.
float EdgeShade() {
    if (uEdgeWidth <= 0.0) return 1.0;
    vec3 d = (0.5 - abs(vLocal)) * vScale;  // distance to the faces of each axis
    // On a face one distance is 0; the nearer of the other two is the distance to an edge.
    float edge = d.x + d.y + d.z - min(d.x, min(d.y, d.z)) - max(d.x, max(d.y, d.z));
    return mix(0.62, 1.0, smoothstep(0.0, uEdgeWidth, edge));
}

float Lit(float facing) {
    if (uShadowStrength <= 0.0) return 1.0;
    vec3 p = vLightSpace;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = mix(0.0035, 0.0008, facing);
    // Each read compares with linear filtering (the four texels around it): two reads half a texel apart
    // along the diagonal soften a thin caster's edge without the steps one read leaves.
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
    return mix(1.0, lit * 0.5, uShadowStrength);
}

void main() {
    vec3 n = normalize(vNormal);
    float facing = max(dot(n, uToLight), 0.0);
    float direct = facing > 0.0 ? facing * Lit(facing) : 0.0;
    // Ambient brighter from above than from below, so faces of one colour still read apart.
    float sky = 0.75 + 0.25 * n.y;
    vec3 light = uAmbient * sky * vOcclusion + uLightColor * direct * (0.55 + 0.45 * vOcclusion);
    vec3 color = vColor.rgb * light * EdgeShade();
    if (uFog.y > uFog.x) color = mix(color, uFogColor, smoothstep(uFog.x, uFog.y, vDistance));
    fragColor = vec4(color, vColor.a);
}
)";

// Uses the locations and the model product of kMeshVertex, so that the stored depth matches the
// surface later compared with it.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uLightViewProjection;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Positions are pixels from the bottom left: on a screen 800 wide, x = 200 becomes 200 / 800 * 2 -
// 1 = -0.5.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform vec2 uScreenSize;

out vec2 vUv;
out vec4 vColor;

void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The floor of 0.001 keeps the two smoothstep edges apart where the field is flat, as in a
// rectangle whose corners share one atlas point.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;

uniform sampler2D uAtlas;

out vec4 fragColor;

void main() {
    // Distance field: 0.5 is the glyph's edge; a pixel-wide ramp keeps it sharp at every size.
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.001);
    float coverage = smoothstep(0.5 - w, 0.5 + w, d);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

}  // namespace render::shaders
