// The OpenGL presenter: its context, the presets library's filter chain, the plain copy, the overlay
// and the kept picture.
#include "port/window/shading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "shared/sdl/compat.h"
#include "shared/system/outside_file.h"

namespace port {

namespace {

// What the presenter calls: OpenGL 3.3 core, or OpenGL ES 3, has every one.
const std::vector<std::string>& PresenterFunctions() {
  // Built once and shared by later calls. Open refuses a context that lacks one of these;
  // functions used here but not listed must be tested for null first, as ResetDrawState does.
  static const std::vector<std::string> names = {
      "glGenTextures", "glDeleteTextures", "glBindTexture", "glTexImage2D", "glTexSubImage2D",
      "glTexParameteri", "glPixelStorei", "glGenFramebuffers", "glDeleteFramebuffers", "glBindFramebuffer",
      "glFramebufferTexture2D", "glBlitFramebuffer", "glClearColor", "glClear", "glDisable", "glReadPixels",
      "glCreateShader", "glShaderSource", "glCompileShader", "glDeleteShader", "glCreateProgram",
      "glAttachShader", "glLinkProgram", "glDeleteProgram", "glUseProgram", "glGetUniformLocation",
      "glUniform1i", "glUniform4f", "glGenVertexArrays", "glDeleteVertexArrays", "glBindVertexArray",
      "glDrawArrays", "glEnable", "glBlendFunc", "glActiveTexture", "glViewport",
  };
  return names;
}

// One triangle over the whole viewport, made from the vertex index alone.
constexpr const char* kTriangleVertex = R"(
out vec2 uv;
void main() {
  uv = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Window position -> texel: `to` and `from` are rectangles (x0, y0, x1, y1); a reversed one flips.
constexpr const char* kCopyFragment = R"(
uniform sampler2D picture;
uniform int linear;
uniform vec4 from;
uniform vec4 to;
out vec4 color;
vec4 Texel(ivec2 at, ivec2 size) { return texelFetch(picture, clamp(at, ivec2(0), size - 1), 0); }
void main() {
  ivec2 size = textureSize(picture, 0);
  vec2 t = (gl_FragCoord.xy - to.xy) / (to.zw - to.xy);
  vec2 p = mix(from.xy, from.zw, t);
  if (linear == 0) {
    color = Texel(ivec2(floor(p)), size);
    return;
  }
  vec2 q = p - 0.5;
  ivec2 i = ivec2(floor(q));
  vec2 f = q - floor(q);
  vec4 top = mix(Texel(i, size), Texel(i + ivec2(1, 0), size), f.x);
  vec4 bottom = mix(Texel(i + ivec2(0, 1), size), Texel(i + ivec2(1, 1), size), f.x);
  color = mix(top, bottom, f.y);
}
)";

// The overlay's first row is the window's top; GL's window is bottom-up.
constexpr const char* kOverlayFragment = R"(
uniform sampler2D overlay;
in vec2 uv;
out vec4 color;
void main() { color = texture(overlay, vec2(uv.x, 1.0 - uv.y)); }
)";

// Builds a program from two bodies that carry no version line: it is put in front as a separate
// string, since GLSL wants it before the other code. The shader objects can be deleted right after
// linking, because GL keeps them until the program they are attached to is gone.
GLuint Program(const nemrecomp::video::GlApi& gl, const char* vertexBody, const char* fragmentBody) {
  auto shader = [&](GLenum stage, const char* body) {
    const GLuint s = gl.CreateShader(stage);
    const char* parts[2] = {"#version 330 core\n", body};
    gl.ShaderSource(s, 2, parts, nullptr);
    gl.CompileShader(s);
    return s;
  };
  const GLuint vertex = shader(GL_VERTEX_SHADER, vertexBody);
  const GLuint fragment = shader(GL_FRAGMENT_SHADER, fragmentBody);
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  gl.LinkProgram(program);
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  return program;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(float v) { return int(std::lround(v)); }

// The library is handed SDL's own lookup, whose result type differs only in its const.
presets::GlLoader SdlLoader() {
  return reinterpret_cast<presets::GlLoader>(reinterpret_cast<void (*)()>(recomp::sdl::GlProcAddressLookup()));
}

}  // namespace

// A scope guard around GL work: the context is current for as long as the guard lives. Methods
// that call GL from outside take one first.
Shading::Using::Using(Shading& shading) : shading_(shading) { shading_.MakeCurrent(); }

Shading::Using::~Using() {
  // Without hand-off the context stays current between calls, which spares a switch each time.
  if (shading_.handOff) shading_.Release();
}

Shading::~Shading() {
  Close();
  // Close leaves the kept picture alone, so ReadBack still answers after it; only the destructor
  // lets the picture go.
  keptPixels.clear();
  keptPixels.shrink_to_fit();
  presetPath.clear();
}

bool Shading::Available(std::string& error) { return presets::Load(error) != nullptr; }

void Shading::MakeCurrent() {
  if (context) recomp::sdl::MakeGlCurrent(window, context);
}

void Shading::Release() {
  if (context) recomp::sdl::MakeGlCurrent(window, nullptr);
}

// Opens on the device's context when a device is given, otherwise on a context of its own. A
// missing presets library is found before Close, so in that case the window already open is left
// untouched.
bool Shading::Open(recomp::sdl::Window* target, std::string& error, nemrecomp::video::GpuDevice* device) {
  if (!presets::Load(error)) return false;
  Close();
  window = target;
  if (device) {
    if (!device->Claim(target)) {
      error = recomp::sdl::LastError();
      window = nullptr;
      return false;
    }
    shared = device;
    context = device->context;
    // The device's context is not given up after each call, even if hand-off was on before.
    handOff = false;
  } else {
    recomp::sdl::SetGlAttributes(false);
    recomp::sdl::SetGlForwardCompatible();
    context = recomp::sdl::CreateGlContext(target);
    if (!context) {
      error = recomp::sdl::LastError();
      window = nullptr;
      return false;
    }
  }
  MakeCurrent();
  // The loader's answer has to be empty; anything in it counts as a function this context cannot
  // provide. Close then undoes the claim or destroys the new context.
  if (!nemrecomp::video::Load(gl, PresenterFunctions()).empty()) {
    error = "the window's OpenGL is too old for shaders (3.3, or OpenGL ES 3, is needed)";
    Close();
    return false;
  }
  recomp::sdl::SetGlSwapInterval(0);
  // A GL context can be current on one thread at a time, so with hand-off on it must not stay with
  // the thread that opened it.
  if (handOff) Release();
  error.clear();
  return true;
}

// Builds the new filter chain completely before touching the old one, so each failing return
// leaves the former preset running. It needs an open window, since the chain's objects live in the
// current context.
bool Shading::Load(const std::string& path, std::string& error) {
  const presets::Library* library = presets::Load(error);
  if (!library) return false;
  error.clear();
  if (!context) return false;
  Using in(*this);
  // The library opens the preset by name and would wait forever on a FIFO: only a regular file of a
  // preset's size is handed to it.
  // A missing one is left to the library, which says so in its own words.
  constexpr size_t kLargestPreset = 1 << 20;
  recomp::OutsideFile::Status status;
  std::string refused;
  // The opened file serves only as a check and is closed at once; the library reads the preset
  // again by its path.
  if (!recomp::OpenOutsideFile(path, {kLargestPreset}, &status, &refused).valid() &&
      status != recomp::OutsideFile::Status::kMissing) {
    error = std::move(refused);
    return false;
  }
  presets::Preset preset = nullptr;
  if (presets::Error e = library->preset_create(path.c_str(), &preset)) {
    error = presets::ErrorText(*library, e);
    return false;
  }
  const presets::ChainOptions options{presets::kOptionsVersion, 410, false, false, true};
  presets::Chain made = nullptr;
  // The library takes the preset over in this call, whatever its outcome: it is never freed here.
  if (presets::Error e = library->gl_filter_chain_create(&preset, SdlLoader(), &options, &made)) {
    error = presets::ErrorText(*library, e);
    return false;
  }
  if (!made) {
    error = "librashader failed";
    return false;
  }
  // The old chain is freed only now that its successor exists.
  if (chain) library->gl_filter_chain_free(&chain);
  chain = made;
  presetPath = path;
  // Starting again from 0 also lets Show report one failure for the new preset.
  frameCount = 0;
  // 0 means that no aspect has been sent yet: a real ratio differs from it by more than the
  // threshold in Show, so the first shaded frame sends one.
  lastAspect = 0.0f;
  return true;
}

// Puts back the GL state that this class relies on, because a filter chain may leave its own
// behind. The null tests cover functions that are not in the required list.
void Shading::ResetDrawState() {
  if (gl.BindBuffer) {
    // With a buffer bound here, GL would read the pixel pointers of uploads and readbacks as
    // offsets into that buffer.
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  for (GLenum cap : {GL_SCISSOR_TEST, GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER,
                     GL_FRAMEBUFFER_SRGB})
    gl.Disable(cap);
  if (gl.ColorMask) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (gl.BlendEquation) gl.BlendEquation(GL_FUNC_ADD);
  // A sampler object left on unit 0 would override the textures' own filtering.
  if (gl.BindSampler) gl.BindSampler(0, 0);
}

// Replaces the texture and its framebuffer with an empty pair of the given size; both references
// must hold 0 or live names. It leaves framebuffer 0 bound.
void Shading::MakeTexture(GLuint& texture, GLuint& framebuffer, int width, int height, GLint filter) {
  DeleteTexture(texture, framebuffer);
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // There is a single level; without this limit a mipmapping filter or sampler would find the
  // texture incomplete.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The game's pictures carry no transparency, whatever their top bytes hold.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Shading::DeleteTexture(GLuint& texture, GLuint& framebuffer) {
  if (framebuffer) gl.DeleteFramebuffers(1, &framebuffer);
  if (texture) gl.DeleteTextures(1, &texture);
  // Zeroed names make a second call harmless and tell Show to build the texture anew.
  texture = framebuffer = 0;
}

// Draws and swaps one frame: upload, black window, then the picture either copied plainly or run
// through the filter chain into the output texture and copied from there, and last the overlay.
// Without a context or the library it returns without swapping.
void Shading::Show(const uint32_t* pixels, int width, int height, const recomp::sdl::FRect& target, bool shade) {
  std::string unused;
  const presets::Library* library = presets::Load(unused);
  if (!library || !context) return;
  Using in(*this);
  ResetDrawState();
  const bool picture = pixels && width > 0 && height > 0;
  if (picture) {
    // Storage is made anew only when the size changes; otherwise the upload below overwrites the
    // same texture.
    if (!pictureTexture || pictureWidth != width || pictureHeight != height) {
      MakeTexture(pictureTexture, pictureFramebuffer, width, height, GL_LINEAR);
      pictureWidth = width;
      pictureHeight = height;
    }
    gl.BindTexture(GL_TEXTURE_2D, pictureTexture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, width);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }

  int W = 0, H = 0;
  Size(W, H);
  gl.Disable(GL_SCISSOR_TEST);
  // The whole window is cleared, so the borders around the picture are black and old back buffer
  // contents do not show.
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);

  // The edges are rounded, not the width, so the right edge lands where the target says: x 10.4
  // and w 100.2 give 10 and 111.
  const int left = Round(target.x), right = Round(target.x + target.w);
  // The target counts from the window's top and GL from its bottom: with H 480, y 20 and h 440,
  // top is 460 and bottom 20.
  const int top = H - Round(target.y), bottom = H - Round(target.y + target.h);
  // The plain way also serves when no preset is loaded. Top is passed before bottom, which makes
  // the rectangle reversed and brings the picture's first row to the top of the window.
  if (!shade || !chain || !picture) {
    if (picture)
      Copy(pictureTexture, 0, 0, float(width), float(height), float(left), float(top), float(right), float(bottom),
           true);
  } else {
    // A place without area cannot hold an output texture; the black frame is shown and the overlay
    // and the kept picture are passed over.
    if (right <= left || top - bottom < 1) {
      SwapWindow();
      return;
    }
    const int outW = right - left, outH = top - bottom;
    // The chain draws at the size of the picture's place, so the copy to the window is texel for
    // texel and needs no filtering.
    if (!outputTexture || outputWidth != outW || outputHeight != outH) {
      MakeTexture(outputTexture, outputFramebuffer, outW, outH, GL_NEAREST);
      outputWidth = outW;
      outputHeight = outH;
    }
    // A negative lastAspect marks a preset that refused the parameters. Otherwise they are sent
    // when the ratio has moved by more than 0.001: a place of 640 x 480 gives ASPECTx 4 and
    // ASPECTy 3.
    if (library->gl_filter_chain_set_param && lastAspect >= 0.0f) {
      const float ratio = float(outW) / float(outH);
      if (std::fabs(ratio - lastAspect) > 0.001f) {
        // A preset without these parameters refuses the first; it is not asked again until a load.
        auto set = [&](const char* name, float value) {
          return presets::ErrorText(*library, library->gl_filter_chain_set_param(&chain, name, value)).empty();
        };
        // The first refusal skips the second call.
        const bool refused = !set("ASPECTx", 3.0f * ratio) || !set("ASPECTy", 3.0f);
        lastAspect = refused ? -1.0f : ratio;
      }
    }
    const presets::Image input{pictureTexture, GL_RGBA8, uint32_t(pictureWidth), uint32_t(pictureHeight)};
    const presets::Image output{outputTexture, GL_RGBA8, uint32_t(outW), uint32_t(outH)};
    const presets::Viewport viewport{0.0f, 0.0f, uint32_t(outW), uint32_t(outH)};
    presets::FrameOptions options;
    // Fields not set below have to read as zero.
    std::memset(&options, 0, sizeof options);
    options.version = presets::kOptionsVersion;
    options.frameDirection = 1;
    options.totalSubframes = 1;
    options.currentSubframe = 1;
    options.framesPerSecond = 59.826099f;
    options.frameTime = 17;
    options.brightnessNits = 200.0f;
    const presets::Error failed =
        library->gl_filter_chain_frame(&chain, frameCount, input, output, &viewport, nullptr, &options);
    ++frameCount;
    // The chain changes bindings and capabilities, so the state is restored before the copy and
    // the overlay.
    ResetDrawState();
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (failed) {
      const std::string why = presets::ErrorText(*library, failed);
      // frameCount is 1 only for the first frame after a load, so a preset that fails on each
      // frame does not flood the log. The picture's place stays black, and the overlay is still
      // drawn.
      if (frameCount == 1) std::fprintf(stderr, "shader: %s\n", why.c_str());
    } else {
      Copy(outputTexture, 0, 0, float(outW), float(outH), float(left), float(top), float(right), float(bottom), false);
    }
  }
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  DrawOverlay(W, H);
  // Read after the overlay and before the swap, so the kept picture holds both and the back buffer
  // is still defined.
  if (keep) Keep(W, H);
  SwapWindow();
}

// Draws a part of a texture into a rectangle of the window through the copy program. The viewport
// takes the sorted edges, while the shader gets them in the caller's order, so a reversed pair
// flips: from 0..240 to 460..20, the window row at 459.5 maps to 0.27, the texture's row 0.
void Shading::Copy(GLuint texture, float fromX0, float fromY0, float fromX1, float fromY1, float toX0, float toY0,
                   float toX1, float toY1, bool linear) {
  const int x0 = Round(std::min(toX0, toX1)), x1 = Round(std::max(toX0, toX1));
  const int y0 = Round(std::min(toY0, toY1)), y1 = Round(std::max(toY0, toY1));
  if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
  // Made on first use and kept until Close. The vertex array holds no attributes, but a core
  // profile refuses to draw without one bound.
  if (!blitProgram) {
    blitProgram = Program(gl, kTriangleVertex, kCopyFragment);
    gl.GenVertexArrays(1, &blitVertexArray);
  }
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.Viewport(x0, y0, x1 - x0, y1 - y0);
  gl.Disable(GL_BLEND);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.UseProgram(blitProgram);
  // At equal size each pixel takes its own texel, so blending is switched off even if the caller
  // asked for it.
  const bool oneToOne = std::fabs(std::fabs(fromX1 - fromX0) - float(x1 - x0)) < 0.01f &&
                        std::fabs(std::fabs(fromY1 - fromY0) - float(y1 - y0)) < 0.01f;
  gl.Uniform1i(gl.GetUniformLocation(blitProgram, "picture"), 0);
  gl.Uniform1i(gl.GetUniformLocation(blitProgram, "linear"), linear && !oneToOne ? 1 : 0);
  gl.Uniform4f(gl.GetUniformLocation(blitProgram, "from"), fromX0, fromY0, fromX1, fromY1);
  gl.Uniform4f(gl.GetUniformLocation(blitProgram, "to"), float(Round(toX0)), float(Round(toY0)), float(Round(toX1)),
               float(Round(toY1)));
  gl.BindVertexArray(blitVertexArray);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

// Uploads the overlay that later Show calls draw; it does not draw or swap by itself. Null pixels
// remove it, while an empty size leaves the present one in place.
void Shading::SetOverlay(const uint32_t* pixels, int width, int height) {
  if (!context) return;
  Using in(*this);
  if (!pixels) {
    if (overlayTexture) gl.DeleteTextures(1, &overlayTexture);
    overlayTexture = 0;
    overlayWidth = overlayHeight = 0;
    return;
  }
  if (width <= 0 || height <= 0) return;
  ResetDrawState();
  if (!overlayTexture || overlayWidth != width || overlayHeight != height) {
    if (overlayTexture) gl.DeleteTextures(1, &overlayTexture);
    // MakeTexture would not do here: it forces alpha to one, and the overlay needs its own alpha
    // for blending.
    gl.GenTextures(1, &overlayTexture);
    gl.BindTexture(GL_TEXTURE_2D, overlayTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    overlayWidth = width;
    overlayHeight = height;
  }
  gl.BindTexture(GL_TEXTURE_2D, overlayTexture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, width);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Back to the default, as the row length would otherwise apply to later uploads of another
  // width.
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void Shading::DrawOverlay(int windowWidth, int windowHeight) {
  if (!overlayTexture) return;
  if (!overlayProgram) {
    overlayProgram = Program(gl, kTriangleVertex, kOverlayFragment);
    gl.GenVertexArrays(1, &overlayVertexArray);
  }
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, windowWidth, windowHeight);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, overlayTexture);
  gl.UseProgram(overlayProgram);
  gl.Uniform1i(gl.GetUniformLocation(overlayProgram, "overlay"), 0);
  gl.BindVertexArray(overlayVertexArray);
  gl.Enable(GL_BLEND);
  // The colours are premultiplied, so they are added whole and the window is scaled by one minus
  // alpha: a value of 128 with alpha 128 over 100 gives 128 + 100 * 127 / 255, about 178.
  gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  // Copy and the filter chain expect blending off.
  gl.Disable(GL_BLEND);
}

// Reads the window's back buffer and turns it over, since GL delivers the bottom row first: with
// 480 rows, kept row 0 comes from row 479. An empty window keeps the former picture.
void Shading::Keep(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return;
  const size_t w = size_t(windowWidth), h = size_t(windowHeight);
  std::vector<uint32_t> upsideDown(w * h);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, upsideDown.data());
  keptPixels.resize(w * h);
  for (size_t row = 0; row < h; ++row)
    std::memcpy(&keptPixels[row * w], &upsideDown[(h - 1 - row) * w], w * sizeof(uint32_t));
  keptWidth = windowWidth;
  keptHeight = windowHeight;
}

// Fills the outputs even when it returns false; they are then empty.
bool Shading::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) const {
  pixels = keptPixels;
  width = keptWidth;
  height = keptHeight;
  return !keptPixels.empty();
}

void Shading::Size(int& width, int& height) const {
  width = height = 0;
  if (window) recomp::sdl::GlDrawableSize(window, width, height);
}

// The interval belongs to the current context and its window, so nothing happens before Open, and
// a device's context is set through the device.
void Shading::SetSwapInterval(int interval) {
  if (!context) return;
  Using in(*this);
  if (shared)
    shared->SetSwapInterval(interval);
  else
    recomp::sdl::SetGlSwapInterval(interval);
}

// Turning it on gives the context up at once, and each guarded call then gives it up again at its
// end, so another thread can take it. Turning it off needs no call here: the next guard makes the
// context current.
void Shading::HandOff(bool on) {
  handOff = on;
  if (on) Release();
}

void Shading::SwapWindow() {
  if (shared)
    shared->Swap(window);
  else
    recomp::sdl::SwapGlWindow(window);
}

// Frees the GL objects, then gives the context back or destroys it, in that order, because the
// names mean something only while their context is current. It can be called repeatedly and on a
// window that was never opened.
void Shading::Close() {
  if (context) {
    MakeCurrent();
    std::string unused;
    const presets::Library* library = presets::Load(unused);
    if (chain && library) library->gl_filter_chain_free(&chain);
    // Null when Open failed before the functions were loaded.
    if (gl.DeleteProgram) {
      if (blitProgram) gl.DeleteProgram(blitProgram);
      if (overlayProgram) gl.DeleteProgram(overlayProgram);
      if (blitVertexArray) gl.DeleteVertexArrays(1, &blitVertexArray);
      if (overlayVertexArray) gl.DeleteVertexArrays(1, &overlayVertexArray);
      DeleteTexture(pictureTexture, pictureFramebuffer);
      DeleteTexture(outputTexture, outputFramebuffer);
      if (overlayTexture) gl.DeleteTextures(1, &overlayTexture);
    }
    if (shared) {
      // The device's context outlives the presenter: it goes back to the device's hidden window.
      shared->Release(window);
    } else {
      // The context is let go first, so it is not destroyed while current on this thread.
      recomp::sdl::MakeGlCurrent(window, nullptr);
      recomp::sdl::DestroyGlContext(context);
    }
  }
  // Every name is cleared, since a number from the old context could match a foreign object in the
  // next one. handOff and the kept picture stay.
  context = nullptr;
  chain = nullptr;
  shared = nullptr;
  window = nullptr;
  presetPath.clear();
  pictureTexture = pictureFramebuffer = outputTexture = outputFramebuffer = overlayTexture = 0;
  blitProgram = blitVertexArray = overlayProgram = overlayVertexArray = 0;
  pictureWidth = pictureHeight = outputWidth = outputHeight = overlayWidth = overlayHeight = 0;
  gl = nemrecomp::video::GlApi{};
}

}  // namespace port
