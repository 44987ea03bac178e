/*
 * Checks how a model file finds its importer: by its bytes, not by its name. GetImporters gives
 * the list of importer objects, and ImportGeometry hands the one that accepts a file to a callback
 * and returns what the callback returned. The tests write small files under misleading names and
 * note which importer type the callback saw.
 */
#include "import/kimport.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "import/kimport3ds.h"
#include "import/kimportcollada.h"
#include "import/kimportlwo.h"
#include "import/kimportstl.h"
#include "import/kimportx.h"
#include "modelfiles.h"
#include "support/logcapture.h"

namespace {

using modelfiles::Stl;
using Lines = std::vector<std::string>;

// The importers are made once, in their order, and the same objects serve
// every later import.
TEST(ImportDispatcher, MakesTheImportersOnceInTheirOrder) {
  // This copy of the pointers is compared with the list fetched after an import, so importers made
  // anew would show up as other addresses.
  const std::vector<KImport*> first = GetImporters();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_NE(dynamic_cast<KImport3DS*>(first[0]), nullptr);
  EXPECT_NE(dynamic_cast<KImportSTL*>(first[1]), nullptr);
  EXPECT_NE(dynamic_cast<KImportLWO*>(first[2]), nullptr);
  EXPECT_NE(dynamic_cast<KImportX*>(first[3]), nullptr);
  EXPECT_NE(dynamic_cast<KImportCollada*>(first[4]), nullptr);
  modelfiles::TempFolder folder;
  ImportGeometry(folder.Write("one.stl", Stl({})), [](KImport&) { return true; });
  EXPECT_EQ(GetImporters(), first);
}

// Content decides, never the extension; the first importer that accepts a
// file owns the result, a failure included; nobody takes a missing file.
TEST(ImportDispatcher, TheFirstImporterThatAcceptsTheContentOwnsTheResult) {
  LogCapture log;
  modelfiles::TempFolder folder;
  // The 80 bytes fill the header of a binary STL. Starting with MM, they are claimed by the 3DS
  // importer, which stands before the STL importer in the list.
  std::string mmHeader = "MM";
  mmHeader.resize(80, ' ');
  struct Case {
    const char* name;
    std::string file;  // written under name, or missing when empty
    const std::type_info* importer;
    bool result;  // what the import step returns
  };
  const std::string stl = Stl({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
  const Case cases[] = {
      {"model.x", stl, &typeid(KImportSTL), true},
      {"model.stl", "xof 0303txt 0032\nMesh {}", &typeid(KImportX), true},
      {"mm.stl", Stl({}, mmHeader), &typeid(KImport3DS), true},
      {"model.3ds", std::string("FORM\0\0\0\4LWO2", 12), &typeid(KImportLWO), true},
      {"model.lwo", "<?xml version=\"1.0\"?><collada/>", &typeid(KImportCollada), true},
      {"fails.stl", stl, &typeid(KImportSTL), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, c.file);
    std::vector<const std::type_info*> called;
    EXPECT_EQ(ImportGeometry(path,
                             [&](KImport& importer) {
                               called.push_back(&typeid(importer));
                               return c.result;
                             }),
              c.result);
    ASSERT_EQ(called.size(), 1u) << "one importer only, also after a failure";
    EXPECT_EQ(*called[0], *c.importer);
  }

  // The missing file is checked against the complete list of log lines, so lines left by the
  // imports above have to go first.
  log.Clear();
  bool called = false;
  const std::string missing = folder.Path("missing.stl");
  // The assignment also yields true, so a callback run by mistake would show both in the result
  // and in the flag.
  EXPECT_FALSE(ImportGeometry(missing, [&](KImport&) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(log.Lines(),
            (Lines{"IM: " + missing + " cannot be opened: No such file or directory"}));
}

}  // namespace
