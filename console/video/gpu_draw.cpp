// One frame on the GPU: the size-dependent textures, the single upload of the frame's data, the
// VDP1 events replayed into the sprite textures and the composition; and run-ahead's kept sprites.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console/video/gpu.h"

namespace nemrecomp::video {
namespace {

// Turns one Frame into the output picture. Draw has Prepare match the textures to the frame's
// sizes, packs the frame's data into one mapped buffer and fills the textures from offsets in it.
// The events then run in list order over a pair of sprite textures, index 1 being drawn into and
// index 0 erased, and ComposePass builds the output last. KeepSprites and PutSpritesBack copy that
// pair aside and back, so the sprites can return to an earlier state.
void ClearGlErrors(const GlApi& gl) {
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
}

// A texture region filled from the bound unpack buffer at offset.
void TexFromBuffer(const GlApi& gl, const GlTexture& t, GLenum format, GLenum type, u32 w, u32 h, u64 offset) {
  if (!t.tex) return;
  gl.BindTexture(GL_TEXTURE_2D, t.tex);
  // With a buffer bound to GL_PIXEL_UNPACK_BUFFER, GL takes the last argument as a byte offset
  // into it rather than an address, hence the cast.
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(w), GLsizei(h), format, type,
                   reinterpret_cast<const void*>(uintptr_t(offset)));
}

}  // namespace

// Makes the buffer hold at least need bytes but allocates size when that is larger: need 1000 with
// size 1500 allocates 1500, and a later need of 1400 returns at once. Growing throws the old
// contents away, so the caller has to fill the buffer again.
bool Gpu::Grow(GLenum target, GLuint& buffer, u32& bytes, u64 need, u64 size, GLenum usage) {
  if (need <= bytes && buffer) return true;
  if (size < need) size = need;
  // Refused before the old buffer is released, so that one survives; the limit also keeps size
  // within the u32 that records it.
  if (size > 0x7FFFFFFFu) return false;
  const GlApi& gl = device->gl;
  ReleaseBuffer(buffer, bytes);
  gl.GenBuffers(1, &buffer);
  // Drops errors left by earlier calls, so the GetError below speaks for this allocation.
  ClearGlErrors(gl);
  gl.BindBuffer(target, buffer);
  gl.BufferData(target, GLsizeiptr(size), nullptr, usage);
  const GLenum error = gl.GetError();
  gl.BindBuffer(target, 0);
  // The size counts only once the buffer holds it, so a failed growth is tried again next time.
  if (error != GL_NO_ERROR) {
    ReleaseBuffer(buffer, bytes);
    return false;
  }
  bytes = u32(size);
  return true;
}

void Gpu::ClearTarget(const GlTexture& target) {
  if (!target.fbo) return;
  const GlApi& gl = device->gl;
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo);
  // Clears obey the scissor box and the colour mask, so both are reset to reach the whole texture.
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const GLuint zero[4] = {0, 0, 0, 0};
  // The sprite textures hold unsigned integers, which need this form of clear; the float colour of
  // glClear is undefined for them.
  gl.ClearBufferuiv(GL_COLOR, 0, zero);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// Fills the quad with a scissored clear when SolidRectangle can turn it into pixel bounds. False
// means nothing was written and the caller has to draw it as a polygon; a rectangle without area,
// such as x0 = x1 = 40, counts as done.
bool Gpu::ClearSolidQuad(const GlTexture& target, const Quad& quad) {
  PixelRect r;
  if (!target.fbo || !SolidRectangle(quad, scale, target.w, target.h, r)) return false;
  if (r.x0 == r.x1 || r.y0 == r.y1) return true;
  const GlApi& gl = device->gl;
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(GLint(r.x0), GLint(r.y0), GLsizei(r.x1 - r.x0), GLsizei(r.y1 - r.y0));
  const GLuint word[4] = {quad.color, 0, 0, 0};
  gl.ClearBufferuiv(GL_COLOR, 0, word);
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  return true;
}

void Gpu::CopyTexture(const GlTexture& from, const GlTexture& to) {
  if (!from.fbo || !to.fbo) return;
  const GlApi& gl = device->gl;
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_FRAMEBUFFER_SRGB);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo);
  gl.BlitFramebuffer(0, 0, GLint(from.w), GLint(from.h), 0, 0, GLint(to.w), GLint(to.h), GL_COLOR_BUFFER_BIT,
                     GL_NEAREST);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

bool Gpu::Prepare(const Frame& frame) {
  const u32 s = SpriteScale(internalScale, frame.spriteLines, requestedHeight);
  if (!spriteTextures[0].tex || !spriteTextures[1].tex || frame.spriteWidth != spriteWidth ||
      frame.spriteLines != spriteLines || s != scale) {
    // Sizes are recorded before the textures exist. If one cannot be made its tex stays 0, and the
    // test above tries again on the next frame.
    spriteWidth = frame.spriteWidth, spriteLines = frame.spriteLines, scale = s;
    bool made = true;
    for (GlTexture& t : spriteTextures) {
      Release(t);
      t = Texture(TexelFormat::R16Uint, spriteWidth * scale, spriteLines * scale, true);
      if (!t.tex) made = false;
      ClearTarget(t);
    }
    if (!made) return false;
  }
  if (!layerTextures[0].tex || frame.rowWidth != layerWidth || frame.lines != layerLines) {
    layerWidth = frame.rowWidth, layerLines = frame.lines;
    for (GlTexture& t : layerTextures) {
      Release(t);
      t = Texture(TexelFormat::Rgba8, layerWidth, layerLines, false);
    }
    Release(windowTexture);
    windowTexture = Texture(TexelFormat::R8Unorm, layerWidth, layerLines, false);
  }
  for (const GlTexture& t : layerTextures)
    if (!t.tex) return false;
  if (!windowTexture.tex) return false;
  if (!outputTexture.tex || outputWidth != requestedWidth || outputHeight != requestedHeight) {
    Release(outputTexture);
    outputWidth = requestedWidth, outputHeight = requestedHeight;
    outputTexture = Texture(TexelFormat::Rgba8, outputWidth, outputHeight, true);
    if (!outputTexture.tex) return false;
  }
  return true;
}

void Gpu::Draw(const Frame& frame) {
  if (!device || frame.rowWidth == 0 || frame.lines == 0 || !Prepare(frame)) return;
  const GlApi& gl = device->gl;
  // The composition below replaces the output picture, so it no longer carries a HUD and ApplyHud
  // has to take a new clean copy of it.
  hudApplied = false;
  if (frame.loaded) {
    ClearTarget(spriteTextures[0]);
    ClearTarget(spriteTextures[1]);
  }
  const u64 quads = frame.quads.size();
  const UploadLayout layout = LayoutFor(quads, frame.vdp1Copies.size(), frame.rowWidth, frame.lines);
  if (layout.total > uploadBytes &&
      !Grow(GL_PIXEL_UNPACK_BUFFER, uploadBuffer, uploadBytes, layout.total, layout.total + layout.total / 2,
            GL_STREAM_DRAW))
    return;
  // The vertices fill the upload from 0 up to layout.copies. Their buffer gets twice that and at
  // least 638976 bytes: 100000 gives 638976, 400000 gives 800000.
  if (layout.copies > vertexBytes && !Grow(GL_ARRAY_BUFFER, vertexBuffer, vertexBytes, layout.copies,
                                           std::max<u64>(2 * layout.copies, 638976), GL_DYNAMIC_DRAW))
    return;
  // Orphaning gives the driver a fresh store, so this frame's writes never wait for the last one's
  // uploads to be read.
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, uploadBuffer);
  gl.BufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(uploadBytes), nullptr, GL_STREAM_DRAW);
  void* mapped = gl.MapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(layout.total),
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  if (!mapped) {
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return;
  }
  WriteFrameUploads(frame, layout, scale, static_cast<u8*>(mapped));
  // A false result means the driver lost the buffer's contents while it was mapped, so the frame
  // is given up.
  if (!gl.UnmapBuffer(GL_PIXEL_UNPACK_BUFFER)) {
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return;
  }

  if (layout.copies != 0 && vertexBuffer) {
    gl.BindBuffer(GL_COPY_READ_BUFFER, uploadBuffer);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, vertexBuffer);
    gl.CopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, GLsizeiptr(layout.copies));
    gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, uploadBuffer);
  // Rows are packed without padding. Under GL's default alignment of 4, a window texture 350 bytes
  // wide would be read in steps of 352 and slant.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (int k = 0; k < 5; ++k)
    TexFromBuffer(gl, layerTextures[k], GL_RGBA, GL_UNSIGNED_BYTE, layerWidth, layerLines,
                  layout.planes + k * layout.planeStride);
  TexFromBuffer(gl, windowTexture, GL_RED, GL_UNSIGNED_BYTE, layerWidth, layerLines, layout.window);
  TexFromBuffer(gl, backTexture, GL_RGBA, GL_UNSIGNED_BYTE, 1, 512, layout.back);
  TexFromBuffer(gl, colorTexture, GL_RGBA, GL_UNSIGNED_BYTE, 2048, 1, layout.colors);
  TexFromBuffer(gl, vdp2Texture, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1024, 512, layout.vdp2);
  TexFromBuffer(gl, floorLineTexture, GL_RGBA, GL_FLOAT, 2, 512, layout.floorRecords);

  for (const auto& event : frame.events) {
    // The count is cut to the list: with 10 quads, first 8 and count 5 leave 2 to draw, and first
    // 12 leaves 0.
    const u32 kind = event[0], first = event[1], count = event[2], copy = event[3];
    // Quads outside the frame's list are left out rather than read from beyond the vertices.
    const u32 drawn = first <= quads ? u32(std::min<u64>(count, quads - first)) : 0;
    if (kind == 1) {
      // Exchanges the handles, not the pixels: what was drawn at index 1 becomes index 0, and the
      // former index 0 is drawn into next.
      std::swap(spriteTextures[0], spriteTextures[1]);
    } else if (kind == 2) {
      // Uploaded right before its pass: a pass already issued keeps the memory it was given.
      if (copy < frame.vdp1Copies.size()) {
        gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, uploadBuffer);
        // The same 524288 bytes fill two textures, once as 1024 by 512 bytes and once as 512 by
        // 512 16-bit words, so both have to be refreshed together.
        TexFromBuffer(gl, vdp1Texture, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1024, 512,
                      layout.copies + u64(copy) * kVdp1CopyBytes);
        TexFromBuffer(gl, vdp1Words, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 512, 512,
                      layout.copies + u64(copy) * kVdp1CopyBytes);
        gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
      }
      PolygonPass(spriteTextures[1], first, drawn, drawn ? frame.quads.data() + first : nullptr);
    } else if (kind == 0) {
      // An erase is one solid rectangle: a clear writes it without running the polygon shader over
      // every pixel of the picture.
      if (drawn != 1 || !ClearSolidQuad(spriteTextures[0], frame.quads[first]))
        PolygonPass(spriteTextures[0], first, drawn, drawn ? frame.quads.data() + first : nullptr);
    }
  }
  // Left bound, the buffer would make a later texture upload from memory take its pointer as an
  // offset.
  gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  gl.BindTexture(GL_TEXTURE_2D, 0);

  const u32 textureWidth = spriteWidth * scale, textureHeight = spriteLines * scale;
  const u32 samples = Supersampling(outputHeight, textureHeight);
  ComposePass(ComposeUniformsFor(frame, textureWidth, textureHeight, samples),
              ComposeBuildFor(frame, textureWidth, textureHeight, samples, outputWidth, outputHeight));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.Flush();
}

void Gpu::KeepSprites() {
  if (!device || !spriteTextures[0].tex) return;
  if (!keptSprites[0].tex || !keptSprites[1].tex || keptWidth != spriteWidth || keptLines != spriteLines ||
      keptScale != scale) {
    for (GlTexture& t : keptSprites) {
      Release(t);
      t = Texture(TexelFormat::R16Uint, spriteWidth * scale, spriteLines * scale, true);
    }
    // Returning before the sizes are recorded leaves the kept pair marked as out of date, so
    // PutSpritesBack does not take it for a match.
    if (!keptSprites[0].tex || !keptSprites[1].tex) return;
    keptWidth = spriteWidth, keptLines = spriteLines, keptScale = scale;
  }
  CopyTexture(spriteTextures[0], keptSprites[0]);
  CopyTexture(spriteTextures[1], keptSprites[1]);
}

void Gpu::PutSpritesBack() {
  if (!device || !spriteTextures[0].tex || !keptSprites[0].tex) return;
  // Sprites kept at another size or scale would be resampled by the blit, so the current ones are
  // left alone.
  if (keptWidth != spriteWidth || keptLines != spriteLines || keptScale != scale) return;
  CopyTexture(keptSprites[0], spriteTextures[0]);
  CopyTexture(keptSprites[1], spriteTextures[1]);
}

}  // namespace nemrecomp::video
