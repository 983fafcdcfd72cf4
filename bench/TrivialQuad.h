// The driver's floor for a frame: one flat full-screen quad with the plainest shaders, cleared
// and finished like a game frame. Benchmarks print their frame time beside it, measured in the
// same run on the same context (interleaved with the frames they measure, so a busy machine
// slows both alike), so a figure reads as "so many quads" whatever the machine.
#pragma once
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

class TrivialQuad {
 public:
  // Needs the current GL ES 3 context, drawing into its framebuffer of `width` x `height`; draws
  // `warmFrames` unmeasured frames first.
  TrivialQuad(int width, int height, int warmFrames = 10) : width_(width), height_(height) {
    const char* vs = "#version 300 es\nlayout(location = 0) in vec2 aPos;\n"
                     "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
    const char* fs = "#version 300 es\nprecision mediump float;\nout vec4 oColor;\n"
                     "void main() { oColor = vec4(0.3, 0.5, 0.7, 1.0); }\n";
    auto compile = [](GLenum kind, const char* src) {
      GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      return s;
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    program_ = glCreateProgram();
    glAttachShader(program_, v);
    glAttachShader(program_, f);
    glLinkProgram(program_);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    ok_ = ok != 0;
    const float quad[] = {-1, -1, -1, 1, 1, 1, -1, -1, 1, 1, 1, -1};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    for (int i = 0; i < warmFrames && ok_; ++i) Frame();
    times_.reserve(1 << 14);
  }
  ~TrivialQuad() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
  }
  TrivialQuad(const TrivialQuad&) = delete;
  TrivialQuad& operator=(const TrivialQuad&) = delete;

  bool Ok() const { return ok_; }
  // One measured quad frame; the state it changes is the game renderer's to set again.
  void Measure() {
    if (!ok_) return;
    const auto t0 = std::chrono::steady_clock::now();
    Frame();
    times_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // The median of the measured frames, in milliseconds (0 before any).
  double MedianMs() { return Median(times_); }

  static double Median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }

 private:
  void Frame() {
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
    glBindVertexArray(0);
  }

  int width_, height_;
  bool ok_ = false;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  std::vector<double> times_;
};

}  // namespace bench
