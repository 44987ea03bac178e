#include "publish/kactionscriptexport.h"

#include <algorithm>
#include <system_error>

#include "publish/kfilewriter.h"
#include "publish/kformat.h"
#include "publish/kscenepublisher.h"
#include "runtime/kruntimepackage.h"

namespace {

struct SectionTitle {
  KAS3Section section;
  const char* title;
};
constexpr SectionTitle Sections[] = {
    {KAS3Section::Surface, "SURFACE"},   {KAS3Section::Texture, "TEXTURE"},
    {KAS3Section::Geometry, "GEOMETRY"}, {KAS3Section::Group, "GROUP"},
    {KAS3Section::Camera, "CAMERA"},     {KAS3Section::Light, "LIGHT"},
};

// Writes bytes or text; a file that cannot be written joins the failures.
template <typename Contents>
void WriteFile(const std::filesystem::path& path, const Contents& contents, KExportResult& result) {
  KFileFailure failure;
  if (!KFileWriter::Write(path, contents, &failure)) result.failures.push_back(failure);
}

}  // namespace

std::string KActionScriptExport::IdsClassText(const std::string& className,
                                              const std::vector<KAS3Object>& objects,
                                              KAS3Identifiers& identifiers) {
  std::vector<const KAS3Object*> sorted;
  sorted.reserve(objects.size());
  for (const KAS3Object& object : objects) sorted.push_back(&object);
  std::stable_sort(sorted.begin(), sorted.end(), [](const KAS3Object* a, const KAS3Object* b) {
    return a->section != b->section ? a->section < b->section : a->id < b->id;
  });

  std::string out;
  AppendLines(out, {"package com.quarnell.ombrisk3d", "{"});
  AppendFormat(out, "\tpublic class %s\r\n", className.c_str());
  out += "\t{\r\n";
  AppendFormat(out, "\t\tpublic function %s()\r\n", className.c_str());
  AppendLines(out, {"\t\t{", "\t\t}"});
  auto next = sorted.begin();
  for (const SectionTitle& section : Sections) {
    AppendLines(out, {"\t\t\t", "\t\t\t//"});
    AppendFormat(out, "\t\t\t// %s\r\n", section.title);
    AppendLines(out, {"\t\t\t//", "\t\t\t"});
    for (; next != sorted.end() && (*next)->section == section.section; ++next) {
      const std::string identifier = identifiers.MakeAS3Identifier((*next)->name);
      // An instance goes by the id its movie knows it by.
      const std::uint32_t id = section.section == KAS3Section::Geometry
                                   ? KScenePublisher::PublishedInstanceId((*next)->id)
                                   : (*next)->id;
      AppendFormat(out, "\t\t\tpublic static const %s:uint = 0x%x;\r\n", identifier.c_str(),
                   static_cast<unsigned>(id));
    }
  }
  AppendLines(out, {"\t}", "}"});
  return out;
}

std::string KActionScriptExport::MainClassText(const std::string& className,
                                               const KActionScriptProject& project) {
  std::string out;
  AppendLines(out, {"package", "{", "    import flash.events.Event;", "    import flash.utils.*;",
                    "    import flash.system.*;", "    import flash.display.*;",
                    "    import flash.geom.Point;", "    import flash.events.*;"});
  AppendFormat(out, "    import com.quarnell.ombrisk3d.%s;\r\n", className.c_str());
  out += "    import com.quarnell.ombrisk3d.KOmbrisk3D;\r\n";
  // The compiler reads the frame rate of this tag under the key frameRate.
  AppendFormat(out,
               "    [SWF(width = \"%d\", height = \"%d\", backgroundColor = \"#%06X\", "
               "frameRate = \"%d\")]\r\n",
               project.width, project.height, project.background & 0xFFFFFF,
               project.framesPerSecond);
  AppendLines(out, {"    public class Ombrisk extends MovieClip", "    {"});
  AppendFormat(out,
               "        [Embed(source = \"../lib/%s.dat\", mimeType = "
               "\"application/octet-stream\")]\r\n",
               className.c_str());
  static constexpr const char* Body[] = {
      "        private var scene:Class;",
      "",
      "        private var m_ombrisk:KOmbrisk3D;",
      "",
      "        public function Ombrisk()",
      "        {",
      "            addEventListener(Event.ADDED_TO_STAGE, addedToStageEvent);",
      "        }",
      "        private function addedToStageEvent(e:Event):void",
      "        {",
      "            removeEventListener(Event.ADDED_TO_STAGE, addedToStageEvent);",
      "            stage.scaleMode = StageScaleMode.NO_SCALE;",
      "            stage.align = StageAlign.TOP_LEFT;",
      "            stage.focus = this;",
      "",
      "            m_ombrisk = new KOmbrisk3D(this);",
      "",
      "            m_ombrisk.addEventListener(KOmbrisk3D.STAGE3D_INITIALIZATION_FINISHED, "
      "Stage3DInitializationFinished);",
      "            m_ombrisk.InitializeStage3D();",
      "        }",
      "        private function Stage3DInitializationFinished(e:Event):void",
      "        {",
      "            m_ombrisk.removeEventListener(KOmbrisk3D.STAGE3D_INITIALIZATION_FINISHED, "
      "Stage3DInitializationFinished);",
      "            m_ombrisk.addEventListener(KOmbrisk3D.SET_SCENE_FINISHED, SetSceneFinished);",
      "            m_ombrisk.SetScene(new scene());",
      "        }",
      "        private function SetSceneFinished(e:Event):void",
      "        {",
      "            m_ombrisk.removeEventListener(KOmbrisk3D.SET_SCENE_FINISHED, SetSceneFinished);",
      "            m_ombrisk.addEventListener(KOmbrisk3D.INITIALIZATION_FINISHED, "
      "InitializationFinished);",
      "            m_ombrisk.Initialize();",
      "        }",
      "        private function InitializationFinished(e:Event):void",
      "        {",
      "            m_ombrisk.removeEventListener(KOmbrisk3D.INITIALIZATION_FINISHED, "
      "InitializationFinished);",
      "            //################################",
      "            //here is the end of initialization",
      "            //################################",
      "        }",
      "    }",
      "};",
  };
  AppendLines(out, Body);
  return out;
}

KExportResult KActionScriptExport::Export(const std::filesystem::path& chosen,
                                          const KActionScriptProject& project,
                                          KAS3Identifiers& identifiers) {
  identifiers.Clear();
  KExportResult result;
  if (!KPublishNames::DeriveExportPaths(chosen, result.paths)) {
    result.message = "The ActionScript project needs a file name.";
    return result;
  }
  const std::string& name = result.paths.name;
  if (!KAS3Identifiers::IsValidAS3Identifier(name)) {
    result.message = "The name \"" + name +
                     "\" cannot name the ActionScript class of the scene. Choose a file name of "
                     "letters, digits, \"_\" and \"$\" that does not begin with a digit and is "
                     "not a word ActionScript reserves.";
    return result;
  }
  result.accepted = true;

  const KExportPaths& paths = result.paths;
  // One level at a time, so that nothing is made above the chosen folder.
  for (const std::filesystem::path& folder :
       {paths.libFolder, paths.sourceFolder, paths.sourceFolder / "com",
        paths.sourceFolder / "com" / "quarnell", paths.packageFolder}) {
    std::error_code code;
    std::filesystem::create_directory(folder, code);
    if (code)
      result.failures.push_back({folder.string(), KFileProblem::CannotMakeFolder(code.message())});
  }
  WriteFile(paths.idsClass, std::string_view(IdsClassText(name, project.objects, identifiers)),
            result);
  WriteFile(paths.mainClass, std::string_view(MainClassText(name, project)), result);
  WriteFile(paths.package, GetRuntimePackage(), result);
  std::vector<std::uint8_t> data;
  KFileProblem unmade;
  if (project.sceneData && project.sceneData(data, unmade))
    WriteFile(paths.sceneData, std::span<const std::uint8_t>(data), result);
  else
    result.failures.push_back(
        {paths.sceneData.string(),
         unmade.IsSet() ? unmade : KFileProblem::NotMade("The scene data could not be made.")});
  return result;
}
