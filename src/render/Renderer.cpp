/*
 * Draws a scene in passes that share one set of per-mesh instance buffers: depth from the light
 * into the shadow map, shaded meshes into the framebuffer bound on entry, then interface quads on
 * top. Create links the programs and fills the fixed buffers first. Each Draw then collects and
 * sorts the visible copies, uploads them once, fits the shadow view and leaves its counts in the
 * stats. ReadPixels can fetch the finished picture for WritePng to store. The OpenGL calls, those
 * in the destructor included, need the context current on the calling thread.
 */
#include "render/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "render/DrawableCap.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Meshes.h"
#include "render/SceneBatcher.h"
#include "render/Shaders.h"
#include "render/ShadowFit.h"
#include "render/UiBatcher.h"

namespace render {
namespace {
using engine::Matrix4x4;
using engine::Vector3;

// Two linear compares per fragment on a 1024 map soften an edge over as much of the world as four
// half-texel reads did on a 2048 map, for a quarter of the depth pass and half the shading's texture
// reads (on a software rasteriser these were most of the frame).
constexpr int kShadowMapSize = 1024;
// Casters this far beyond the shadowed slice (towards the light) still throw shadows into it.
constexpr float kShadowCasterReach = 20;

// The steady clock ignores changes of the system time, so a span is never negative. Draw adds two
// of them, collecting and interface building, into one prepare time.
std::int64_t SinceNanoseconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Vertices and indices are written once in InitMesh; instances are refilled in each frame that has
// copies of the kind. instanceCapacity counts bytes, as Upload does, not instances.
struct MeshBuffers {
    GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
    GLsizei indexCount = 0;
    std::size_t instanceCapacity = 0;
};

// GL_FALSE sends the sixteen floats untransposed, so OpenGL takes each run of four as a column.
// Like the overloads below, it writes to the program in use: glUseProgram comes first.
void Uniform(GLint location, const Matrix4x4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
}
void Uniform(GLint location, Vector3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}
// Alpha is dropped, so the 1 that callers put there has no effect.
void Uniform(GLint location, engine::Color c) {
    glUniform3f(location, c.r, c.g, c.b);
}

// Uniform locations, looked up once after linking: a lookup by name every frame costs a string's trip
// into the driver (in the browser, a conversion and garbage for each).
struct MeshUniforms {
    // The lookup also returns -1 for a uniform the linked program does not use, and OpenGL ignores
    // writes to that location. DrawMeshes takes an edgeWidth of -1 to mean no edge shading.
    GLint viewProjection = -1, lightViewProjection = -1, toLight = -1, lightColor = -1, ambient = -1,
          shadowStrength = -1, shadowTexel = -1, eye = -1, fog = -1, fogColor = -1, edgeWidth = -1;
    void Find(GLuint program) {
        viewProjection = glGetUniformLocation(program, "uViewProjection");
        lightViewProjection = glGetUniformLocation(program, "uLightViewProjection");
        toLight = glGetUniformLocation(program, "uToLight");
        lightColor = glGetUniformLocation(program, "uLightColor");
        ambient = glGetUniformLocation(program, "uAmbient");
        shadowStrength = glGetUniformLocation(program, "uShadowStrength");
        shadowTexel = glGetUniformLocation(program, "uShadowTexel");
        eye = glGetUniformLocation(program, "uEye");
        fog = glGetUniformLocation(program, "uFog");
        fogColor = glGetUniformLocation(program, "uFogColor");
        edgeWidth = glGetUniformLocation(program, "uEdgeWidth");
    }
};
}  // namespace

// Owns the OpenGL names and the batchers. Names start at 0, which the delete calls ignore, so Init
// may stop halfway and the destructor still releases just what was made.
struct Renderer::Impl {
    bool shadows = true;
    GLuint meshProgram = 0, shadowProgram = 0, uiProgram = 0;
    MeshUniforms meshUniforms;
    GLint shadowLightViewProjection = -1, uiScreenSize = -1;
    std::array<MeshBuffers, engine::kMeshKindCount> meshes;
    GLuint shadowFramebuffer = 0, shadowMap = 0;
    GLuint uiVao = 0, uiVertices = 0, uiIndices = 0, atlas = 0;
    std::size_t uiVertexCapacity = 0, uiQuadIndexCapacity = 0;
    // The processor's copy of the index pattern. Its size divided by 6 is also how many quads the
    // index buffer can serve, which DrawUi checks.
    std::vector<std::uint32_t> quadIndices;
    // Null when no font loads. Declared before ui, which is built from its raw pointer: members
    // are destroyed in reverse order, so the font outlives the batcher.
    std::unique_ptr<Font> font;
    SceneBatcher batcher;
    std::unique_ptr<UiBatcher> ui;

    ~Impl() {
        for (auto& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            const GLuint buffers[] = {m.vertices, m.indices, m.instances};
            glDeleteBuffers(3, buffers);
        }
        glDeleteFramebuffers(1, &shadowFramebuffer);
        const GLuint textures[] = {shadowMap, atlas};
        glDeleteTextures(2, textures);
        glDeleteVertexArrays(1, &uiVao);
        const GLuint buffers[] = {uiVertices, uiIndices};
        glDeleteBuffers(2, buffers);
        glDeleteProgram(meshProgram);
        glDeleteProgram(shadowProgram);
        glDeleteProgram(uiProgram);
    }

    bool Init(std::string& error) {
        meshProgram = shaders::Link(shaders::kMeshVertex, shaders::kMeshFragment, error);
        // Each link waits for the one before, so a later link cannot overwrite the first failure's
        // message, and testing uiProgram alone covers all three.
        shadowProgram =
            meshProgram ? shaders::Link(shaders::kShadowVertex, shaders::kShadowFragment, error) : 0;
        uiProgram = shadowProgram ? shaders::Link(shaders::kUiVertex, shaders::kUiFragment, error) : 0;
        if (uiProgram == 0) return false;
        meshUniforms.Find(meshProgram);
        shadowLightViewProjection = glGetUniformLocation(shadowProgram, "uLightViewProjection");
        uiScreenSize = glGetUniformLocation(uiProgram, "uScreenSize");
        // Each sampler reads texture unit 0, for the program's life.
        glUseProgram(meshProgram);
        glUniform1i(glGetUniformLocation(meshProgram, "uShadowMap"), 0);
        glUseProgram(uiProgram);
        glUniform1i(glGetUniformLocation(uiProgram, "uAtlas"), 0);
        glUseProgram(0);

        // The index is cast straight to a MeshKind, so the enumeration has to run from 0 without
        // gaps up to kMeshKindCount.
        for (std::size_t k = 0; k < engine::kMeshKindCount; ++k)
            InitMesh(meshes[k], static_cast<engine::MeshKind>(k));
        if (!InitShadowMap(error)) return false;
        InitUi();
        // OpenGL keeps an error until it is asked for, so this one check covers the setup calls
        // above, but it also reports an error left over from before Init.
        const GLenum glError = glGetError();
        if (glError != GL_NO_ERROR) {
            error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
            return false;
        }
        return true;
    }

    // Records in the vertex array how attributes 0 to 2 read the mesh and 3 to 7 the instances.
    // The index buffer binding is stored there too, so drawing later needs only the vertex array
    // bound.
    void InitMesh(MeshBuffers& m, engine::MeshKind kind) {
        const MeshData data = BuildMesh(kind);
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, occlusion)));
        glGenBuffers(1, &m.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glGenBuffers(1, &m.instances);
        // A divisor of 1 advances these attributes once per instance instead of once per vertex.
        // Attributes 3 to 6 carry the model matrix in four parts, 7 the colour.
        for (GLuint i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribDivisor(3 + i, 1);
        }
        // The instance buffer has no storage yet. The pointers record its name and an offset, so
        // uploads into the same buffer need no new setup.
        PointInstancesAt(m, 0);
        glBindVertexArray(0);
    }

    // The instance attributes of the bound mesh read its instance buffer from instance `first` on: the
    // solid copies come first, the see-through ones after them.
    static void PointInstancesAt(const MeshBuffers& m, std::size_t first) {
        // The pointer calls below capture the buffer bound here, so this bind has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        const auto instanceStride = static_cast<GLsizei>(sizeof(MeshInstance));
        // OpenGL 3.3 and ES 3.0 have no draw call that takes a first instance, so the offset does
        // its work. With 10 solid copies, the see-through ones start at 10 * sizeof(MeshInstance),
        // where Upload put its second part.
        const std::size_t base = first * sizeof(MeshInstance);
        // Part i starts 16 * i bytes into the matrix: attribute 5 (i = 2) reads floats 8 to 11.
        for (GLuint i = 0; i < 4; ++i) {
            glVertexAttribPointer(
                3 + i, 4, GL_FLOAT, GL_FALSE, instanceStride,
                reinterpret_cast<const void*>(base + offsetof(MeshInstance, model) + i * 4 * sizeof(float)));
        }
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, instanceStride,
                              reinterpret_cast<const void*>(base + offsetof(MeshInstance, color)));
    }

    bool InitShadowMap(std::string& error) {
        glGenTextures(1, &shadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A shadow sampler now returns the result of a depth comparison instead of the depth. With
        // linear filtering the compares of neighbouring texels are commonly blended, which softens
        // the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        // The caller's target need not be framebuffer 0, so it is remembered and bound again, even
        // when the new one proves incomplete.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
        // There is no colour attachment, and desktop OpenGL may count the framebuffer as
        // incomplete while a draw or read buffer still names one. The plural glDrawBuffers exists
        // in OpenGL ES 3.0 as well.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        if (!complete) error = "the shadow map framebuffer is incomplete";
        return complete;
    }

    // A font that is missing or fails to load is a warning, not a failure: the batcher and a small
    // atlas are still made, so Init goes on.
    void InitUi() {
        std::string fontError;
        const std::string path = Font::FindDefault();
        if (!path.empty()) font = Font::Load(path, fontError);
        if (font == nullptr) {
            engine::Log::Warning(path.empty() ? std::string("DejaVu Sans not found: no text is drawn")
                                              : "No text is drawn: " + fontError);
        }
        ui = std::make_unique<UiBatcher>(font.get());
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        // Texels are one byte each. At the default alignment of 4, the second row of the 2 by 2
        // fallback would be read from byte 4, past the end of its four-byte array.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const std::uint8_t solid[4] = {255, 255, 255, 255};
        // Only a red channel is stored. The fallback is 255 throughout, so any texture coordinate
        // reads as 1.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font ? font->atlasWidth() : 2, font ? font->atlasHeight() : 2,
                     0, GL_RED, GL_UNSIGNED_BYTE, font ? font->atlas().data() : solid);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glGenBuffers(1, &uiVertices);
        glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(0);
        // Each attribute names just its first field, so x and y, u and v, and r with the three
        // floats after it must stay adjacent in UiVertex.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, r)));
        glGenBuffers(1, &uiIndices);
        // Bound while uiVao is bound, so the vertex array remembers it; DrawUi later binds the
        // vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices);
        glBindVertexArray(0);
        // Reserves room for 4096 quads but leaves the size at 0, so the first frame with quads
        // still fills the index buffer.
        quadIndices.reserve(6 * 4096);
    }

    // Grows the buffer only past its largest size so far; otherwise orphans and refills it. A second part
    // (`moreData`) follows the first.
    static void Upload(GLenum target, GLuint buffer, const void* data, std::size_t bytes,
                       std::size_t& capacity, const void* moreData = nullptr, std::size_t moreBytes = 0) {
        glBindBuffer(target, buffer);
        // At least doubling keeps slow growth from enlarging the buffer every frame: from 1000
        // bytes, a need of 1100 gives 2000 and a need of 5000 gives 5000.
        if (bytes + moreBytes > capacity) capacity = std::max(bytes + moreBytes, capacity * 2);
        // Null data asks for fresh storage, so the driver need not wait until the GPU has finished
        // reading the previous contents.
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        if (moreBytes > 0)
            glBufferSubData(target, static_cast<GLintptr>(bytes), static_cast<GLsizeiptr>(moreBytes),
                            moreData);
    }

    // A strength of 0 means no shadows this frame: Draw skips the depth pass and passes the 0 on
    // to the mesh shader.
    struct ShadowView {
        Matrix4x4 viewProjection;
        float strength = 0;
    };

    // Casters: the solid copies that cast shadows and the see-through ones, for the shadow map.
    enum class Copies { Solid, SeeThrough, Casters };

    // edgeWidth: the program's edge-shading uniform, or -1 where it shades no edges.
    void DrawMeshes(GLuint program, FrameStats& stats, GLint edgeWidth, Copies copies) {
        glUseProgram(program);
        const bool shadeEdges = edgeWidth >= 0;
        for (std::size_t k = 0; k < engine::kMeshKindCount; ++k) {
            const auto kind = static_cast<engine::MeshKind>(k);
            const std::size_t solid = batcher.instances(kind).size();
            const std::size_t seeThrough = batcher.seeThrough(kind).size();
            // Say 10 solid copies, 7 of them casting, and 3 see-through. Solid draws 0 to 9,
            // SeeThrough 10 to 12, Casters 0 to 6 and then 10 to 12. This works only while the
            // casting copies stand first among the solid ones, after sorting too.
            const std::size_t fromStart = copies == Copies::Solid     ? solid
                                          : copies == Copies::Casters ? batcher.casterCount(kind)
                                                                      : 0;
            const std::size_t afterSolid = copies == Copies::Solid ? 0 : seeThrough;
            if (fromStart + afterSolid == 0) continue;
            // A uniform keeps its value between draws, so the other kinds must write 0 or they
            // would inherit the box's width.
            if (shadeEdges) glUniform1f(edgeWidth, kind == engine::MeshKind::Box ? 0.07f : 0.0f);
            const MeshBuffers& m = meshes[k];
            glBindVertexArray(m.vao);
            if (fromStart > 0) {
                glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                        static_cast<GLsizei>(fromStart));
                ++stats.drawCalls;
            }
            if (afterSolid > 0) {
                PointInstancesAt(m, solid);
                glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                        static_cast<GLsizei>(afterSolid));
                // The vertex array stores the pointers, so leaving them moved would start the next
                // pass at the wrong copy.
                PointInstancesAt(m, 0);
                ++stats.drawCalls;
            }
        }
        glBindVertexArray(0);
    }

    // Lets Draw skip the blended pass and its state changes when no kind has a see-through copy.
    bool AnySeeThrough() const {
        for (std::size_t k = 0; k < engine::kMeshKindCount; ++k)
            if (!batcher.seeThrough(static_cast<engine::MeshKind>(k)).empty()) return true;
        return false;
    }

    // Both callbacks may be empty. beforeDrawing runs after the shadow pass, with the caller's
    // target bound again; afterSizing runs once the viewport is set and the target cleared, before
    // the first mesh.
    void Draw(engine::Scene& scene, int width, int height, FrameStats& stats,
              const std::function<void()>& beforeDrawing, const std::function<void()>& afterSizing) {
        stats = {};
        GLint target = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        const engine::Camera* camera = engine::Camera::main(scene);
        const engine::Color background = camera ? camera->backgroundColor : engine::Color{0, 0, 0, 1};

        // Without a camera no mesh is collected. The batcher may then still hold an earlier
        // frame's lists, so the later steps test the camera as well as visibleCount.
        if (camera != nullptr) {
            const auto collectStart = std::chrono::steady_clock::now();
            batcher.Collect(scene, camera->frustum());
            // Nearest first: the depth test then turns away most hidden fragments before they are shaded.
            batcher.SortNearFirst(camera->transform().position(), camera->transform().forward());
            stats.prepareNanoseconds += SinceNanoseconds(collectStart);
            stats.instances = batcher.visibleCount();
            stats.culled = batcher.culledCount();
            for (std::size_t k = 0; k < engine::kMeshKindCount; ++k) {
                const auto& list = batcher.instances(static_cast<engine::MeshKind>(k));
                const auto& more = batcher.seeThrough(static_cast<engine::MeshKind>(k));
                // Runs after sorting, since the upload fixes the drawing order. A kind without
                // copies keeps its old buffer contents, which DrawMeshes never reaches because
                // both its counts are 0.
                if (!list.empty() || !more.empty())
                    Upload(GL_ARRAY_BUFFER, meshes[k].instances, list.data(),
                           list.size() * sizeof(MeshInstance), meshes[k].instanceCapacity, more.data(),
                           more.size() * sizeof(MeshInstance));
            }
        }

        const engine::Light* light = engine::Light::main(scene);
        // The way the light travels, not the way to it. A scene without a light is still lit, from
        // above, with the fallback colours further down.
        const Vector3 lightDirection =
            light ? light->transform().forward() : Vector3{0.45f, -1.0f, 0.55f}.Normalized();
        ShadowView shadow;
        if (shadows && camera != nullptr && batcher.visibleCount() > 0) {
            shadow = {FitShadow(ViewShape::Of(*camera), lightDirection, light ? light->shadowDistance : 30,
                                kShadowMapSize, kShadowCasterReach),
                      light ? light->shadowStrength : 0.6f};
        }

        // Set again each frame, because DrawUi ends with depth testing and culling off. The depth
        // mask must be on before the clears, which obey it.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        // BuildMesh winds triangles clockwise as seen from outside, while OpenGL's default front
        // is counter-clockwise; with the default, culling would drop the outer faces.
        glFrontFace(GL_CW);

        if (shadow.strength > 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
            glViewport(0, 0, kShadowMapSize, kShadowMapSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depths away from the light, further on steep slopes, so that a lit
            // surface does not shadow itself through the map's limited precision.
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(shadowProgram);
            Uniform(shadowLightViewProjection, shadow.viewProjection);
            // See-through meshes still cast their shadows: the light does not change with the view.
            DrawMeshes(shadowProgram, stats, -1, Copies::Casters);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        }

        // The window's viewport makes the driver look at the window's size again.
        if (beforeDrawing) beforeDrawing();
        // Also replaces the 1024-pixel square viewport left by the shadow pass.
        glViewport(0, 0, width, height);
        glClearColor(background.r, background.g, background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (afterSizing) afterSizing();
        if (camera != nullptr && batcher.visibleCount() > 0) {
            glUseProgram(meshProgram);
            const MeshUniforms& u = meshUniforms;
            Uniform(u.viewProjection, camera->viewProjectionMatrix());
            Uniform(u.lightViewProjection, shadow.viewProjection);
            Uniform(u.toLight, -lightDirection);
            const engine::Color lc = light ? light->color : engine::Color{1, 0.97f, 0.92f, 1};
            const float intensity = light ? light->intensity : 1;
            // Intensity is folded into the colour, so a component may go above 1.
            Uniform(u.lightColor, engine::Color{lc.r * intensity, lc.g * intensity, lc.b * intensity, 1});
            Uniform(u.ambient, light ? light->ambientColor : engine::Color{0.42f, 0.44f, 0.5f, 1});
            glUniform1f(u.shadowStrength, shadow.strength);
            // The width of one shadow map texel in texture coordinates, 1/1024.
            glUniform1f(u.shadowTexel, 1.0f / kShadowMapSize);
            glActiveTexture(GL_TEXTURE0);
            // DrawUi leaves the atlas on unit 0, so the shadow map is bound again here, with
            // shadows on or off: the program's sampler reads that unit either way.
            glBindTexture(GL_TEXTURE_2D, shadowMap);
            Uniform(u.eye, camera->transform().position());
            glUniform2f(u.fog, camera->fogStart, camera->fogEnd);
            // The same colour as the clear, so fog and background agree.
            Uniform(u.fogColor, background);
            DrawMeshes(meshProgram, stats, u.edgeWidth, Copies::Solid);
            if (AnySeeThrough()) {
                // Over the solid ones, without hiding each other or what comes behind them.
                glEnable(GL_BLEND);
                // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5
                // * 0.5 = 0.75, where the colour's factors would give 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                DrawMeshes(meshProgram, stats, meshUniforms.edgeWidth, Copies::SeeThrough);
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
            }
        }

        // Outside the camera test, so the interface appears in a scene without a camera too.
        DrawUi(scene, width, height, stats);
    }

    // Draws the whole interface in one call. With depth testing off, later quads cover earlier
    // ones, so the batcher's order is the stacking order.
    void DrawUi(engine::Scene& scene, int width, int height, FrameStats& stats) {
        const auto buildStart = std::chrono::steady_clock::now();
        ui->Build(scene,
                  engine::ui::Canvas::ForScreen({static_cast<float>(width), static_cast<float>(height)}));
        stats.prepareNanoseconds += SinceNanoseconds(buildStart);
        const std::size_t quads = ui->quadCount();
        stats.uiQuads = quads;
        if (quads == 0) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram);
        glUniform2f(uiScreenSize, static_cast<float>(width), static_cast<float>(height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        // Bound before any index upload: the element buffer binding belongs to the bound vertex
        // array.
        glBindVertexArray(uiVao);
        const auto& vertices = ui->vertices();
        Upload(GL_ARRAY_BUFFER, uiVertices, vertices.data(), vertices.size() * sizeof(UiVertex),
               uiVertexCapacity);
        if (quads * 6 > quadIndices.size()) {
            // The same two triangles per quad for every quad: grows only when more quads than ever appear.
            const std::size_t want = std::max(quads, 2 * (quadIndices.size() / 6));
            // With room for 100 quads and 120 needed, want is 200; with 500 needed it is 500. The
            // pattern is rebuilt whole because glBufferData replaces the buffer's entire contents.
            quadIndices.clear();
            for (std::uint32_t q = 0; q < want; ++q) {
                // Quad q owns vertices 4q to 4q + 3, so q = 1 gives 4, 5, 6 and 4, 6, 7. The
                // corners must therefore follow each other around the quad.
                const std::uint32_t b = q * 4;
                quadIndices.insert(quadIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint32_t)),
                         quadIndices.data(), GL_STATIC_DRAW);
        }
        // Stops at the quads in use, since the index buffer may reach past this frame's vertices.
        // Indices of 16 bits would end at 16,384 quads.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }
};

std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    auto impl = std::make_unique<Impl>();
    // On failure impl is destroyed on return, which deletes whatever Init had made; the reason
    // stays in error.
    if (!impl->Init(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined where Impl is complete, because unique_ptr needs the whole type to delete it.
Renderer::~Renderer() = default;

// Takes effect at the next Draw. The shadow map stays allocated while shadows are off.
void Renderer::SetShadows(bool on) {
    impl_->shadows = on;
}

bool Renderer::shadows() const {
    return impl_->shadows;
}

// Each side is limited on its own: a request for 20000 by 9000 draws 16384 by 9000.
void Renderer::Draw(engine::Scene& scene, int width, int height) {
    // No viewport beyond what drivers take, whatever size the caller was given.
    impl_->Draw(scene, std::min(width, kMaxDrawableSide), std::min(height, kMaxDrawableSide), stats_,
                beforeDrawing_, afterSizing_);
}

// Refers into the batcher, so the list must not be used after this renderer is gone.
const std::vector<UiBatcher::PlacedText>& Renderer::placedWorldTexts() const {
    return impl_->ui->placedWorldTexts();
}

// Reads the framebuffer bound for reading, so it belongs after Draw and, for a window, before the
// swap, which may leave the back buffer undefined.
void Renderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const {
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL reads bottom row first; images are stored top row first.
    std::vector<std::uint8_t> row(rowBytes);
    // Stopping at half the height keeps pairs from being swapped back. Height 5 swaps rows 0 with
    // 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = rgba.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* bottom = rgba.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    // The window's alpha channel is not the picture's: store it opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

// The size must match exactly: the writer gets a bare pointer and reads height rows of width * 4
// bytes, so a shorter buffer would be overrun. False also means that the file could not be
// written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace render
