#pragma once

#include <cstdint>
#include <vector>

class KSWF;
class KSWFObfuscator;

// One operation on the bytecode. Nothing in the program makes one yet.
struct KAVM2Operation {
  std::vector<std::uint32_t> values;
};

// The bytecode side of a movie's preparation: the movie and the preparation
// it belongs to, and the operations on the bytecode (none so far).
class KAVM2Obfuscator {
 public:
  KAVM2Obfuscator() = default;
  KAVM2Obfuscator(KAVM2Obfuscator&&) = default;
  KAVM2Obfuscator& operator=(KAVM2Obfuscator&&) = default;

  // Stores both links; false, storing nothing, when either is null.
  bool Init(KSWF* movie, KSWFObfuscator* owner);

  KSWF* GetMovie() const { return movie_; }
  KSWFObfuscator* GetOwner() const { return owner_; }
  const std::vector<KAVM2Operation>& GetOperations() const { return operations_; }

 private:
  KSWF* movie_ = nullptr;            // not owned
  KSWFObfuscator* owner_ = nullptr;  // not owned
  std::vector<KAVM2Operation> operations_;
};
