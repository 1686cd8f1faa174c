// A stand-in for the presets library, built by the tests as librashader.so with the real library's
// exported names and calling conventions. A "preset" is a file whose first word says what the
// library does with it: "copy" (the frame copies input to output), "fill RRGGBB" (the frame fills
// the output with that colour), "fail-create", "fail-chain", "fail-frame" (that step reports an
// error) and "no-aspect" (a copy whose parameters cannot be set). Every call appends one line to the
// file named by FAKE_LIBRA_LOG, which the tests read. Built with -DFAKE_ABI=3 it claims another
// version of the interface.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef FAKE_ABI
#define FAKE_ABI 2
#endif

// The few GL names the stand-in draws with (it includes no GL header, as it links no GL library).
#define FAKE_GL_TEXTURE_2D 0x0DE1
#define FAKE_GL_BLEND 0x0BE2
#define FAKE_GL_SCISSOR_TEST 0x0C11
#define FAKE_GL_ONE 1
#define FAKE_GL_NEAREST 0x2600
#define FAKE_GL_COLOR_BUFFER_BIT 0x4000
#define FAKE_GL_TEXTURE3 0x84C3
#define FAKE_GL_READ_FRAMEBUFFER 0x8CA8
#define FAKE_GL_DRAW_FRAMEBUFFER 0x8CA9
#define FAKE_GL_COLOR_ATTACHMENT0 0x8CE0

// The frame call takes this record by value, so its field order and sizes are part of the calling
// convention. handle and format reach the log, handle is also attached for drawing, and width and
// height set the blit rectangles.
typedef struct libra_image_gl_t {
  uint32_t handle;
  uint32_t format;
  uint32_t width;
  uint32_t height;
} libra_image_gl_t;

typedef struct libra_viewport_t {
  float x;
  float y;
  uint32_t width;
  uint32_t height;
} libra_viewport_t;

// These options only go to the log; none of them changes what a chain draws.
typedef struct filter_chain_gl_opt_t {
  size_t version;
  uint16_t glsl_version;
  bool use_dsa;
  bool force_no_mipmaps;
  bool disable_cache;
} filter_chain_gl_opt_t;

// Read byte by byte at the published offsets, so a program that lays the record out differently
// shows in the log.
typedef struct frame_gl_opt_t frame_gl_opt_t;

typedef const void* (*libra_gl_loader_t)(const char*);

// The order must match kKindNames, since libra_preset_create casts an index into that table
// straight to this enum.
enum kind { KIND_COPY, KIND_FILL, KIND_FAIL_CREATE, KIND_FAIL_CHAIN, KIND_FAIL_FRAME, KIND_NO_ASPECT };
static const char* const kKindNames[] = {"copy", "fill", "fail-create", "fail-chain", "fail-frame", "no-aspect"};

// A null error means success. Otherwise the caller owns both the record and its message, and
// libra_error_free releases the two together.
typedef struct fake_error {
  char* message;
} * libra_error_t;

typedef struct fake_preset {
  enum kind kind;
  unsigned fill;  // 0xRRGGBB
} * libra_shader_preset_t;

// Each function pointer is named after its GL function without the "gl", because FAKE_FIND builds
// the member and the looked-up name from one token.
typedef struct fake_chain {
  enum kind kind;
  unsigned fill;
  unsigned framebuffers[2];  // read, draw
  void (*GenFramebuffers)(int, unsigned*);
  void (*DeleteFramebuffers)(int, const unsigned*);
  void (*BindFramebuffer)(unsigned, unsigned);
  void (*FramebufferTexture2D)(unsigned, unsigned, unsigned, unsigned, int);
  void (*BlitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned);
  void (*ClearColor)(float, float, float, float);
  void (*Clear)(unsigned);
  void (*Viewport)(int, int, int, int);
  void (*Scissor)(int, int, int, int);
  void (*Enable)(unsigned);
  void (*BlendFunc)(unsigned, unsigned);
  void (*ActiveTexture)(unsigned);
  void (*BindTexture)(unsigned, unsigned);
} * libra_gl_filter_chain_t;

// Opening, appending and closing on each call puts a line in the file before the library call goes
// on, so a test can read it at once. The variable is read afresh each time, so the log can move
// between tests; without it nothing is written.
static void Log(const char* format, ...) {
  const char* path = getenv("FAKE_LIBRA_LOG");
  if (!path || !*path) return;
  FILE* file = fopen(path, "a");
  if (!file) return;
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
  fputc('\n', file);
  fclose(file);
}

// Text beyond 511 characters is cut off by the buffer. Running out of memory aborts, so a null
// result can never be mistaken for success.
static libra_error_t Fail(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  libra_error_t error = malloc(sizeof *error);
  if (!error) abort();
  error->message = strdup(text);
  return error;
}

size_t libra_instance_abi_version(void) {
  Log("abi %d", FAKE_ABI);
  return FAKE_ABI;
}

libra_error_t libra_preset_create(const char* filename, libra_shader_preset_t* out) {
  Log("preset_create %s", filename ? filename : "(null)");
  if (!filename || !out) return Fail("fake: no preset path");
  *out = NULL;
  FILE* file = fopen(filename, "r");
  if (!file) return Fail("fake: cannot read %s", filename);
  char word[32] = {0};
  unsigned fill = 0;
  // got counts the fields read: "fill FF8000" gives 2 with fill 0xFF8000, and "copy" gives 1. An
  // empty file gives EOF, which is negative, so the loop below matches no name.
  const int got = fscanf(file, "%31s %6x", word, &fill);
  fclose(file);
  enum kind kind = KIND_COPY;
  size_t k = 0;
  for (; k < sizeof kKindNames / sizeof kKindNames[0]; ++k)
    if (got >= 1 && strcmp(word, kKindNames[k]) == 0) break;
  // k equals the table's length only when the loop ran out without a match.
  if (k == sizeof kKindNames / sizeof kKindNames[0]) return Fail("fake: %s is no preset", filename);
  kind = (enum kind)k;
  // Only this failure happens here; fail-chain and fail-frame presets load normally and carry
  // their kind on to the later step.
  if (kind == KIND_FAIL_CREATE) return Fail("fake: %s asks to fail", filename);
  if (kind == KIND_FILL && got < 2) return Fail("fake: %s has no colour", filename);
  libra_shader_preset_t preset = malloc(sizeof *preset);
  if (!preset) abort();
  preset->kind = kind;
  preset->fill = fill;
  *out = preset;
  return NULL;
}

// Clearing the caller's handle makes a second call harmless, and a handle already used up by chain
// creation is null here too.
libra_error_t libra_preset_free(libra_shader_preset_t* preset) {
  Log("preset_free");
  if (preset) {
    free(*preset);
    *preset = NULL;
  }
  return NULL;
}

// Copies the looked-up address with memcpy, as ISO C defines no conversion from an object pointer
// to a function pointer. A missing function does not stop the lookups; missing ends up naming the
// last one not found, and the chain must not be used until it has been checked.
#define FAKE_FIND(chain, name)                                                 \
  do {                                                                         \
    const void* found = loader("gl" #name);                                    \
    if (!found) missing = "gl" #name;                                          \
    memcpy(&(chain)->name, &found, sizeof found);                              \
  } while (0)

libra_error_t libra_gl_filter_chain_create(libra_shader_preset_t* preset, libra_gl_loader_t loader,
                                           const filter_chain_gl_opt_t* options, libra_gl_filter_chain_t* out) {
  // This check and the one for a null preset come before the preset is touched, so such a call
  // leaves it with the caller. A call without options is not logged either.
  if (!options) return Fail("fake: no options");
  Log("chain_create version=%zu glsl=%u flags=%d %d %d", options->version, (unsigned)options->glsl_version,
      (int)options->use_dsa, (int)options->force_no_mipmaps, (int)options->disable_cache);
  if (!preset || !*preset || !out) return Fail("fake: no preset");
  // The preset is used up by this call, whatever its outcome.
  const enum kind kind = (*preset)->kind;
  // kind and fill are copied out before the free, since the new chain needs them after the preset
  // is gone.
  const unsigned fill = (*preset)->fill;
  free(*preset);
  *preset = NULL;
  *out = NULL;
  const void* sdl = dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress");
  if (!sdl || memcmp(&sdl, &loader, sizeof sdl) != 0) return Fail("fake: the loader is not SDL_GL_GetProcAddress");
  // Comes after the preset is freed, so a fail-chain preset is used up just as a successful one
  // is.
  if (kind == KIND_FAIL_CHAIN) return Fail("fake: the chain cannot be built");
  libra_gl_filter_chain_t chain = calloc(1, sizeof *chain);
  if (!chain) abort();
  chain->kind = kind;
  chain->fill = fill;
  const char* missing = NULL;
  FAKE_FIND(chain, GenFramebuffers);
  FAKE_FIND(chain, DeleteFramebuffers);
  FAKE_FIND(chain, BindFramebuffer);
  FAKE_FIND(chain, FramebufferTexture2D);
  FAKE_FIND(chain, BlitFramebuffer);
  FAKE_FIND(chain, ClearColor);
  FAKE_FIND(chain, Clear);
  FAKE_FIND(chain, Viewport);
  FAKE_FIND(chain, Scissor);
  FAKE_FIND(chain, Enable);
  FAKE_FIND(chain, BlendFunc);
  FAKE_FIND(chain, ActiveTexture);
  FAKE_FIND(chain, BindTexture);
  if (missing) {
    free(chain);
    return Fail("fake: no %s", missing);
  }
  // Needs a current GL context. It runs only once every function is found, so the failure path
  // above has memory to free but no GL objects.
  chain->GenFramebuffers(2, chain->framebuffers);
  *out = chain;
  return NULL;
}

// memcpy reads the field in the machine's byte order without relying on the alignment or the type
// of the record behind the pointer.
static uint32_t U32At(const unsigned char* bytes, size_t at) {
  uint32_t v;
  memcpy(&v, bytes + at, sizeof v);
  return v;
}

static float FloatAt(const unsigned char* bytes, size_t at) {
  float v;
  memcpy(&v, bytes + at, sizeof v);
  return v;
}

// Logs the arguments first, then draws according to the chain's kind. The options must span at
// least 88 bytes, as they are read up to offset 87 whatever the version field says.
libra_error_t libra_gl_filter_chain_frame(libra_gl_filter_chain_t* chainPlace, size_t frame_count,
                                          libra_image_gl_t image, libra_image_gl_t out,
                                          const libra_viewport_t* viewport, const float* mvp,
                                          const frame_gl_opt_t* opt) {
  if (!chainPlace || !*chainPlace || !viewport || !opt) return Fail("fake: frame without chain, viewport or options");
  libra_gl_filter_chain_t chain = *chainPlace;
  const unsigned char* o = (const unsigned char*)opt;
  uint64_t version;
  memcpy(&version, o, sizeof version);
  bool restZero = true;
  // Covers offsets 40 to 87 except 44 to 47, which hold the brightness logged on its own. One
  // nonzero byte among the other 44 turns "rest=zero" into "rest=set".
  for (size_t at = 40; at < 88; ++at)
    if (at < 44 || at >= 48) restZero = restZero && o[at] == 0;
  Log("frame %zu in=%u %#x %ux%u out=%u %#x %ux%u viewport=%g,%g %ux%u mvp=%s version=%llu clear=%u "
      "direction=%d rotation=%u subframes=%u/%u aspect=%g fps=%f frametime=%u brightness=%g rest=%s",
      frame_count, image.handle, image.format, image.width, image.height, out.handle, out.format, out.width,
      out.height, (double)viewport->x, (double)viewport->y, viewport->width, viewport->height, mvp ? "set" : "null",
      (unsigned long long)version, (unsigned)o[8], (int)U32At(o, 12), U32At(o, 16), U32At(o, 20), U32At(o, 24),
      (double)FloatAt(o, 28), (double)FloatAt(o, 32), U32At(o, 36), (double)FloatAt(o, 44),
      restZero ? "zero" : "set");
  // Fails after the log line and before any GL call, so the test still sees the arguments while
  // the output and the GL state stay untouched.
  if (chain->kind == KIND_FAIL_FRAME) return Fail("fake: frame %zu failed", frame_count);
  // The textures are attached again on every frame, so the caller may pass different ones each
  // time.
  chain->BindFramebuffer(FAKE_GL_READ_FRAMEBUFFER, chain->framebuffers[0]);
  chain->FramebufferTexture2D(FAKE_GL_READ_FRAMEBUFFER, FAKE_GL_COLOR_ATTACHMENT0, FAKE_GL_TEXTURE_2D, image.handle, 0);
  chain->BindFramebuffer(FAKE_GL_DRAW_FRAMEBUFFER, chain->framebuffers[1]);
  chain->FramebufferTexture2D(FAKE_GL_DRAW_FRAMEBUFFER, FAKE_GL_COLOR_ATTACHMENT0, FAKE_GL_TEXTURE_2D, out.handle, 0);
  // Clears and blits ignore the viewport, so the whole output is written even when the viewport is
  // smaller. They do obey the scissor test, which this function leaves on with a one-pixel box, so
  // the caller has to reset it before the next frame.
  chain->Viewport((int)viewport->x, (int)viewport->y, (int)viewport->width, (int)viewport->height);
  if (chain->kind == KIND_FILL) {
    // Splits 0xRRGGBB into channels from 0 to 1: 0xFF8000 gives red 255/255 = 1, green 128/255,
    // about 0.502, and blue 0.
    chain->ClearColor((float)((chain->fill >> 16) & 0xFF) / 255.0f, (float)((chain->fill >> 8) & 0xFF) / 255.0f,
                      (float)(chain->fill & 0xFF) / 255.0f, 1.0f);
    chain->Clear(FAKE_GL_COLOR_BUFFER_BIT);
  } else {
    // Stretches the full input over the full output. Nearest sampling adds no blended colours, so
    // a copy between equal sizes keeps the pixels as they are.
    chain->BlitFramebuffer(0, 0, (int)image.width, (int)image.height, 0, 0, (int)out.width, (int)out.height,
                           FAKE_GL_COLOR_BUFFER_BIT, FAKE_GL_NEAREST);
  }
  // Like a real chain, leave the context as its passes left it: whoever draws next sets what it needs.
  chain->Enable(FAKE_GL_SCISSOR_TEST);
  // With this box, additive blending and a 1x1 viewport left behind, a later draw that relies on
  // inherited state comes out visibly wrong.
  chain->Scissor(0, 0, 1, 1);
  chain->Enable(FAKE_GL_BLEND);
  chain->BlendFunc(FAKE_GL_ONE, FAKE_GL_ONE);
  chain->Viewport(0, 0, 1, 1);
  // Leaves unit 3 active, so a later glBindTexture without its own glActiveTexture lands on that
  // unit instead of unit 0.
  chain->ActiveTexture(FAKE_GL_TEXTURE3);
  chain->BindTexture(FAKE_GL_TEXTURE_2D, image.handle);
  return NULL;
}

// The value is logged and not stored, so it never affects the picture. Any name succeeds unless
// the preset is no-aspect, which refuses them all.
libra_error_t libra_gl_filter_chain_set_param(libra_gl_filter_chain_t* chain, const char* param_name, float value) {
  Log("set_param %s %g", param_name ? param_name : "(null)", (double)value);
  if (!chain || !*chain || !param_name) return Fail("fake: no chain or name");
  if ((*chain)->kind == KIND_NO_ASPECT) return Fail("fake: the preset has no parameter %s", param_name);
  return NULL;
}

// The framebuffers are deleted through the chain's own pointers, so this needs the GL context
// current and must precede the free. A null chain counts as success.
libra_error_t libra_gl_filter_chain_free(libra_gl_filter_chain_t* chain) {
  Log("chain_free");
  if (!chain || !*chain) return NULL;
  (*chain)->DeleteFramebuffers(2, (*chain)->framebuffers);
  free(*chain);
  *chain = NULL;
  return NULL;
}

// Returns 0 on success and 1 on failure, not an error handle. The text is a separate copy that
// outlives the error and must go back through libra_error_free_string.
int32_t libra_error_write(libra_error_t error, char** out) {
  Log("error_write");
  if (!error || !out) return 1;
  *out = strdup(error->message ? error->message : "");
  return *out ? 0 : 1;
}

int32_t libra_error_free_string(char** out) {
  Log("error_free_string");
  if (!out) return 1;
  free(*out);
  *out = NULL;
  return 0;
}

// The message goes first, because it is reachable only through the record. A null handle returns 1
// here, whereas freeing a null preset or chain reports success.
int32_t libra_error_free(libra_error_t* error) {
  Log("error_free");
  if (!error || !*error) return 1;
  free((*error)->message);
  free(*error);
  *error = NULL;
  return 0;
}
