// Whole frames on the GPU: the VDP1 events replayed into the sprite textures, buffer growth, a
// failed upload, run-ahead's kept sprites; presenting into a window and reading pictures back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/console/video/gpu_env.h"

namespace nemrecomp::video {
namespace {

// Runs small 16 x 16 frames through gpu.Draw and compares what comes back with words and colours
// worked out by hand. FrameData owns the memory a Frame points to, and Fill adds VDP1 events to
// it. GpuDraw sets the scale and output size in Open, which comes before a test's first Draw, and
// reads sprite textures or the picture; GpuPresent adds a claimed window and copies its pixels
// just before each swap. Failures are forced by exchanging entries of the device's GL function
// table for a while.
constexpr u32 kSize = 16;
constexpr u32 Rgba(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

// A frame of kSize x kSize dots whose rows show their back colours; no layer, no sprite dots.
struct FrameData {
  Frame frame;
  std::vector<u32> planes[5];
  std::vector<u8> window = std::vector<u8>(kSize * kSize, 0);
  std::vector<u32> back = std::vector<u32>(512, 0);
  std::vector<u32> colors = std::vector<u32>(2048, 0);
  std::vector<u8> vdp2 = std::vector<u8>(524288, 0);
  std::vector<float> floor = std::vector<float>(4096, 0.f);

  explicit FrameData(u32 backColor) {
    // The planes get their full size before their addresses are taken below, since a later
    // reallocation would leave the frame pointing at freed memory.
    for (auto& p : planes) p.assign(kSize * kSize, 0);
    Back(backColor, backColor);
    Frame& f = frame;
    f.spriteWidth = f.spriteLines = f.rowWidth = f.lines = kSize;
    // The frame borrows these vectors. A copied FrameData would still point into the original, and
    // resizing a vector afterwards would break the link; writing in place, as Back does, is fine.
    f.rbg0Rows = planes[0].data(), f.nbg0Rows = planes[1].data(), f.nbg1Rows = planes[2].data();
    f.nbg2Rows = planes[3].data(), f.nbg3Rows = planes[4].data();
    f.windowRows = window.data(), f.backRows = back.data(), f.colors = colors.data();
    f.vdp2 = vdp2.data(), f.floorLines = floor.data();
    f.spriteShown = 1;
  }
  // The top half's and the bottom half's back colours.
  void Back(u32 top, u32 bottom) {
    // Forces the top byte to 255, so a colour given as 0 becomes opaque black. With 16 rows, rows
    // 0 to 7 take the first colour and rows 8 to 15 the second.
    for (u32 y = 0; y < kSize; ++y) back[y] = (y < kSize / 2 ? top : bottom) | 0xFF000000;
  }
  // A VDP1 fill of the whole picture with a word.
  void Fill(u32 kind, u16 word) {
    Quad q{};
    const float corners[4][2] = {{0, 0}, {kSize, 0}, {kSize, kSize}, {0, kSize}};
    std::memcpy(q.corners, corners, sizeof corners);
    q.clip[2] = q.clip[3] = kSize;
    q.flags = 8, q.color = word;
    const u32 first = u32(frame.quads.size());
    frame.quads.push_back(q);
    // Both indices are counts taken before the matching append, so they name the entry about to be
    // added. A second Fill(2, ...) on a fresh frame gets quad 1 and copy 1.
    frame.events.push_back({kind, first, 1, u32(frame.vdp1Copies.size())});
    if (kind == 2) frame.vdp1Copies.emplace_back(kVdp1CopyBytes, 0);
  }
};

class GpuDraw : public gputest::GpuTest {
 protected:
  void Open() {
    // At scale 1 a sprite texture is exactly 16 x 16 words, which is the size Sprites and
    // SetSprites count on.
    gpu.internalScale = 1;
    gpu.SetOutputSize(kSize, kSize);
  }
  std::vector<u16> Sprites(int which) {
    // Starts from a word no test draws, so a download that wrote nothing cannot pass for a cleared
    // texture.
    std::vector<u16> words(kSize * kSize, 0xBEEF);
    EXPECT_TRUE(gpu.Download(gpu.spriteTextures[which], kSize, kSize, 2, words.data()));
    return words;
  }
  // Needs the sprite textures to exist already, so a Draw has to come first.
  void SetSprites(u16 displayed, u16 drawn) {
    const std::vector<u16> a(kSize * kSize, displayed), b(kSize * kSize, drawn);
    ASSERT_TRUE(gpu.Fill(gpu.spriteTextures[0], a.data()));
    ASSERT_TRUE(gpu.Fill(gpu.spriteTextures[1], b.data()));
  }
  std::vector<u32> Picture() {
    std::vector<u32> p;
    EXPECT_TRUE(gpu.Read(p));
    return p;
  }
};

TEST_F(GpuDraw, AFrameWithoutQuadsStillComposesItsLayers) {
  GPUTEST_OPEN();
  Open();
  FrameData d(Rgba(10, 20, 30));
  d.Back(Rgba(10, 20, 30), Rgba(40, 50, 60));
  // The top byte of a layer dot is its priority; the picture shows the dot with 255 there instead,
  // as the check on p[3] expects.
  d.planes[1][3] = Rgba(200, 100, 50, 3);  // NBG0 at dot (3, 0), priority 3
  gpu.Draw(d.frame);
  EXPECT_EQ(gpu.vertexBuffer, 0u) << "no quads, no vertex buffer";
  const std::vector<u32> p = Picture();
  ASSERT_EQ(p.size(), size_t(kSize * kSize));
  EXPECT_EQ(p[0], Rgba(10, 20, 30));
  EXPECT_EQ(p[3], Rgba(200, 100, 50));
  EXPECT_EQ(p[15 * kSize + 5], Rgba(40, 50, 60));
}

TEST_F(GpuDraw, EventsReplayInOrderIntoTheRightSpriteTextures) {
  GPUTEST_OPEN();
  Open();
  FrameData first(0);
  // Makes the two sprite textures, so that their names can be noted and their contents set.
  gpu.Draw(first.frame);
  const GLuint shown = gpu.spriteTextures[0].tex, other = gpu.spriteTextures[1].tex;

  // Swap, an empty draw, swap: exchanged twice, nothing drawn, the draw's VDP1 copy uploaded.
  FrameData d(0);
  d.frame.events = {{1, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}};
  d.frame.vdp1Copies.emplace_back(kVdp1CopyBytes);
  // The i >> 10 term changes the pattern by one on every 1024-byte row. Without it all rows would
  // be alike, as 7 * 1024 is a multiple of 256, and a misplaced row would go unnoticed.
  for (u32 i = 0; i < kVdp1CopyBytes; ++i) d.frame.vdp1Copies[0][i] = u8(i * 7 + (i >> 10));
  SetSprites(0x1111, 0x2222);
  gpu.Draw(d.frame);
  // Names and contents are both checked: two swaps must restore the order without copying or
  // clearing anything.
  EXPECT_EQ(gpu.spriteTextures[0].tex, shown);
  EXPECT_EQ(gpu.spriteTextures[1].tex, other);
  EXPECT_EQ(Sprites(0), std::vector<u16>(kSize * kSize, 0x1111));
  EXPECT_EQ(Sprites(1), std::vector<u16>(kSize * kSize, 0x2222));
  std::vector<u8> vram(kVdp1CopyBytes);
  ASSERT_TRUE(gpu.Download(gpu.vdp1Texture, 1024, 512, 1, vram.data()));
  EXPECT_TRUE(vram == d.frame.vdp1Copies[0]);

  // An erase goes into the displayed texture, a drawing pass into the other; one swap after
  // them leaves the drawn one on show.
  FrameData e(0);
  e.Fill(0, 0x0ABC);
  e.Fill(2, 0x0DEF);
  gpu.Draw(e.frame);
  EXPECT_EQ(Sprites(0), std::vector<u16>(kSize * kSize, 0x0ABC));
  EXPECT_EQ(Sprites(1), std::vector<u16>(kSize * kSize, 0x0DEF));
  // The erase and the drawing pass are still in the event list, so they are replayed before this
  // swap. The texture on show afterwards is the one that was just drawn with 0x0DEF.
  e.frame.events.push_back({1, 0, 0, 0});
  gpu.Draw(e.frame);
  EXPECT_EQ(gpu.spriteTextures[0].tex, other) << "the swap carries over to the next frame";
  std::vector<u16> words;
  u32 w = 0, h = 0;
  ASSERT_TRUE(gpu.ReadSprites(words, w, h));
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
  EXPECT_EQ(words, std::vector<u16>(kSize * kSize, 0x0DEF));

  // A loaded state clears both before the frame's own events.
  FrameData loaded(0);
  // The displayed texture still holds 0x0DEF from the frame before, so the zeros checked below can
  // only come from the clear. The 0x0777 in the other shows that the clear ran before the event.
  loaded.frame.loaded = 1;
  loaded.Fill(2, 0x0777);
  gpu.Draw(loaded.frame);
  EXPECT_EQ(Sprites(0), std::vector<u16>(kSize * kSize, 0));
  EXPECT_EQ(Sprites(1), std::vector<u16>(kSize * kSize, 0x0777));
}

// A solid quad cleared into place writes the very words the polygon pass draws, at every scale;
// the quads a clear cannot draw are left to the pass untouched.
TEST_F(GpuDraw, SolidQuadsClearedGiveThePolygonPassWords) {
  GPUTEST_OPEN();
  struct Case {
    const char* name;
    float x0, y0, x1, y1;   // corners A and C of an upright quad
    float clip[4], clipOut[4];
    // Whether ClearSolidQuad must take the quad. When false, it has to return false and leave the
    // texture alone, as the polygon pass is then the one to draw it.
    bool cleared;
  };
  // A clear is expected only where quad and clip edges fall on whole dots and no clip-out area
  // remains. This is judged in dots, not scaled pixels: a clip at 4.5 would land on pixel 9 at
  // scale 2 and is still refused. An empty quad counts as cleared, though nothing is written. A
  // clip-out left as {} is all zeros and so cuts nothing.
  const Case cases[] = {
      {"the whole picture", 0, 0, kSize, kSize, {0, 0, 4096, 4096}, {}, true},
      {"inside", 3, 2, 9, 13, {0, 0, 4096, 4096}, {}, true},
      {"beyond every edge", -5, -3, kSize + 7, kSize + 2, {-100, -100, 4096, 4096}, {}, true},
      {"cut by the clip", 1, 1, 15, 15, {4, 3, 10, 12}, {}, true},
      {"cut by a clip between pixels", 1, 1, 15, 15, {4.5f, 3, 10, 12}, {}, false},
      {"between pixels", 2.25f, 1, 7, 9.5f, {0, 0, 4096, 4096}, {}, false},
      {"clipped out in the middle", 0, 0, kSize, kSize, {0, 0, 4096, 4096}, {4, 4, 8, 8}, false},
      {"an empty clip-out", 0, 0, kSize, kSize, {0, 0, 4096, 4096}, {4, 4, 4, 8}, true},
      {"no area", 5, 5, 5, 9, {0, 0, 4096, 4096}, {}, true},
  };
  // Large enough for scale 3, 48 x 48 words; the smaller scales read only the front of it.
  const std::vector<u16> before(kSize * kSize * 9, 0x1234);
  for (u32 s : {1u, 2u, 3u}) {
    // No Draw runs in this test, so the sprite size, the scale and the texture are set by hand for
    // each scale.
    gpu.spriteWidth = gpu.spriteLines = kSize;
    gpu.scale = s;
    gpu.Release(gpu.spriteTextures[0]);
    gpu.spriteTextures[0] = gpu.Texture(TexelFormat::R16Uint, kSize * s, kSize * s, true);
    const GlTexture& t = gpu.spriteTextures[0];
    auto words = [&] {
      std::vector<u16> w(t.w * t.h);
      EXPECT_TRUE(gpu.Download(t, t.w, t.h, 2, w.data()));
      return w;
    };
    for (const Case& c : cases) {
      Quad q{};
      const float corners[4][2] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
      std::memcpy(q.corners, corners, sizeof corners);
      std::memcpy(q.clip, c.clip, sizeof q.clip);
      std::memcpy(q.clipOut, c.clipOut, sizeof q.clipOut);
      q.flags = 9, q.color = 0x8ACE, q.steps = 1;
      SpriteVertex v[6];
      QuadVertices(q, v);
      // Both ways start from the same filled texture, so a word written outside the quad, or one
      // missed inside it, makes the two results differ.
      ASSERT_TRUE(gpu.Fill(t, before.data()));
      ASSERT_TRUE(gpu.LoadVertices(v, 1));
      gpu.PolygonPass(t, 0, 1);
      const std::vector<u16> drawn = words();
      ASSERT_TRUE(gpu.Fill(t, before.data()));
      // The same quad goes in directly here, not through the vertices loaded for the pass.
      EXPECT_EQ(gpu.ClearSolidQuad(t, q), c.cleared) << c.name;
      const std::vector<u16> cleared = words();
      if (c.cleared) EXPECT_TRUE(cleared == drawn) << c.name << " at scale " << s;
      else EXPECT_TRUE(cleared == std::vector<u16>(t.w * t.h, 0x1234)) << c.name << " at scale " << s;
    }
  }
}

TEST_F(GpuDraw, BuffersOnlyGrow) {
  GPUTEST_OPEN();
  Open();
  FrameData d(0);
  gpu.Draw(d.frame);
  const UploadLayout none = LayoutFor(0, 0, kSize, kSize);
  // The upload buffer is made half as large again as the frame needs.
  EXPECT_EQ(gpu.uploadBytes, none.total + none.total / 2);
  EXPECT_EQ(gpu.vertexBytes, 0u);
  FrameData many(0);
  for (int i = 0; i < 2000; ++i) many.Fill(0, 1);
  gpu.Draw(many.frame);
  // At 624 bytes a quad, 2000 quads need 1248000 bytes, and the buffer is made at twice that.
  EXPECT_EQ(gpu.vertexBytes, 1248u * 2000);
  const UploadLayout big = LayoutFor(2000, 0, kSize, kSize);
  EXPECT_EQ(gpu.uploadBytes, big.total + big.total / 2);
  FrameData few(0);
  few.Fill(0, 1);
  // One quad needs far less than before, so unchanged sizes show that a smaller frame keeps the
  // large buffers.
  gpu.Draw(few.frame);
  EXPECT_EQ(gpu.vertexBytes, 1248u * 2000);
  EXPECT_EQ(gpu.uploadBytes, big.total + big.total / 2);
}

// Takes the place of glMapBufferRange and answers as GL does on failure. Its signature and calling
// convention must match the table entry it is assigned to.
void* APIENTRY RefuseMapping(GLenum, GLintptr, GLsizeiptr, GLbitfield) { return nullptr; }

TEST_F(GpuDraw, AnUploadThatCannotBeMappedSkipsTheFrame) {
  GPUTEST_OPEN();
  Open();
  FrameData a(Rgba(1, 2, 3));
  gpu.Draw(a.frame);
  // Kept so that the real function is back before the pictures are read below.
  const auto map = env.device->gl.MapBufferRange;
  env.device->gl.MapBufferRange = RefuseMapping;
  FrameData b(Rgba(9, 9, 9));
  b.Fill(0, 0x0123);
  gpu.Draw(b.frame);
  env.device->gl.MapBufferRange = map;
  // The first frame's picture must still be there, neither replaced by the second frame's back
  // colour nor cleared.
  EXPECT_EQ(Picture(), std::vector<u32>(kSize * kSize, Rgba(1, 2, 3)));
  EXPECT_EQ(Sprites(0), std::vector<u16>(kSize * kSize, 0)) << "nothing of the frame was drawn";
}

// A buffer the driver cannot make: BufferData stores nothing and the next GetError says so.
PFNGLBUFFERDATAPROC realBufferData = nullptr;
// The replacements are plain functions that cannot capture anything, so the real entries and the
// flag live at namespace scope.
GLenum(APIENTRY* realGetError)(void) = nullptr;
bool refusedOnce = false;
void APIENTRY RefuseBuffer(GLenum, GLsizeiptr, const void*, GLenum) { refusedOnce = true; }
GLenum APIENTRY ReportRefusal() {
  // Without a refusal pending, the question goes on to the real function, so genuine GL errors
  // still come through.
  if (!refusedOnce) return realGetError();
  // Each refusal is reported once, as GL resets its flag when read; otherwise a loop that reads
  // errors until none is left would not end.
  refusedOnce = false;
  return GL_OUT_OF_MEMORY;
}

TEST_F(GpuDraw, ABufferThatCannotBeMadeCountsNoBytes) {
  GPUTEST_OPEN();
  Open();
  FrameData a(Rgba(1, 2, 3));
  a.frame.vdp1Copies.emplace_back(kVdp1CopyBytes);  // an upload buffer large enough for the next frame
  gpu.Draw(a.frame);
  // The next frame must have to make the vertex buffer for the refusal to strike there.
  ASSERT_EQ(gpu.vertexBuffer, 0u);
  GlApi& api = env.device->gl;
  // The real entries are saved before they are replaced. In the other order ReportRefusal would
  // end up calling itself.
  realBufferData = api.BufferData, realGetError = api.GetError;
  api.BufferData = RefuseBuffer, api.GetError = ReportRefusal;
  FrameData b(Rgba(9, 9, 9));
  b.Fill(0, 0x0123);
  gpu.Draw(b.frame);  // the vertex buffer cannot be made: the frame is skipped
  // Handle and size both stay 0, so that the next frame tries again instead of trusting a buffer
  // without storage.
  EXPECT_EQ(gpu.vertexBuffer, 0u);
  EXPECT_EQ(gpu.vertexBytes, 0u);
  std::vector<u32> p;
  // Read needs a buffer of its own to copy into, and that is refused in the same way.
  EXPECT_FALSE(gpu.Read(p)) << "no read-back buffer";
  EXPECT_EQ(gpu.downloadBytes, 0u);
  api.BufferData = realBufferData, api.GetError = realGetError;
  EXPECT_EQ(Picture(), std::vector<u32>(kSize * kSize, Rgba(1, 2, 3))) << "the skipped frame left the picture";
  gpu.Draw(b.frame);
  EXPECT_EQ(gpu.vertexBytes, 638976u) << "made at the next frame";
  EXPECT_EQ(Sprites(0), std::vector<u16>(kSize * kSize, 0x0123));
}

TEST_F(GpuDraw, KeptSpritesComeBackUnlessTheScaleChanged) {
  GPUTEST_OPEN();
  Open();
  FrameData d(0);
  gpu.Draw(d.frame);
  SetSprites(0x0101, 0x0202);
  gpu.KeepSprites();
  // Overwrites both textures after they were kept, so the older words can only come back from the
  // kept copies.
  SetSprites(0x0303, 0x0404);
  gpu.PutSpritesBack();
  EXPECT_EQ(Sprites(0), std::vector<u16>(kSize * kSize, 0x0101));
  EXPECT_EQ(Sprites(1), std::vector<u16>(kSize * kSize, 0x0202));

  gpu.KeepSprites();
  gpu.internalScale = 2;
  gpu.Draw(d.frame);  // remakes both sprite textures, cleared, at the new scale
  // The kept copies are 16 x 16 and the textures now 32 x 32, so nothing may be put back. The kept
  // words were not zero, so the zeros read below show that they were left out.
  gpu.PutSpritesBack();
  std::vector<u16> words;
  u32 w = 0, h = 0;
  ASSERT_TRUE(gpu.ReadSprites(words, w, h));
  EXPECT_EQ(w, 2 * kSize);
  EXPECT_EQ(words, std::vector<u16>(4 * kSize * kSize, 0));
}

// A hidden window on the offscreen driver, claimed by the device.
class GpuPresent : public GpuDraw {
 protected:
  static constexpr int kWindowWidth = 64, kWindowHeight = 48;
  SDL_Window* window = nullptr;
  std::vector<u32> shown;  // the window's pixels just before the swap, top row first

  void OpenWindow() {
    Open();
    window = recomp::sdl::CreateWindow("present", kWindowWidth, kWindowHeight,
                                       recomp::sdl::kWindowOpenGl | recomp::sdl::kWindowHidden);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(env.device->Claim(window)) << SDL_GetError();
    // The window is read inside this hook because the back buffer's contents are undefined once it
    // has been swapped.
    env.device->beforeSwap = [this] {
      std::vector<u32> rows(kWindowWidth * kWindowHeight);
      gl().BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      gl().ReadBuffer(GL_BACK);
      gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
      gl().ReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
      shown.assign(rows.size(), 0);
      // GL hands over the bottom row first, so window row 0 is taken from row 47 of what was read.
      for (int y = 0; y < kWindowHeight; ++y)
        std::memcpy(&shown[size_t(y) * kWindowWidth], &rows[size_t(kWindowHeight - 1 - y) * kWindowWidth],
                    kWindowWidth * 4);
    };
  }
  // The window goes before the base class tears down, while the device it is released from still
  // exists. It is null if a test ended before OpenWindow made it.
  void TearDown() override {
    if (window) {
      env.device->Release(window);
      recomp::sdl::DestroyWindow(window);
    }
    GpuDraw::TearDown();
  }
  // Valid only after a Present, as the vector is empty until the first swap.
  u32 At(int x, int y) const { return shown[size_t(y) * kWindowWidth + x]; }
};

TEST_F(GpuPresent, ShowsThePictureUprightInItsPlaceWithTheWindowLayerOverAll) {
  GPUTEST_OPEN();
  OpenWindow();
  FrameData d(0);
  d.Back(Rgba(255, 0, 0), Rgba(0, 0, 255));
  gpu.Draw(d.frame);
  // Square pixels: the 16 x 16 picture fills the window's height, centred: (8, 0, 48, 48).
  gpu.shape = 1;
  // Zero dots are transparent, so the picture shows wherever the layer is not set.
  std::vector<u32> layer(kWindowWidth * kWindowHeight, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) layer[y * kWindowWidth + x] = Rgba(0, 255, 0);
  layer[20 * kWindowWidth + 30] = Rgba(255, 255, 255);
  gpu.SetWindowLayer(layer.data(), kWindowWidth, kWindowHeight);
  ASSERT_TRUE(gpu.windowLayerShown);
  gpu.Present(window);
  ASSERT_EQ(shown.size(), size_t(kWindowWidth * kWindowHeight));
  EXPECT_EQ(At(2, 2), Rgba(0, 255, 0)) << "the layer covers the border too";
  EXPECT_EQ(At(5, 20), Rgba(0, 0, 0));
  EXPECT_EQ(At(60, 40), Rgba(0, 0, 0));
  // Column 8 is the picture's first and column 55 its last, as 8 + 48 - 1 = 55. Each picture line
  // covers three window rows, so the colours change at row 24.
  EXPECT_EQ(At(8, 2), Rgba(255, 0, 0)) << "top half on top";
  EXPECT_EQ(At(55, 10), Rgba(255, 0, 0));
  EXPECT_EQ(At(20, 40), Rgba(0, 0, 255));
  EXPECT_EQ(At(55, 47), Rgba(0, 0, 255));
  EXPECT_EQ(At(30, 20), Rgba(255, 255, 255));
  // The next frame is made at the shown size.
  EXPECT_EQ(gpu.requestedWidth, 48u);
  EXPECT_EQ(gpu.requestedHeight, 48u);
}

TEST_F(GpuPresent, TheOverlayIsPlacedWithItsOwnLineCount) {
  GPUTEST_OPEN();
  OpenWindow();
  FrameData d(Rgba(255, 0, 0));
  gpu.Draw(d.frame);
  gpu.shape = 3;  // as is: a picture between one and two times the window's height keeps its lines
  gpu.Present(window);
  EXPECT_EQ(At(10, 0), Rgba(255, 0, 0)) << "16 lines in 48 fill the window";
  const std::vector<u32> overlay(kWindowWidth * 30, Rgba(0, 0, 255));
  gpu.SetOverlay(overlay.data(), kWindowWidth, 30);
  ASSERT_TRUE(gpu.overlayShown);
  gpu.Present(window);
  // Thirty lines fit the 48 rows 1.6 times, so they are kept as they are and centred: (48 - 30) /
  // 2 = 9 rows lie above, and the overlay covers rows 9 to 38. Placed by the game picture's 16
  // lines, it would have filled the window.
  EXPECT_EQ(At(10, 8), Rgba(0, 0, 0));
  EXPECT_EQ(At(10, 9), Rgba(0, 0, 255));
  EXPECT_EQ(At(10, 38), Rgba(0, 0, 255));
  EXPECT_EQ(At(10, 39), Rgba(0, 0, 0));
  // A width of 0 must neither hide the overlay on show nor replace it.
  gpu.SetOverlay(overlay.data(), 0, 30);
  EXPECT_TRUE(gpu.overlayShown) << "an empty overlay changes nothing";
}

// A waiting screen or the first picture comes before the game has drawn anything.
TEST_F(GpuPresent, TheOverlayShowsBeforeTheFirstFrame) {
  GPUTEST_OPEN();
  OpenWindow();
  gpu.shape = 3;
  const std::vector<u32> overlay(kWindowWidth * 30, Rgba(0, 0, 255));
  gpu.SetOverlay(overlay.data(), kWindowWidth, 30);
  ASSERT_TRUE(gpu.overlayShown);
  // No Draw came before, so Present has to manage without a composed picture.
  gpu.Present(window);
  ASSERT_EQ(shown.size(), size_t(kWindowWidth * kWindowHeight));
  EXPECT_EQ(At(10, 20), Rgba(0, 0, 255));
}

TEST_F(GpuDraw, TheHudIsDrawnOnceAndRedrawnOverTheCleanCopyAfterAChange) {
  GPUTEST_OPEN();
  Open();
  FrameData d(Rgba(0, 0, 0));
  gpu.Draw(d.frame);
  std::vector<u32> hud(kSize * kSize, 0);
  hud[0] = Rgba(255, 255, 255, 128);
  gpu.SetHudLayer(hud.data(), kSize, kSize);
  ASSERT_TRUE(gpu.hudShown);
  std::vector<u32> p;
  ASSERT_TRUE(gpu.ReadShown(p));
  const u32 once = p[0];
  // White at alpha 128 over black gives about 128; the margin allows for rounding. Blended a
  // second time it would come to about 192, which the next check would catch.
  EXPECT_NEAR(int(once & 0xFF), 128, 2);
  ASSERT_TRUE(gpu.ReadShown(p));
  EXPECT_EQ(p[0], once) << "a second look does not draw the HUD again";
  std::vector<u32> plain;
  ASSERT_TRUE(gpu.Read(plain));
  EXPECT_EQ(plain[0], once) << "Read gives what ApplyHud left";

  // The HUD moves from dot 0 to dot 1. Drawn over the picture that already carried it, the old dot
  // would remain, so the clean copy has to be restored first.
  hud[0] = 0, hud[1] = Rgba(255, 255, 255, 128);
  gpu.SetHudLayer(hud.data(), kSize, kSize);
  ASSERT_TRUE(gpu.ReadShown(p));
  EXPECT_EQ(p[0], Rgba(0, 0, 0)) << "the old HUD is gone";
  EXPECT_EQ(p[1], once);
  // Composing replaces the picture, so the HUD counts as not yet applied: Read shows none until
  // ReadShown draws it again.
  gpu.Draw(d.frame);
  ASSERT_TRUE(gpu.Read(plain));
  EXPECT_EQ(plain[1], Rgba(0, 0, 0)) << "a new picture comes without the HUD";
  ASSERT_TRUE(gpu.ReadShown(p));
  EXPECT_EQ(p[1], once);
}

TEST_F(GpuDraw, TwoReadsInFlightGiveTheirOwnPictures) {
  GPUTEST_OPEN();
  Open();
  Gpu::Reading none;
  std::vector<u32> p;
  EXPECT_FALSE(gpu.StartRead(none)) << "nothing drawn yet";
  EXPECT_FALSE(gpu.FinishRead(none, p));
  FrameData a(Rgba(1, 1, 1)), b(Rgba(2, 2, 2));
  Gpu::Reading first, second;
  gpu.Draw(a.frame);
  ASSERT_TRUE(gpu.StartRead(first));
  // Replaces the picture while the first reading is still open, so that reading must already hold
  // its own copy in a separate buffer.
  gpu.Draw(b.frame);
  ASSERT_TRUE(gpu.StartRead(second));
  EXPECT_NE(first.index, second.index);
  std::vector<u32> pa, pb;
  // Finished in the opposite order to the starts, which would mix up the pictures if the buffers
  // were simply taken in turn.
  ASSERT_TRUE(gpu.FinishRead(second, pb));
  ASSERT_TRUE(gpu.FinishRead(first, pa));
  EXPECT_EQ(pa, std::vector<u32>(kSize * kSize, Rgba(1, 1, 1)));
  EXPECT_EQ(pb, std::vector<u32>(kSize * kSize, Rgba(2, 2, 2)));
  EXPECT_FALSE(gpu.FinishRead(first, pa)) << "a finished reading has no fence";
}

}  // namespace
}  // namespace nemrecomp::video
