#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/kdoabcclass.h"
#include "swf/kdoabcclassinstance.h"
#include "swf/kdoabccpool.h"
#include "swf/kdoabcmetadata.h"
#include "swf/kdoabcmethod.h"
#include "swf/kdoabcmethodbody.h"
#include "swf/kdoabcscript.h"
#include "swf/kdoabctrait.h"
#include "swf/kswftag.h"

// DoABC (code 82): a flags word, a name and an AVM2 bytecode block, parsed
// whole into the constant pool and the records on creation and serialised
// back from them on preparation. Method code stays raw bytes.
class KSWFTagDoABC : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 82;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;
  bool Write(KSWFRAWData& writer) override;

  bool ReadCPool(KSWFRAWData& reader);
  bool WriteCPool(KSWFRAWData& writer);
  bool WriteObfuscatedCPool(KSWFRAWData& writer);
  bool ReadMethods(KSWFRAWData& reader);
  bool ReadMetadata(KSWFRAWData& reader);
  bool ReadInstances(KSWFRAWData& reader);
  bool ReadScripts(KSWFRAWData& reader);
  bool ReadMethodBodies(KSWFRAWData& reader);
  bool ReadTraits(KSWFRAWData& reader, std::vector<KDoABCTrait>& traits);
  bool WriteMethods(KSWFRAWData& writer);
  bool WriteMetadata(KSWFRAWData& writer);
  bool WriteInstances(KSWFRAWData& writer);
  bool WriteScripts(KSWFRAWData& writer);
  bool WriteMethodBodies(KSWFRAWData& writer);
  bool WriteTraits(KSWFRAWData& writer, const std::vector<KDoABCTrait>& traits);

  std::uint32_t flags = 0;
  std::string name;
  std::uint16_t minorVersion = 0;
  std::uint16_t majorVersion = 0;
  std::vector<KDoABCMethod> methods;
  std::vector<KDoABCMetadata> metadata;
  std::vector<KDoABCClassInstance> instances;
  std::vector<KDoABCClass> classes;
  std::vector<KDoABCScript> scripts;
  std::vector<KDoABCMethodBody> methodBodies;
  KDoABCCPool cpool;
  KDoABCCPool obfuscatedCPool;
  // Bytes after the last method body, kept and written back as they were.
  std::vector<std::uint8_t> trailing;
};
