// The output picture shown in a window (with the HUD, the overlay and the window layer) and read
// back into memory, at once or through two reads in flight.
#include <cstdio>
#include <cstring>

#include "console/video/gpu.h"

namespace nemrecomp::video {
namespace {

// Binds the window's own framebuffer and the fixed state a full-window draw relies on.
void BeginWindowDraw(const GlApi& gl, int width, int height) {
  // Framebuffer 0 belongs to the window the context is current on, so AcquireWindow has to succeed
  // before this runs.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, width, height);
  for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_FRAMEBUFFER_SRGB})
    gl.Disable(cap);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

void Gpu::Present(SDL_Window* window) {
  if (!device || !window) return;
  const bool overlayOn = overlayShown && overlay.tex;
  if (!overlayOn) ApplyHud();
  int width = 0, height = 0;
  if (!device->AcquireWindow(window, &width, &height)) return;
  const Placement place = Fit(width, height);
  SizeFor(width, height);
  const GlApi& gl = device->gl;
  BeginWindowDraw(gl, width, height);
  gl.ClearColor(0, 0, 0, 1);
  // Blackens the whole window first, since the placed picture may leave bars around it.
  gl.Clear(GL_COLOR_BUFFER_BIT);
  const GlTexture& shown = overlayOn ? overlay : outputTexture;
  // The overlay (a waiting screen, the first picture) shows before the game has drawn a frame.
  if ((overlayOn || outputTexture.tex) && shown.fbo) {
    // Textures hold row 0 at the top and the window counts rows from the bottom, so the blit
    // turns the picture over.
    const GLint x0 = GLint(place.x), x1 = GLint(place.x) + GLint(place.width);
    // Row 0 of the picture goes to top, the larger window row: with height 1080, place.y 60 and
    // place.height 960, top is 1020 and bottom is 60.
    const GLint top = height - GLint(place.y), bottom = top - GLint(place.height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, shown.fbo);
    gl.BlitFramebuffer(0, 0, GLint(shown.w), GLint(shown.h), x0, top, x1, bottom, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  DrawWindowLayer(window, width, height);
  device->Swap(window);
}

void Gpu::DrawWindowLayer(SDL_Window* window, int drawWidth, int drawHeight) {
  if (!device || !window || !windowLayerShown || !windowLayer.tex || !hudSampler) return;
  const GlApi& gl = device->gl;
  // One framebuffer format serves every GL window, so the pipeline is made once.
  constexpr u32 kWindowFormat = 1;
  if (!windowPipeline.program || windowPipelineFormat != kWindowFormat) {
    ReleasePipeline(windowPipeline);
    windowPipelineFormat = kWindowFormat;
    const GLuint vertex = Shader(GL_VERTEX_SHADER, sources.fullscreenVertex);
    const GLuint fragment = Shader(GL_FRAGMENT_SHADER, sources.hud);
    if (vertex && fragment) {
      windowPipeline = Pipeline(vertex, fragment, {"hud"});
      if (!windowPipeline.program) std::fprintf(stderr, "video: window layer: %s\n", SDL_GetError());
      windowPipeline.blend = true;
      // A layer alpha of 0.25 gives a quarter of the layer and three quarters of the picture
      // beneath.
      windowPipeline.srcColor = GL_SRC_ALPHA, windowPipeline.dstColor = GL_ONE_MINUS_SRC_ALPHA;
      windowPipeline.srcAlpha = GL_ONE, windowPipeline.dstAlpha = GL_ONE;
    }
    // A linked program keeps its own code, so the shader objects can go whether or not the
    // pipeline was made.
    if (vertex) gl.DeleteShader(vertex);
    if (fragment) gl.DeleteShader(fragment);
    if (!windowPipeline.program) return;
  }
  BeginWindowDraw(gl, drawWidth, drawHeight);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(windowPipeline.srcColor, windowPipeline.dstColor, windowPipeline.srcAlpha,
                       windowPipeline.dstAlpha);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.UseProgram(windowPipeline.program);
  gl.BindVertexArray(windowPipeline.vao);
  if (windowPipeline.flipY >= 0) gl.Uniform1i(windowPipeline.flipY, 1);
  BindInput(0, windowLayer, hudSampler);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.BindVertexArray(0);
  gl.Disable(GL_BLEND);
}

// Fills the texture, remaking it when the size differs from width and height, the caller's record
// of it. If that fails tex is 0, so the next call tries again even though the new size is already
// recorded.
bool Gpu::Upload(GlTexture& texture, u32& width, u32& height, const u32* pixels, u32 w, u32 h) {
  if (!device || !pixels || w == 0 || h == 0) return false;
  if (!texture.tex || width != w || height != h) {
    Release(texture);
    width = w, height = h;
    // A framebuffer too, so the picture can be blitted and copied.
    texture = Texture(TexelFormat::Rgba8, w, h, true);
    if (!texture.tex) return false;
  }
  return Fill(texture, pixels);
}

// Null pixels or a failed fill leave overlayShown as it was, so this call can show an overlay but
// not hide one.
void Gpu::SetOverlay(const u32* pixels, u32 width, u32 height) {
  if (!device || width == 0 || height == 0) return;
  if (Upload(overlay, overlayWidth, overlayHeight, pixels, width, height)) overlayShown = true;
}

// When an upload fails but a texture is still there, the shown state stays; without a texture the
// HUD is hidden. hudChanged makes ApplyHud redo a picture that already carries a HUD.
void Gpu::SetHudLayer(const u32* pixels, u32 width, u32 height) {
  if (!device || width == 0 || height == 0 || !hudPipeline.program) return;
  if (Upload(hudLayer, hudWidth, hudHeight, pixels, width, height)) {
    hudShown = true;
    hudChanged = true;
  } else if (!hudLayer.tex) {
    hudShown = false;
  }
}

void Gpu::SetWindowLayer(const u32* pixels, u32 width, u32 height) {
  // A null pointer or a zero size ends the chain early and hides the layer, where SetOverlay would
  // leave its state alone.
  windowLayerShown = device && pixels && width && height &&
                     Upload(windowLayer, windowLayerWidth, windowLayerHeight, pixels, width, height);
}

// Blends the HUD into the output picture once per drawn frame, keeping a copy without it in
// cleanOutput. The first call after Draw saves that copy and draws the HUD; a second call with the
// same HUD returns at once; after SetHudLayer the copy is put back first, as the new HUD would
// otherwise blend over the old one.
void Gpu::ApplyHud() {
  if (!device || !outputTexture.fbo || !hudPipeline.program) {
    hudChanged = false;
    return;
  }
  if (hudApplied) {
    if (!hudChanged) return;
    hudChanged = false;
    if (!cleanOutput.fbo || cleanWidth != outputWidth || cleanHeight != outputHeight) return;
    CopyTexture(cleanOutput, outputTexture);
  } else {
    // hudApplied stays false here, so a HUD set later for this same frame still takes the path
    // that saves the clean copy.
    if (!hudShown) {
      hudChanged = false;
      return;
    }
    hudApplied = true;
    hudChanged = false;
    if (!cleanOutput.fbo || cleanWidth != outputWidth || cleanHeight != outputHeight) {
      Release(cleanOutput);
      cleanWidth = outputWidth, cleanHeight = outputHeight;
      cleanOutput = Texture(TexelFormat::Rgba8, outputWidth, outputHeight, true);
      if (!cleanOutput.fbo) return;
    }
    CopyTexture(outputTexture, cleanOutput);
  }
  if (!hudShown || !hudLayer.tex) return;
  const GlApi& gl = device->gl;
  BeginPass(outputTexture, hudPipeline);
  // Both pictures hold row 0 at the top, so nothing is turned over.
  if (hudPipeline.flipY >= 0) gl.Uniform1i(hudPipeline.flipY, 0);
  BindInput(0, hudLayer, hudSampler);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.BindVertexArray(0);
  gl.Disable(GL_BLEND);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// Gives the picture as it stands, with the HUD in it if ApplyHud has already drawn it; ReadShown
// calls that first.
bool Gpu::Read(std::vector<u32>& pixels) {
  if (!device || !outputTexture.tex) return false;
  pixels.resize(size_t(outputWidth) * outputHeight);
  return Download(outputTexture, outputWidth, outputHeight, 4, pixels.data());
}

bool Gpu::ReadShown(std::vector<u32>& pixels) {
  ApplyHud();
  return Read(pixels);
}

bool Gpu::ReadSprites(std::vector<u16>& pixels, u32& width, u32& height) {
  if (!device || !spriteTextures[0].tex) return false;
  width = spriteWidth * scale, height = spriteLines * scale;
  pixels.resize(size_t(width) * height);
  return Download(spriteTextures[0], width, height, 2, pixels.data());
}

bool Gpu::StartRead(Reading& r) {
  r = Reading{};
  if (!device || !outputTexture.fbo) return false;
  ApplyHud();
  const u32 i = nextRead;
  // The two buffers take turns (0, 1, 0), so two reads can be in flight; a third start reuses the
  // first one's buffer, which therefore has to be finished by then.
  nextRead = i ^ 1;
  const u64 size = u64(outputWidth) * outputHeight * 4;
  if (size > readBytes[i] &&
      !Grow(GL_PIXEL_PACK_BUFFER, readBuffers[i], readBytes[i], size, size, GL_STREAM_READ))
    return false;
  const GlApi& gl = device->gl;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, outputTexture.fbo);
  gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, readBuffers[i]);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  // With a pack buffer bound, nullptr means offset 0 in it, and the call need not wait for the
  // pixels. The fence made below signals once they have arrived.
  gl.ReadPixels(0, 0, GLsizei(outputWidth), GLsizei(outputHeight), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  r.fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // The size travels with the read, because the output may have changed size by the time
  // FinishRead runs.
  r.index = s32(i), r.width = outputWidth, r.height = outputHeight;
  gl.Flush();
  return r.fence != nullptr;
}

bool Gpu::FinishRead(Reading& r, std::vector<u32>& pixels) {
  if (!device || !r.fence) return false;
  const GlApi& gl = device->gl;
  GLenum waited;
  // Each wait lasts up to 1000000000 ns, one second, and is repeated until the fence signals or
  // the wait fails.
  do waited = gl.ClientWaitSync(r.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
  while (waited == GL_TIMEOUT_EXPIRED);
  gl.DeleteSync(r.fence);
  // A cleared fence makes a second FinishRead on the same Reading return false instead of waiting
  // on a deleted object.
  r.fence = nullptr;
  const u64 size = u64(r.width) * r.height * 4;
  // The buffer may have been released or replaced since the read began, so the size is checked
  // against what it holds now.
  if (waited == GL_WAIT_FAILED || r.index < 0 || r.index > 1 || size > readBytes[r.index]) return false;
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, readBuffers[r.index]);
  const void* mapped = gl.MapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT);
  if (mapped) {
    pixels.resize(size_t(r.width) * r.height);
    std::memcpy(pixels.data(), mapped, size);
    gl.UnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return mapped != nullptr;
}

}  // namespace nemrecomp::video
