#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/kas3namespace.h"
#include "swf/kdoabctrait.h"

// A script record (script_info). Its private package may be shared by
// several scripts that name the same private namespace; the last of them
// to go destroys it.
struct KDoABCScript {
  KDoABCScript() = default;
  KDoABCScript(KDoABCScript&&) noexcept = default;
  KDoABCScript& operator=(KDoABCScript&&) noexcept = default;
  KDoABCScript(const KDoABCScript&) = delete;
  KDoABCScript& operator=(const KDoABCScript&) = delete;

  std::uint32_t initializer = 0;
  std::vector<KDoABCTrait> traits;
  std::shared_ptr<KAS3Namespace> privatePackage;
};
