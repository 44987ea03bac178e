#pragma once

#include <cstdint>
#include <vector>

struct KDoABCMetadataItem {
  std::uint32_t key = 0;
  std::uint32_t value = 0;
};

// A metadata entry (metadata_info): a name and its key/value string pairs.
struct KDoABCMetadata {
  std::uint32_t name = 0;
  std::vector<KDoABCMetadataItem> items;
};
