/*
 * Writes a posed body as OBJ text, and the matching material text when textures are given. It goes
 * through the meshes once, placing vertices with the pose and noting each page and colour the
 * faces use; the material library is then built from those notes. Vertex and texture coordinate
 * numbers run on through the whole text, so two running bases are carried from mesh to mesh.
 */
#include "pose/obj_export.h"

#include <cstdio>
#include <set>

namespace halvesk {

namespace {

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
  return text;
}

// Leaves out the alpha byte. Faces and material library both take their names from here, so they
// agree.
std::string ColourName(uint32_t argb) {
  char text[16];
  std::snprintf(text, sizeof text, "colour%06X", argb & 0xFFFFFF);
  return text;
}

}  // namespace

ObjExport ExportPoseObj(const MoveableModel& model, const Pose& pose, const ObjOptions& options, const TR2_Nivel& level,
                        Game game) {
  ObjExport out;
  std::string& obj = out.Obj;
  for (const std::string& line : options.Comments) obj += "# " + line + "\n";
  const bool materials = options.Textures != nullptr;
  if (materials) obj += "mtllib " + options.MaterialLibrary + "\n";
  // Sets name each material once, in ascending order, however many faces share it.
  std::set<uint16_t> pages;
  std::set<uint32_t> colours;
  // OBJ counts from 1 across all objects: if mesh 0 has 8 vertices, vertex 0 of mesh 1 is number
  // 9. A skipped mesh writes no vertices and leaves both bases alone.
  size_t vertexBase = 1, uvBase = 1;
  for (size_t m = 0; m < model.Meshes.size(); ++m) {
    obj += "o mesh" + std::to_string(m) + "\n";
    if (!model.Meshes[m] || m >= pose.Meshes.size()) {
      obj += "# skipped: the level's data for this mesh is damaged\n";
      continue;
    }
    const Mesh& mesh = *model.Meshes[m];
    for (const Vertex16& v : mesh.Vertices) {
      const std::array<float, 3> p = pose.Meshes[m].Apply(v);
      obj += "v " + Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
    }
    // Starts empty for each mesh, so every object with faces names its material again rather than
    // relying on the object before it.
    std::string material;
    for (const MeshFace& face : mesh.Faces) {
      std::string uvs[4];
      if (materials) {
        std::string wanted;
        const ObjectTexture* t = nullptr;
        // The low 15 bits are the index. A textured face whose index is out of range gets plain
        // magenta and no texture coordinates.
        if (face.Textured && (face.Texture & 0x7FFF) < options.Textures->size()) {
          t = &(*options.Textures)[face.Texture & 0x7FFF];
          wanted = "page" + std::to_string(t->Tile);
          pages.insert(t->Tile);
          // Texture coordinates count up from the page's bottom edge.
          for (int c = 0; c < face.Corners; ++c) {
            // A corner at column 64, row 192 becomes 0.25 0.25.
            obj += "vt " + Number(t->Corners[c][0] / 256.0f) + " " + Number(1.0f - t->Corners[c][1] / 256.0f) + "\n";
            uvs[c] = "/" + std::to_string(uvBase++);
          }
        } else {
          const uint32_t colour = face.Textured ? 0xFFFF00FF : FaceColour(level, game, face.Texture);
          wanted = ColourName(colour);
          colours.insert(colour);
        }
        if (wanted != material) {
          obj += "usemtl " + wanted + "\n";
          material = wanted;
        }
      }
      obj += "f";
      for (int c = 0; c < face.Corners; ++c) {
        obj += ' ';
        obj += std::to_string(vertexBase + face.Vertex[c]);
        obj += uvs[c];
      }
      obj += '\n';
    }
    vertexBase += mesh.Vertices.size();
  }
  if (materials) {
    for (uint16_t page : pages) {
      out.Pages.push_back(page);
      out.Mtl += "newmtl page" + std::to_string(page) + "\nKd 1 1 1\nmap_Kd " + options.PagePrefix + "page" + std::to_string(page) +
                 ".png\n\n";
    }
    for (uint32_t colour : colours) {
      out.Mtl += "newmtl " + ColourName(colour) + "\nKd " + Number(((colour >> 16) & 0xFF) / 255.0f) + " " +
                 Number(((colour >> 8) & 0xFF) / 255.0f) + " " + Number((colour & 0xFF) / 255.0f) + "\n\n";
    }
  }
  return out;
}

}  // namespace halvesk
