// Text for the GL renderer: TrueType fonts baked with stb_truetype into one-channel glyph atlases,
// one atlas per font file and size bucket, and the layout of a string inside a rectangle
// (line breaks, word wrap, the nine alignments).
#pragma once
#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace engine::platform {

// One glyph quad in pixels relative to the pen (y up) and its atlas coordinates.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

class GlyphAtlas {
 public:
  // Bakes the printable Latin glyphs of `fontData` at `pixelSize` pixels per em.
  GlyphAtlas(const std::vector<unsigned char>& fontData, float pixelSize);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  GLuint Texture() const { return texture_; }
  float PixelSize() const { return pixelSize_; }
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }  // negative
  float LineHeight() const { return lineHeight_; }
  // Advance of `codepoint` in pixels; glyphs the atlas lacks draw as '?'.
  float Advance(uint32_t codepoint) const;
  // The quad of `codepoint` with the pen at the origin; false for blanks.
  bool Quad(uint32_t codepoint, GlyphQuad& out) const;

 private:
  struct Glyph {
    GlyphQuad quad;
    float advance = 0;
    bool blank = true;
  };
  const Glyph& Find(uint32_t codepoint) const;

  GLuint texture_ = 0;
  float pixelSize_ = 0, ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  std::map<uint32_t, Glyph> glyphs_;
  Glyph missing_;
};

class FontLibrary {
 public:
  // The atlas nearest above `pixelSize` for the font named `family` (DejaVuSans when the name
  // is unknown); null when no font file could be read.
  const GlyphAtlas* Atlas(const std::string& family, bool bold, float pixelSize);

  // Size buckets the atlases are baked at; text between two buckets is scaled down slightly.
  static float BucketFor(float pixelSize);

 private:
  const std::vector<unsigned char>* FontData(const std::string& family, bool bold);

  std::map<std::string, std::unique_ptr<std::vector<unsigned char>>> files_;  // path -> bytes (null: unreadable)
  std::map<std::pair<std::string, int>, std::unique_ptr<GlyphAtlas>> atlases_;
};

// The width in pixels of the widest line of `text` (lines broken at '\n' only) at `scale` times
// the atlas's size.
float WidestLine(const GlyphAtlas& atlas, const std::string& text, float scale);

// Lays `text` out inside a `width` x `height` box (y up, origin bottom-left) at `scale` times the
// atlas's size: lines broken at '\n' and wrapped at spaces to fit the width, aligned as asked.
// Appends glyph quads in box pixels.
void LayoutText(const GlyphAtlas& atlas, const std::string& text, float scale, float width, float height,
                ui::TextAnchor alignment, std::vector<GlyphQuad>& out);

// The characters every atlas holds: ASCII, Latin-1, the signs the game's texts use beyond them
// and U+FFFD, drawn for any other. The web build keeps only these in its fonts.
std::vector<uint32_t> AtlasCodepoints();

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace engine::platform
