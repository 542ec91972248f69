// pose: the moveable posed at one frame of one of its animations, written as
// a Wavefront OBJ file, with its materials and texture pages on request.
#include "cli/command.h"

#include <cstdio>
#include <memory>

#include "cli/png_writer.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/files.h"
#include "pose/obj_export.h"

namespace halvesk::cli {
namespace {

// A name for files a reader splits at white space (an MTL library, the
// texture pages it names): white space becomes '_'.
std::string WithoutSpaces(std::string name) {
  for (char& c : name)
    if (c == ' ' || c == '\t') c = '_';
  return name;
}

// The moveable posed at one frame of one of its animations, as OBJ; with
// textures, the materials and the texture pages they name beside it, each
// named after the OBJ (lara.obj: lara.mtl, lara-page3.png) so that another
// export into the same folder keeps its own.
int PoseCommand(const std::string& path, const Target& t, int frame, const std::string& out, bool textures, bool force) {
  const LevelFile f = ReadOrFail(path);
  const TR2_Nivel& level = f.Level;
  const int32_t animation = AnimationOrFail(level, t.Moveable, t.Animation);
  // What the preview draws, as the game draws it (TR3's Lara with the
  // meshes of her skin).
  const MoveableModel model = DecodeDrawnModel(level, *f.Layout, t.Moveable);
  for (const std::string& problem : model.Problems)
    std::fprintf(stderr, "halvesk-cli: warning: moveable %u: %s\n", t.Moveable, problem.c_str());
  const AnimationFrames frames = DecodeAnimationFrames(level, *f.Layout, static_cast<size_t>(animation), model.Meshes.size());
  if (!frames.Problem.empty())
    throw Failure("animation " + std::to_string(t.Animation) + " cannot be posed: " + frames.Problem);
  if (frame < 1 || frame > frames.FrameCount())
    throw Failure("no frame " + std::to_string(frame) + " (the animation has " + std::to_string(frames.FrameCount()) + ")");
  const std::optional<Pose> pose = PoseAt(model, frames, frame);
  if (!pose) throw Failure("moveable " + std::to_string(t.Moveable) + " cannot be posed: its mesh tree is damaged");
  if (textures && !CanWritePng()) throw Failure("this build of the tool cannot write the texture pages (--textures)");
  if (FileNamePart(out).empty()) throw Failure("--out: " + (out.empty() ? std::string("no file named") : out + " names a folder, not a file"));

  // The .mtl and the pages go beside the .obj, named after it.
  const std::string folder = FolderPart(out);
  std::string stem = FileNamePart(out);
  if (stem.size() > 4) {
    std::string ending = stem.substr(stem.size() - 4);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".obj") stem.resize(stem.size() - 4);
  }
  const std::string fileStem = WithoutSpaces(stem);
  const std::string mtlName = fileStem + ".mtl";
  const std::vector<ObjectTexture> objectTextures = DecodeObjectTextures(level);
  ObjOptions options;
  options.Comments = {"Halvesk " HALVESK_VERSION ": " + path + ", moveable " + std::to_string(t.Moveable) + ", animation " +
                          std::to_string(t.Animation) + ", frame " + std::to_string(frame),
                      "The level's own units and axes: y points down, as stored."};
  if (textures) {
    options.MaterialLibrary = mtlName;
    options.PagePrefix = fileStem + "-";
    options.Textures = &objectTextures;
  }
  const ObjExport exported = ExportPoseObj(model, *pose, options, level, *f.Layout);

  // Every file is checked before the first is written.
  struct Output {
    std::string File;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Output> outputs;
  outputs.push_back({out, std::vector<uint8_t>(exported.Obj.begin(), exported.Obj.end())});
  if (textures) {
    outputs.push_back({folder + mtlName, std::vector<uint8_t>(exported.Mtl.begin(), exported.Mtl.end())});
    for (uint16_t page : exported.Pages) {
      const std::vector<uint32_t> pixels = TexturePage(level, *f.Layout, page);
      if (pixels.empty()) {
        std::fprintf(stderr, "halvesk-cli: warning: the level holds no texture page %u\n", unsigned{page});
        continue;
      }
      outputs.push_back({folder + options.PagePrefix + "page" + std::to_string(page) + ".png", EncodePng(256, 256, pixels)});
    }
  }
  for (const Output& o : outputs) RequireOutput(o.File, {path}, force);
  for (const Output& o : outputs) {
    std::span<const uint8_t> pieces[] = {o.Bytes};
    ReplaceFileContents(o.File, pieces, Links::Replace);
    std::printf("%s\n", o.File.c_str());
  }
  return 0;
}

}  // namespace

void AddPoseCommand(CLI::App& app, Runner& run) {
  struct Options {
    std::string Level, Out;
    cli::Target Cue;
    int Frame = 0;
    bool Textures = false, Force = false;
  };
  auto o = std::make_shared<Options>();
  if (CLI::App* pose = Subcommand(app, "pose", "Write the moveable posed at one frame of an animation as a Wavefront OBJ file, "
                                                "with the meshes the game draws (TR3's Lara: those of her skin, as the preview shows)")) {
    pose->add_option("LEVEL", o->Level, "The level file")->required();
    pose->add_option("--moveable", o->Cue.Moveable, "The moveable, from 0")->required()->check(WholeNumber(0, "moveables count from 0"));
    pose->add_option("--animation", o->Cue.Animation, "The animation within the moveable, from 1")
        ->required()
        ->check(WholeNumber(1, "animations count from 1"));
    pose->add_option("--frame", o->Frame, "The frame within the animation, from 1")->required()->check(WholeNumber(1, "frames count from 1"));
    pose->add_option("--out", o->Out, "The .obj file to write")->required();
    pose->add_flag("--textures", o->Textures,
                   "Also write the .mtl and the texture pages it names beside it, named after the .obj "
                   "(lara.obj: lara.mtl, lara-page3.png; spaces become _)");
    pose->add_flag("--force", o->Force, "Replace an existing file that is a level (never the level being read)");
    pose->callback([o, &run] { run = [o] { return PoseCommand(o->Level, o->Cue, o->Frame, o->Out, o->Textures, o->Force); }; });
  }
}

}  // namespace halvesk::cli
