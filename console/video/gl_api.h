// The OpenGL 3.3 core functions the GPU path and the presenters call, fetched by name once per
// context, so nothing links against a GL library and a missing function is named, not a crash.
#pragma once

#include <SDL_opengl.h>

#include <string>
#include <vector>

namespace nemrecomp::video {

// X(return type, name without the "gl" prefix, parameter list)
#define NEMRECOMP_GL_FUNCTIONS(X)                                                                      \
  X(GLenum, GetError, (void))                                                                          \
  X(void, GetIntegerv, (GLenum, GLint*))                                                               \
  X(const GLubyte*, GetString, (GLenum))                                                               \
  X(void, Enable, (GLenum))                                                                            \
  X(void, Disable, (GLenum))                                                                           \
  X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                                  \
  X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                   \
  X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                     \
  X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                            \
  X(void, Clear, (GLbitfield))                                                                         \
  X(void, ClearBufferuiv, (GLenum, GLint, const GLuint*))                                              \
  X(void, ClearBufferfv, (GLenum, GLint, const GLfloat*))                                              \
  X(void, DepthFunc, (GLenum))                                                                         \
  X(void, DepthMask, (GLboolean))                                                                      \
  X(void, DepthRange, (GLdouble, GLdouble))                                                            \
  X(void, GenTextures, (GLsizei, GLuint*))                                                             \
  X(void, DeleteTextures, (GLsizei, const GLuint*))                                                    \
  X(void, BindTexture, (GLenum, GLuint))                                                               \
  X(void, ActiveTexture, (GLenum))                                                                     \
  X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))    \
  X(void, TexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
  X(void, TexParameteri, (GLenum, GLenum, GLint))                                                      \
  X(void, PixelStorei, (GLenum, GLint))                                                                \
  X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                         \
  X(void, ReadBuffer, (GLenum))                                                                        \
  X(void, DrawBuffer, (GLenum))                                                                        \
  X(void, DrawBuffers, (GLsizei, const GLenum*))                                                       \
  X(void, GenFramebuffers, (GLsizei, GLuint*))                                                         \
  X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                                \
  X(void, BindFramebuffer, (GLenum, GLuint))                                                           \
  X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                               \
  X(GLenum, CheckFramebufferStatus, (GLenum))                                                          \
  X(void, BlitFramebuffer, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum)) \
  X(void, GenBuffers, (GLsizei, GLuint*))                                                              \
  X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                     \
  X(void, BindBuffer, (GLenum, GLuint))                                                                \
  X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                       \
  X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                                  \
  X(void*, MapBufferRange, (GLenum, GLintptr, GLsizeiptr, GLbitfield))                                 \
  X(GLboolean, UnmapBuffer, (GLenum))                                                                  \
  X(void, CopyBufferSubData, (GLenum, GLenum, GLintptr, GLintptr, GLsizeiptr))                         \
  X(void, BindBufferBase, (GLenum, GLuint, GLuint))                                                    \
  X(void, GenVertexArrays, (GLsizei, GLuint*))                                                         \
  X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                                \
  X(void, BindVertexArray, (GLuint))                                                                   \
  X(void, EnableVertexAttribArray, (GLuint))                                                           \
  X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))               \
  X(void, VertexAttribIPointer, (GLuint, GLint, GLenum, GLsizei, const void*))                         \
  X(GLuint, CreateShader, (GLenum))                                                                    \
  X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                         \
  X(void, CompileShader, (GLuint))                                                                     \
  X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                       \
  X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                      \
  X(void, DeleteShader, (GLuint))                                                                      \
  X(GLuint, CreateProgram, (void))                                                                     \
  X(void, AttachShader, (GLuint, GLuint))                                                              \
  X(void, DetachShader, (GLuint, GLuint))                                                              \
  X(void, LinkProgram, (GLuint))                                                                       \
  X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                      \
  X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                     \
  X(void, DeleteProgram, (GLuint))                                                                     \
  X(void, UseProgram, (GLuint))                                                                        \
  X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                                \
  X(void, Uniform1i, (GLint, GLint))                                                                   \
  X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                      \
  X(GLuint, GetUniformBlockIndex, (GLuint, const GLchar*))                                             \
  X(void, UniformBlockBinding, (GLuint, GLuint, GLuint))                                               \
  X(void, GetActiveUniformBlockiv, (GLuint, GLuint, GLenum, GLint*))                                   \
  X(void, GetUniformIndices, (GLuint, GLsizei, const GLchar* const*, GLuint*))                         \
  X(void, GetActiveUniformsiv, (GLuint, GLsizei, const GLuint*, GLenum, GLint*))                       \
  X(void, GetActiveUniform, (GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*))             \
  X(void, GenSamplers, (GLsizei, GLuint*))                                                             \
  X(void, DeleteSamplers, (GLsizei, const GLuint*))                                                    \
  X(void, BindSampler, (GLuint, GLuint))                                                               \
  X(void, SamplerParameteri, (GLuint, GLenum, GLint))                                                  \
  X(void, BlendFunc, (GLenum, GLenum))                                                                 \
  X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                                         \
  X(void, BlendEquation, (GLenum))                                                                     \
  X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                        \
  X(GLsync, FenceSync, (GLenum, GLbitfield))                                                           \
  X(GLenum, ClientWaitSync, (GLsync, GLbitfield, GLuint64))                                            \
  X(void, DeleteSync, (GLsync))                                                                        \
  X(void, Flush, (void))                                                                               \
  X(void, Finish, (void))                                                                              \
  X(void, DebugMessageCallback, (GLDEBUGPROC, const void*))

// Holds one pointer for every function in the list above, null until Load fills it. The list is
// the single source: it makes the members here and the names and slots that Load walks, so one new
// X line declares, fetches and, through GpuDeviceFunctions, requires a function. Callers go
// through a member where they would call the GL function, as in gl.Enable(GL_BLEND), and should
// first see that Load returned no missing names, since a call through a null member crashes. The
// debug callback is not among the device's required names, so it can still be null after a load
// that reports nothing missing.
struct GlApi {
// Takes the parameter list with its parentheses, so the commas inside do not split the macro's
// arguments and the list can follow the pointer's name as it stands. X(void, Enable, (GLenum))
// becomes a member Enable that points to a void function of one GLenum. APIENTRY gives the pointer
// the calling convention GL uses on the platform; without it, calls would go wrong where that
// differs from the default.
#define NEMRECOMP_GL_MEMBER(ret, name, params) ret(APIENTRY* name) params = nullptr;
  // Members come out in the order of the list and carry no gl prefix. A type that differs from the
  // real function's would still compile, because Load writes the slots through a cast, so every
  // entry must repeat GL's own signature exactly.
  NEMRECOMP_GL_FUNCTIONS(NEMRECOMP_GL_MEMBER)
#undef NEMRECOMP_GL_MEMBER
};

// Fills every entry of api from the current context and returns those of required (full GL names,
// "glGenTextures") that it lacks; a name the table does not hold counts as missing.
std::vector<std::string> Load(GlApi& api, const std::vector<std::string>& required);

// What the GPU device needs: every function of the table but the debug callback.
const std::vector<std::string>& GpuDeviceFunctions();

}  // namespace nemrecomp::video
