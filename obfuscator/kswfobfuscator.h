#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "obfuscator/kavm2obfuscator.h"
#include "obfuscator/kswfdictionaryelement.h"
#include "swf/kas3class.h"
#include "swf/kas3method.h"
#include "swf/kas3namespace.h"
#include "swf/kas3namespacegroup.h"
#include "swf/kdoabctrait.h"
#include "swf/kprivatenamespacecounter.h"
#include "swf/kswfpreparation.h"

class KSWF;
class KSWFTagDoABC;

// Prepares a loaded movie for publishing and then indexes its code. The
// preparation builds, in this order: the class tree of the movie's bytecode
// (packages, classes, their namespaces and members), the dictionary of the
// movie's sprites and placements, the links of the symbol classes to classes
// and characters, and the external-name flags of the class hierarchy. It
// renames nothing and leaves every byte the movie writes as it was.
//
// Ownership: the obfuscator owns its non-private packages, the namespace
// groups and the dictionary. A private package belongs to the scripts that
// name it and to the obfuscator together (the last of them to go deletes it).
// Classes, attributes and methods belong to the bytecode traits that made
// them; every map of the model only refers.
class KSWFObfuscator : public KSWFPreparation {
 public:
  // Namespace kinds the preparation tells apart.
  static constexpr std::uint8_t PrivateKind = KAS3Namespace::Private;
  static constexpr std::uint8_t PackageKind = KAS3Namespace::Package;
  static constexpr std::uint8_t PackageInternalKind = KAS3Namespace::PackageInternal;

  KSWFObfuscator();
  ~KSWFObfuscator() override;

  // The preparation a movie owns, when it is one of these.
  static KSWFObfuscator* Of(const KSWF& movie);

  // Runs the stages over the movie once; false at the first stage that
  // fails (each has logged why) and for a movie already prepared.
  bool Obfuscate(KSWF* movie) override;
  void Reset() override;

  // The package of that namespace, made and registered when it is new; null
  // when it cannot be allocated.
  KAS3Namespace* FindOrAndNewPackage(std::string name, std::uint8_t kind);
  // Files a newly made namespace in the group of its name.
  void AddNamespaceToGroup(KAS3Namespace* ns);
  // A class of a package, or a method (trait kind 1) of a package; null when
  // there is none.
  KAS3Class* FindClass(std::string packageName, std::uint8_t kind, std::string className) const;
  KAS3Method* FindMethod(std::string packageName, std::uint8_t kind, std::string methodName) const;

  // The stages.
  bool CreateClassTree();
  bool CreateDictionary();
  bool LinkSymbolClasses();
  bool MarkExternalNames();

  // The class tree construction and its members.
  std::unique_ptr<KAS3Class> CreateClass(KSWFTagDoABC* tag, KAS3Namespace* package,
                                         std::string name, std::uint32_t classIndex);
  bool AddTraitsToClass(KSWFTagDoABC* tag, std::vector<KDoABCTrait>& traits, KAS3Class* cls);
  std::unique_ptr<KAS3Attribute> CreateAttribute(KSWFTagDoABC* tag, KAS3Namespace* ns,
                                                 std::string name, std::uint32_t typeName);
  std::unique_ptr<KAS3Method> CreateMethod(KSWFTagDoABC* tag, KAS3Namespace* ns, std::string name,
                                           std::uint8_t traitKind, std::uint8_t overrideFlag,
                                           std::uint32_t index);

  // The class hierarchy walk.
  bool MarkClassExternalNames(KAS3Class* cls);
  bool FindInSuperClasses(KAS3Class* cls, KAS3Method* member, bool& externalName);
  bool FindInInterfaces(KAS3Class* interfaceClass, KAS3Method* member, bool& externalName);

  // The lookups of a walk stop after this many namespace searches plus
  // WalkStepsPerMember for every member of the model: a hierarchy that needs
  // more fails the walk instead of keeping the program busy.
  static constexpr std::uint64_t WalkSteps = std::uint64_t(1) << 22;
  static constexpr std::uint64_t WalkStepsPerMember = 64;

  KSWF* GetMovie() const { return movie_; }
  const KAVM2Obfuscator& GetAVM2() const { return avm2_; }
  const std::list<std::unique_ptr<KAS3Namespace>>& GetPackages() const { return packages_; }
  const std::map<std::string, KAS3Namespace*>& GetPackageIndex() const { return packageIndex_; }
  const std::map<std::string, std::unique_ptr<KAS3NamespaceGroup>>& GetNamespaceGroups() const {
    return namespaceGroups_;
  }
  const std::map<int, std::unique_ptr<KSWFDictionaryElement>>& GetSpriteMap() const {
    return spriteMap_;
  }
  KSWFDictionaryElement* GetRootElement() const { return rootElement_.get(); }

 private:
  // The private package a scope of traits (a script, or a method body)
  // uses: that of its first private namespace, or a new one.
  KAS3Namespace* ScopePrivatePackage(KSWFTagDoABC* tag, const std::vector<KDoABCTrait>& traits);
  // Makes the members of a script's or a method body's traits.
  bool PlaceScopeTraits(KSWFTagDoABC* tag, std::vector<KDoABCTrait>& traits,
                        KAS3Namespace* privatePackage);
  // Makes the member of one trait in a namespace and links it to the trait;
  // the messages name the operation that places the trait.
  bool PlaceMember(KSWFTagDoABC* tag, KDoABCTrait& trait, KAS3Namespace* ns,
                   const std::string& name, const char* operation);
  // The class's namespace of that name and kind; a new one joins the group
  // of its name.
  KAS3Namespace* ClassNamespace(KAS3Class* cls, const std::string& name, std::uint8_t kind);
  // Takes the class out of what its construction registered (package,
  // claims, namespace groups, the members its traits were given).
  void DiscardClass(KSWFTagDoABC* tag, std::uint32_t classIndex, KAS3Class* cls);
  bool ResolveClasses(KSWFTagDoABC* tag);
  bool ResolveAttributeTypes(std::vector<KDoABCTrait>& traits);
  // A placement of a timeline as a new child element.
  bool AddPlacement(KSWFDictionaryElement* timeline, KSWFTag* tag);
  // The member of the same method kind and name in the first namespace of
  // the class that holds one (null when none does); false when the walk has
  // used up its searches.
  bool FindSameMember(KAS3Class* cls, const KAS3Method* member, KAS3Method*& found);
  bool CountWalkStep();

  std::list<std::unique_ptr<KAS3Namespace>> packages_;
  KSWF* movie_ = nullptr;  // not owned
  KAVM2Obfuscator avm2_;
  std::map<std::string, std::unique_ptr<KAS3NamespaceGroup>> namespaceGroups_;
  std::map<std::string, KAS3Namespace*> packageIndex_;
  std::map<std::string, std::shared_ptr<KAS3Namespace>> privatePackages_;
  // Names the private namespaces of this movie's pools. Reset leaves it
  // alone: the pools keep the numbers they were given, and a number handed
  // out again would join two scopes in one private package.
  KPrivateNamespaceCounter privateNames_;
  std::map<int, std::unique_ptr<KSWFDictionaryElement>> spriteMap_;
  std::unique_ptr<KSWFDictionaryElement> rootElement_;
  // The walk: the classes being finished, and the searches left.
  std::unordered_set<const KAS3Class*> inProgress_;
  std::uint64_t memberCount_ = 0;
  std::uint64_t walkStepsLeft_ = 0;
};
