// OpenGL contexts with the one attribute set both presenters use, the drawable and its swaps.
#include "shared/sdl/compat.h"

namespace recomp::sdl {

// To be called before the window is made: SDL uses the buffer sizes when it creates the window and
// the version and profile when it creates the context.
void SetGlAttributes(bool debug) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Asks for no alpha, depth or stencil bits. These sizes are minimums, so the system may still
  // give more.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

SDL_GLContext CreateGlContext(SDL_Window* window) { return SDL_GL_CreateContext(window); }

bool MakeGlCurrent(SDL_Window* window, SDL_GLContext context) {
  return SDL_GL_MakeCurrent(window, context) == 0;
}

void DestroyGlContext(SDL_GLContext context) {
  if (context) SDL_GL_DeleteContext(context);
}

// Replaces the whole flag value, so it has to come after SetGlAttributes, which would overwrite
// it, and it drops the debug flag set there.
void SetGlForwardCompatible() { SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG); }

// The size is in pixels, which on a high-density screen can exceed the window's own size.
void GlDrawableSize(SDL_Window* window, int& w, int& h) { SDL_GL_GetDrawableSize(window, &w, &h); }

// Acts on the current context, so MakeGlCurrent comes first. False means the driver refused the
// interval.
bool SetGlSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void SwapGlWindow(SDL_Window* window) { SDL_GL_SwapWindow(window); }

GlLookup GlProcAddressLookup() { return &SDL_GL_GetProcAddress; }

}  // namespace recomp::sdl
