#include "obfuscator/kswfobfuscator.h"

#include <algorithm>

#include "core/klog.h"
#include "swf/kas3attribute.h"
#include "swf/kas3interface.h"
#include "swf/kas3interfacegroup.h"
#include "swf/kswf.h"
#include "swf/kswfmemorybudget.h"
#include "swf/kswftagdefinesprite.h"
#include "swf/kswftagdoabc.h"
#include "swf/kswftagplaceobject2.h"
#include "swf/kswftagplaceobject3.h"
#include "swf/kswftagsymbolclass.h"

namespace {

// The map of a namespace in which members of a method kind are filed.
const std::map<std::string, KAS3Method*>& MembersOfKind(const KAS3Namespace& ns,
                                                        std::uint8_t methodKind) {
  // Getters and setters of one name live in separate maps, so a getter is matched against getters
  // and a setter against setters. Kinds other than the three named here share the methods map.
  switch (methodKind) {
    case KAS3Method::Getter:
      return ns.getters;
    case KAS3Method::Setter:
      return ns.setters;
    case KAS3Method::Function:
      return ns.functions;
    default:
      return ns.methods;
  }
}

// Calls f with every member of a class, in member order: the namespaces in
// key order, in each the methods, functions, getters and setters, each map
// in name order. Stops at the first false.
template <class F>
bool ForEachMember(const KAS3Class& cls, F f) {
  // The attributes of a namespace are not visited. A class without members gives true, since f has
  // refused nothing.
  for (const auto& [key, ns] : cls.namespaceMap) {
    for (const auto* map : {&ns->methods, &ns->functions, &ns->getters, &ns->setters}) {
      for (const auto& [name, member] : *map) {
        if (!f(member)) {
          return false;
        }
      }
    }
  }
  return true;
}

// An attached class, attribute or method means that the trait has been placed before. Placing it
// again would replace an object that a package or a class still points at.
bool IsLinked(const KDoABCTrait& trait) {
  return trait.cls != nullptr || trait.attribute != nullptr || trait.memberMethod != nullptr;
}

// A symbol's class name cut at its last "." into package and class name.
void SplitSymbolName(const std::string& full, std::string& package, std::string& name) {
  // For example, "a.b.Main" gives package "a.b" and name "Main", while "Main" alone gives an empty
  // package.
  std::string::size_type dot = full.rfind('.');
  if (dot == std::string::npos) {
    package.clear();
    name = full;
  } else {
    package = full.substr(0, dot);
    name = full.substr(dot + 1);
  }
}

}  // namespace

// The main timeline exists from the start, because CreateDictionary and LinkSymbolClasses use it
// without a null check.
KSWFObfuscator::KSWFObfuscator() : rootElement_(std::make_unique<KSWFDictionaryElement>()) {}

KSWFObfuscator::~KSWFObfuscator() { Reset(); }

// Null when the movie has no preparation, or one that is not of this class.
KSWFObfuscator* KSWFObfuscator::Of(const KSWF& movie) {
  return dynamic_cast<KSWFObfuscator*>(movie.GetPreparation());
}

void KSWFObfuscator::Reset() {
  // The movie's tags may be gone by now: nothing below follows a pointer of
  // the model, it only lets go of what this object holds.
  packages_.clear();
  // The index holds plain pointers into the packages, so it must be emptied along with their
  // owners.
  packageIndex_.clear();
  privatePackages_.clear();
  namespaceGroups_.clear();
  spriteMap_.clear();
  // Replaced rather than released, so that the next run finds an empty main timeline.
  rootElement_ = std::make_unique<KSWFDictionaryElement>();
  avm2_ = KAVM2Obfuscator();
  inProgress_.clear();
  memberCount_ = 0;
  walkStepsLeft_ = 0;
  movie_ = nullptr;
}

// Prepares one movie. A run that fails part way leaves movie_ set and the model partly built, so
// further calls are refused until Reset.
bool KSWFObfuscator::Obfuscate(KSWF* movie) {
  if (movie == nullptr) {
    return false;
  }
  if (movie_ != nullptr) {
    // The records of the movie already carry the links of the first run.
    WriteErrorLog("KSWFObfuscator::Obfuscate Movie already prepared");
    return false;
  }
  movie_ = movie;
  // The order matters and && stops at the first failure. Symbol classes need both the class tree
  // and the sprite map, and the marking needs the resolved super classes and interfaces as well as
  // the member count from the class tree.
  return CreateClassTree() && CreateDictionary() && LinkSymbolClasses() &&
         avm2_.Init(movie, this) && MarkExternalNames();
}

// Packages are identified by kind and name together, so one name can have a public and an internal
// package side by side. The index covers both owning containers and is the one place to look a
// package up.
KAS3Namespace* KSWFObfuscator::FindOrAndNewPackage(std::string name, std::uint8_t kind) {
  // The key is built before the name is moved into the package.
  std::string key = KAS3Namespace::MakeKey(kind, name);
  auto found = packageIndex_.find(key);
  if (found != packageIndex_.end()) {
    return found->second;
  }
  std::unique_ptr<KAS3Namespace> made = MakeCharged<KAS3Namespace>(2 * key.size());
  if (made == nullptr) {
    WriteErrorLog("KSWFObfuscator::FindOrAndNewPackage Memory error");
    return nullptr;
  }
  KAS3Namespace* package = made.get();
  package->name = std::move(name);
  package->kind = kind;
  // Private packages are kept by shared pointer because a script record is given a hold on its own
  // one. The key is copied here, as the index below still needs it.
  if (kind == PrivateKind) {
    privatePackages_.emplace(key, std::shared_ptr<KAS3Namespace>(std::move(made)));
  } else {
    packages_.push_back(std::move(made));
  }
  packageIndex_.emplace(std::move(key), package);
  AddNamespaceToGroup(package);
  return package;
}

// Groups collect the namespaces of one name whatever their kind, those of packages and those
// inside classes alike. They do not own them, so DiscardClass has to take a refused class's
// namespaces out again.
void KSWFObfuscator::AddNamespaceToGroup(KAS3Namespace* ns) {
  std::unique_ptr<KAS3NamespaceGroup>& group = namespaceGroups_[ns->name];
  if (group == nullptr) {
    group = std::make_unique<KAS3NamespaceGroup>();
  }
  group->namespaces.push_back(ns);
}

// The kind must match exactly: a class in an internal package is not found under the public kind.
// A caller that accepts either has to ask twice, as LinkSymbolClasses does.
KAS3Class* KSWFObfuscator::FindClass(std::string packageName, std::uint8_t kind,
                                     std::string className) const {
  auto package = packageIndex_.find(KAS3Namespace::MakeKey(kind, packageName));
  if (package == packageIndex_.end()) {
    return nullptr;
  }
  auto found = package->second->classes.find(className);
  return found == package->second->classes.end() ? nullptr : found->second;
}

KAS3Method* KSWFObfuscator::FindMethod(std::string packageName, std::uint8_t kind,
                                       std::string methodName) const {
  auto package = packageIndex_.find(KAS3Namespace::MakeKey(kind, packageName));
  return package == packageIndex_.end() ? nullptr : package->second->FindMethod(methodName);
}

// ---------------------------------------------------------------------------
// Class tree

bool KSWFObfuscator::CreateClassTree() {
  if (movie_ == nullptr) {
    return false;
  }
  // All tags are placed before any is resolved, since a class may name a super class, an interface
  // or a type that a later tag defines.
  for (const std::unique_ptr<KSWFTag>& t : movie_->GetTags()) {
    auto* tag = dynamic_cast<KSWFTagDoABC*>(t.get());
    if (tag == nullptr) {
      continue;
    }
    for (KDoABCScript& script : tag->scripts) {
      KAS3Namespace* privatePackage = ScopePrivatePackage(tag, script.traits);
      if (privatePackage == nullptr) {
        return false;
      }
      // ScopePrivatePackage has just filed the package under this key, so the subscript finds the
      // existing entry and does not add an empty one.
      script.privatePackage =
          privatePackages_[KAS3Namespace::MakeKey(PrivateKind, privatePackage->name)];
      if (!PlaceScopeTraits(tag, script.traits, privatePackage)) {
        return false;
      }
    }
    // A method body names no script: its traits (an activation's slots, a
    // catch scope's) get a private package of their own in the same way,
    // which the obfuscator alone holds.
    for (KDoABCMethodBody& body : tag->methodBodies) {
      // Skipping bodies without traits keeps them from creating a private package that would hold
      // nothing.
      if (body.traits.empty()) {
        continue;
      }
      KAS3Namespace* privatePackage = ScopePrivatePackage(tag, body.traits);
      if (privatePackage == nullptr || !PlaceScopeTraits(tag, body.traits, privatePackage)) {
        return false;
      }
    }
  }
  for (const std::unique_ptr<KSWFTag>& t : movie_->GetTags()) {
    auto* tag = dynamic_cast<KSWFTagDoABC*>(t.get());
    if (tag != nullptr && !ResolveClasses(tag)) {
      return false;
    }
  }
  return true;
}

// Picks the private package of a scope. The first private trait names it, and a scope without one
// takes the name made for index 0. Scopes that arrive at the same name share one package, because
// FindOrAndNewPackage returns the existing one.
KAS3Namespace* KSWFObfuscator::ScopePrivatePackage(KSWFTagDoABC* tag,
                                                   const std::vector<KDoABCTrait>& traits) {
  std::string privateName;
  bool found = false;
  for (const KDoABCTrait& trait : traits) {
    std::string nsName;
    std::string name;
    std::uint8_t kind = 0;
    if (!tag->cpool.GetQName(trait.name, privateNames_, nsName, name, kind)) {
      WriteErrorLog("KSWFObfuscator::CreateClassTree Name and namespace name not found for trait");
      return nullptr;
    }
    if (kind == PrivateKind) {
      privateName = std::move(nsName);
      found = true;
      // Later private traits are not consulted. PlaceScopeTraits files them in this same package
      // even if their own namespace name differs.
      break;
    }
  }
  if (!found) {
    KDoABCCPool::MakePrivateNamespaceName(0, privateNames_, privateName);
  }
  KAS3Namespace* package = FindOrAndNewPackage(std::move(privateName), PrivateKind);
  if (package != nullptr) {
    package->privateFlag = 1;
  }
  return package;
}

// Files each trait of a script or method body in its package and attaches the resulting object to
// the trait. On failure the traits already placed stay placed, and the whole run ends.
bool KSWFObfuscator::PlaceScopeTraits(KSWFTagDoABC* tag, std::vector<KDoABCTrait>& traits,
                                      KAS3Namespace* privatePackage) {
  for (KDoABCTrait& trait : traits) {
    std::string nsName;
    std::string name;
    std::uint8_t kind = 0;
    if (!tag->cpool.GetQName(trait.name, privateNames_, nsName, name, kind)) {
      WriteErrorLog("KSWFObfuscator::CreateClassTree Name and namespace name not found for trait");
      return false;
    }
    // A private trait goes to the scope's package without a lookup of its own name. Other kinds
    // get a package by name, made on first use.
    KAS3Namespace* package =
        kind == PrivateKind ? privatePackage : FindOrAndNewPackage(std::move(nsName), kind);
    if (package == nullptr) {
      return false;
    }
    if (trait.Type() != KDoABCTrait::Class) {
      if (!PlaceMember(tag, trait, package, name, "CreateClassTree")) {
        return false;
      }
      continue;
    }
    // PlaceMember makes this check for members; classes do not pass through it, so they are
    // checked here before CreateClass files anything.
    if (IsLinked(trait)) {
      WriteErrorLog("KSWFObfuscator::PlaceScopeTraits Trait used 2 times");
      return false;
    }
    // The trait takes ownership of the class, while the package keeps a plain pointer to it.
    trait.cls = CreateClass(tag, package, std::move(name), trait.classIndex);
    if (trait.cls == nullptr) {
      return false;
    }
    // This is how a class reaches the file-private namespace of the script
    // that defines it.
    trait.cls->namespaceMap[KAS3Namespace::MakeKey(PrivateKind, privatePackage->name)] =
        privatePackage;
  }
  return true;
}

// Turns one trait into an attribute or a method of ns. Both scope traits and class traits come
// through here, and operation only names the caller in the log.
bool KSWFObfuscator::PlaceMember(KSWFTagDoABC* tag, KDoABCTrait& trait, KAS3Namespace* ns,
                                 const std::string& name, const char* operation) {
  std::uint8_t type = trait.Type();
  // PlaceScopeTraits handles class traits itself, so one that arrives here was found among the
  // traits of a class.
  if (type == KDoABCTrait::Class) {
    WriteErrorLog("KSWFObfuscator::%s Class inside class", operation);
    return false;
  }
  // Const is the highest type known here, and larger values are refused before they can be taken
  // for a method.
  if (type > KDoABCTrait::Const) {
    WriteErrorLog("KSWFObfuscator::%s Unknown trait type", operation);
    return false;
  }
  if (IsLinked(trait)) {
    WriteErrorLog("KSWFObfuscator::%s Trait used 2 times", operation);
    return false;
  }
  if (type == KDoABCTrait::Slot || type == KDoABCTrait::Const) {
    trait.attribute = CreateAttribute(tag, ns, name, trait.typeName);
    return trait.attribute != nullptr;
  }
  // Reduced to 0 or 1 because the override pass compares the flag with 1.
  std::uint8_t overrideFlag = (trait.kind & KDoABCTrait::Override) ? 1 : 0;
  // A function trait keeps its method number in a field of its own.
  std::uint32_t index = type == KDoABCTrait::Function ? trait.function : trait.method;
  trait.memberMethod = CreateMethod(tag, ns, name, type, overrideFlag, index);
  return trait.memberMethod != nullptr;
}

// Builds a class in stages: names and interfaces first, then the filing in the package, then the
// claims on its two records, and the traits last. Super class and interfaces are kept as names
// here and become links in ResolveClasses.
std::unique_ptr<KAS3Class> KSWFObfuscator::CreateClass(KSWFTagDoABC* tag, KAS3Namespace* package,
                                                       std::string name, std::uint32_t classIndex) {
  // One index selects both the instance record and the class record, so it has to be in range for
  // both arrays.
  if (classIndex >= tag->instances.size() || classIndex >= tag->classes.size()) {
    return nullptr;
  }
  KDoABCClassInstance& instance = tag->instances[classIndex];
  KDoABCClass& classRecord = tag->classes[classIndex];
  std::unique_ptr<KAS3Class> cls = MakeCharged<KAS3Class>(name.size(), package);
  if (cls == nullptr) {
    WriteErrorLog("KSWFObfuscator::CreateClass Memory error");
    return nullptr;
  }
  cls->name = std::move(name);
  cls->interfaceFlag = (instance.flags & KDoABCClassInstance::Interface) ? 1 : 0;
  // Name index 0 stands for no super class. hasSuper is set only after the name has been read.
  if (instance.superName != 0) {
    if (!tag->cpool.GetQName(instance.superName, privateNames_, cls->superNamespaceName,
                             cls->superName, cls->superNamespaceKind)) {
      WriteErrorLog("KSWFObfuscator::CreateClass Super class name and namespace not found");
      return nullptr;
    }
    cls->hasSuper = 1;
  }
  // The protected namespace is created up front, so the class has it even if none of its traits is
  // filed there.
  if (instance.flags & KDoABCClassInstance::ProtectedNs) {
    std::string nsName;
    std::uint8_t kind = 0;
    if (!tag->cpool.GetNamespace(instance.protectedNamespace, privateNames_, nsName, kind)) {
      WriteErrorLog("KSWFObfuscator::CreateClass ProtectedNS not found");
      return nullptr;
    }
    if (ClassNamespace(cls.get(), nsName, kind) == nullptr) {
      return nullptr;
    }
  }
  // A reference names an interface together with a set of namespaces it may come from. Each
  // reference gets a group with one candidate per namespace: IShape with the set {"", "a.b"} gives
  // two candidates, IShape in "" and IShape in "a.b".
  for (std::uint32_t reference : instance.interfaces) {
    std::unique_ptr<KAS3InterfaceGroup> group = MakeCharged<KAS3InterfaceGroup>(0, cls.get());
    if (group == nullptr) {
      WriteErrorLog("KSWFObfuscator::CreateClass Memory error");
      // The class is destroyed on return, so its namespaces must leave the groups first; the
      // protected one may already be listed there.
      DiscardClass(tag, classIndex, cls.get());
      return nullptr;
    }
    KAS3InterfaceGroup* g = group.get();
    cls->interfaceGroups.push_back(std::move(group));
    std::vector<std::uint32_t> namespaceSet;
    std::string interfaceName;
    if (!tag->cpool.GetMultiname(reference, namespaceSet, interfaceName)) {
      WriteErrorLog("KSWFObfuscator::CreateClass Multiname not found for interface");
      DiscardClass(tag, classIndex, cls.get());
      return nullptr;
    }
    for (std::uint32_t nsIndex : namespaceSet) {
      std::string nsName;
      std::uint8_t kind = 0;
      if (!tag->cpool.GetNamespace(nsIndex, privateNames_, nsName, kind)) {
        WriteErrorLog("KSWFObfuscator::CreateClass Namespace not found for interface");
        DiscardClass(tag, classIndex, cls.get());
        return nullptr;
      }
      std::unique_ptr<KAS3Interface> candidate =
          MakeCharged<KAS3Interface>(interfaceName.size() + nsName.size(), g);
      if (candidate == nullptr) {
        WriteErrorLog("KSWFObfuscator::CreateClass Memory error");
        DiscardClass(tag, classIndex, cls.get());
        return nullptr;
      }
      candidate->name = interfaceName;
      candidate->namespaceName = std::move(nsName);
      candidate->namespaceKind = kind;
      g->interfaces.push_back(std::move(candidate));
    }
  }
  // The package and the claims are checked before the traits are placed,
  // so that a class refused for them never touches the traits, which may
  // already belong to the class that holds the claims.
  if (!package->AddClass(cls.get())) {
    DiscardClass(tag, classIndex, cls.get());
    return nullptr;
  }
  // A claim already present means that another class trait used the same index. The new class must
  // be unfiled, and the claims of the first stay as they are.
  if (instance.claim != nullptr || classRecord.claim != nullptr) {
    WriteErrorLog("KSWFObfuscator::CreateClass Class used 2 times");
    DiscardClass(tag, classIndex, cls.get());
    return nullptr;
  }
  // The claims are set before the traits are placed, because DiscardClass resets the traits only
  // if the claim is held by the class it discards.
  instance.claim = cls.get();
  classRecord.claim = cls.get();
  // Instance and static members end up in the same namespaces of the class, the instance ones
  // first.
  if (!AddTraitsToClass(tag, instance.traits, cls.get()) ||
      !AddTraitsToClass(tag, classRecord.traits, cls.get())) {
    DiscardClass(tag, classIndex, cls.get());
    return nullptr;
  }
  return cls;
}

// Removes the links to a class that is about to be destroyed. It can be called at any stage of
// CreateClass after the class exists, since each part checks that this class holds the link before
// undoing it.
void KSWFObfuscator::DiscardClass(KSWFTagDoABC* tag, std::uint32_t classIndex, KAS3Class* cls) {
  auto filed = cls->package->classes.find(cls->name);
  // The package may hold a different class under the same name, which is the one that stays, so
  // the pointer is compared too.
  if (filed != cls->package->classes.end() && filed->second == cls) {
    cls->package->classes.erase(filed);
  }
  KDoABCClassInstance& instance = tag->instances[classIndex];
  KDoABCClass& classRecord = tag->classes[classIndex];
  if (instance.claim == cls) {
    // The traits were placed for this class: their members live in its
    // namespaces and go with it.
    for (std::vector<KDoABCTrait>* traits : {&instance.traits, &classRecord.traits}) {
      for (KDoABCTrait& trait : *traits) {
        trait.attribute.reset();
        trait.memberMethod.reset();
      }
    }
    instance.claim = nullptr;
  }
  if (classRecord.claim == cls) {
    classRecord.claim = nullptr;
  }
  // The class owns these namespaces and the groups only point at them. Entries left behind would
  // dangle once the class is gone.
  for (const std::unique_ptr<KAS3Namespace>& ns : cls->namespaces) {
    auto group = namespaceGroups_.find(ns->name);
    if (group != namespaceGroups_.end()) {
      std::vector<KAS3Namespace*>& list = group->second->namespaces;
      list.erase(std::remove(list.begin(), list.end(), ns.get()), list.end());
    }
  }
}

KAS3Namespace* KSWFObfuscator::ClassNamespace(KAS3Class* cls, const std::string& name,
                                              std::uint8_t kind) {
  bool added = false;
  KAS3Namespace* ns = cls->FindOrAddNewNamespace(name, kind, added);
  if (ns != nullptr && added) {
    // Only a newly made namespace is added, which keeps it from being listed again for each
    // further trait.
    AddNamespaceToGroup(ns);
  }
  return ns;
}

// Files the traits in namespaces of the class itself, made on demand, not in the packages of the
// same name. Called once for the instance traits and once for the static ones.
bool KSWFObfuscator::AddTraitsToClass(KSWFTagDoABC* tag, std::vector<KDoABCTrait>& traits,
                                      KAS3Class* cls) {
  for (KDoABCTrait& trait : traits) {
    std::string nsName;
    std::string name;
    std::uint8_t kind = 0;
    if (!tag->cpool.GetQName(trait.name, privateNames_, nsName, name, kind)) {
      WriteErrorLog("KSWFObfuscator::AddTraitsToClass Name and namespace name not found for trait");
      return false;
    }
    KAS3Namespace* ns = ClassNamespace(cls, nsName, kind);
    if (ns == nullptr) {
      return false;
    }
    if (kind == PrivateKind) {
      ns->privateFlag = 1;
    }
    if (!PlaceMember(tag, trait, ns, name, "AddTraitsToClass")) {
      return false;
    }
  }
  return true;
}

// Makes an attribute with its type read as names; the class links follow in ResolveAttributeTypes.
std::unique_ptr<KAS3Attribute> KSWFObfuscator::CreateAttribute(KSWFTagDoABC* tag, KAS3Namespace* ns,
                                                               std::string name,
                                                               std::uint32_t typeName) {
  std::unique_ptr<KAS3Attribute> attribute = MakeCharged<KAS3Attribute>(name.size(), ns);
  if (attribute == nullptr) {
    WriteErrorLog("KSWFObfuscator::CreateAttribute Memory error");
    return nullptr;
  }
  attribute->name = std::move(name);
  // Type index 0 leaves the attribute without a type name.
  if (typeName != 0) {
    KDoABCCPool& pool = tag->cpool;
    std::uint8_t kind = 0;
    if (!pool.GetMultinameKind(typeName, kind)) {
      WriteErrorLog("KSWFObfuscator::CreateAttribute type not found");
      return nullptr;
    }
    // Reads one type name and charges the length of its strings to the memory budget. A refused
    // charge fails the attribute just as an unreadable name does.
    auto readType = [&pool, this](std::uint32_t index, KAS3Type& type) {
      if (!pool.GetQName(index, privateNames_, type.namespaceName, type.name, type.namespaceKind)) {
        WriteErrorLog("KSWFObfuscator::CreateAttribute Name and namespace name not found for type");
        return false;
      }
      return KSWFMemoryBudget::Charge(type.name.size() + type.namespaceName.size());
    };
    if (kind == KDoABCCPool::QName) {
      if (!readType(typeName, attribute->type)) {
        return nullptr;
      }
    } else if (kind == KDoABCCPool::TypeName) {
      // A parameterised type is split into its base and its parameters: for Vector.<String>,
      // Vector becomes the type and String the single entry of typeParameters.
      std::uint32_t base = 0;
      std::vector<std::uint32_t> parameters;
      if (!pool.GetTypeName(typeName, base, parameters)) {
        WriteErrorLog("KSWFObfuscator::CreateAttribute Name and namespace name not found for type");
        return nullptr;
      }
      if (!readType(base, attribute->type)) {
        return nullptr;
      }
      for (std::uint32_t parameter : parameters) {
        // The element is appended first, then filled through back(), so the two calls must keep
        // this order.
        if (!AppendReadElement(attribute->typeParameters) ||
            !readType(parameter, attribute->typeParameters.back())) {
          return nullptr;
        }
      }
    } else {
      WriteErrorLog("KSWFObfuscator::CreateAttribute unknown type");
      return nullptr;
    }
  }
  // Filed last, so that a failure while reading the type leaves no pointer to a destroyed
  // attribute in the namespace.
  if (!ns->AddAttribute(attribute.get())) {
    return nullptr;
  }
  return attribute;
}

std::unique_ptr<KAS3Method> KSWFObfuscator::CreateMethod(KSWFTagDoABC* tag, KAS3Namespace* ns,
                                                         std::string name, std::uint8_t traitKind,
                                                         std::uint8_t overrideFlag,
                                                         std::uint32_t index) {
  // Checked before anything is made, so a stored methodIndex is in range for the methods of its
  // tag.
  if (index >= tag->methods.size()) {
    WriteErrorLog("KSWFObfuscator::CreateMethod Method not found");
    return nullptr;
  }
  std::unique_ptr<KAS3Method> method = MakeCharged<KAS3Method>(name.size(), ns);
  if (method == nullptr) {
    WriteErrorLog("KSWFObfuscator::CreateMethod Memory error");
    return nullptr;
  }
  method->name = std::move(name);
  method->overrideFlag = overrideFlag;
  // The index counts within one tag, so the tag is kept next to it to find the method record.
  method->definingTag = tag;
  method->methodIndex = index;
  if (!ns->AddMethod(method.get(), traitKind)) {
    return nullptr;
  }
  // Counted only once the method is filed. MarkExternalNames sizes its step budget from this
  // total.
  memberCount_++;
  return method;
}

// Turns the names stored by CreateClass and CreateAttribute into class links. It relies on the
// classes of every tag having been filed already.
bool KSWFObfuscator::ResolveClasses(KSWFTagDoABC* tag) {
  for (KDoABCClassInstance& instance : tag->instances) {
    KAS3Class* cls = instance.claim;
    // The claim is set when a class trait is placed, so an instance that no such trait refers to
    // ends the run.
    if (cls == nullptr) {
      WriteErrorLog("KSWFObfuscator::CreateClassTree Undefinied class");
      return false;
    }
    // Only a class that names a super class gets one, so that every super
    // link is one the walk follows and checks for cycles.
    cls->superClass = cls->hasSuper == 1 ? FindClass(cls->superNamespaceName,
                                                     cls->superNamespaceKind, cls->superName)
                                         : nullptr;
    for (const std::unique_ptr<KAS3InterfaceGroup>& group : cls->interfaceGroups) {
      for (const std::unique_ptr<KAS3Interface>& candidate : group->interfaces) {
        // A candidate that the movie does not define stays null, and the marking pass takes this
        // as an interface from outside.
        candidate->cls =
            FindClass(candidate->namespaceName, candidate->namespaceKind, candidate->name);
      }
    }
    if (!ResolveAttributeTypes(instance.traits)) {
      return false;
    }
  }
  for (KDoABCScript& script : tag->scripts) {
    if (!ResolveAttributeTypes(script.traits)) {
      return false;
    }
  }
  return true;
}

bool KSWFObfuscator::ResolveAttributeTypes(std::vector<KDoABCTrait>& traits) {
  for (KDoABCTrait& trait : traits) {
    // The other trait types have no attribute to resolve.
    if (trait.Type() != KDoABCTrait::Slot && trait.Type() != KDoABCTrait::Const) {
      continue;
    }
    if (trait.attribute == nullptr) {
      WriteErrorLog("KSWFObfuscator::CreateClassTree Undefinied attribute");
      return false;
    }
    KAS3Type& type = trait.attribute->type;
    // The link is null for a type that the movie does not define.
    type.cls = FindClass(type.namespaceName, type.namespaceKind, type.name);
    for (KAS3Type& parameter : trait.attribute->typeParameters) {
      parameter.cls = FindClass(parameter.namespaceName, parameter.namespaceKind, parameter.name);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Character dictionary

bool KSWFObfuscator::AddPlacement(KSWFDictionaryElement* timeline, KSWFTag* tag) {
  // Both placement tag types yield the same two values, which are all the dictionary keeps besides
  // the tag.
  std::string name;
  std::uint16_t characterId = 0;
  if (auto* place2 = dynamic_cast<KSWFTagPlaceObject2*>(tag)) {
    name = place2->name;
    characterId = place2->characterId;
  } else if (auto* place3 = dynamic_cast<KSWFTagPlaceObject3*>(tag)) {
    name = place3->name;
    characterId = place3->characterId;
  } else {
    // Tags that place nothing are accepted without adding a child, so callers can pass every tag
    // of a timeline.
    return true;
  }
  std::unique_ptr<KSWFDictionaryElement> element = MakeCharged<KSWFDictionaryElement>(name.size());
  // Adds an empty slot to the children, which the element is moved into once it has been filled.
  if (element == nullptr || !AppendReadElement(timeline->children)) {
    WriteErrorLog("KSWFObfuscator::CreateDictionary memory error");
    return false;
  }
  element->tag = tag;
  element->characterId = characterId;
  element->name = std::move(name);
  timeline->children.back() = std::move(element);
  return true;
}

bool KSWFObfuscator::CreateDictionary() {
  if (movie_ == nullptr) {
    return false;
  }
  // A sprite tag opens a timeline of its own, filed by sprite number, and is not a child of the
  // main one. Other tags are offered to the main timeline.
  for (const std::unique_ptr<KSWFTag>& t : movie_->GetTags()) {
    auto* sprite = dynamic_cast<KSWFTagDefineSprite*>(t.get());
    if (sprite == nullptr) {
      if (!AddPlacement(rootElement_.get(), t.get())) {
        return false;
      }
      continue;
    }
    std::unique_ptr<KSWFDictionaryElement> element = MakeCharged<KSWFDictionaryElement>(0);
    if (element == nullptr) {
      WriteErrorLog("KSWFObfuscator::CreateDictionary memory error");
      return false;
    }
    element->characterId = sprite->spriteId;
    element->tag = sprite;
    // A second sprite with the same number is refused, as emplace would keep the first and drop
    // the new element.
    if (spriteMap_.count(sprite->spriteId) != 0) {
      WriteErrorLog("Character ID Duplicate");
      return false;
    }
    // Taken before the element moves into the map. The object itself stays where it is, so the
    // pointer remains valid for the nested tags.
    KSWFDictionaryElement* timeline = element.get();
    spriteMap_.emplace(sprite->spriteId, std::move(element));
    for (const std::unique_ptr<KSWFTag>& nested : sprite->tags) {
      if (!AddPlacement(timeline, nested.get())) {
        return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Symbol classes

bool KSWFObfuscator::LinkSymbolClasses() {
  if (movie_ == nullptr) {
    return false;
  }
  std::vector<KAS3Class*> linked;
  for (const std::unique_ptr<KSWFTag>& t : movie_->GetTags()) {
    auto* symbolClass = dynamic_cast<KSWFTagSymbolClass*>(t.get());
    if (symbolClass == nullptr) {
      continue;
    }
    for (KSymbolClassSymbol& symbol : symbolClass->symbols) {
      std::string package;
      std::string name;
      SplitSymbolName(symbol.className, package, name);
      // The public package is tried before the internal one, so a public class wins when both hold
      // the name.
      KAS3Class* cls = FindClass(package, PackageKind, name);
      if (cls == nullptr) {
        cls = FindClass(package, PackageInternalKind, name);
      }
      if (cls != nullptr) {
        symbol.linkedClass = cls;
        // A character that is neither a sprite nor number 0 leaves the class without a dictionary
        // element. The second pass then skips it.
        auto sprite = spriteMap_.find(symbol.characterId);
        if (sprite != spriteMap_.end()) {
          cls->dictionaryElement = sprite->second.get();
          sprite->second->cls = cls;
        } else if (symbol.characterId == 0) {
          cls->dictionaryElement = rootElement_.get();
        }
        linked.push_back(cls);
        continue;
      }
      // A symbol may also name a function of a package instead of a class. If that is not found
      // either, the run fails.
      KAS3Method* method = FindMethod(package, PackageKind, name);
      if (method == nullptr) {
        method = FindMethod(package, PackageInternalKind, name);
      }
      symbol.linkedMethod = method;
      if (method == nullptr) {
        WriteErrorLog("%s.%s", package.c_str(), name.c_str());
        WriteErrorLog("Symbol class not found");
        return false;
      }
    }
  }
  // The timeline classes' public attributes get the classes of the sprites
  // placed under their names. A class named by several symbols is done
  // once: the result depends only on the class and its element. Of the
  // placements of one name, the last that places a sprite counts.
  std::unordered_set<KAS3Class*> done;
  // A second pass is needed because a symbol may come before those of the sprites placed on its
  // timeline. All sprites must have their class links before these are copied to attributes.
  for (KAS3Class* cls : linked) {
    KSWFDictionaryElement* timeline = cls->dictionaryElement;
    if (timeline == nullptr || !done.insert(cls).second) {
      continue;
    }
    // The search is by an empty namespace name, public first. The internal namespace is used only
    // when the class has no public one.
    KAS3Namespace* ns = cls->FindNamespace("", PackageKind);
    if (ns == nullptr) {
      ns = cls->FindNamespace("", PackageInternalKind);
    }
    if (ns == nullptr) {
      continue;
    }
    std::map<std::string, const KSWFDictionaryElement*> placedSprites;
    for (const std::unique_ptr<KSWFDictionaryElement>& child : timeline->children) {
      auto sprite = spriteMap_.find(child->characterId);
      if (sprite != spriteMap_.end()) {
        // Assignment overwrites: if "btn" places sprite 5 and later sprite 7, the attribute btn
        // gets the class of sprite 7.
        placedSprites[child->name] = sprite->second.get();
      }
    }
    for (const auto& [name, attribute] : ns->attributes) {
      auto placed = placedSprites.find(name);
      if (placed != placedSprites.end()) {
        // Null when no symbol gave the placed sprite a class.
        attribute->placedClass = placed->second->cls;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Class hierarchy walk

bool KSWFObfuscator::CountWalkStep() {
  // Bounds the work of the marking pass as a whole. With 3 steps left, three calls succeed and the
  // fourth fails the run.
  if (walkStepsLeft_ == 0) {
    WriteErrorLog("KSWFObfuscator::CountWalkStep Class hierarchy too large");
    return false;
  }
  walkStepsLeft_--;
  return true;
}

bool KSWFObfuscator::MarkExternalNames() {
  // One budget serves all classes together. It grows with the number of methods filed, so a larger
  // movie is allowed a longer walk.
  walkStepsLeft_ = WalkSteps + WalkStepsPerMember * memberCount_;
  // The index holds private packages too, so classes in a script's private scope are marked like
  // the rest.
  for (const auto& [key, package] : packageIndex_) {
    for (const auto& [name, cls] : package->classes) {
      if (!MarkClassExternalNames(cls)) {
        return false;
      }
    }
  }
  return true;
}

// Compares kind and name but not the namespace, and takes the first match in key order. False
// means that the step budget ran out; a member that is not there gives true with found null.
bool KSWFObfuscator::FindSameMember(KAS3Class* cls, const KAS3Method* member, KAS3Method*& found) {
  found = nullptr;
  if (!CountWalkStep()) {
    return false;
  }
  for (const auto& [key, ns] : cls->namespaceMap) {
    // Each namespace costs a step besides the one for the class, so classes with many namespaces
    // use up the budget faster.
    if (!CountWalkStep()) {
      return false;
    }
    const std::map<std::string, KAS3Method*>& members = MembersOfKind(*ns, member->methodKind);
    auto match = members.find(member->name);
    if (match != members.end()) {
      found = match->second;
      return true;
    }
  }
  return true;
}

bool KSWFObfuscator::FindInSuperClasses(KAS3Class* cls, KAS3Method* member, bool& externalName) {
  // Up the chain of super classes until a class holds a member of that kind
  // and name, or the chain leaves the movie's classes.
  for (KAS3Class* ancestor = cls; ancestor != nullptr; ancestor = ancestor->superClass) {
    KAS3Method* found = nullptr;
    if (!FindSameMember(ancestor, member, found)) {
      return false;
    }
    if (found != nullptr) {
      // The nearest ancestor with the member decides. Its flag is already final, because
      // MarkClassExternalNames finishes super classes before the classes that extend them.
      externalName = found->externalName != 0;
      return true;
    }
  }
  // No class of the movie holds the overridden member, so it must come from outside and its name
  // is bound there. A null cls gets here directly.
  externalName = true;
  return true;
}

bool KSWFObfuscator::FindInInterfaces(KAS3Class* interfaceClass, KAS3Method* member,
                                      bool& externalName) {
  // The interface and, depth first, those it extends: the member's name is
  // bound outside the movie when an interface the movie does not define is
  // reached, or an interface holding the member that is itself so bound
  // (an interface that holds it ends the search along that path). Each
  // interface is searched once however many paths reach it.
  std::vector<KAS3Class*> pending = {interfaceClass};
  // The set also ends the search when interfaces extend each other in a circle.
  std::unordered_set<KAS3Class*> seen;
  while (!pending.empty()) {
    KAS3Class* current = pending.back();
    pending.pop_back();
    if (current == nullptr) {
      externalName = true;
      return true;
    }
    if (!seen.insert(current).second) {
      continue;
    }
    KAS3Method* found = nullptr;
    if (!FindSameMember(current, member, found)) {
      return false;
    }
    if (found != nullptr) {
      if (found->externalName != 0) {
        externalName = true;
        return true;
      }
      continue;
    }
    // Pushed in reverse so that the first interface is searched first.
    for (auto group = current->interfaceGroups.rbegin(); group != current->interfaceGroups.rend();
         ++group) {
      for (auto candidate = (*group)->interfaces.rbegin(); candidate != (*group)->interfaces.rend();
           ++candidate) {
        pending.push_back((*candidate)->cls);
      }
    }
  }
  // The search ended without reaching anything external. externalName is left untouched, so the
  // caller has to start it at false.
  return true;
}

// Settles externalName for the methods of a class and first for those of every class it depends
// on. The stack holds the path from cls to the current class, and each frame remembers which
// interface candidate comes next.
bool KSWFObfuscator::MarkClassExternalNames(KAS3Class* cls) {
  // Depth first over super classes and interface classes, without
  // recursion: a class is finished only after every class its lookups read.
  struct Frame {
    KAS3Class* cls;
    std::size_t group;
    std::size_t candidate;
    bool started;
  };
  std::vector<Frame> stack = {{cls, 0, 0, false}};
  while (!stack.empty()) {
    // This reference is valid only until the next push or pop, as a push may move the stack's
    // storage. Each of them is therefore followed by continue or ends the turn.
    Frame& frame = stack.back();
    KAS3Class* current = frame.cls;
    if (!frame.started) {
      // Another class may already have led here, for example through a shared super class; its
      // answers stand and are not worked out again.
      if (current->walkFlag == 1) {
        stack.pop_back();
        continue;
      }
      // A class is in this set from its start until it is finished. Meeting it again as a new
      // frame means that the path has come back to it, which would otherwise loop without end.
      if (!inProgress_.insert(current).second) {
        WriteErrorLog("KSWFObfuscator::MarkClassExternalNames Class %s is its own ancestor",
                      current->name.c_str());
        inProgress_.clear();
        return false;
      }
      // Set before the push, so that on return the frame goes on with the interfaces and does not
      // take itself for a cycle.
      frame.started = true;
      if (current->hasSuper == 1 && current->superClass != nullptr) {
        stack.push_back({current->superClass, 0, 0, false});
        continue;
      }
    }
    KAS3Class* next = nullptr;
    while (next == nullptr && frame.group < current->interfaceGroups.size()) {
      const auto& candidates = current->interfaceGroups[frame.group]->interfaces;
      if (frame.candidate < candidates.size()) {
        // The position advances before the candidate is pushed, so the frame resumes with the
        // following one. Null candidates are passed over here and dealt with in the interface
        // pass.
        next = candidates[frame.candidate++]->cls;
      } else {
        frame.group++;
        frame.candidate = 0;
      }
    }
    if (next != nullptr) {
      stack.push_back({next, 0, 0, false});
      continue;
    }
    // Override pass: members that override look up the super classes.
    bool ok = ForEachMember(*current, [&](KAS3Method* member) {
      if (member->overrideFlag != 1) {
        return true;
      }
      bool external = false;
      // The search starts at the super class, since starting at the class itself would find the
      // member at once. If B extends A and A overrides a method from outside the movie, A's member
      // is marked first and B's override then takes the mark from it.
      if (!FindInSuperClasses(current->superClass, member, external)) {
        return false;
      }
      if (external) {
        // The flag is only ever raised in this walk, so the interface pass adds to the result of
        // the override pass and cannot undo it.
        member->externalName = 1;
      }
      return true;
    });
    // Interface pass: every member looks up every interface. A candidate
    // the movie does not define binds every member; the same interface
    // class twice gives the same answers.
    std::vector<KAS3Class*> interfaces;
    std::unordered_set<KAS3Class*> listed;
    bool libraryInterface = false;
    for (const auto& group : current->interfaceGroups) {
      for (const auto& candidate : group->interfaces) {
        if (candidate->cls == nullptr) {
          libraryInterface = true;
        } else if (listed.insert(candidate->cls).second) {
          interfaces.push_back(candidate->cls);
        }
      }
    }
    // Skipped when the override pass has failed, so one error check below covers both passes.
    ok = ok && ForEachMember(*current, [&](KAS3Method* member) {
           if (libraryInterface) {
             member->externalName = 1;
             return true;
           }
           for (KAS3Class* interfaceClass : interfaces) {
             bool external = false;
             if (!FindInInterfaces(interfaceClass, member, external)) {
               return false;
             }
             if (external) {
               member->externalName = 1;
               // One external interface is enough, and stopping here saves steps of the budget.
               break;
             }
           }
           return true;
         });
    if (!ok) {
      // The frames still on the stack will not be finished, so their entries are dropped with
      // them.
      inProgress_.clear();
      return false;
    }
    // Set only after both passes, so classes that depend on this one read final flags.
    current->walkFlag = 1;
    inProgress_.erase(current);
    stack.pop_back();
  }
  return true;
}
