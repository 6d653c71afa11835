#include "platform/graph/stroke_font.h"

// The library is C and its header does not say so.
extern "C" {
#include <hersheyfont.h>
}

namespace platform::graph {

namespace {

const char* FileName(StrokeFace face) {
  switch (face) {
    case StrokeFace::Triplex:
      return "rowmant";
    case StrokeFace::Gothic:
      return "gothiceng";
    case StrokeFace::SansSerif:
      return "futural";
    case StrokeFace::Small:
      return "rowmans";
  }
  return "";
}

std::shared_ptr<const StrokeFont> ReadFace(StrokeFace face) {
  hershey_font* data = hershey_font_load(FileName(face));
  if (!data) return nullptr;
  auto font = std::make_shared<StrokeFont>();
  for (int c = 0; c < 256; ++c) {
    const hershey_glyph* in = hershey_font_glyph(data, static_cast<unsigned char>(c));
    StrokeGlyph& out = font->glyphs[c];
    out.width = in->width;
    for (const hershey_path* p = in->paths; p; p = p->next) {
      std::vector<StrokePoint> stroke;
      for (int i = 0; i < p->nverts; ++i) stroke.push_back({p->verts[i].x, p->verts[i].y});
      out.strokes.push_back(std::move(stroke));
    }
  }
  hershey_font_free(data);
  return font;
}

}  // namespace

std::shared_ptr<const StrokeFont> LoadStrokeFont(StrokeFace face) {
  // The font data never changes, so every PC of the process shares one copy.
  static std::shared_ptr<const StrokeFont> loaded[4];
  static bool tried[4] = {};
  int i = static_cast<int>(face);
  if (!tried[i]) {
    loaded[i] = ReadFace(face);
    tried[i] = true;
  }
  return loaded[i];
}

}  // namespace platform::graph
