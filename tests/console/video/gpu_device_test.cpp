// The GPU device and the Gpu object's set-up: context, windows, shaders, textures and release.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/console/video/gpu_env.h"

namespace nemrecomp::video {
namespace {

using gputest::DeviceEnv;
using gputest::GpuTest;

// Exercises a GL device and the Gpu object built on it, checking each step through GL queries,
// public fields and captured stderr. The GpuDevice tests make a device of their own, with the
// macro's second argument choosing a debug context. The GpuTest ones share the fixture's gpu,
// opened by GPUTEST_OPEN, apart from the broken-shader test, which calls Init itself because the
// sources must change first. Most failures are judged by what is printed after the "video: "
// prefix together with which handles stay 0.
TEST(GpuDevice, MakesA33CoreContextAndNamesWhatItLacks) {
  DeviceEnv env;
  GPUTEST_REQUIRE_DEVICE(env, false);
  GLint major = 0, minor = 0, profile = 0;
  env.device->gl.GetIntegerv(GL_MAJOR_VERSION, &major);
  env.device->gl.GetIntegerv(GL_MINOR_VERSION, &minor);
  env.device->gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Version 3.3 becomes 33 and 4.6 becomes 46, so one comparison covers both numbers.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_FALSE(env.device->debug);

  GlApi api;
  // The unknown name stands between two real ones: exactly one entry in the result shows that
  // loading goes on past a missing function instead of stopping there.
  const std::vector<std::string> missing = Load(api, {"glGenTextures", "glNoSuchFunction", "glBlitFramebuffer"});
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0], "glNoSuchFunction");
  EXPECT_TRUE(Load(api, GpuDeviceFunctions()).empty());
}

TEST(GpuDevice, DebugContextPrintsGlMessages) {
  DeviceEnv env;
  GPUTEST_REQUIRE_DEVICE(env, true);
  EXPECT_TRUE(env.device->debug);
  ASSERT_NE(env.device->gl.DebugMessageCallback, nullptr);
  testing::internal::CaptureStderr();
  // The capture has to be running before this call, since the message is printed when the driver
  // reports the error.
  env.device->gl.BindTexture(0x1234, 0);  // not a texture target: the driver reports it
  // Reading the error also resets GL's error flag, so the deliberate mistake does not surface in a
  // later check.
  env.device->gl.GetError();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("video: gl: "), std::string::npos) << printed;
}

TEST(GpuDevice, ClaimsAndReleasesAWindowAndToleratesRefusedIntervals) {
  DeviceEnv env;
  GPUTEST_REQUIRE_DEVICE(env, false);
  SDL_Window* window =
      recomp::sdl::CreateWindow("claimed", 320, 240, recomp::sdl::kWindowOpenGl | recomp::sdl::kWindowHidden);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  ASSERT_TRUE(env.device->Claim(window)) << SDL_GetError();
  EXPECT_EQ(env.device->claimed, window);
  int w = 0, h = 0;
  EXPECT_TRUE(env.device->AcquireWindow(window, &w, &h));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // Whether an interval is refused depends on the driver; a refusal is not fatal, and it is noted
  // once, only on a device made for diagnosis.
  for (const bool debug : {false, true}) {
    // The flag is switched on the same device, so both passes meet the same driver and differ only
    // in whether a refusal may be noted.
    env.device->debug = debug;
    // Cleared before each pass, so the count does not depend on what an earlier call left in it.
    env.device->intervalRefusalNoted = false;
    testing::internal::CaptureStderr();
    const bool immediate = env.device->SetSwapInterval(0);
    const bool vsync = env.device->SetSwapInterval(1);
    // Asks for vsync a second time: where the driver refuses it, a note printed at every refusal
    // would now be counted twice.
    env.device->SetSwapInterval(1);
    const std::string printed = testing::internal::GetCapturedStderr();
    size_t notes = 0;
    // The search resumes one character after the last hit, so each note is counted once.
    for (size_t at = printed.find("video: swap interval"); at != std::string::npos;
         at = printed.find("video: swap interval", at + 1))
      ++notes;
    // With debug on, immediate accepted and vsync refused, the inner test is !(true && false), so
    // one note is expected. If both are accepted, or debug is off, none is.
    EXPECT_EQ(notes, debug && !(immediate && vsync) ? 1u : 0u) << printed;
  }
  env.device->debug = false;
  int swaps = 0;
  // The hook refers to a local of this test, so it may only run while that local exists.
  env.device->beforeSwap = [&] { ++swaps; };
  env.device->Swap(window);
  EXPECT_EQ(swaps, 1);
  env.device->Release(window);
  EXPECT_EQ(env.device->claimed, nullptr);
  GLint major = 0;
  env.device->gl.GetIntegerv(GL_MAJOR_VERSION, &major);  // the context is current again
  EXPECT_GE(major, 3);

  // Destroying the device while a window holds its context is safe too.
  ASSERT_TRUE(env.device->Claim(window));
  // The window is still claimed here and outlives the device, so the device has to let go of it
  // unaided. The pointer is then nulled so that nothing reaches the destroyed device through env.
  DestroyDevice(env.device);
  env.device = nullptr;
  recomp::sdl::DestroyWindow(window);
}

// Sampler uniforms of a linked program.
int Samplers(const GlApi& gl, GLuint program) {
  // GL counts the members of uniform blocks as active uniforms too, which is why the type is
  // tested below. A sampler that the linked program does not use is not active and so is not
  // counted.
  GLint count = 0;
  gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  int samplers = 0;
  for (GLint i = 0; i < count; ++i) {
    GLchar name[64];
    GLint size = 0;
    GLenum type = 0;
    gl.GetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
    if (type == GL_SAMPLER_2D || type == GL_UNSIGNED_INT_SAMPLER_2D) ++samplers;
  }
  return samplers;
}

TEST_F(GpuTest, InitMakesEveryPipelineWithItsInputs) {
  GPUTEST_OPEN();
  EXPECT_EQ(Samplers(gl(), gpu.spritePipeline.program), 1);
  // Five layers plus the window, sprite, back, colour, VDP2 and floor line textures make eleven. A
  // sampler the shader stopped using would lower the count.
  EXPECT_EQ(Samplers(gl(), gpu.composePipeline.program), 11);
  EXPECT_EQ(Samplers(gl(), gpu.hudPipeline.program), 1);
  EXPECT_NE(gpu.hudSampler, 0u);
  EXPECT_NE(gpu.pointSampler, 0u);
  EXPECT_TRUE(gpu.hudPipeline.blend);
  EXPECT_FALSE(gpu.spritePipeline.blend || gpu.composePipeline.blend);
  struct Fixed {
    const GlTexture& t;
    u32 w, h;
  };
  // The sizes follow the data: 1024 x 512 one-byte texels hold the 524288 bytes of VDP2 memory,
  // and a floor line's eight floats fill two texels of four.
  for (const Fixed& f : {Fixed{gpu.vdp1Texture, 1024, 512}, Fixed{gpu.colorTexture, 2048, 1},
                         Fixed{gpu.backTexture, 1, 512}, Fixed{gpu.vdp2Texture, 1024, 512},
                         Fixed{gpu.floorLineTexture, 2, 512}}) {
    EXPECT_NE(f.t.tex, 0u);
    EXPECT_EQ(f.t.w, f.w);
    EXPECT_EQ(f.t.h, f.h);
  }
}

TEST_F(GpuTest, BrokenShadersFailAsTheirRoleSays) {
  // Only the device is made here; Init has to wait until the source below is replaced, because it
  // is what compiles the shaders.
  GPUTEST_REQUIRE_DEVICE(env, false);
  const char* broken = "#version 330 core\nvoid main() { this is not a shader; }\n";
  // Without a HUD shader the GPU path still draws; only the HUD and window layer are left out.
  gpu.sources.hud = broken;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(gpu.Init(env.device));
  std::string printed = testing::internal::GetCapturedStderr();
  // Finding the prefix with rfind at position 0 means that the output starts with it.
  EXPECT_EQ(printed.rfind("video: shader: ", 0), 0u) << printed;
  EXPECT_EQ(gpu.hudPipeline.program, 0u);
  EXPECT_EQ(gpu.hudSampler, 0u);
  gpu.Shutdown();

  // A new object has its own sources, so the broken HUD shader above plays no part and only the
  // composition shader can make Init fail.
  Gpu required;
  required.sources.compose = broken;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(required.Init(env.device));
  printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.rfind("video: shader: ", 0), 0u) << printed;
  EXPECT_GT(printed.size(), std::strlen("video: shader: \n")) << "the compiler's log is printed";
  EXPECT_EQ(required.composePipeline.program, 0u);
  // Shutdown has to cope with an object whose Init failed halfway, and with being called again
  // afterwards.
  required.Shutdown();
  required.Shutdown();
}

TEST_F(GpuTest, EveryTextureKindRoundTripsItsBytesTopRowFirst) {
  GPUTEST_OPEN();
  struct Kind {
    TexelFormat format;
    u32 bytesPerTexel;
    bool target;
  };
  // An odd width, so rows are not multiples of four bytes.
  constexpr u32 w = 5, h = 3;
  for (const Kind& k : {Kind{TexelFormat::R8Uint, 1, false}, Kind{TexelFormat::R8Unorm, 1, false},
                        Kind{TexelFormat::Rgba8, 4, false}, Kind{TexelFormat::Rgba8, 4, true},
                        Kind{TexelFormat::R16Uint, 2, true}, Kind{TexelFormat::Rgba32Float, 16, false}}) {
    GlTexture t = gpu.Texture(k.format, w, h, k.target);
    ASSERT_NE(t.tex, 0u);
    // Only a texture made as a target gets a framebuffer, yet the read-back below has to work for
    // both sorts.
    EXPECT_EQ(t.fbo != 0, k.target);
    std::vector<u8> bytes(w * h * k.bytesPerTexel);
    // As 37 is odd, no value comes back within 256 bytes, so swapped texels or rows show. With one
    // byte a texel, row 0 starts with 11 and row 1 with 5 * 37 + 11 = 196.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8(i * 37 + 11);
    // Arbitrary bytes could form NaNs, whose bits need not survive a copy. Quarters from -3 to
    // 11.75 are exact floats and compare byte for byte.
    if (k.format == TexelFormat::Rgba32Float) {
      auto* f = reinterpret_cast<float*>(bytes.data());
      for (size_t i = 0; i < w * h * 4; ++i) f[i] = float(i) * 0.25f - 3;
    }
    ASSERT_TRUE(gpu.Fill(t, bytes.data()));
    std::vector<u8> back(bytes.size(), 0xAA);
    ASSERT_TRUE(gpu.Download(t, w, h, k.bytesPerTexel, back.data()));
    EXPECT_EQ(back, bytes) << "format " << int(k.format);
    // Only the top row, read alone, is the first row handed in.
    std::vector<u8> top(w * k.bytesPerTexel);
    ASSERT_TRUE(gpu.Download(t, w, 1, k.bytesPerTexel, top.data()));
    EXPECT_TRUE(std::equal(top.begin(), top.end(), bytes.begin()));
    // The destination holds only w * h texels, so the request has to be refused before anything is
    // written to it.
    EXPECT_FALSE(gpu.Download(t, w + 1, h, k.bytesPerTexel, back.data())) << "more than the texture holds";
    gpu.Release(t);
    EXPECT_EQ(t.tex, 0u);
  }
  testing::internal::CaptureStderr();
  GlTexture huge = gpu.Texture(TexelFormat::Rgba8, 1u << 20, 4, false);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(huge.tex, 0u);
  // The comparison stops before the limit itself, which differs between drivers.
  EXPECT_EQ(printed.rfind("video: texture 1048576x4: texture too large (max ", 0), 0u) << printed;
}

TEST_F(GpuTest, ShutdownReleasesEverythingOnce) {
  GPUTEST_OPEN();
  // Put in place by hand, so that Shutdown has a sprite texture to release although nothing was
  // drawn.
  gpu.spriteTextures[0] = gpu.Texture(TexelFormat::R16Uint, 8, 8, true);
  SpriteVertex quad[6] = {};
  ASSERT_TRUE(gpu.LoadVertices(quad, 1));
  // One quad is loaded, but the smallest buffer is made: 1024 * 624 bytes, where 624 is the size
  // of a quad's six vertices.
  EXPECT_EQ(gpu.vertexBytes, 638976u);  // at least 1,024 quads' worth
  gpu.Shutdown();
  EXPECT_EQ(gpu.device, nullptr);
  EXPECT_EQ(gpu.spriteTextures[0].tex, 0u);
  EXPECT_EQ(gpu.vdp1Texture.tex, 0u);
  EXPECT_EQ(gpu.composePipeline.program, 0u);
  EXPECT_EQ(gpu.vertexBuffer, 0u);
  EXPECT_EQ(gpu.vertexBytes, 0u);
  // The device pointer is already null here, so the second call must find nothing left to release.
  gpu.Shutdown();
  EXPECT_EQ(gpu.device, nullptr);
}

// GL's std140 layout of each block equals the C++ mirror's.
TEST_F(GpuTest, UniformBlocksMatchTheirCppMirrors) {
  GPUTEST_OPEN();
  struct Member {
    const char* name;
    size_t offset;
    // Bytes between array elements: 16 for std140 arrays, and 0 for a member that is not an array.
    GLint stride;
  };
  struct Block {
    GLuint program;
    const char* name;
    size_t size;
    std::vector<Member> members;
  };
  const Block blocks[] = {
      {gpu.composePipeline.program,
       "FragmentUniforms",
       sizeof(ComposeUniforms),
       {{"size", offsetof(ComposeUniforms, size), 0},
        {"sprite", offsetof(ComposeUniforms, sprite), 0},
        {"priLow", offsetof(ComposeUniforms, priLow), 0},
        {"priHigh", offsetof(ComposeUniforms, priHigh), 0},
        {"misc", offsetof(ComposeUniforms, misc), 0},
        {"colorOffset[0]", offsetof(ComposeUniforms, colorOffset), 16},
        {"floorSize", offsetof(ComposeUniforms, floorSize), 0},
        {"floorMore", offsetof(ComposeUniforms, floorMore), 0},
        {"floorPlanes[0]", offsetof(ComposeUniforms, floorPlanes), 16}}},
      {gpu.spritePipeline.program, "VertexUniforms", sizeof(SpriteVertexUniforms), {{"size", 0, 0}}},
      {gpu.spritePipeline.program, "FragmentUniforms", sizeof(SpriteFragmentUniforms), {{"scale", 0, 0}}},
  };
  for (const Block& b : blocks) {
    const GLuint index = gl().GetUniformBlockIndex(b.program, b.name);
    ASSERT_NE(index, GL_INVALID_INDEX) << b.name;
    GLint size = 0;
    gl().GetActiveUniformBlockiv(b.program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    // Catches a field added at the end of only one side, which would leave every offset below
    // unchanged.
    EXPECT_EQ(size_t(size), b.size) << b.name;
    for (const Member& m : b.members) {
      GLuint u = GL_INVALID_INDEX;
      gl().GetUniformIndices(b.program, 1, &m.name, &u);
      ASSERT_NE(u, GL_INVALID_INDEX) << m.name;
      // Neither start value can pass for a real answer, so a query that writes nothing fails the
      // comparison.
      GLint offset = -1, stride = -1;
      gl().GetActiveUniformsiv(b.program, 1, &u, GL_UNIFORM_OFFSET, &offset);
      gl().GetActiveUniformsiv(b.program, 1, &u, GL_UNIFORM_ARRAY_STRIDE, &stride);
      EXPECT_EQ(size_t(offset), m.offset) << m.name;
      EXPECT_EQ(stride, m.stride) << m.name;
    }
  }
}

}  // namespace
}  // namespace nemrecomp::video
