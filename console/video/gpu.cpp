// The Gpu object's GL resources: shaders, pipelines, samplers, textures and the passes' state.
#include "console/video/gpu.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/video/shader_text.h"

namespace nemrecomp::video {
namespace {

// Owns the GL objects that draw a frame's quads and compose its layers, and runs the passes over
// them. Init builds programs, samplers, uniform buffers and the textures of fixed size for one
// device. LoadVertices must have filled the vertex buffer before PolygonPass draws quads into a
// target, and ComposePass then reads the sprite and layer textures to fill the output. Builds that
// are optional keep a zero program when they fail, and the passes fall back to a plainer one.
// Shutdown releases it all and clears the device pointer, which the passes and transfers test
// first.
struct FormatInfo {
  GLenum internal, format, type;
};

FormatInfo Info(TexelFormat f) {
  switch (f) {
    // An integer texture must be filled and read with an _INTEGER format; GL refuses plain GL_RED
    // for it.
    case TexelFormat::R8Uint: return {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE};
    case TexelFormat::R8Unorm: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TexelFormat::Rgba8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TexelFormat::R16Uint: return {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT};
    case TexelFormat::Rg32Uint: return {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT};
    case TexelFormat::Rgba32Float: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case TexelFormat::Depth32Float: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    case TexelFormat::Rg32Int: return {GL_RG32I, GL_RG_INTEGER, GL_INT};
    case TexelFormat::Rgba32Int: return {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT};
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// The way back from the internal format a texture remembers to its transfer format, which Fill and
// Download need. A new TexelFormat must join this list as well as Info, or its textures would be
// treated as RGBA8.
FormatInfo InfoOf(GLenum internal) {
  for (TexelFormat f : {TexelFormat::R8Uint, TexelFormat::R8Unorm, TexelFormat::Rgba8, TexelFormat::R16Uint,
                        TexelFormat::Rg32Uint, TexelFormat::Rgba32Float, TexelFormat::Depth32Float,
                        TexelFormat::Rg32Int, TexelFormat::Rgba32Int})
    if (Info(f).internal == internal) return Info(f);
  return Info(TexelFormat::Rgba8);
}

// GL keeps errors until they are read, so old ones are drained here and the caller's next GetError
// speaks of its own calls only. The limit of 16 ends the loop even if GL goes on reporting an
// error.
void ClearErrors(const GlApi& gl) {
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
}

// The vertex record's attributes: location, lanes, offset, integer.
struct Attribute {
  GLuint location;
  GLint lanes;
  size_t offset;
  bool integer;
};
// The locations must be those the sprite vertex shader declares. The two integer entries go
// through VertexAttribIPointer, so their bits reach the shader as integers and not as floats.
constexpr Attribute kSpriteAttributes[] = {
    {0, 2, offsetof(SpriteVertex, position), false}, {1, 4, offsetof(SpriteVertex, ab), false},
    {2, 4, offsetof(SpriteVertex, cd), false},       {3, 4, offsetof(SpriteVertex, clip), false},
    {4, 4, offsetof(SpriteVertex, clipOut), false},  {5, 4, offsetof(SpriteVertex, tex), true},
    {6, 4, offsetof(SpriteVertex, gouraud), true},
};

// The defines of a faster composition build.
std::string ComposeDefines(Gpu::TrimmedBuild build) {
  // The dot builds add READ_DOTS to the text of their plain twin, so a change to one carries over
  // to the other. Every piece ends in a newline, which lets callers append more defines.
  switch (build) {
    case Gpu::kTrimFloorless: return "#define NO_FLOOR 1\n";
    case Gpu::kTrimGrid: return "#define NO_FLOOR 1\n#define GRID 1\n";
    case Gpu::kTrimAlike:
    case Gpu::kTrimAlikeRows:
      return "#define NO_FLOOR 1\n#define SAMPLES " + std::to_string(kSplitSamples) +
             (build == Gpu::kTrimAlike ? "\n#define ALIKE 1\n" : "\n#define ALIKE_ROWS 1\n");
    case Gpu::kTrimDotAlike: return ComposeDefines(Gpu::kTrimAlike) + "#define READ_DOTS 1\n";
    case Gpu::kTrimDotAlikeRows: return ComposeDefines(Gpu::kTrimAlikeRows) + "#define READ_DOTS 1\n";
    case Gpu::kTrimDotFloorless: return ComposeDefines(Gpu::kTrimFloorless) + "#define READ_DOTS 1\n";
    case Gpu::kTrimmedBuilds: break;
  }
  return {};
}

// The polygon shaders' textures, by unit.
const std::vector<const char*> kPolygonInputs = {"vram", "lineEnds", "lineRows", "vramWords"};

// A name's place here is its texture unit: sprites is 0, colors 1 and floorLines 10. ComposePass
// binds its inputs in this same order, so the two lists must change together.
constexpr const char* kComposeInputs[] = {"sprites", "colors", "rbg0",       "nbg0",      "nbg1",
                                          "nbg2",    "nbg3",   "window",     "back",      "vram",
                                          "floorLines", "layerDots", "dotKeys", "dotJoins"};
// The place of layerDots in the list above; dotKeys and dotJoins follow at 12 and 13.
constexpr u32 kLayerDotsUnit = 11;

}  // namespace

ShaderSources BuiltInShaders() {
  return {shader_text::sprite_vert, shader_text::sprite_frag, shader_text::fullscreen_vert,
          shader_text::compose_frag, shader_text::hud_frag};
}

// Compiles the source with the defines slipped in behind its first line. On failure it returns 0,
// with the log in SDL's error text and on stderr; on success the caller owns the shader.
GLuint Gpu::Shader(GLenum stage, const char* source, const char* defines) {
  const GlApi& gl = device->gl;
  const GLuint shader = gl.CreateShader(stage);
  if (!shader) {
    SDL_SetError("glCreateShader failed (GL error 0x%x)", gl.GetError());
    std::fprintf(stderr, "video: shader: %s\n", SDL_GetError());
    return 0;
  }
  // The defines go right after the version line, which must stay first.
  const char* body = std::strchr(source, '\n');
  // A source with no newline counts whole as the first piece and leaves the third one empty.
  body = body ? body + 1 : source + std::strlen(source);
  const char* parts[3] = {source, defines, body};
  // The first piece runs on into the rest of the source, so its length must be given. The -1 tells
  // GL to read the last piece up to its terminator.
  const GLint lengths[3] = {GLint(body - source), GLint(std::strlen(defines)), -1};
  gl.ShaderSource(shader, 3, parts, lengths);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one byte, so the call has room even when the driver reports a log of length 0.
  std::string log(size_t(std::max(length, 1)), '\0');
  gl.GetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
  log.resize(std::strlen(log.c_str()));
  while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
  gl.DeleteShader(shader);
  // Passed through %s, since a percent sign in the log would otherwise be taken for a format.
  SDL_SetError("%s", log.empty() ? "the shader does not compile" : log.c_str());
  std::fprintf(stderr, "video: shader: %s\n", SDL_GetError());
  return 0;
}

// Links the two shaders and fixes the units and block bindings for good. The shaders stay the
// caller's, and a failed link gives an empty pipeline whose program is 0.
GlPipeline Gpu::Pipeline(GLuint vertexShader, GLuint fragmentShader, const std::vector<const char*>& samplers) {
  const GlApi& gl = device->gl;
  GlPipeline p;
  p.program = gl.CreateProgram();
  gl.AttachShader(p.program, vertexShader);
  gl.AttachShader(p.program, fragmentShader);
  gl.LinkProgram(p.program);
  // Once linked, the program no longer needs the shaders. Detached, they are truly freed when the
  // caller deletes them.
  gl.DetachShader(p.program, vertexShader);
  gl.DetachShader(p.program, fragmentShader);
  GLint ok = 0;
  gl.GetProgramiv(p.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::string log(1024, '\0');
    gl.GetProgramInfoLog(p.program, GLsizei(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    SDL_SetError("%s", log.empty() ? "the program does not link" : log.c_str());
    gl.DeleteProgram(p.program);
    return {};
  }
  // Samplers take units in the order given; uniform blocks take binding 0 (vertex) and 1 (fragment).
  gl.UseProgram(p.program);
  GLint unit = 0;
  // A name the build does not use has location -1, which GL ignores, but the unit still moves on.
  // So a trimmed build keeps every other texture on the same unit as the plain one.
  for (const char* name : samplers) gl.Uniform1i(gl.GetUniformLocation(p.program, name), unit++);
  gl.UseProgram(0);
  const GLuint vertexBlock = gl.GetUniformBlockIndex(p.program, "VertexUniforms");
  // A build that has no such block gives the invalid index, and binding that would raise a GL
  // error.
  if (vertexBlock != GL_INVALID_INDEX) gl.UniformBlockBinding(p.program, vertexBlock, 0);
  const GLuint fragmentBlock = gl.GetUniformBlockIndex(p.program, "FragmentUniforms");
  if (fragmentBlock != GL_INVALID_INDEX) gl.UniformBlockBinding(p.program, fragmentBlock, 1);
  p.flipY = gl.GetUniformLocation(p.program, "flipY");
  // A core context draws nothing without a vertex array, so even the fullscreen passes, which set
  // no attributes, get one.
  gl.GenVertexArrays(1, &p.vao);
  return p;
}

// A sampler bound to a unit overrides the texture's own filter and wrap settings, so one texture
// can be read in either way.
GLuint Gpu::Sampler(GLint filter) {
  const GlApi& gl = device->gl;
  GLuint s = 0;
  gl.GenSamplers(1, &s);
  gl.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
  gl.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
    gl.SamplerParameteri(s, wrap, GL_CLAMP_TO_EDGE);
  return s;
}

// Returns false when the sprite or composition pipeline, or one of the fixed resources checked at
// the end, cannot be made. The HUD and the faster builds may fail without stopping it.
bool Gpu::Init(GpuDevice* dev) {
  device = dev;
  if (!device) return false;
  const GLuint spriteVertex = Shader(GL_VERTEX_SHADER, sources.spriteVertex);
  const GLuint spriteFragment = Shader(GL_FRAGMENT_SHADER, sources.spriteFragment);
  const GLuint fullscreen = Shader(GL_VERTEX_SHADER, sources.fullscreenVertex);
  const GLuint compose = Shader(GL_FRAGMENT_SHADER, sources.compose);
  const GLuint hud = Shader(GL_FRAGMENT_SHADER, sources.hud);
  const GlApi& gl = device->gl;
  auto releaseShaders = [&] {
    for (GLuint s : {spriteVertex, spriteFragment, fullscreen, compose, hud})
      if (s) gl.DeleteShader(s);
  };
  // The faster builds of the composition are a choice, not a need: one that fails leaves the plain.
  auto composeBuild = [&](const std::string& defines, std::vector<const char*> inputs) {
    // If the plain composition did not compile, the variants are not tried, so its error is not
    // reported again for each of them.
    const GLuint fragment = compose ? Shader(GL_FRAGMENT_SHADER, sources.compose, defines.c_str()) : 0;
    GlPipeline p = fragment && fullscreen ? Pipeline(fullscreen, fragment, inputs) : GlPipeline{};
    if (fragment) gl.DeleteShader(fragment);
    return p;
  };
  const std::vector<const char*> composeInputs(std::begin(kComposeInputs), std::end(kComposeInputs));
  floorlessPipeline = composeBuild(ComposeDefines(kTrimFloorless), composeInputs);
  gridPipeline = composeBuild(ComposeDefines(kTrimGrid), composeInputs);
  alikePipeline = composeBuild(ComposeDefines(kTrimAlike), composeInputs);
  alikeRowsPipeline = composeBuild(ComposeDefines(kTrimAlikeRows), composeInputs);
  // This one reads a single texture, on unit 0, where ComposePass puts the finished grid.
  expandPipeline = composeBuild("#define EXPAND 1\n", {"dots"});
  dotsPipeline = composeBuild("#define NO_FLOOR 1\n#define LAYER_DOTS 1\n", composeInputs);
  joinsPipeline = composeBuild("#define NO_FLOOR 1\n#define JOIN_DOTS 1\n", composeInputs);
  // Checked only after the variants, which cope with zero shaders themselves. The HUD shader is
  // left out of the test because it is optional.
  if (!spriteVertex || !spriteFragment || !fullscreen || !compose) {
    releaseShaders();
    return false;
  }
  if (hud) {
    hudPipeline = Pipeline(fullscreen, hud, {"hud"});
    if (hudPipeline.program) {
      hudPipeline.blend = true;
      // Colour is laid over the target by its alpha, while the alphas are added up: 0.5 over 0.25
      // leaves 0.75.
      hudPipeline.srcColor = GL_SRC_ALPHA, hudPipeline.dstColor = GL_ONE_MINUS_SRC_ALPHA;
      hudPipeline.srcAlpha = GL_ONE, hudPipeline.dstAlpha = GL_ONE;
      hudSampler = Sampler(GL_LINEAR);
    }
  }
  spritePipeline = Pipeline(spriteVertex, spriteFragment, kPolygonInputs);
  // The builds for one kind of quad are a choice too: one that fails, or all of them when the line
  // table cannot be filled, leaves its quads to the plain.
  const std::string lineTable = "#define LINE_TABLE " + std::to_string(kLineTableShift) + "\n";
  const std::string tablePass = "#define LINE_TABLE_PASS 1\n";
  const GLuint tableVertex = spritePipeline.program ? Shader(GL_VERTEX_SHADER, sources.spriteVertex, tablePass.c_str()) : 0;
  const GLuint tableFragment =
      tableVertex ? Shader(GL_FRAGMENT_SHADER, sources.spriteFragment, (lineTable + tablePass).c_str()) : 0;
  if (tableFragment) lineTablePipeline = Pipeline(tableVertex, tableFragment, kPolygonInputs);
  for (GLuint shader : {tableVertex, tableFragment})
    if (shader) gl.DeleteShader(shader);
  for (int kind = 0; kind < kPolygonKinds && spritePipeline.program; ++kind) {
    const bool line = kind >= kLineKind;
    // The kinds below kLineKind read the line table, so without the pass that fills it they are
    // not built and their quads go to the plain pipeline.
    if (!line && !lineTablePipeline.program) continue;
    char defines[160];
    // The kind's number holds its features: bit 0 is GOURAUD, and from 2 up to the line kinds the
    // quad is textured, with class (kind - 2) / 2. Kind 5 thus gives TEXTURED 1, GOURAUD 1 and
    // COLOR_CLASS 1. For the others the class number lands behind a // and does nothing.
    const int textured = kind >= 2 && !line;
    std::snprintf(defines, sizeof defines,
                  "#define QUAD_KIND 1\n#define LINE %d\n#define TEXTURED %d\n#define GOURAUD %d\n%s%d\n%s", line,
                  textured, kind & 1, textured ? "#define COLOR_CLASS " : "// ", (kind - 2) / 2,
                  line ? "" : lineTable.c_str());
    const GLuint fragment = Shader(GL_FRAGMENT_SHADER, sources.spriteFragment, defines);
    if (fragment) kindPipelines[kind] = Pipeline(spriteVertex, fragment, kPolygonInputs);
    if (fragment) gl.DeleteShader(fragment);
  }
  if (spritePipeline.program)
    composePipeline = Pipeline(fullscreen, compose, composeInputs);
  // Only now, since the compose and sprite pipelines link against these shaders up to this point.
  releaseShaders();
  if (!spritePipeline.program || !composePipeline.program) {
    std::fprintf(stderr, "video: pipeline: %s\n", SDL_GetError());
    return false;
  }
  pointSampler = Sampler(GL_NEAREST);
  gl.GenBuffers(1, &vertexUniformBuffer);
  gl.BindBuffer(GL_UNIFORM_BUFFER, vertexUniformBuffer);
  gl.BufferData(GL_UNIFORM_BUFFER, sizeof(SpriteVertexUniforms), nullptr, GL_DYNAMIC_DRAW);
  gl.GenBuffers(1, &fragmentUniformBuffer);
  gl.BindBuffer(GL_UNIFORM_BUFFER, fragmentUniformBuffer);
  // Sized for ComposeUniforms, yet BeginPolygons writes its smaller block to the start of the same
  // buffer. Each pass must therefore write its own block before it draws.
  gl.BufferData(GL_UNIFORM_BUFFER, sizeof(ComposeUniforms), nullptr, GL_DYNAMIC_DRAW);
  gl.BindBuffer(GL_UNIFORM_BUFFER, 0);
  // The same 524288 bytes twice: as 1024 by 512 single bytes, and as 512 by 512 words of two
  // bytes.
  vdp1Texture = Texture(TexelFormat::R8Uint, 1024, 512, false);
  vdp1Words = Texture(TexelFormat::R16Uint, 512, 512, false);
  colorTexture = Texture(TexelFormat::Rgba8, 2048, 1, false);
  backTexture = Texture(TexelFormat::Rgba8, 1, 512, false);
  vdp2Texture = Texture(TexelFormat::R8Uint, 1024, 512, false);
  // Two texels of four floats make one line's record of eight, and the 512 rows match the 4096
  // floats the renderer keeps.
  floorLineTexture = Texture(TexelFormat::Rgba32Float, 2, 512, false);
  return pointSampler && vdp1Texture.tex && vdp1Words.tex && colorTexture.tex && backTexture.tex && vdp2Texture.tex &&
         floorLineTexture.tex;
}

// Makes a texture without contents, and with a framebuffer of its own if it is to be drawn into.
// On failure it comes back with zero names, so callers test tex, or fbo for a target.
GlTexture Gpu::Texture(TexelFormat format, u32 width, u32 height, bool target) {
  const GlApi& gl = device->gl;
  const FormatInfo info = Info(format);
  GLint maxSize = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  GlTexture t;
  if (width == 0 || height == 0 || width > u32(maxSize) || height > u32(maxSize)) {
    if (width == 0 || height == 0) SDL_SetError("texture without texels");
    else SDL_SetError("texture too large (max %d)", maxSize);
    std::fprintf(stderr, "video: texture %ux%u: %s\n", width, height, SDL_GetError());
    return t;
  }
  // Errors left by earlier calls would otherwise be blamed on this texture and have it thrown
  // away.
  ClearErrors(gl);
  gl.GenTextures(1, &t.tex);
  gl.BindTexture(GL_TEXTURE_2D, t.tex);
  // There is only the one level; saying so makes the texture complete without mipmaps.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With an unpack buffer bound, the null pointer below would mean offset 0 in that buffer and not
  // a texture left unfilled.
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(info.internal), GLsizei(width), GLsizei(height), 0, info.format, info.type,
                nullptr);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  const GLenum error = gl.GetError();
  t.format = info.internal, t.w = width, t.h = height;
  if (error != GL_NO_ERROR) {
    Release(t);
    SDL_SetError("GL error 0x%x", error);
    std::fprintf(stderr, "video: texture %ux%u: %s\n", width, height, SDL_GetError());
    return t;
  }
  if (target) {
    gl.GenFramebuffers(1, &t.fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Release(t);
      SDL_SetError("framebuffer status 0x%x", status);
      std::fprintf(stderr, "video: texture %ux%u: %s\n", width, height, SDL_GetError());
    }
  }
  return t;
}

PictureSettings Gpu::Settings() const {
  PictureSettings s;
  s.layerWidth = layerWidth, s.layerLines = layerLines, s.aspect = aspect;
  s.scaling = scaling, s.shape = shape;
  // Reported as shown only when the overlay also has a texture.
  s.overlayShown = overlayShown && overlay.tex != 0;
  s.overlayHeight = overlayHeight;
  s.presentedElsewhere = presentedElsewhere, s.internalScale = internalScale;
  return s;
}

Placement Gpu::Fit(s32 windowWidth, s32 windowHeight) const {
  // Qualified, because the member of the same name hides the free function.
  return video::Fit(Settings(), windowWidth, windowHeight);
}

void Gpu::SizeFor(s32 windowWidth, s32 windowHeight) {
  const OutputSize size = video::SizeFor(Settings(), windowWidth, windowHeight);
  requestedWidth = size.width, requestedHeight = size.height;
}

void Gpu::SetOutputSize(u32 width, u32 height) {
  const OutputSize size = RequestedSize(width, height);
  requestedWidth = size.width, requestedHeight = size.height;
}

// Works on an empty texture too, and resets the handle so a second release does nothing. With no
// device the GL names are merely forgotten.
void Gpu::Release(GlTexture& t) {
  if (device) {
    if (t.fbo) device->gl.DeleteFramebuffers(1, &t.fbo);
    if (t.tex) device->gl.DeleteTextures(1, &t.tex);
  }
  t = GlTexture{};
}

// Replaces the whole texture from tightly packed rows, so texels must hold w times h of them in
// the texture's format.
bool Gpu::Fill(const GlTexture& t, const void* texels) {
  if (!device || !t.tex) return false;
  const GlApi& gl = device->gl;
  const FormatInfo info = InfoOf(t.format);
  ClearErrors(gl);
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  // GL's default alignment of 4 would expect padding after rows whose byte length is not a
  // multiple of 4.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl.BindTexture(GL_TEXTURE_2D, t.tex);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t.w), GLsizei(t.h), info.format, info.type, texels);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  return gl.GetError() == GL_NO_ERROR;
}

// The word texture takes VDP1 memory's bytes as they lie, and the shader swaps each pair back
// into the console's order: only right where the host keeps the low byte first.
static_assert(std::endian::native == std::endian::little);
bool Gpu::LoadVdp1(const void* bytes) { return Fill(vdp1Texture, bytes) && Fill(vdp1Words, bytes); }

// Copies the w by h texels from the texture's origin into destination and waits until they are
// there. The data's layout comes from the texture's format, so bytesPerTexel has to agree with it.
bool Gpu::Download(const GlTexture& t, u32 w, u32 h, u32 bytesPerTexel, void* destination) {
  if (!device || !t.tex || w > t.w || h > t.h) return false;
  const GlApi& gl = device->gl;
  const u64 size = u64(w) * h * bytesPerTexel;
  // An empty read counts as a failure, and the size must fit the 32 bits in which the buffer's
  // length is kept.
  if (size == 0 || size > 0xFFFFFFFFu) return false;
  // The buffer is kept between calls and remade only for a larger read.
  if (size > downloadBytes) {
    ReleaseBuffer(downloadBuffer, downloadBytes);
    gl.GenBuffers(1, &downloadBuffer);
    ClearErrors(gl);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, downloadBuffer);
    gl.BufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size), nullptr, GL_STREAM_READ);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The size is kept only once the buffer exists, so a failure never passes for a big buffer.
    if (gl.GetError() != GL_NO_ERROR) {
      ReleaseBuffer(downloadBuffer, downloadBytes);
      return false;
    }
    downloadBytes = u32(size);
  }
  GLuint fbo = t.fbo;
  // A texture not made as a target has no framebuffer, so it borrows one for this read, deleted
  // again below.
  if (!fbo) {
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
  }
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, downloadBuffer);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  const FormatInfo info = InfoOf(t.format);
  // With a pack buffer bound, the null pointer is an offset into it, so the texels go to the
  // buffer and not to memory.
  gl.ReadPixels(0, 0, GLsizei(w), GLsizei(h), info.format, info.type, nullptr);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (fbo != t.fbo) gl.DeleteFramebuffers(1, &fbo);
  GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  bool ok = fence != nullptr;
  if (fence) {
    GLenum waited;
    // The flush bit sends the fence to the GPU, without which the wait might not end. Each wait
    // lasts up to 1000000000 ns, one second, and is repeated until the fence is passed or the wait
    // fails.
    do waited = gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
    while (waited == GL_TIMEOUT_EXPIRED);
    gl.DeleteSync(fence);
    ok = waited != GL_WAIT_FAILED;
  }
  if (ok) {
    const void* mapped = gl.MapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT);
    ok = mapped != nullptr;
    if (mapped) std::memcpy(destination, mapped, size);
    if (mapped) gl.UnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return ok;
}

// Sets the state a pass relies on instead of trusting what the last one left. Anything beyond it,
// such as ComposePass's depth test, has to be switched on after this call.
void Gpu::BeginPass(const GlTexture& target, const GlPipeline& p) {
  const GlApi& gl = device->gl;
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo);
  gl.Viewport(0, 0, GLsizei(target.w), GLsizei(target.h));
  for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER,
                     GL_FRAMEBUFFER_SRGB})
    gl.Disable(cap);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (p.blend) {
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(p.srcColor, p.dstColor, p.srcAlpha, p.dstAlpha);
    gl.BlendEquation(GL_FUNC_ADD);
  }
  gl.UseProgram(p.program);
  gl.BindVertexArray(p.vao);
}

// A texture with a zero name empties the unit. The active unit is left changed, so a later bind
// must choose its own.
void Gpu::BindInput(u32 unit, const GlTexture& t, GLuint sampler) {
  const GlApi& gl = device->gl;
  gl.ActiveTexture(GL_TEXTURE0 + unit);
  gl.BindTexture(GL_TEXTURE_2D, t.tex);
  gl.BindSampler(unit, sampler);
}

// Puts the quads at the start of the buffer, so the first quad given here is quad 0 for
// PolygonPass. No quads is a success that changes nothing.
bool Gpu::LoadVertices(const SpriteVertex* vertices, u32 quads) {
  if (!device) return false;
  const GlApi& gl = device->gl;
  const u64 need = u64(kBytesPerQuad) * quads;
  if (need > vertexBytes) {
    ReleaseBuffer(vertexBuffer, vertexBytes);
    // Made twice as large as needed, with a lower limit, so slow growth does not remake the buffer
    // each time: a need of 400000 bytes makes 800000.
    const u64 bytes = std::max<u64>(2 * need, 638976);
    gl.GenBuffers(1, &vertexBuffer);
    ClearErrors(gl);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_DYNAMIC_DRAW);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    if (gl.GetError() != GL_NO_ERROR) {
      // Sets the size back to 0 as well, so the next call tries again.
      ReleaseBuffer(vertexBuffer, vertexBytes);
      return false;
    }
    vertexBytes = u32(bytes);
  }
  if (need == 0) return true;
  gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(need), vertices);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

// Readies a polygon pipeline for drawing into target: attributes, four input textures and both
// uniform blocks. The draw call is left to the caller.
void Gpu::BeginPolygons(const GlTexture& target, const GlPipeline& pipeline, u32 firstQuad) {
  const GlApi& gl = device->gl;
  BeginPass(target, pipeline);
  // The buffer may have been remade since the last pass, so the attributes are pointed at it again.
  gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  for (const Attribute& a : kSpriteAttributes) {
    gl.EnableVertexAttribArray(a.location);
    const void* offset = reinterpret_cast<const void*>(a.offset);
    if (a.integer) gl.VertexAttribIPointer(a.location, a.lanes, GL_UNSIGNED_INT, sizeof(SpriteVertex), offset);
    else gl.VertexAttribPointer(a.location, a.lanes, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), offset);
  }
  // The vertex array has noted the buffer for each attribute, so unbinding it here does not
  // disturb the draw.
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  BindInput(0, vdp1Texture, pointSampler);
  // While the line table is itself the target, its unit is left empty: GL leaves the result
  // undefined when a pass reads the texture it draws into.
  BindInput(1, target.tex == lineTable.tex ? GlTexture{} : lineTable, pointSampler);
  BindInput(2, lineRows, pointSampler);
  BindInput(3, vdp1Words, pointSampler);
  const SpriteVertexUniforms vu = {{float(spriteWidth), float(spriteLines), float(firstQuad), float(lineTable.h)}};
  const SpriteFragmentUniforms fu = {{float(scale), 0, 0, 0}};
  gl.BindBuffer(GL_UNIFORM_BUFFER, vertexUniformBuffer);
  gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof vu, &vu);
  gl.BindBuffer(GL_UNIFORM_BUFFER, fragmentUniformBuffer);
  gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof fu, &fu);
  gl.BindBuffer(GL_UNIFORM_BUFFER, 0);
  gl.BindBufferBase(GL_UNIFORM_BUFFER, 0, vertexUniformBuffer);
  gl.BindBufferBase(GL_UNIFORM_BUFFER, 1, fragmentUniformBuffer);
}

// Gives each quad that wants them a run of rows in the line table and draws the table. The result
// is a pair for each quad, first row and row count; a count of 0 sends a quad of a kind below
// kLineKind to the plain pipeline.
void Gpu::FillLineTable(u32 firstQuad, u32 quadCount, const Quad* quads) {
  lineRowsOfQuads.assign(size_t(2) * quadCount, 0);
  if (!quads || !lineTablePipeline.program) return;
  u32 rows = 0;
  for (u32 q = 0; q < quadCount; ++q) {
    const int kind = PolygonKind(quads[q]);
    // Rows go only to quads whose own build exists, since the plain pipeline is used for the
    // others.
    const u32 n = kind >= 0 && kind < kLineKind && kindPipelines[kind].program ? LineTableRows(quads[q], scale) : 0;
    // The first row is the sum of the counts before it: counts 3, 0 and 5 give the pairs (0, 3),
    // (3, 0) and (3, 5).
    lineRowsOfQuads[2 * q] = s32(rows), lineRowsOfQuads[2 * q + 1] = s32(n);
    rows += n;
  }
  if (rows == 0) return;
  constexpr u32 kQuadsARow = 1024;
  // Rounds up: 1024 quads take one row of the texture, 1025 take two.
  const u32 rowsOfQuads = (quadCount + kQuadsARow - 1) / kQuadsARow;
  // Both textures only grow, by half again, so a frame with a few more quads makes neither anew.
  auto grow = [&](GlTexture& t, TexelFormat format, u32 width, u32 height) {
    // Height alone decides, since each of the two textures keeps the same width from call to call.
    if (t.fbo && t.h >= height) return true;
    Release(t);
    GLint mostSize = 0;
    device->gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &mostSize);
    if (height > u32(mostSize)) return false;
    // A need of 100 rows makes 150, cut to the largest size GL allows.
    t = Texture(format, width, std::min(height + height / 2, u32(mostSize)), true);
    return t.fbo != 0;
  };
  bool made = grow(lineTable, TexelFormat::Rgba32Int, 1u << kLineTableShift, rows) &&
              grow(lineRows, TexelFormat::Rg32Int, kQuadsARow, rowsOfQuads);
  if (made) {
    // Filled whole: the rows past this pass's quads are never read.
    lineRowsOfQuads.resize(size_t(2) * kQuadsARow * lineRows.h, 0);
    made = Fill(lineRows, lineRowsOfQuads.data());
  }
  if (!made) {
    // With every count at 0, PolygonPass does not choose a build that would read a table that was
    // not filled.
    std::fill(lineRowsOfQuads.begin(), lineRowsOfQuads.end(), 0);
    return;
  }
  BeginPolygons(lineTable, lineTablePipeline, firstQuad);
  // Six vertices a quad, two triangles, so quad 10 starts at vertex 60.
  device->gl.DrawArrays(GL_TRIANGLES, GLint(firstQuad * 6), GLsizei(quadCount * 6));
}

// Draws quads firstQuad to firstQuad + quadCount - 1 of the loaded vertices. The quads array
// starts at this pass's first quad, not at quad 0 of the buffer; without it everything goes
// through the plain pipeline.
void Gpu::PolygonPass(const GlTexture& target, u32 firstQuad, u32 quadCount, const Quad* quads) {
  if (!device || !target.fbo || !vertexBuffer || quadCount == 0) return;
  const GlApi& gl = device->gl;
  // Comes first because the choice of pipeline reads its counts, and because it binds a target of
  // its own, which the first BeginPolygons below replaces.
  FillLineTable(firstQuad, quadCount, quads);
  auto pipelineFor = [&](u32 q) -> const GlPipeline& {
    const int kind = quads ? PolygonKind(quads[q - firstQuad]) : -1;
    return kind >= 0 && kindPipelines[kind].program &&
                   (kind >= kLineKind || lineRowsOfQuads[2 * (q - firstQuad) + 1] != 0)
               ? kindPipelines[kind]
               : spritePipeline;
  };
  // Each run of quads that one build draws is one draw, in the quads' order.
  const GlPipeline* bound = nullptr;
  const u32 end = firstQuad + quadCount;
  // With pipelines A, A, B the loop draws quads 0-1 when q reaches 2, then quad 2 when q reaches
  // the end. Later quads may cover earlier ones, so runs are not gathered by pipeline.
  for (u32 run = firstQuad, q = firstQuad + 1; run < end; ++q) {
    const GlPipeline& p = pipelineFor(run);
    // Compares addresses, so quads of different kinds that all fall back to the plain pipeline
    // still form one run.
    if (q < end && &pipelineFor(q) == &p) continue;
    if (bound != &p) BeginPolygons(target, p, firstQuad);
    bound = &p;
    gl.DrawArrays(GL_TRIANGLES, GLint(run * 6), GLsizei((q - run) * 6));
    run = q;
  }
  gl.BindVertexArray(0);
}

// Composes the layers into the output with the build asked for or the nearest one that can run.
// DotSplit falls to Split, Split and Grid to Floorless, and Floorless to Plain; the tests stand in
// that order so that one fall can lead to the next.
void Gpu::ComposePass(const ComposeUniforms& uniforms, ComposeBuild build) {
  if (!device || !outputTexture.fbo) return;
  const GlApi& gl = device->gl;
  const u32 trims = ComposeTrimsFor(uniforms);
  const u32 gridWidth = u32(uniforms.size[0]), gridLines = u32(uniforms.size[1]);
  // The split's builds: for the pixels whose samples all read alike, for those alike along rows,
  // and for the rest.
  const GlPipeline* split[3] = {};
  if (build == ComposeBuild::DotSplit) {
    split[0] = &TrimmedPipeline(kTrimDotAlike, trims);
    split[1] = &TrimmedPipeline(kTrimDotAlikeRows, trims);
    split[2] = &TrimmedPipeline(kTrimDotFloorless, trims);
    // The targets are tried last, so no textures are made for programs that did not link.
    if (!dotsPipeline.program || !joinsPipeline.program || !split[0]->program || !split[1]->program || !split[2]->program ||
        !DotTargets(gridWidth, gridLines) || !SplitTarget())
      build = ComposeBuild::Split;
  }
  if (build == ComposeBuild::Split) {
    split[0] = &TrimmedPipeline(kTrimAlike, trims);
    split[1] = &TrimmedPipeline(kTrimAlikeRows, trims);
    split[2] = &TrimmedPipeline(kTrimFloorless, trims);
    if (!alikePipeline.program || !alikeRowsPipeline.program || !SplitTarget()) build = ComposeBuild::Floorless;
  }
  if (build == ComposeBuild::Floorless && !floorlessPipeline.program) build = ComposeBuild::Plain;
  if (build == ComposeBuild::Grid) {
    // Kept while the size stays the same. If either grid pipeline is absent the texture stays
    // empty, and the test below picks another build.
    if (!gridTexture.fbo || gridTexture.w != gridWidth || gridTexture.h != gridLines) {
      Release(gridTexture);
      if (gridPipeline.program && expandPipeline.program)
        gridTexture = Texture(TexelFormat::Rgba8, gridWidth, gridLines, true);
    }
    if (!gridTexture.fbo) build = floorlessPipeline.program ? ComposeBuild::Floorless : ComposeBuild::Plain;
  }
  const bool splits = build == ComposeBuild::Split || build == ComposeBuild::DotSplit;
  const GlPipeline& pipeline = build == ComposeBuild::Plain
                                   ? composePipeline
                                   : TrimmedPipeline(build == ComposeBuild::Grid ? kTrimGrid : kTrimFloorless, trims);
  // A copy, so giving it the split's framebuffer leaves the member as it is. That framebuffer
  // draws into the same output texture and adds a depth buffer.
  GlTexture target = build == ComposeBuild::Grid ? gridTexture : outputTexture;
  if (splits) target.fbo = splitDepth.fbo;
  const GlTexture* inputs[11] = {&spriteTextures[0], &colorTexture,     &layerTextures[0], &layerTextures[1],
                                 &layerTextures[2],  &layerTextures[3], &layerTextures[4], &windowTexture,
                                 &backTexture,       &vdp2Texture,      &floorLineTexture};
  for (u32 unit = 0; unit < 11; ++unit) BindInput(unit, *inputs[unit], pointSampler);
  // The type's rules follow from the block's own sprite type, whoever filled it in.
  ComposeUniforms block = uniforms;
  block.misc[3] = SpriteTypeRules(block.sprite[0]);
  gl.BindBuffer(GL_UNIFORM_BUFFER, fragmentUniformBuffer);
  gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block);
  gl.BindBuffer(GL_UNIFORM_BUFFER, 0);
  gl.BindBufferBase(GL_UNIFORM_BUFFER, 1, fragmentUniformBuffer);
  if (build == ComposeBuild::DotSplit) {
    // Three steps that must keep this order: the first pass writes layerDots and dotKeys, the
    // second reads both and writes dotJoins, and the split builds then read all three.
    BeginPass(layerDots, dotsPipeline);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    BindInput(kLayerDotsUnit, layerDots, pointSampler);
    BindInput(kLayerDotsUnit + 1, dotKeys, pointSampler);
    BeginPass(dotJoins, joinsPipeline);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    BindInput(kLayerDotsUnit + 2, dotJoins, pointSampler);
  }
  BeginPass(target, splits ? *split[0] : pipeline);
  if (splits) {
    // The first build composes every pixel and gives each the depth of the build it needs; each
    // later build runs at its own depth against an equal test, which a processor-drawn GL makes
    // before the shader, skipping the blocks it rejects.
    gl.Enable(GL_DEPTH_TEST);
    // Every pixel passes and writes its depth, so what an earlier frame left there does not matter
    // and no clear is needed.
    gl.DepthFunc(GL_ALWAYS);
    gl.DepthMask(GL_TRUE);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.DepthFunc(GL_EQUAL);
    gl.DepthMask(GL_FALSE);
    // The depths are those the alike build gives: a half for pixels alike along rows, 1 for the rest.
    for (int k = 1; k < 3; ++k) {
      const double depth = k == 1 ? 0.5 : 1.0;
      // Both ends at one value put the whole triangle at that depth. A half and 1 are exact in a
      // float, so the equal test can match them.
      gl.DepthRange(depth, depth);
      gl.UseProgram(split[k]->program);
      gl.BindVertexArray(split[k]->vao);
      gl.DrawArrays(GL_TRIANGLES, 0, 3);
    }
    // BeginPass sets neither the range nor the mask, so both are put back here for whatever draws
    // next.
    gl.DepthRange(0.0, 1.0);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_DEPTH_TEST);
  } else {
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  // The grid holds one texel for each composed dot; this pass spreads it over the output, with the
  // grid taking the place of the sprites on unit 0.
  if (build == ComposeBuild::Grid) {
    BeginPass(outputTexture, expandPipeline);
    BindInput(0, gridTexture, pointSampler);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  gl.BindVertexArray(0);
}

const GlPipeline& Gpu::TrimmedPipeline(TrimmedBuild build, u32 trims) {
  // The dot split's builds have no untrimmed one made at start.
  const GlPipeline* untrimmed[kTrimmedBuilds] = {&floorlessPipeline,
                                                 &gridPipeline,
                                                 &alikePipeline,
                                                 &alikeRowsPipeline,
                                                 &trimmedPipelines[kTrimDotAlike][0],
                                                 &trimmedPipelines[kTrimDotAlikeRows][0],
                                                 &trimmedPipelines[kTrimDotFloorless][0]};
  // Drops bits that have no trim, which keeps the index inside the table.
  trims &= kComposeTrims - 1;
  if (trims == 0 && untrimmed[build] != &trimmedPipelines[build][0]) return *untrimmed[build];
  GlPipeline& p = trimmedPipelines[build][trims];
  if (!trimmedTried[build][trims]) {
    // Marked before the attempt, so a build that fails is not compiled again at every frame.
    trimmedTried[build][trims] = true;
    static constexpr const char* kDefines[] = {"NO_OFFSET", "NO_BORDER"};
    std::string defines = ComposeDefines(build);
    // Bit 0 is NO_OFFSET and bit 1 NO_BORDER, so trims of 3 add both.
    for (u32 bit = 0; bit < std::size(kDefines); ++bit)
      if (trims & (1u << bit)) defines += std::string("#define ") + kDefines[bit] + " 1\n";
    // Compiled again, because Init deletes its own copy once its pipelines are linked.
    const GLuint vertex = Shader(GL_VERTEX_SHADER, sources.fullscreenVertex);
    const GLuint fragment = vertex ? Shader(GL_FRAGMENT_SHADER, sources.compose, defines.c_str()) : 0;
    if (fragment) {
      const std::vector<const char*> inputs(std::begin(kComposeInputs), std::end(kComposeInputs));
      p = Pipeline(vertex, fragment, inputs);
      device->gl.DeleteShader(fragment);
    }
    if (vertex) device->gl.DeleteShader(vertex);
  }
  if (p.program || trims == 0) return p;
  // A failed trim falls back to the build without trims. For the dot builds that may still have to
  // be made, and the call ends there, since trims of 0 return above whether or not it linked.
  return untrimmed[build] == &trimmedPipelines[build][0] ? TrimmedPipeline(build, 0) : *untrimmed[build];
}

// Makes the three textures of the dot split at the grid's size, or keeps those that fit. They
// stand or fall together: one failure releases all three.
bool Gpu::DotTargets(u32 width, u32 height) {
  const GlApi& gl = device->gl;
  if (layerDots.fbo && layerDots.w == width && layerDots.h == height && dotKeys.tex && dotJoins.fbo) return true;
  auto releaseAll = [&] {
    for (GlTexture* t : {&layerDots, &dotKeys, &dotJoins}) Release(*t);
  };
  releaseAll();
  layerDots = Texture(TexelFormat::Rgba8, width, height, true);
  dotKeys = Texture(TexelFormat::Rg32Uint, width, height, false);
  dotJoins = Texture(TexelFormat::R16Uint, width, height, true);
  if (!layerDots.fbo || !dotKeys.tex || !dotJoins.fbo) {
    releaseAll();
    return false;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, layerDots.fbo);
  // The keys become the second output of the layer dots' framebuffer, so one pass writes both. The
  // choice of draw buffers is kept by the framebuffer and need not be made again.
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, dotKeys.tex, 0);
  const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  gl.DrawBuffers(2, both);
  const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  releaseAll();
  return false;
}

// Pairs a depth texture with the output for the split builds. The framebuffer is made here because
// Texture only attaches colour.
bool Gpu::SplitTarget() {
  const GlApi& gl = device->gl;
  if (!splitDepth.fbo || splitDepth.w != outputTexture.w || splitDepth.h != outputTexture.h) {
    Release(splitDepth);
    splitDepth = Texture(TexelFormat::Depth32Float, outputTexture.w, outputTexture.h, false);
    if (!splitDepth.tex) return false;
    gl.GenFramebuffers(1, &splitDepth.fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, splitDepth.fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, splitDepth.tex, 0);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, splitDepth.fbo);
  // Attached at every call, since the output texture may have been remade at the same size while
  // the depth was kept.
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTexture.tex, 0);
  const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  Release(splitDepth);
  return false;
}

void Gpu::ReleasePipeline(GlPipeline& p) {
  if (device) {
    if (p.program) device->gl.DeleteProgram(p.program);
    if (p.vao) device->gl.DeleteVertexArrays(1, &p.vao);
  }
  p = GlPipeline{};
}

// Zeroes the size with the name, so the next load sees that it has to make a buffer.
void Gpu::ReleaseBuffer(GLuint& buffer, u32& bytes) {
  if (device && buffer) device->gl.DeleteBuffers(1, &buffer);
  buffer = 0;
  bytes = 0;
}

// Releases everything and returns the object to its state without a device. A second call does
// nothing.
void Gpu::Shutdown() {
  if (!device) return;
  device->gl.Finish();
  for (GlTexture* t : {&spriteTextures[0], &spriteTextures[1], &keptSprites[0], &keptSprites[1], &layerTextures[0],
                       &layerTextures[1], &layerTextures[2], &layerTextures[3], &layerTextures[4], &vdp1Texture, &vdp1Words,
                       &colorTexture, &backTexture, &windowTexture, &vdp2Texture, &floorLineTexture, &outputTexture,
                       &gridTexture, &splitDepth, &layerDots, &dotKeys, &dotJoins, &hudLayer, &cleanOutput, &windowLayer,
                       &overlay, &lineTable, &lineRows})
    Release(*t);
  for (GlPipeline* p : {&windowPipeline, &hudPipeline, &spritePipeline, &composePipeline, &floorlessPipeline,
                        &gridPipeline, &expandPipeline, &alikePipeline, &alikeRowsPipeline, &dotsPipeline,
                        &joinsPipeline, &lineTablePipeline})
    ReleasePipeline(*p);
  for (GlPipeline& p : kindPipelines) ReleasePipeline(p);
  for (int build = 0; build < kTrimmedBuilds; ++build)
    for (u32 trims = 0; trims < kComposeTrims; ++trims) {
      ReleasePipeline(trimmedPipelines[build][trims]);
      // Forgets the attempt too, so that after another Init the build is made again and not taken
      // for a failed one.
      trimmedTried[build][trims] = false;
    }
  for (GLuint* s : {&hudSampler, &pointSampler}) {
    if (*s) device->gl.DeleteSamplers(1, s);
    *s = 0;
  }
  ReleaseBuffer(vertexBuffer, vertexBytes);
  ReleaseBuffer(uploadBuffer, uploadBytes);
  ReleaseBuffer(downloadBuffer, downloadBytes);
  ReleaseBuffer(readBuffers[0], readBytes[0]);
  ReleaseBuffer(readBuffers[1], readBytes[1]);
  // The uniform buffers keep no size, so this stands in for the count that ReleaseBuffer sets to
  // 0.
  u32 none = 0;
  ReleaseBuffer(vertexUniformBuffer, none);
  ReleaseBuffer(fragmentUniformBuffer, none);
  // Last, because every release above needs the device to delete its GL objects.
  device = nullptr;
}

}  // namespace nemrecomp::video
