#pragma once

#include <cstdint>
#include <vector>

struct KDoABCMetadataItem {
  uint32_t key = 0;
  uint32_t value = 0;
};

// A metadata entry (metadata_info): a name and its key/value string pairs.
struct KDoABCMetadata {
  uint32_t name = 0;
  std::vector<KDoABCMetadataItem> items;
};
