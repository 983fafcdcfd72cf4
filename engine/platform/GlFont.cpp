/*
 * Turns TrueType fonts and strings into textured quads. FontLibrary loads a font file, keeps its
 * bytes, rounds the wanted size to a bucket and hands out the GlyphAtlas for that pair, baked on
 * first request. LayoutText then decodes a string, breaks it into lines with the atlas's advances
 * and appends one quad per visible glyph. WidestLine measures through the same decoding and line
 * breaking, so its widths agree with the layout's. Baking and destroying an atlas call GL and need
 * a current context.
 */
#include "engine/platform/GlFont.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/Log.h"

namespace engine::platform {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr uint32_t kReplacement = 0xFFFD;

// What the game's texts use beyond ASCII and Latin-1: dashes, quotes, bullets, ellipsis, the
// euro sign, arrows, ticks and stars.
const uint32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC,
                                     0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x2713, 0x2715, 0x221E};

// The path doubles as the cache key for file bytes and, with the bucket, for atlases. An empty
// family shares the keys of DejaVuSans.
std::string FontFile(const std::string& family, bool bold) {
  std::string base = family.empty() ? "DejaVuSans" : family;
  return std::string(kFontDir) + base + (bold ? "-Bold" : "") + ".ttf";
}

}  // namespace

// ---- atlas ----

std::vector<uint32_t> AtlasCodepoints() {
  // The two ranges skip the control codes 0 to 31 and 127 to 159. U+FFFD must stay in the list,
  // because Find falls back to its entry.
  std::vector<uint32_t> codepoints;
  for (uint32_t c = 32; c < 127; ++c) codepoints.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) codepoints.push_back(c);
  codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
  codepoints.push_back(kReplacement);
  return codepoints;
}

GlyphAtlas::GlyphAtlas(const std::vector<unsigned char>& fontData, float pixelSize) : pixelSize_(pixelSize) {
  stbtt_fontinfo info;
  // Returning here leaves texture_ at 0, which FontLibrary::Atlas reports as null.
  if (!stbtt_InitFont(&info, fontData.data(), stbtt_GetFontOffsetForIndex(fontData.data(), 0))) {
    Log::Error("Font: the font file could not be read as TrueType");
    return;
  }
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  float scale = stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
  ascent_ = static_cast<float>(asc) * scale;
  descent_ = static_cast<float>(desc) * scale;
  // Descent is negative, so subtracting it adds the part below the baseline.
  lineHeight_ = static_cast<float>(asc - desc + gap) * scale;

  const std::vector<uint32_t> codepoints = AtlasCodepoints();
  std::vector<int> cps(codepoints.begin(), codepoints.end());
  std::vector<stbtt_packedchar> packed(cps.size());

  // Small sizes gain from horizontal oversampling; large ones are sharp enough without it.
  unsigned int over = pixelSize <= 40 ? 2 : 1;
  int side = 256;
  std::vector<unsigned char> pixels;
  // Tries 256, 512 and so on up to 4096 until every glyph fits. The break on success runs before
  // the doubling, so `side` stays the size of the packed picture; a failure at 4096 leaves it at
  // 8192 for the check below.
  for (bool done = false; !done && side <= 4096; side *= 2) {
    pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, over, 1);
    stbtt_pack_range range{};
    // STBTT_POINT_SIZE makes stb map the em to pixelSize, the same mapping the metrics above use;
    // a plain positive size would mean ascent to descent instead.
    range.font_size = STBTT_POINT_SIZE(pixelSize);
    range.array_of_unicode_codepoints = cps.data();
    range.num_chars = static_cast<int>(cps.size());
    range.chardata_for_range = packed.data();
    done = stbtt_PackFontRanges(&pc, fontData.data(), 0, &range, 1) != 0;
    stbtt_PackEnd(&pc);
    if (done) break;
  }
  if (side > 4096) {
    Log::Error("Font: glyphs at " + std::to_string(pixelSize) + " px do not fit an atlas");
    return;
  }
  auto fs = static_cast<float>(side);
  for (size_t i = 0; i < cps.size(); ++i) {
    // Offsets and advance are in output pixels even when oversampled, while x0 to y1 are atlas
    // texels and need dividing by the side.
    const stbtt_packedchar& p = packed[i];
    Glyph g;
    g.advance = p.xadvance;
    // A glyph with an empty box, such as the space, still moves the pen but yields no quad.
    g.blank = p.x1 <= p.x0 || p.y1 <= p.y0;
    // stb measures y downwards from the baseline; quads here have y up.
    g.quad = {p.xoff, -p.yoff2, p.xoff2, -p.yoff, static_cast<float>(p.x0) / fs, static_cast<float>(p.y1) / fs,
              static_cast<float>(p.x1) / fs, static_cast<float>(p.y0) / fs};
    glyphs_[codepoints[i]] = g;
  }
  if (auto it = glyphs_.find('?'); it != glyphs_.end()) missing_ = it->second;

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  // Only level 0 is uploaded, so the minifying filter must not ask for mipmaps or the texture
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

// Tries the codepoint, then U+FFFD, then the stored '?', so callers always get a usable reference.
const GlyphAtlas::Glyph& GlyphAtlas::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  auto rep = glyphs_.find(kReplacement);
  return rep != glyphs_.end() ? rep->second : missing_;
}

float GlyphAtlas::Advance(uint32_t codepoint) const { return Find(codepoint).advance; }

bool GlyphAtlas::Quad(uint32_t codepoint, GlyphQuad& out) const {
  const Glyph& g = Find(codepoint);
  // Filled even for blanks; the return value tells whether to draw it.
  out = g.quad;
  return !g.blank;
}

// ---- library ----

float FontLibrary::BucketFor(float pixelSize) {
  // Must stay ascending, since the first bucket that is large enough wins: 41 gives 48. Sizes
  // above 128 also get 128, and their text is scaled up.
  static const float kBuckets[] = {12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128};
  for (float b : kBuckets)
    if (pixelSize <= b) return b;
  return kBuckets[std::size(kBuckets) - 1];
}

const std::vector<unsigned char>* FontLibrary::FontData(const std::string& family, bool bold) {
  std::string path = FontFile(family, bold);
  auto it = files_.find(path);
  // A failed read is stored as null, so the disk is tried and the warning logged once per path.
  if (it == files_.end()) {
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<std::vector<unsigned char>> bytes;
    if (in) bytes = std::make_unique<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!bytes || bytes->empty()) {
      Log::Warning("Font: cannot read " + path);
      bytes.reset();
    }
    it = files_.emplace(path, std::move(bytes)).first;
  }
  // The bytes live on the heap behind a unique_ptr, so the pointer stays valid as the map grows.
  // The fallback call below cannot recurse again, because its own arguments fail the condition.
  if (it->second) return it->second.get();
  // An unknown family or weight falls back to the regular face, then to nothing.
  if (family != "DejaVuSans" || bold) return FontData("DejaVuSans", false);
  return nullptr;
}

const GlyphAtlas* FontLibrary::Atlas(const std::string& family, bool bold, float pixelSize) {
  const std::vector<unsigned char>* data = FontData(family, bold);
  if (!data) return nullptr;
  int bucket = static_cast<int>(BucketFor(pixelSize));
  auto key = std::make_pair(FontFile(family, bold), bucket);
  auto& slot = atlases_[key];
  if (!slot) slot = std::make_unique<GlyphAtlas>(*data, static_cast<float>(bucket));
  // A failed bake stays in its slot without a texture, so it is not repeated and later calls
  // return null too.
  return slot->Texture() ? slot.get() : nullptr;
}

// ---- layout ----

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0, n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a stray
    // continuation byte or an invalid lead.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= n) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0F: 0x2 grows to 0x82, then
    // to 0x20AC, the euro sign.
    uint32_t cp = extra == 0 ? b : b & (0x3Fu >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (!ok) {
      out.push_back(kReplacement);
      // Skips the lead byte alone, so a valid character right after a broken sequence is still
      // decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

namespace {

struct Line {
  size_t begin, end;  // codepoint range, trailing spaces excluded
  float width;
};

// Splits at '\n' and wraps at spaces so each line fits `maxWidth`; a single word wider than the
// box stays whole on its own line.
std::vector<Line> BreakLines(const GlyphAtlas& atlas, const std::vector<uint32_t>& cps, float scale, float maxWidth) {
  std::vector<Line> lines;
  size_t start = 0;
  // The `<=` gives empty text one empty line and keeps the empty line after a final '\n'.
  while (start <= cps.size()) {
    size_t lineEnd = start;
    while (lineEnd < cps.size() && cps[lineEnd] != '\n') ++lineEnd;
    // Greedy wrap of [start, lineEnd).
    size_t begin = start;
    while (true) {
      float width = 0, widthAtBreak = 0;
      size_t breakAt = std::string::npos, i = begin;
      for (; i < lineEnd; ++i) {
        float adv = atlas.Advance(cps[i]) * scale;
        if (cps[i] == ' ') {
          breakAt = i;
          widthAtBreak = width;
        }
        // With advances of 10 and a width of 50, "ab cd ef" overflows at 'e' and breaks at the
        // second space, giving "ab cd" of width 50. Requiring breakAt > begin stops a leading
        // space from producing an empty line without progress.
        if (width + adv > maxWidth && cps[i] != ' ' && breakAt != std::string::npos && breakAt > begin) break;
        width += adv;
      }
      if (i >= lineEnd) {
        size_t end = lineEnd;
        while (end > begin && cps[end - 1] == ' ') {
          --end;
          width -= atlas.Advance(' ') * scale;
        }
        lines.push_back({begin, end, width});
        break;
      }
      lines.push_back({begin, breakAt, widthAtBreak});
      begin = breakAt;
      while (begin < lineEnd && cps[begin] == ' ') ++begin;
    }
    // Steps over the '\n'; after the last paragraph it passes the size and ends the loop.
    start = lineEnd + 1;
  }
  return lines;
}

}  // namespace

float WidestLine(const GlyphAtlas& atlas, const std::string& text, float scale) {
  float widest = 0;
  // An infinite width never overflows, which leaves only the breaks at '\n'.
  for (const Line& line : BreakLines(atlas, DecodeUtf8(text), scale, std::numeric_limits<float>::infinity()))
    widest = std::max(widest, line.width);
  return widest;
}

void LayoutText(const GlyphAtlas& atlas, const std::string& text, float scale, float width, float height,
                ui::TextAnchor alignment, std::vector<GlyphQuad>& out) {
  if (text.empty()) return;
  std::vector<uint32_t> cps = DecodeUtf8(text);
  std::vector<Line> lines = BreakLines(atlas, cps, scale, width);
  float lineHeight = atlas.LineHeight() * scale;
  float ascent = atlas.Ascent() * scale;
  float blockHeight = lineHeight * static_cast<float>(lines.size());

  int a = static_cast<int>(alignment);
  // Relies on the enum running row by row from upper left: 5 gives column 2 and row 1, middle
  // right.
  int column = a % 3, row = a / 3;  // column: left, centre, right; row: upper, middle, lower
  // The y of the block's upper edge: for a height of 100 and a block of 40 it is 100, 70 or 40.
  float top = row == 0 ? height : row == 1 ? (height + blockHeight) * 0.5f : blockHeight;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    // A line wider than the box starts at a negative x when centred or right-aligned, and spills
    // over instead of being clipped.
    float penX = column == 0 ? 0.f : column == 1 ? (width - line.width) * 0.5f : width - line.width;
    // Baselines sit an ascent below each line's top, centred in the line's height.
    float baseline = top - static_cast<float>(li) * lineHeight - (lineHeight - (ascent - atlas.Descent() * scale)) * 0.5f - ascent;
    for (size_t i = line.begin; i < line.end; ++i) {
      GlyphQuad q;
      if (atlas.Quad(cps[i], q))
        out.push_back({penX + q.x0 * scale, baseline + q.y0 * scale, penX + q.x1 * scale, baseline + q.y1 * scale, q.u0,
                       q.v0, q.u1, q.v1});
      // Uses the same advances as BreakLines, blanks included, so the pen ends at the line's
      // measured width.
      penX += atlas.Advance(cps[i]) * scale;
    }
  }
}

}  // namespace engine::platform
