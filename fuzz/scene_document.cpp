// Loads arbitrary bytes as a scene document (the current and the older
// layout). A scene that loads is published in data mode into memory (it
// publishes or fails cleanly), then saved; the saved document must load
// again and save to the same bytes. The loads run under a small build
// budget (the target tests the reader, not the builders at full size), so
// each input takes milliseconds; the second load checks that a document
// saved within the budget opens again under it.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/klog.h"
#include "core/kprojectioninfo.h"
#include "publish/ksceneheadervalues.h"
#include "publish/kscenepublisher.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"

namespace {

constexpr std::int64_t FuzzBudget = 20000;

void LowerBudget(KScene& scene) { scene.SetLoadBudget(FuzzBudget, FuzzBudget); }

std::string Save(KScene& scene) {
  std::ostringstream out;
  if (!KSceneDocumentWriter(scene).SaveDocument(out)) std::abort();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log goes nowhere
    return true;
  }();
  (void)quiet;
  KScene scene(nullptr);
  LowerBudget(scene);
  if (!scene.LoadDocument(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;

  KScenePublisher publisher;
  std::vector<std::uint8_t> published;
  if (publisher.MakeSceneData(scene, KProjectionInfo(),
                              KSceneHeaderValues::Of(scene.GetParameters()), published) &&
      (published.empty() || published[0] != 0x78))
    std::abort();

  const std::string first = Save(scene);
  KScene again(nullptr);
  LowerBudget(again);
  if (!again.LoadDocument(first) || Save(again) != first) std::abort();
  return 0;
}
