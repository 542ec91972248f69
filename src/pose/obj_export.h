// A posed moveable as Wavefront OBJ: one object a mesh in mesh order
// (`o mesh<N>`), its vertices in the mesh's stored order, in the level's own
// units and axes (y points down, as stored), then its faces in stored order.
#pragma once

#include <string>
#include <vector>

#include "pose/moveable_model.h"
#include "pose/pose_renderer.h"

namespace halvesk {

struct ObjOptions {
  std::vector<std::string> Comments;  // written first, each after "# "
  // With materials: the name of the .mtl file to name, and the level's object
  // textures; textured faces then carry texture coordinates and the material
  // of their page, coloured faces a material of their colour.
  std::string MaterialLibrary;
  const std::vector<ObjectTexture>* Textures = nullptr;
  // Put before each texture page's file name in the .mtl: "lara-" names
  // "lara-page3.png".
  std::string PagePrefix;
};

struct ObjExport {
  std::string Obj;
  std::string Mtl;                // empty without materials
  std::vector<uint16_t> Pages;    // the texture pages the materials name, PagePrefix + "page<N>.png"
};

// Coloured faces take their colours from the level's palettes. Meshes the
// model skipped stay as empty objects, with a comment saying so.
ObjExport ExportPoseObj(const MoveableModel& model, const Pose& pose, const ObjOptions& options, const TR2_Nivel& level,
                        Game game);

}  // namespace halvesk
