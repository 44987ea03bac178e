/*
 * Turns an ABC block into editable records and back. Create walks the body front to back, through
 * the constant pool, methods, metadata, instances with their classes, scripts and method bodies,
 * and each step starts where the one before it stopped. PrepareRawData writes the same sections in
 * the same order to a fresh buffer and makes that the new body, which Write then sends out. The
 * Read and Write methods must match field for field, so a change to one side needs the same change
 * on the other. Records refer to one another and to the pool by index, and these indexes are
 * carried through as plain numbers.
 */
#include "swf/kswftagdoabc.h"

#include "core/klog.h"
#include "swf/kswfextrawdata.h"
#include "swf/kswfmemorybudget.h"

namespace {

// Refuses a count that does not fit 32 bits before the cast could cut it down, since a shortened
// count would make a reader stop early and take the remaining records for the next section.
bool WriteCount(KSWFRAWData& w, size_t count) {
  return count <= 0xFFFFFFFFu && w.WriteU30(static_cast<std::uint32_t>(count));
}

}  // namespace

// Parses the whole tag or returns false. After a failure the vectors can hold the records read so
// far, the last of them half filled, so the object must not be used as a parsed tag.
bool KSWFTagDoABC::Create(std::int16_t code, std::uint32_t length, bool longForm,
                          KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  // An alias of the base class's body, not a copy: the section readers below all advance this one
  // read position, which is why their order cannot change.
  KSWFRAWData& s = body_;
  if (!s.ReadUI32(flags)) {
    WriteErrorLog("KSWFTagDoABC::Create Flags not found");
    return false;
  }
  if (!s.ReadString(name)) {
    WriteErrorLog("KSWFTagDoABC::Create Name not found");
    return false;
  }
  if (!s.ReadUI16(minorVersion)) {
    WriteErrorLog("KSWFTagDoABC::Create Minor version not found");
    return false;
  }
  if (!s.ReadUI16(majorVersion)) {
    WriteErrorLog("KSWFTagDoABC::Create Major version not found");
    return false;
  }
  if (!ReadCPool(s)) {
    WriteErrorLog("KSWFTagDoABC::Create CPool not found");
    return false;
  }
  if (!ReadMethods(s)) {
    WriteErrorLog("KSWFTagDoABC::Create Methods not found");
    return false;
  }
  if (!ReadMetadata(s)) {
    WriteErrorLog("KSWFTagDoABC::Create Metadata not found");
    return false;
  }
  if (!ReadInstances(s)) {
    WriteErrorLog("KSWFTagDoABC::Create Instance not found");
    return false;
  }
  if (!ReadScripts(s)) {
    WriteErrorLog("KSWFTagDoABC::Create Script not found");
    return false;
  }
  if (!ReadMethodBodies(s)) {
    WriteErrorLog("KSWFTagDoABC::Create Method body not found");
    return false;
  }
  trailing.clear();
  // Leftover bytes are logged but do not fail the tag. They go into trailing, and PrepareRawData
  // appends them after the last method body.
  if (s.GetRemaining() > 0) {
    WriteErrorLog("DoABC not fully read [left: %u bytes]", s.GetRemaining());
    if (!s.ReadByteVector(s.GetRemaining(), trailing)) {
      return false;
    }
  }
  return true;
}

// Serialises into a local buffer and touches the tag's body only in the final SetBody, so a
// failure in any section before that leaves the earlier body in place.
bool KSWFTagDoABC::PrepareRawData() {
  KSWFExtRAWData w;
  if (!w.Create(GetBodySize() > 0 ? GetBodySize() : 16)) {
    return false;
  }
  if (!w.WriteUI32(flags)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write flags error");
    return false;
  }
  if (!w.WriteString(name)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write name error");
    return false;
  }
  if (!w.WriteUI16(minorVersion)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write minor error");
    return false;
  }
  if (!w.WriteUI16(majorVersion)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write major error");
    return false;
  }
  if (obfuscatedCPool.multinames.size() > 1) {
    if (!WriteObfuscatedCPool(w)) {
      WriteErrorLog("KSWFTagDoABC::PrepareRawData Write Obfuscated CPool error");
      return false;
    }
  } else if (!WriteCPool(w)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write CPool error");
    return false;
  }
  if (!WriteMethods(w)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write Methods error");
    return false;
  }
  if (!WriteMetadata(w)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write Metadata error");
    return false;
  }
  if (!WriteInstances(w)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write Instances error");
    return false;
  }
  if (!WriteScripts(w)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write Scripts error");
    return false;
  }
  if (!WriteMethodBodies(w)) {
    WriteErrorLog("KSWFTagDoABC::PrepareRawData Write Method bodies error");
    return false;
  }
  if (!trailing.empty() &&
      !w.WriteBytes(static_cast<std::uint32_t>(trailing.size()), trailing.data())) {
    return false;
  }
  return SetBody(w);
}

// Sends the body as it stands. Changes to the records reach the output only after PrepareRawData
// has built a new body from them.
bool KSWFTagDoABC::Write(KSWFRAWData& writer) { return KSWFTag::Write(writer); }

bool KSWFTagDoABC::ReadCPool(KSWFRAWData& reader) { return cpool.Read(reader); }

// Passes cpool as both arguments, so the same writer serves the plain case and the one with a
// replacement pool.
bool KSWFTagDoABC::WriteCPool(KSWFRAWData& writer) {
  return KDoABCCPool::Write(writer, cpool, cpool);
}

bool KSWFTagDoABC::WriteObfuscatedCPool(KSWFRAWData& writer) {
  return KDoABCCPool::Write(writer, cpool, obfuscatedCPool);
}

// The parameter count comes first, but the return type sits between it and the parameter types, so
// the count is held in a local until the loop. It is needed once more for the parameter names.
bool KSWFTagDoABC::ReadMethods(KSWFRAWData& s) {
  methods.clear();
  std::uint32_t count = 0;
  if (!s.ReadU30(count)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    // Grows the list one record at a time instead of reserving count entries up front, so a huge
    // count in a short body ends at the first failed read. The other record loops work the same
    // way.
    if (!AppendReadElement(methods)) {
      return false;
    }
    KDoABCMethod& m = methods.back();
    std::uint32_t parameters = 0;
    if (!s.ReadU30(parameters) || !s.ReadU30(m.returnType)) {
      return false;
    }
    for (std::uint32_t p = 0; p < parameters; p++) {
      if (!AppendReadElement(m.parameterTypes) || !s.ReadU30(m.parameterTypes.back())) {
        return false;
      }
    }
    if (!s.ReadU30(m.name) || !s.ReadABCU8(m.flags)) {
      return false;
    }
    // Optional values have a count of their own, which can be lower than the parameter count.
    // Without the flag the count itself is absent too, so reading it would shift everything after
    // it.
    if (m.flags & KDoABCMethod::HasOptional) {
      std::uint32_t options = 0;
      if (!s.ReadU30(options)) {
        return false;
      }
      for (std::uint32_t o = 0; o < options; o++) {
        if (!AppendReadElement(m.optionalParameters)) {
          return false;
        }
        KDoABCMethodOptionalParameter& option = m.optionalParameters.back();
        if (!s.ReadU30(option.value) || !s.ReadABCU8(option.kind)) {
          return false;
        }
      }
    }
    // The names carry no count: there is one for each parameter. A method with 3 parameters reads
    // exactly 3 more indexes here.
    if (m.flags & KDoABCMethod::HasParamNames) {
      for (std::uint32_t p = 0; p < parameters; p++) {
        if (!AppendReadElement(m.parameterNames) || !s.ReadU30(m.parameterNames.back())) {
          return false;
        }
      }
    }
  }
  return true;
}

bool KSWFTagDoABC::ReadMetadata(KSWFRAWData& s) {
  metadata.clear();
  std::uint32_t count = 0;
  if (!s.ReadU30(count)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (!AppendReadElement(metadata)) {
      return false;
    }
    // An entry is a name, an item count and then that many key and value pairs. An entry without
    // items is valid and leaves its list empty.
    KDoABCMetadata& entry = metadata.back();
    std::uint32_t items = 0;
    if (!s.ReadU30(entry.name) || !s.ReadU30(items)) {
      return false;
    }
    for (std::uint32_t j = 0; j < items; j++) {
      if (!AppendReadElement(entry.items)) {
        return false;
      }
      KDoABCMetadataItem& item = entry.items.back();
      if (!s.ReadU30(item.key) || !s.ReadU30(item.value)) {
        return false;
      }
    }
  }
  return true;
}

// One count covers two lists: all the instances come first, then as many classes. Entry i of
// classes belongs to entry i of instances, so the two vectors must be kept parallel.
bool KSWFTagDoABC::ReadInstances(KSWFRAWData& s) {
  instances.clear();
  classes.clear();
  std::uint32_t count = 0;
  if (!s.ReadU30(count)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (!AppendReadElement(instances)) {
      return false;
    }
    KDoABCClassInstance& instance = instances.back();
    if (!s.ReadU30(instance.name) || !s.ReadU30(instance.superName) ||
        !s.ReadABCU8(instance.flags)) {
      return false;
    }
    // The namespace is in the data only when the flag is set; otherwise the field keeps its
    // default and the next value read is the interface list.
    if ((instance.flags & KDoABCClassInstance::ProtectedNs) &&
        !s.ReadU30(instance.protectedNamespace)) {
      return false;
    }
    if (!s.ReadU30List(instance.interfaces) || !s.ReadU30(instance.initializer) ||
        !ReadTraits(s, instance.traits)) {
      return false;
    }
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (!AppendReadElement(classes)) {
      return false;
    }
    KDoABCClass& cls = classes.back();
    if (!s.ReadU30(cls.initializer) || !ReadTraits(s, cls.traits)) {
      return false;
    }
  }
  return true;
}

// Each script is an initializer followed by its traits. The initializer is a method index, so
// reordering methods means updating it here as well as in the instances, classes and method
// bodies.
bool KSWFTagDoABC::ReadScripts(KSWFRAWData& s) {
  scripts.clear();
  std::uint32_t count = 0;
  if (!s.ReadU30(count)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (!AppendReadElement(scripts)) {
      return false;
    }
    KDoABCScript& script = scripts.back();
    if (!s.ReadU30(script.initializer) || !ReadTraits(s, script.traits)) {
      return false;
    }
  }
  return true;
}

// Reads the body records, which follow the scripts and name their method by index. A body's place
// in this list therefore need not equal its method's place in methods.
bool KSWFTagDoABC::ReadMethodBodies(KSWFRAWData& s) {
  methodBodies.clear();
  std::uint32_t count = 0;
  if (!s.ReadU30(count)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (!AppendReadElement(methodBodies)) {
      return false;
    }
    KDoABCMethodBody& body = methodBodies.back();
    // Kept local because the length lives on as the size of body.code, from which
    // WriteMethodBodies derives it again.
    std::uint32_t codeLength = 0;
    if (!s.ReadU30(body.method) || !s.ReadU30(body.maxStack) || !s.ReadU30(body.localCount) ||
        !s.ReadU30(body.initScopeDepth) || !s.ReadU30(body.maxScopeDepth) ||
        !s.ReadU30(codeLength)) {
      return false;
    }
    // An empty code array is accepted.
    if (!s.ReadByteVector(codeLength, body.code)) {
      return false;
    }
    std::uint32_t exceptions = 0;
    if (!s.ReadU30(exceptions)) {
      return false;
    }
    for (std::uint32_t j = 0; j < exceptions; j++) {
      if (!AppendReadElement(body.exceptions)) {
        return false;
      }
      KDoABCMethodException& e = body.exceptions.back();
      if (!s.ReadU30(e.from) || !s.ReadU30(e.to) || !s.ReadU30(e.target) ||
          !s.ReadU30(e.exceptionType) || !s.ReadU30(e.variableName)) {
        return false;
      }
    }
    if (!ReadTraits(s, body.traits)) {
      return false;
    }
  }
  return true;
}

// Shared by instances, classes, scripts and method bodies. The kind byte decides which fields
// follow, so it has to be read before anything else after the name.
bool KSWFTagDoABC::ReadTraits(KSWFRAWData& s, std::vector<KDoABCTrait>& traits) {
  traits.clear();
  std::uint32_t count = 0;
  if (!s.ReadU30(count)) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (!AppendReadElement(traits)) {
      return false;
    }
    KDoABCTrait& trait = traits.back();
    if (!s.ReadU30(trait.name) || !s.ReadABCU8(trait.kind)) {
      return false;
    }
    bool ok = false;
    switch (trait.Type()) {
      case KDoABCTrait::Slot:
      case KDoABCTrait::Const:
        // The byte for the value's kind exists only when there is a value. With valueIndex 0 the
        // trait ends after three numbers; with valueIndex 5 one more byte follows.
        ok = s.ReadU30(trait.slotId) && s.ReadU30(trait.typeName) && s.ReadU30(trait.valueIndex) &&
             (trait.valueIndex == 0 || s.ReadABCU8(trait.valueKind));
        break;
      case KDoABCTrait::Class:
        ok = s.ReadU30(trait.slotId) && s.ReadU30(trait.classIndex);
        break;
      case KDoABCTrait::Function:
        ok = s.ReadU30(trait.slotId) && s.ReadU30(trait.function);
        break;
      case KDoABCTrait::Method:
      case KDoABCTrait::Getter:
      case KDoABCTrait::Setter:
        ok = s.ReadU30(trait.dispId) && s.ReadU30(trait.method);
        break;
      // The layout after an unknown kind cannot be told, so the next trait could not be found. The
      // whole tag fails instead of reading on out of step.
      default:
        WriteErrorLog("Unsupported trait 0x%x", trait.kind);
        return false;
    }
    if (!ok) {
      return false;
    }
    // The metadata list comes after the fields of whichever kind was read, so this test has to
    // stay behind the switch.
    if ((trait.kind & KDoABCTrait::HasMetadata) && !s.ReadU30List(trait.metadata)) {
      return false;
    }
  }
  return true;
}

// Mirrors ReadMethods. The flags decide which optional parts go out, so code that adds or clears
// optional values or names has to update m.flags too.
bool KSWFTagDoABC::WriteMethods(KSWFRAWData& w) {
  if (!WriteCount(w, methods.size())) {
    return false;
  }
  for (const KDoABCMethod& m : methods) {
    if (!WriteCount(w, m.parameterTypes.size()) || !w.WriteU30(m.returnType)) {
      return false;
    }
    for (std::uint32_t type : m.parameterTypes) {
      if (!w.WriteU30(type)) {
        return false;
      }
    }
    if (!w.WriteU30(m.name) || !w.WriteABCU8(m.flags)) {
      return false;
    }
    if (m.flags & KDoABCMethod::HasOptional) {
      if (!WriteCount(w, m.optionalParameters.size())) {
        return false;
      }
      for (const KDoABCMethodOptionalParameter& option : m.optionalParameters) {
        if (!w.WriteU30(option.value) || !w.WriteABCU8(option.kind)) {
          return false;
        }
      }
    }
    // No count is written for the names, so parameterNames must have as many entries as
    // parameterTypes; a reader takes the number from the latter.
    if (m.flags & KDoABCMethod::HasParamNames) {
      for (std::uint32_t parameterName : m.parameterNames) {
        if (!w.WriteU30(parameterName)) {
          return false;
        }
      }
    }
  }
  return true;
}

bool KSWFTagDoABC::WriteMetadata(KSWFRAWData& w) {
  if (!WriteCount(w, metadata.size())) {
    return false;
  }
  for (const KDoABCMetadata& entry : metadata) {
    if (!w.WriteU30(entry.name) || !WriteCount(w, entry.items.size())) {
      return false;
    }
    for (const KDoABCMetadataItem& item : entry.items) {
      if (!w.WriteU30(item.key) || !w.WriteU30(item.value)) {
        return false;
      }
    }
  }
  return true;
}

bool KSWFTagDoABC::WriteInstances(KSWFRAWData& w) {
  if (!WriteCount(w, instances.size())) {
    return false;
  }
  for (const KDoABCClassInstance& instance : instances) {
    if (!w.WriteU30(instance.name) || !w.WriteU30(instance.superName) ||
        !w.WriteABCU8(instance.flags)) {
      return false;
    }
    if ((instance.flags & KDoABCClassInstance::ProtectedNs) &&
        !w.WriteU30(instance.protectedNamespace)) {
      return false;
    }
    if (!w.WriteU30List(instance.interfaces) || !w.WriteU30(instance.initializer) ||
        !WriteTraits(w, instance.traits)) {
      return false;
    }
  }
  // Written without a count, because the one for instances covers both lists. Adding or removing
  // an instance means doing the same in classes.
  for (const KDoABCClass& cls : classes) {
    if (!w.WriteU30(cls.initializer) || !WriteTraits(w, cls.traits)) {
      return false;
    }
  }
  return true;
}

bool KSWFTagDoABC::WriteScripts(KSWFRAWData& w) {
  if (!WriteCount(w, scripts.size())) {
    return false;
  }
  for (const KDoABCScript& script : scripts) {
    if (!w.WriteU30(script.initializer) || !WriteTraits(w, script.traits)) {
      return false;
    }
  }
  return true;
}

bool KSWFTagDoABC::WriteMethodBodies(KSWFRAWData& w) {
  if (!WriteCount(w, methodBodies.size())) {
    return false;
  }
  for (const KDoABCMethodBody& body : methodBodies) {
    // The code length comes from the vector's current size, so replaced bytecode gets the right
    // length without further bookkeeping.
    if (!w.WriteU30(body.method) || !w.WriteU30(body.maxStack) || !w.WriteU30(body.localCount) ||
        !w.WriteU30(body.initScopeDepth) || !w.WriteU30(body.maxScopeDepth) ||
        !WriteCount(w, body.code.size())) {
      return false;
    }
    if (!body.code.empty() &&
        !w.WriteBytes(static_cast<std::uint32_t>(body.code.size()), body.code.data())) {
      return false;
    }
    if (!WriteCount(w, body.exceptions.size())) {
      return false;
    }
    // The from, to and target positions refer to offsets in the method's code and are written
    // unchanged. Code that inserts or removes bytes in body.code has to move them itself.
    for (const KDoABCMethodException& e : body.exceptions) {
      if (!w.WriteU30(e.from) || !w.WriteU30(e.to) || !w.WriteU30(e.target) ||
          !w.WriteU30(e.exceptionType) || !w.WriteU30(e.variableName)) {
        return false;
      }
    }
    if (!WriteTraits(w, body.traits)) {
      return false;
    }
  }
  return true;
}

bool KSWFTagDoABC::WriteTraits(KSWFRAWData& w, const std::vector<KDoABCTrait>& traits) {
  if (!WriteCount(w, traits.size())) {
    return false;
  }
  for (const KDoABCTrait& trait : traits) {
    if (!w.WriteU30(trait.name) || !w.WriteABCU8(trait.kind)) {
      return false;
    }
    bool ok = true;
    switch (trait.Type()) {
      case KDoABCTrait::Slot:
      case KDoABCTrait::Const:
        // Leaves out the kind byte for valueIndex 0, exactly as ReadTraits does; writing it anyway
        // would be read as the start of the next field.
        ok = w.WriteU30(trait.slotId) && w.WriteU30(trait.typeName) &&
             w.WriteU30(trait.valueIndex) &&
             (trait.valueIndex == 0 || w.WriteABCU8(trait.valueKind));
        break;
      case KDoABCTrait::Class:
        ok = w.WriteU30(trait.slotId) && w.WriteU30(trait.classIndex);
        break;
      case KDoABCTrait::Function:
        ok = w.WriteU30(trait.slotId) && w.WriteU30(trait.function);
        break;
      case KDoABCTrait::Method:
      case KDoABCTrait::Getter:
      case KDoABCTrait::Setter:
        ok = w.WriteU30(trait.dispId) && w.WriteU30(trait.method);
        break;
      default:
        break;  // nothing after the kind
    }
    if (!ok) {
      return false;
    }
    if ((trait.kind & KDoABCTrait::HasMetadata) && !w.WriteU30List(trait.metadata)) {
      return false;
    }
  }
  return true;
}
