// The GPU path on OpenGL 3.3 core: the textures, samplers, pipelines and buffers that draw VDP1
// polygons into sprite textures at a higher scale and compose VDP2 per output pixel in a shader.
// Everything runs on the thread that runs frames, with the device's context current.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <vector>

#include "console/types.h"
#include "console/video/gpu_device.h"
#include "console/video/gpu_rules.h"

namespace nemrecomp::video {

// A texture and, for render targets and copy sources, the framebuffer that draws into or reads it.
// tex 0 means none.
struct GlTexture {
  GLuint tex = 0, fbo = 0;
  GLenum format = 0;  // internal format
  u32 w = 0, h = 0;
};

// A linked program with the fixed state its draws need.
struct GlPipeline {
  GLuint program = 0, vao = 0;
  bool blend = false;
  GLenum srcColor = GL_ONE, dstColor = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
  GLint flipY = -1;  // location of the window draw's flip, -1 when the program has none
};

enum class TexelFormat { R8Uint, R8Unorm, Rgba8, R16Uint, Rg32Uint, Rgba32Float, Depth32Float, Rg32Int, Rgba32Int };

// The GLSL text of each shader; tests put a broken one in to see the failure paths.
struct ShaderSources {
  const char* spriteVertex;
  const char* spriteFragment;
  const char* fullscreenVertex;
  const char* compose;
  const char* hud;
};
ShaderSources BuiltInShaders();

class Gpu {
 public:
  Gpu() = default;
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;

  // Makes the shaders, pipelines, samplers and fixed textures; false (with a "video: " line) when
  // the GPU path cannot draw. A HUD shader that fails only leaves the HUD out.
  bool Init(GpuDevice* device);
  // Releases everything; harmless when Init failed part-way or Shutdown already ran.
  void Shutdown();

  // One compiled shader, or 0 after printing "video: shader: " and the compiler's log; defines
  // (whole lines) go in after the source's version line.
  GLuint Shader(GLenum stage, const char* source, const char* defines = "");
  // One texture of the kind, with a framebuffer when target; tex 0 after printing
  // "video: texture WxH: " and why.
  GlTexture Texture(TexelFormat format, u32 width, u32 height, bool target);
  void Release(GlTexture& texture);

  // Where the picture goes in a window of this size, by the Gpu's own picture size and settings.
  Placement Fit(s32 windowWidth, s32 windowHeight) const;
  // Sets the requested output size for a window of this size; the next frame is made at it.
  void SizeFor(s32 windowWidth, s32 windowHeight);
  // The output size asked for from outside (16 for anything below 17).
  void SetOutputSize(u32 width, u32 height);
  PictureSettings Settings() const;

  // Fills the whole texture from width x height tightly packed texels, row 0 at the top.
  bool Fill(const GlTexture& texture, const void* texels);
  // Fills both textures of VDP1 memory from its kVdp1CopyBytes bytes.
  bool LoadVdp1(const void* bytes);
  // Copies the texture's region (0, 0)-(w, h) into destination, row 0 first; false when the
  // read-back buffer cannot be made or mapped.
  bool Download(const GlTexture& texture, u32 w, u32 h, u32 bytesPerTexel, void* destination);

  // Binds the target and the pipeline and sets every piece of state a pass relies on, since the
  // context is shared with other drawing code.
  void BeginPass(const GlTexture& target, const GlPipeline& pipeline);
  void BindInput(u32 unit, const GlTexture& texture, GLuint sampler);

  // Puts quad vertices into vertexBuffer at offset 0, growing it as Draw does.
  bool LoadVertices(const SpriteVertex* vertices, u32 quads);
  // Draws quads [first, first + count) of vertexBuffer into target with vdp1Texture as VDP1
  // memory, at the Gpu's spriteWidth, spriteLines and scale. Given the quads the vertices were
  // made from (quads[0] for firstQuad), each run of one kind of quad is drawn by its own build.
  void PolygonPass(const GlTexture& target, u32 firstQuad, u32 quadCount, const Quad* quads = nullptr);
  // Writes a solid quad into target by clearing its pixels; false, with nothing done, for a quad
  // a clear cannot draw (see SolidRectangle).
  bool ClearSolidQuad(const GlTexture& target, const Quad& quad);
  // Composes outputTexture from the sprite, layer, memory and floor textures, with the build
  // asked for (the plain one when that build is missing).
  void ComposePass(const ComposeUniforms& uniforms, ComposeBuild build = ComposeBuild::Plain);

  // ---- Frame drawing ----
  // Makes the textures whose size depends on the frame, the scale and the requested output size;
  // false when one cannot be made.
  bool Prepare(const Frame& frame);
  // Draws the frame into outputTexture: one upload of everything it needs, its VDP1 events in
  // order into the two sprite textures, then the composition. A failure keeps the last picture.
  void Draw(const Frame& frame);
  // Run-ahead: keep both sprite textures (the VDP1 framebuffers) and put them back afterwards.
  void KeepSprites();
  void PutSpritesBack();

  // ---- Presenting and read-back ----
  // One asynchronous read of the output picture; fence null when none is in flight.
  struct Reading {
    GLsync fence = nullptr;
    s32 index = -1;
    u32 width = 0, height = 0;
  };
  // Shows the output picture (or the overlay) in the window, placed by Fit on black, with the
  // window layer over the whole window.
  void Present(SDL_Window* window);
  // Pictures handed in: width x height words, red in the low byte, rows top to bottom.
  void SetOverlay(const u32* pixels, u32 width, u32 height);
  void SetHudLayer(const u32* pixels, u32 width, u32 height);
  void SetWindowLayer(const u32* pixels, u32 width, u32 height);
  // Remakes the texture when its size changes and fills it; false when it cannot be made or filled.
  bool Upload(GlTexture& texture, u32& width, u32& height, const u32* pixels, u32 w, u32 h);
  // Draws the HUD into the output picture once per picture, and again over the clean copy after
  // the HUD changed.
  void ApplyHud();
  // The window layer over the whole of the window's framebuffer (drawWidth x drawHeight).
  void DrawWindowLayer(SDL_Window* window, int drawWidth, int drawHeight);
  // The last drawn picture (with the HUD when ApplyHud ran since); false when there is none.
  bool Read(std::vector<u32>& pixels);
  // The picture as shown: the HUD applied first.
  bool ReadShown(std::vector<u32>& pixels);
  // The displayed VDP1 framebuffer's words at the sprite texture's size.
  bool ReadSprites(std::vector<u16>& pixels, u32& width, u32& height);
  // Starts a read of the shown picture into one of the two read buffers, in turn; FinishRead waits
  // for it. At most two can be in flight.
  bool StartRead(Reading& reading);
  bool FinishRead(Reading& reading, std::vector<u32>& pixels);

  GlTexture windowLayer;
  u32 windowLayerWidth = 0, windowLayerHeight = 0;
  bool windowLayerShown = false;
  GlPipeline windowPipeline;
  u32 windowPipelineFormat = 0;
  GlPipeline hudPipeline;
  GLuint hudSampler = 0;
  GlTexture hudLayer;
  u32 hudWidth = 0, hudHeight = 0;
  bool hudShown = false, hudApplied = false;
  GlTexture cleanOutput;
  u32 cleanWidth = 0, cleanHeight = 0;
  bool hudChanged = false;
  GpuDevice* device = nullptr;  // not owned
  GlPipeline spritePipeline;
  // The polygon shaders built for one kind of quad, by PolygonKind (0 when not made); those below
  // kLineKind read each quad's lines from lineTable, which lineTablePipeline fills before a pass.
  GlPipeline kindPipelines[kPolygonKinds];
  GlPipeline lineTablePipeline;
  // The pass's quads' first rows and row counts of lineTable (see LineTableRows), kept for the
  // vertex stage in lineRows, 1,024 quads a row.
  GlTexture lineTable, lineRows;
  std::vector<s32> lineRowsOfQuads;
  GlPipeline composePipeline;
  // The composition's faster builds (see ComposeBuild) and the grid-sized picture between the
  // grid build and the spreading over the output.
  GlPipeline floorlessPipeline, gridPipeline, expandPipeline;
  // The split build's builds for the pixels whose samples all read alike, and for those whose
  // samples read alike along each row.
  GlPipeline alikePipeline, alikeRowsPipeline;
  // The dot split's first builds: one writes what each layer dot gives apart from its sprite into
  // layerDots at the grid's size, and its bytes and the dot's state into dotKeys (one framebuffer
  // drawing into both); the next which neighbouring dots that gives one colour, and the state,
  // into dotJoins.
  GlPipeline dotsPipeline, joinsPipeline;
  GlTexture layerDots, dotKeys, dotJoins;
  // The trimmable builds: floorless, grid, the split build's two, and the dot split's three that
  // read layerDots and dotJoins in place of the layers.
  enum TrimmedBuild {
    kTrimFloorless,
    kTrimGrid,
    kTrimAlike,
    kTrimAlikeRows,
    kTrimDotAlike,
    kTrimDotAlikeRows,
    kTrimDotFloorless,
    kTrimmedBuilds
  };
  // Those builds again without the parts a frame leaves unused (see ComposeTrim), by build and
  // trims; each is made at its first frame, and one that fails stays empty and leaves the untrimmed.
  // The dot split's builds are made at their first frame untrimmed too.
  GlPipeline trimmedPipelines[kTrimmedBuilds][kComposeTrims];
  bool trimmedTried[kTrimmedBuilds][kComposeTrims] = {};
  GlTexture gridTexture;
  // The split build's sorting of pixels at the output's size, with a framebuffer drawing into the
  // output texture through it (attached afresh at each frame, since its name may be a new texture's).
  GlTexture splitDepth;
  GLuint pointSampler = 0;
  GlTexture spriteTextures[2];
  GlTexture keptSprites[2];
  u32 keptWidth = 0, keptLines = 0, keptScale = 0;
  GlTexture vdp1Texture;
  // The same memory a word a texel (in the host's order), for the kind builds' word reads.
  GlTexture vdp1Words;
  GlTexture colorTexture;
  GlTexture backTexture;
  GlTexture windowTexture;
  GlTexture vdp2Texture;
  GlTexture floorLineTexture;
  GlTexture layerTextures[5];
  GlTexture outputTexture;
  GLuint vertexBuffer = 0, uploadBuffer = 0, downloadBuffer = 0;
  u32 vertexBytes = 0, uploadBytes = 0, downloadBytes = 0;
  GLuint readBuffers[2] = {};
  u32 readBytes[2] = {};
  u32 nextRead = 0;
  u32 spriteWidth = 0, spriteLines = 0;
  u32 scale = 1;
  u32 internalScale = 0;
  u32 layerWidth = 0, layerLines = 0;
  u32 outputWidth = 0, outputHeight = 0;
  u32 requestedWidth = 640, requestedHeight = 480;
  float aspect = 1.3333334f;
  s32 scaling = 0;
  s32 shape = 0;
  bool presentedElsewhere = false;
  GlTexture overlay;
  u32 overlayWidth = 0, overlayHeight = 0;
  bool overlayShown = false;

  ShaderSources sources = BuiltInShaders();
  // The two uniform blocks' buffers: binding 0 (vertex stage) and binding 1 (fragment stage).
  GLuint vertexUniformBuffer = 0, fragmentUniformBuffer = 0;

 private:
  GlPipeline Pipeline(GLuint vertexShader, GLuint fragmentShader, const std::vector<const char*>& samplers);
  GLuint Sampler(GLint filter);
  void ReleasePipeline(GlPipeline& pipeline);
  const GlPipeline& TrimmedPipeline(TrimmedBuild build, u32 trims);
  // Makes splitDepth the output's size and attaches the output to its framebuffer; false when
  // either cannot be made.
  bool SplitTarget();
  // Makes layerDots, dotKeys and dotJoins the grid's size, with one framebuffer drawing into the
  // first two; false when they cannot be made.
  bool DotTargets(u32 width, u32 height);
  void ReleaseBuffer(GLuint& buffer, u32& bytes);
  // Starts a polygon pass's draws with the pipeline: its target, vertices, VDP1 memory, the line
  // rows and table (the table only when it is not the target) and blocks.
  void BeginPolygons(const GlTexture& target, const GlPipeline& pipeline, u32 firstQuad);
  // Fills lineTable for the pass's quads and lineRowsOfQuads with their rows; a quad left without
  // rows (all of them when the table cannot be made) is drawn by the plain build.
  void FillLineTable(u32 firstQuad, u32 quadCount, const Quad* quads);
  // Copies the whole of from into to (same size and kind, both with framebuffers).
  void CopyTexture(const GlTexture& from, const GlTexture& to);
  void ClearTarget(const GlTexture& target);
  // Makes buffer at least bytes large for the target; the size is recorded only once it exists.
  bool Grow(GLenum target, GLuint& buffer, u32& bytes, u64 need, u64 size, GLenum usage);
};

}  // namespace nemrecomp::video
