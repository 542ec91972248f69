/*
 * Draws a posed model into a pixel buffer on the CPU, after turning the level's texture pages and
 * palette entries into 32-bit ARGB. Draw moves each mesh's vertices into camera space, splits
 * faces into triangles, and fills them row by row against a depth buffer that holds 1/z. PoseScene
 * converts a texture page when a face first needs it and keeps it. RenderTarget carries pixels,
 * depth and the rectangle last drawn on from one Draw to the next, so pixels changed by other
 * means outside that rectangle are not cleared by the next Draw.
 */
#include "pose/pose_renderer.h"
#include "level/game_rules.h"

#include <algorithm>
#include <cmath>

namespace halvesk {

namespace {

constexpr uint32_t kBackground = 0xFF2B2F36;
constexpr float kHalfFieldOfView = 0.45f;  // radians: a moderate lens

uint16_t U16At(const Block& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t Argb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// argb scaled by light / 256, each channel held at 255.
uint32_t Shade(uint32_t argb, uint32_t light) {
  // light may pass 256: at 307 a channel of 128 becomes 153, and one of 240 would become 287 and
  // is held at 255.
  const auto channel = [&](int shift) { return std::min<uint32_t>(255, (((argb >> shift) & 0xFF) * light) >> 8) << shift; };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

uint32_t Add(uint32_t a, uint32_t b) {
  const auto channel = [&](int shift) {
    return std::min<uint32_t>(255, ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// U and V are kept divided by depth because those quotients, unlike U and V, change linearly
// across the screen.
struct ScreenVertex {
  float X, Y, InvZ, UOverZ, VOverZ;
};

// A texture coordinate as a texel column or row, 0 to 255; one that is
// not a number, or lies far outside the page, is brought to the edge
// before it becomes an int.
int Texel(float v) { return v >= 0.0f ? (v < 255.0f ? static_cast<int>(v) : 255) : 0; }

}  // namespace

std::vector<ObjectTexture> DecodeObjectTextures(const TR2_Nivel& level) {
  const size_t count = std::min<size_t>(level.NumObjectTextures, level.ObjectTextures.size() / 20);
  std::vector<ObjectTexture> out(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = i * 20;
    ObjectTexture& t = out[i];
    t.Attribute = U16At(level.ObjectTextures, at);
    t.Tile = U16At(level.ObjectTextures, at + 2) & 0x7FFF;
    for (int c = 0; c < 4; ++c) {
      // Each corner: a fraction byte and a pixel byte for X, then for Y.
      const size_t v = at + 4 + c * 4;
      // Fraction byte 128 and pixel byte 31 give 31.5.
      t.Corners[c] = {level.ObjectTextures[v + 1] + level.ObjectTextures[v] / 256.0f,
                      level.ObjectTextures[v + 3] + level.ObjectTextures[v + 2] / 256.0f};
    }
  }
  return out;
}

std::vector<uint32_t> TexturePage(const TR2_Nivel& level, Game game, size_t tile) {
  std::vector<uint32_t> page;
  // An empty page tells the caller there is none; Draw then falls back to a flat colour.
  if (tile >= level.NumTextiles) return page;
  if (!RulesOf(game).HasPalette16) {
    if ((tile + 1) * kTextile8Bytes > level.Textile8.size()) return page;
    page.resize(256 * 256);
    const uint8_t* src = level.Textile8.data() + tile * kTextile8Bytes;
    for (size_t i = 0; i < page.size(); ++i) {
      const uint8_t index = src[i];
      const uint8_t* rgb = &level.Palette[index * 3u];
      // A palette value of 63 becomes 252. Index 0 becomes alpha 0, which Draw skips, whereas an
      // opaque black is 0xFF000000.
      page[i] = index == 0 ? 0 : Argb(rgb[0] * 4 & 0xFF, rgb[1] * 4 & 0xFF, rgb[2] * 4 & 0xFF);
    }
  } else {
    if ((tile + 1) * kTextile16Bytes > level.Textile16.size()) return page;
    page.resize(256 * 256);
    const uint8_t* src = level.Textile16.data() + tile * kTextile16Bytes;
    for (size_t i = 0; i < page.size(); ++i) {
      const uint16_t v = static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8));
      // Spreads 0 to 31 over 0 to 255 with rounding: 16 gives 4095 / 31 = 132, 31 gives 255.
      const auto five = [](int c) { return (c * 255 + 15) / 31; };
      page[i] = (v & 0x8000) == 0 ? 0 : Argb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
    }
  }
  return page;
}

uint32_t FaceColour(const TR2_Nivel& level, Game game, uint16_t texture) {
  if (!RulesOf(game).HasPalette16) {
    const uint8_t* rgb = &level.Palette[(texture & 0xFF) * 3u];
    return Argb(rgb[0] * 4 & 0xFF, rgb[1] * 4 & 0xFF, rgb[2] * 4 & 0xFF);
  }
  const uint8_t* rgba = &level.Palette16[(texture >> 8) * 4u];
  return Argb(rgba[0], rgba[1], rgba[2]);
}

void RenderTarget::Resize(int width, int height) {
  Width = std::max(1, width);
  Height = std::max(1, height);
  Pixels.assign(static_cast<size_t>(Width) * Height, kBackground);
  // 0 is 1/z at infinite distance, so the first face over a pixel passes the depth test.
  Depth.assign(Pixels.size(), 0.0f);
  DirtyLeft = DirtyTop = 0;
  // Right before left marks an empty rectangle: the next Draw has nothing to clear.
  DirtyRight = DirtyBottom = -1;
}

PoseScene::PoseScene(const TR2_Nivel& level, Game game)
    : level_(level), game_(game), textures_(DecodeObjectTextures(level)), pages_(level.NumTextiles),
      converted_(level.NumTextiles, false) {}

const std::vector<uint32_t>& PoseScene::Page(size_t tile) {
  // converted_ is kept apart from the page itself because a page that could not be read is also
  // empty; without it each face using that page would try again. tile must be below the level's
  // page count, as Draw checks.
  if (!converted_[tile]) {
    pages_[tile] = TexturePage(level_, game_, tile);
    converted_[tile] = true;
  }
  return pages_[tile];
}

std::array<int16_t, 6> FramingBox(const AnimationFrames& frames) {
  if (frames.Keys.empty()) return {-512, 512, -1024, 0, -512, 512};
  std::array<int16_t, 6> box = frames.Keys[0].Box;
  // Spans all keyframes, so the centre and distance Draw takes from the box can stay the same
  // throughout the animation.
  for (const Keyframe& key : frames.Keys) {
    for (int axis = 0; axis < 3; ++axis) {
      box[2 * axis] = std::min(box[2 * axis], key.Box[2 * axis]);
      box[2 * axis + 1] = std::max(box[2 * axis + 1], key.Box[2 * axis + 1]);
    }
  }
  return box;
}

void PoseScene::Draw(const MoveableModel& model, const Pose& pose, const std::array<int16_t, 6>& frame,
                     const PoseView& view, RenderTarget& target) {
  const int w = target.Width, h = target.Height;
  // Only what the last drawing touched is cleared: the body covers a small
  // part of the picture.
  for (int y = std::max(0, target.DirtyTop); y <= std::min(h - 1, target.DirtyBottom); ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    const int left = std::max(0, target.DirtyLeft), right = std::min(w - 1, target.DirtyRight);
    if (left > right) break;
    std::fill(target.Pixels.begin() + row + left, target.Pixels.begin() + row + right + 1, kBackground);
    std::fill(target.Depth.begin() + row + left, target.Depth.begin() + row + right + 1, 0.0f);
  }
  int dirtyLeft = w, dirtyTop = h, dirtyRight = -1, dirtyBottom = -1;

  // The viewer circles the framing box's centre at a distance that fits the
  // box's sphere into the view.
  const float centre[3] = {(frame[0] + frame[1]) / 2.0f, (frame[2] + frame[3]) / 2.0f, (frame[4] + frame[5]) / 2.0f};
  // Half the box's diagonal, kept at 64 or more so that an empty box does not put the camera on
  // top of the body.
  const float radius = std::max(64.0f, 0.5f * std::hypot(static_cast<float>(frame[1] - frame[0]),
                                                         static_cast<float>(frame[3] - frame[2]),
                                                         static_cast<float>(frame[5] - frame[4])));
  // A sphere of radius r just touches the view's edges at r / sin(half angle): 512 needs about
  // 1177 units, and half that at zoom 2.
  const float distance = radius / std::sin(kHalfFieldOfView) / std::max(0.05f, view.Zoom);
  // The smaller side sets the scale, so the sphere fits both across and down.
  const float focal = 0.5f * static_cast<float>(std::min(w, h)) / std::tan(kHalfFieldOfView);
  const float near = std::max(1.0f, distance * 0.02f);
  const float cy = std::cos(view.Yaw), sy = std::sin(view.Yaw), cp = std::cos(view.Pitch), sp = std::sin(view.Pitch);
  // Level axes: y points down, which is also down on the screen.
  auto toCamera = [&](const std::array<float, 3>& p) {
    const float dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
    const float x = dx * cy + dz * sy;
    const float z = -dx * sy + dz * cy;
    // Turned by yaw about y, then by pitch about x; adding distance puts the box's centre at (0,
    // 0, distance), with z growing away from the viewer.
    return std::array<float, 3>{x, dy * cp - z * sp, dy * sp + z * cp + distance};
  };

  std::vector<std::array<float, 3>> camera;
  for (size_t m = 0; m < model.Meshes.size() && m < pose.Meshes.size(); ++m) {
    if (!model.Meshes[m]) continue;
    const Mesh& mesh = *model.Meshes[m];
    camera.clear();
    for (const Vertex16& v : mesh.Vertices) camera.push_back(toCamera(pose.Meshes[m].Apply(v)));
    for (const MeshFace& face : mesh.Faces) {
      const ObjectTexture* texture = nullptr;
      const std::vector<uint32_t>* page = nullptr;
      // Magenta stands in for a textured face whose texture or page cannot be used.
      uint32_t colour = 0xFFFF00FF;
      if (face.Textured) {
        const size_t index = face.Texture & 0x7FFF;
        if (index < textures_.size() && textures_[index].Tile < pages_.size()) {
          texture = &textures_[index];
          page = &Page(texture->Tile);
          if (page->empty()) page = nullptr;
        }
      } else {
        colour = FaceColour(level_, game_, face.Texture);
      }
      const std::array<float, 3>& a = camera[face.Vertex[0]];
      const std::array<float, 3>& b = camera[face.Vertex[1]];
      const std::array<float, 3>& c = camera[face.Vertex[2]];
      // One light from over the viewer's shoulder, on either side of a face.
      const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // The light's direction has a length of about 1, so light runs from 0.45 × 256 = 115 for a
      // face edge-on to it up to 1.2 × 256 = 307 for one square to it. A face without area has no
      // normal and gets a plain 256.
      const uint32_t light = static_cast<uint32_t>(
          256 * (length > 0 ? 0.45f + 0.75f * std::fabs(n[0] * -0.3f + n[1] * -0.4f + n[2] * -0.866f) / length : 1.0f));

      for (int tri = 0; tri + 2 < face.Corners; ++tri) {
        // A rectangle is drawn as the triangles 0-1-2 and 0-2-3.
        const int corners[3] = {0, tri + 1, tri + 2};
        ScreenVertex sv[3];
        bool visible = true;
        for (int k = 0; k < 3; ++k) {
          const std::array<float, 3>& p = camera[face.Vertex[corners[k]]];
          // No clipping: a triangle with a corner nearer than this is left out whole, which also
          // keeps the division from meeting zero or a negative depth.
          if (p[2] < near) {
            visible = false;
            break;
          }
          const float invZ = 1.0f / p[2];
          const std::array<float, 2> uv = texture ? texture->Corners[corners[k]] : std::array<float, 2>{0, 0};
          sv[k] = {w * 0.5f + focal * p[0] * invZ, h * 0.5f + focal * p[1] * invZ, invZ, uv[0] * invZ, uv[1] * invZ};
        }
        if (!visible) continue;
        // Twice the signed area, positive for one winding of the corners. The threshold below also
        // drops slivers, so 1 / area stays finite.
        const float area = (sv[1].X - sv[0].X) * (sv[2].Y - sv[0].Y) - (sv[1].Y - sv[0].Y) * (sv[2].X - sv[0].X);
        // Faces are seen from one side, as in the game.
        if (area < 1e-6f) continue;
        // A vertex just past the near plane can land far outside any int:
        // the bounds are clamped to the picture (and one beyond) before the
        // conversion, which would otherwise be undefined.
        auto bound = [](float v, int last) { return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(last) + 1.0f)); };
        const int x0 = std::max(0, bound(std::floor(std::min({sv[0].X, sv[1].X, sv[2].X})), w - 1));
        const int x1 = std::min(w - 1, bound(std::ceil(std::max({sv[0].X, sv[1].X, sv[2].X})), w - 1));
        const int y0 = std::max(0, bound(std::floor(std::min({sv[0].Y, sv[1].Y, sv[2].Y})), h - 1));
        const int y1 = std::min(h - 1, bound(std::ceil(std::max({sv[0].Y, sv[1].Y, sv[2].Y})), h - 1));
        if (x0 > x1 || y0 > y1) continue;
        dirtyLeft = std::min(dirtyLeft, x0);
        dirtyRight = std::max(dirtyRight, x1);
        dirtyTop = std::min(dirtyTop, y0);
        dirtyBottom = std::max(dirtyBottom, y1);
        const float inv = 1.0f / area;
        // Edge functions, stepped across each row.
        auto edge = [&](const ScreenVertex& p, const ScreenVertex& q, float x, float y) {
          return (q.X - p.X) * (y - p.Y) - (q.Y - p.Y) * (x - p.X);
        };
        // Dividing by the area makes the three edge values weights that sum to 1, each belonging
        // to the corner opposite its edge; d is how much each gains per pixel to the right.
        const float d[3] = {-(sv[2].Y - sv[1].Y) * inv, -(sv[0].Y - sv[2].Y) * inv, -(sv[1].Y - sv[0].Y) * inv};
        for (int y = y0; y <= y1; ++y) {
          const float py = y + 0.5f, px = x0 + 0.5f;
          const float l[3] = {edge(sv[1], sv[2], px, py) * inv, edge(sv[2], sv[0], px, py) * inv,
                              edge(sv[0], sv[1], px, py) * inv};
          // The pixels of this row inside all three edges: each edge bounds
          // the row on one side.
          float from = 0, to = static_cast<float>(x1 - x0);
          // Solves l + d × t >= 0 for t, in pixels from x0: l = -2 and d = 0.5 start the row at 4.
          // An edge level with the row (d = 0) lets all of it through or, with the end set to -1,
          // none.
          for (int e = 0; e < 3; ++e) {
            if (d[e] > 0)
              from = std::max(from, -l[e] / d[e]);
            else if (d[e] < 0)
              to = std::min(to, -l[e] / d[e]);
            else if (l[e] < 0)
              to = -1;
          }
          if (from > to) continue;
          // The small allowance keeps pixels whose centre lies on an edge despite rounding; the
          // weight test inside the loop settles them.
          const int first = static_cast<int>(std::ceil(from - 1e-4f)), last = static_cast<int>(std::floor(to + 1e-4f));
          float l0 = l[0] + d[0] * first, l1 = l[1] + d[1] * first, l2 = l[2] + d[2] * first;
          const size_t row = static_cast<size_t>(y) * w;
          for (int x = x0 + first; x <= x0 + last; ++x, l0 += d[0], l1 += d[1], l2 += d[2]) {
            if (l0 < -1e-5f || l1 < -1e-5f || l2 < -1e-5f) continue;
            const float invZ = l0 * sv[0].InvZ + l1 * sv[1].InvZ + l2 * sv[2].InvZ;
            float& depth = target.Depth[row + x];
            // Greater 1/z is nearer; at equal depth the pixel drawn first stays.
            if (invZ <= depth) continue;
            uint32_t texel = colour;
            if (page) {
              const float z = 1.0f / invZ;
              const int u = Texel((l0 * sv[0].UOverZ + l1 * sv[1].UOverZ + l2 * sv[2].UOverZ) * z);
              const int v = Texel((l0 * sv[0].VOverZ + l1 * sv[1].VOverZ + l2 * sv[2].VOverZ) * z);
              texel = (*page)[static_cast<size_t>(v) * 256 + u];
              // Skipped before depth is written, so what lies behind can still be drawn.
              if ((texel >> 24) == 0) continue;  // see-through
            }
            uint32_t& pixel = target.Pixels[row + x];
            // Attribute 2 adds to what is already there and leaves depth alone, so it hides
            // nothing drawn after it.
            if (texture && texture->Attribute == 2) {
              pixel = Add(pixel, Shade(texel, light));
            } else {
              pixel = Shade(texel, light);
              depth = invZ;
            }
          }
        }
      }
    }
  }
  target.DirtyLeft = dirtyLeft;
  target.DirtyTop = dirtyTop;
  target.DirtyRight = dirtyRight;
  target.DirtyBottom = dirtyBottom;
}

}  // namespace halvesk
