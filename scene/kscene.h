#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/kbuildbudget.h"
#include "core/kfileproblem.h"
#include "core/kfinallight.h"
#include "core/kpoint.h"
#include "core/kvector.h"
#include "mesh/kgeometryresourcecreator.h"
#include "mesh/kmeshscene.h"
#include "objects/keditmode.h"
#include "scene/kscenedrawplan.h"
#include "scene/ksceneobjects.h"
#include "scene/ksceneparameters.h"
#include "scene/ksceneselection.h"
#include "scene/kscenesettings.h"
#include "scene/kscenetarget.h"
#include "scene/ksceneviews.h"

class KCamera;
class KGeometryGroup;
class KGeometryInstance;
class KHistory;
class KHistoryAction;
class KGeometryResource;
class KLight;
class KMaterial;
class KTexture;
class KSceneObserver;
// The creator classes GetSelected gives.
class KGeometryResourceBaseCreator;
class KGeometryResourceGeometryCreator;
class KGeometryResourceTorusCreator;
class KGeometryResourceBoxCreator;
class KGeometryResourcePlaneCreator;
class KGeometryResourceTexturedPlaneCreator;
class KGeometryResourceCylinderCreator;
class KGeometryResourceGearCreator;
class KGeometryResourceArrowCreator;
class KGeometryResourceTextCreator;
class KGeometryResourceExtrudeCreator;
class KGeometryResourceSphereCreator;
class KGeometryResourceExtrudedSphereCreator;
class KMatrix;
class KMouseInfo;
class KProjectionInfo;

// The scene document: the owner of everything a scene consists of and the
// one that tells its observers what changed. Its state lives in owned parts:
// the object tables with the id counters (KSceneObjects), the selection
// (KSceneSelection), the settings and their edit (KSceneSettings) and the
// views' records (KSceneViews); the document file is written and read by
// KSceneDocumentWriter and KSceneDocumentReader, a view's pass is planned by
// KSceneDrawPlan. The parts are read through const accessors (Objects,
// Selection, Settings, GetViews); every change a user makes goes through
// the operations below, which record it for undo and notify.
class KScene : public KMeshScene {
 public:
  // Each kind's first id (see KSceneObjects).
  static constexpr unsigned FirstInstanceId = KSceneObjects::FirstInstanceId;
  static constexpr unsigned FirstResourceId = KSceneObjects::FirstResourceId;
  static constexpr unsigned FirstLightId = KSceneObjects::FirstLightId;
  static constexpr unsigned FirstCameraId = KSceneObjects::FirstCameraId;
  static constexpr unsigned FirstTextureId = KSceneObjects::FirstTextureId;
  static constexpr unsigned FirstGroupId = KSceneObjects::FirstGroupId;
  static constexpr unsigned FirstMaterialId = KSceneObjects::FirstMaterialId;

  // The saved state of one view of the main window.
  using ViewportParameters = KSceneViews::Viewport;

  // The resources it builds get their creators from the factory the
  // program installs at its start (InstallGeometryResourceCreators).
  explicit KScene(KHistory* history);
  ~KScene() override;

  KScene(const KScene&) = delete;
  KScene& operator=(const KScene&) = delete;

  // NotifyRedraw: every observer's redraw notice; NotifyModified: modified,
  // then every observer's modified notice; NotifyAnimation: modified, then
  // every observer's animation notice. Other flags are not the scene's.
  void Notify(KObject* sender, int flags) override;

  // Appends an observer (not owned); null is ignored.
  void AddObserver(KSceneObserver* observer);

  // Deletes every object the scene owns and empties its maps.
  void Clear();

  // KObjectScene: the modified flag and the maps of materials and textures.
  void MarkModified() override;
  // The modified flag cleared, as a save clears it: a window that has just
  // installed a new scene forgets what its own refreshes marked.
  void ClearModified() { modified_ = false; }
  std::unique_ptr<KMaterial> Detach(const KMaterial& material) override;
  std::unique_ptr<KTexture> Detach(const KTexture& texture) override;
  std::unique_ptr<KMaterial> Attach(std::unique_ptr<KMaterial> material) override;
  std::unique_ptr<KTexture> Attach(std::unique_ptr<KTexture> texture) override;
  std::unique_ptr<KCamera> Detach(const KCamera& camera) override;
  std::unique_ptr<KLight> Detach(const KLight& light) override;
  std::unique_ptr<KCamera> Attach(std::unique_ptr<KCamera> camera) override;
  std::unique_ptr<KLight> Attach(std::unique_ptr<KLight> light) override;
  std::unique_ptr<KGeometryInstance> Detach(const KGeometryInstance& instance) override;
  std::unique_ptr<KGeometryGroup> Detach(const KGeometryGroup& group) override;
  std::unique_ptr<KGeometryInstance> Attach(std::unique_ptr<KGeometryInstance> instance) override;
  std::unique_ptr<KGeometryGroup> Attach(std::unique_ptr<KGeometryGroup> group) override;
  KGeometryInstance* GetGeometryInstance(unsigned id) const override;
  KGeometryGroup* GetGeometryGroup(unsigned id) const override;

  // What the windows read of the scene: its parts as they stand, read-only
  // (every change goes through the operations below). The object tables
  // with their counters (keyed by id, so a walk over one goes in ascending
  // id order; the id the next object of a kind gets is its number in
  // default names), the selection, the settings record with its edit, and
  // the views' records.
  const KSceneObjects& Objects() const { return objects_; }
  const KSceneSelection& Selection() const { return selection_; }
  const KSceneSettings& Settings() const { return settings_; }
  const KSceneViews& GetViews() const { return views_; }
  // The settings record (Settings().Get()).
  const KSceneParameters& GetParameters() const { return settings_.Get(); }
  bool IsModified() const { return modified_; }
  const std::string& GetPath() const { return path_; }
  KHistory* GetHistory() const { return history_; }
  // Whether the next pick chooses the selected object's pivot centre.
  bool GetPivotCenterPicking() const { return pivotCenterPicking_; }
  // Replaces the settings record whole: no undo step, no notification (a
  // scene built by hand, as a document's reading builds one).
  void SetParameters(const KSceneParameters& parameters) { settings_.Record() = parameters; }
  // Sets a kind's next id (tests that need an id far into a range).
  void SetNextId(KSceneObjects::Counter counter, unsigned id) { objects_.SetNextId(counter, id); }

  // The frame, edit mode and auto-key flag the objects read.
  int GetCurrentFrame() const override { return currentFrame_; }
  KEditMode GetEditMode() const override { return editMode_; }
  bool GetAutoKey() const override { return autoKey_; }
  // Stores the frame; no undo step, no notification, no range check. The
  // caller follows it with ApplyCurrentFrame.
  void SetCurrentFrame(int frame) { currentFrame_ = frame; }
  // Stores the flag and notifies NotifyRedraw.
  void SetAutoKey(bool value);
  // On a frame change: every animated object records its pending pose
  // change into one shared undo step (made only when something was
  // pending), then is evaluated at the current frame: groups and instances
  // first, then lights and cameras.
  void ApplyCurrentFrame();

  // The settings edit (see KSceneSettings), which every setter of the
  // scene page opens: Commit records the snapshot as one undo item (into
  // the action, or as a step of its own) when an edit is open and the scene
  // has a history, and closes the edit in every case; Cancel only closes
  // it.
  void CommitParametersChange(KHistoryAction* action);
  void CancelParametersChange();

  // The setters of the scene page (field, value, commit), for the fields of
  // type int, float and bool (a playback or movie switch) and the two
  // colours, which come as 0xRRGGBB: the value is stored and the scene
  // notified (NotifyRedraw | NotifyModified, a switch NotifyModified only);
  // the committing call of an edit records one undo step unless the value
  // equals the one the edit began with. Nothing is clamped.
  template <class T>
  void SetSetting(T KSceneParameters::*field, std::type_identity_t<T> value, bool commit);
  void SetSetting(KColor KSceneParameters::*field, int rgb, bool commit);

  // Records the current settings (an open edit's values included) into the
  // action, or as a step of its own, sets modified and stores the id; no
  // notification. Always true.
  bool SetActiveCamera(unsigned id, KHistoryAction* action);
  // The same for the current material, unless the id is current already
  // (then nothing at all); without an action it then notifies
  // NotifyModified | NotifyAnimation.
  void SetCurrentMaterial(unsigned id, KHistoryAction* action);
  // The material of CurrentMaterialId; null when there is none.
  KMaterial* GetCurrentMaterial() const;

  // Materials. CreateMaterial makes a material of the next id (an empty
  // name gives "Unnamed surface") and makes it current: without an action
  // as an undo step of its own, notified NotifyRedraw | NotifyModified |
  // NotifyAnimation; with one, recorded into it
  // and the rest left to the caller. CloneSelectedMaterial does the same
  // with a copy of the current material's settings (nothing without one).
  // RemoveCurrentMaterial takes the current material out (its undo item
  // holds it) and makes the material of the smallest id current, unless
  // CanRemoveCurrentMaterial is false: no current material, or a resource
  // of the scene uses it.
  KMaterial* CreateMaterial(const std::string& name, KHistoryAction* action);
  void CloneSelectedMaterial(const std::string& name);
  bool CanRemoveCurrentMaterial() const;
  void RemoveCurrentMaterial();

  // A new resource whose creator of the type builds its mesh (an array
  // resource for the 3D text), a new material for it unless one is given,
  // and an instance named "<name> <number>" showing it. Without an action
  // the creation is one undo step that selects the instance, makes its
  // material current and notifies NotifyRedraw | NotifyModified |
  // NotifyAnimation; with one, only the items go into
  // it. Null when something cannot be made; the scene is then unchanged.
  KGeometryInstance* CreateGeometryInstanceWithGeometryResourceArray(
      KGeometryResourceCreatorType creatorType, const std::string& name,
      const std::string& secondName, KHistoryAction* action, KMaterial* material);
  // A new group placed by the matrix over the given instances and groups
  // (ids of neither kind stay in its member list, linked to nothing).
  // Without an action one undo step that notifies and selects the group.
  KGeometryGroup* CreateGeometry(const std::string& name, const std::vector<unsigned>& childIds,
                                 const KMatrix& placement, KHistoryAction* action);
  // Lights (0 point, 1 directional) and cameras (0 free, 1 target, 2 photo
  // target, 3 presentation) named "<prefix> <number>", each one undo step
  // that notifies NotifyRedraw | NotifyModified | NotifyAnimation and
  // selects the new object; the scene's first
  // camera becomes the active camera in the same step.
  KLight* CreateLight(int type, const std::string& prefix);
  KCamera* CreateCamera(int type, const std::string& prefix);
  // An instance of a resource already in the scene (the id is not looked
  // up); with an action only recorded into it, else an own step that
  // selects it and notifies.
  KGeometryInstance* CreateGeometryInstance(unsigned resourceId, const std::string& prefix,
                                            KHistoryAction* action);
  // A texture from an image file, named after the file without folder and
  // extension; nothing notified or selected. Without an action one undo
  // step of its own; with one (an import's), recorded into it. Null, with
  // what is wrong with the file in problem, when the image cannot be loaded
  // (KTexture::LoadImageFile); information tells of a change the loading
  // made to the image.
  KTexture* CreateTexture(const std::string& path, KFileProblem& problem, std::string& information,
                          KHistoryAction* action = nullptr);
  // Takes the texture out as one undo step and frees its OpenGL texture;
  // the materials keep their texture ids. Nothing for an unknown id.
  void DeleteTexture(unsigned id);

  // The selection. SelectObject makes the object of the id (an instance,
  // group, light or camera; 0 for none) the single selection; selecting an
  // instance makes its material current. AddToSelection adds an instance or
  // group, making a multi-selection of a single one; RemoveFromSelection
  // takes one out of a multi-selection (one left becomes the single
  // selection). Each records the former selection into the action, or as
  // an own step, and tells the observers; false when nothing changed or
  // the call was refused.
  bool SelectObject(unsigned id, KHistoryAction* action);
  bool AddToSelection(unsigned id, KHistoryAction* action);
  bool RemoveFromSelection(unsigned id, KHistoryAction* action);
  // A multi-selection none of whose instances and groups is in a group.
  bool CanGroupSelection() const;
  // The single selection's object as T (KGeometryInstance, KGeometryGroup,
  // KLight or KCamera), or, for a creator class (KGeometryResourceBaseCreator
  // and the primitives' creators), its instance's resource's creator
  // down-cast to T; null for a multi-selection, for an id the scene does
  // not hold (also while an undo step is half-way through) and for another
  // kind or class.
  template <class T>
  T* GetSelected() const;

  // Grouping (ksceneediting.cpp). GroupSelection puts the multi-selected
  // instances and groups into a new group named "Group  <n>" whose pivots
  // are the mean of theirs, and selects it. UngroupGeometryGroup takes the
  // group out of the scene, its members to the top level and the group out
  // of its parent (a parent left empty goes the same way); the group's item
  // in the action holds it (called without one, the call is a step of its
  // own). UngroupSelection
  // does so for the selected group and selects the fallback object.
  // SetSelectedGroupMembers makes the selected group's member list the ids
  // given (instances first); a list that names the group, one of its
  // ancestors, a member of another group or an id twice is refused and
  // logged. Each is one undo step notifying NotifyRedraw | NotifyModified |
  // NotifyAnimation.
  void GroupSelection();
  void UngroupGeometryGroup(unsigned id, KHistoryAction* action);
  void UngroupSelection();
  void SetSelectedGroupMembers(const std::vector<unsigned>& ids);

  // Deleting (ksceneediting.cpp): the selected objects leave the scene as
  // one undo step whose items hold them; a group takes its members, the
  // last instance of a resource takes the resource (and a text's letters),
  // a group left without members goes too, and the active camera falls
  // back to the lowest camera. False, with nothing recorded, when nothing
  // was deleted. The two Delete calls record into the action given, or
  // without one into a step of their own.
  bool DeleteSelection();

  // Cloning (ksceneediting.cpp): the single-selected object duplicated
  // under the name as one undo step that selects the duplicate. Flags 1 and
  // 2 (CloneDuplicateSplines, CloneCurrentPositionKeys) choose what becomes
  // of the tracks; CloneCopyGeometry copies the meshes of instances (else
  // they are shared) and CloneShareSurfaces then keeps their materials
  // (else each material is copied once). A group clone that fails half-way
  // is rolled back whole.
  static constexpr int CloneDuplicateSplines = 1;
  static constexpr int CloneCurrentPositionKeys = 2;
  static constexpr int CloneCopyGeometry = 4;
  static constexpr int CloneShareSurfaces = 8;
  bool CloneSelectedObject(const std::string& name, int flags);
  // The view records (read through GetViews): no undo, no notification,
  // modified untouched.
  void SetViewportParameters(int index, const KPoint& rotation, const KVector& pan, float zoom,
                             unsigned viewMode);
  void SetActiveViewport(int view, int four);

  // The lookups and the resource map of KMeshScene.
  KGeometryResource* GetGeometryResource(unsigned id) const override;
  KMaterial* GetMaterial(unsigned id) const override;
  KTexture* GetTexture(unsigned id) const override;
  bool AddGeometryResource(std::unique_ptr<KGeometryResource> resource) override;
  std::unique_ptr<KGeometryResource> RemoveGeometryResource(unsigned id) override;

  // The views (kscenedrawing.cpp) -------------------------------------------

  // What a view shows of the instances and groups is KSceneObjects::IsShown;
  // a light shows by its flag, a camera by its flag too, except the active
  // camera in the camera view, which the view looks through.

  // One pass of a view in its GL context: lights, state, grid, the selected
  // object's track, opaque then transparent instances (back to front),
  // selection frames, light and camera bodies and the manipulator. With
  // picking set only the instances are drawn, each under its id.
  void Draw(const KProjectionInfo& projection, bool showGrid, bool picking, bool wireframe);
  // The choices of such a pass without drawing it.
  const KSceneDrawPlan& PlanDraw(const KProjectionInfo& projection, bool showGrid, bool picking);
  // The active camera's view now and at frame 1, and its field of view in
  // degrees; the outputs stay as they were without an active camera.
  void GetActiveCameraMatrices(KMatrix& view, KMatrix& firstFrameView, float& fieldOfView) const;
  // The caption's counts of faces and vertices are KSceneObjects'.

  // Working in a view with the mouse (kscenemanipulation.cpp) ----------------

  // Stores the mode; modes other than None, Select and MovePivot end
  // pivot-centre picking. Notifies NotifyRedraw.
  void SetEditMode(KEditMode mode);
  void SetPivotCenterPicking(bool on);
  // A press: first offered to the selected object's manipulator (a left
  // press in modes 2 to 5), then, for a right press or a left press in
  // select mode, a pick of the nearest shown object (instances before lights
  // before cameras, lower ids first among equal depths) that selects it,
  // adds it (shift) or removes it (alt); ctrl climbs through its groups. In
  // pivot-centre picking the picked instance gives the selected object its
  // pivot. True when the press was taken.
  bool MouseDown(const KMouseInfo& mouse, const KProjectionInfo& projection, bool wireframe);
  // The selected object's manipulator in modes 2 to 5; true while the
  // pointer is over one of its handles.
  bool MouseMove(const KMouseInfo& mouse, const KProjectionInfo& projection);
  // Ends the selected object's drag in modes 2 to 5; true otherwise.
  bool MouseUp(const KMouseInfo& mouse, const KProjectionInfo& projection);
  // Keys the singly selected object for the edit mode (allTracks: every
  // track); nothing otherwise.
  void SetKey(bool allTracks);
  // The frames of the selected object's keys on the edit mode's track
  // (EditModeTrack), or on its other tracks (OtherTracks), appended to the
  // list.
  enum class KeyTracks { EditModeTrack, OtherTracks };
  void GetKeyFrames(KeyTracks tracks, std::vector<int>& frames) const;
  // The text that ends the active view's caption.
  std::string GetStatusText() const;

  // ---- The scene document (KSceneDocumentWriter, KSceneDocumentReader) ----
  //
  // Saving writes version 1. Each chunk is built in memory, its size taken
  // from the bytes its writers produced (and checked against what they
  // counted), then written out; the file is written under a temporary name
  // and replaces the old document only once complete, so a failed save
  // leaves the old document as it was. A body that would not fit the
  // format's 31-bit size fails the save.
  static constexpr unsigned DocumentVersion = 1;

  // Writes the document to the path with its extension replaced by ".omb";
  // on success the path is stored and the modified flag cleared.
  bool SaveAs(const std::string& path);
  // What kept the last SaveAs from writing the document, in the user's
  // words; none after a success.
  const KFileProblem& GetSaveProblem() const { return saveProblem_; }
  // The header and every chunk go into any stream through
  // KSceneDocumentWriter(scene).SaveDocument(out).

  // Reads a document of version 0 or 1 into this scene, which should be
  // new: the file is read whole, each chunk is read from its own bytes
  // only (no chunk can reach into the next), and the finish makes the
  // scene consistent (counters, group links, selection, current material).
  // False on any damage; the caller then discards the scene.
  // A document whose meshes would take more than the load budget (the
  // memory the process may still take, over all resources; see
  // core/kbuildbudget.h and SetLoadBudget) is refused, with GetLoadRefusal
  // telling the user why: before any mesh is built when its records show
  // it (the stored meshes' counts, the first request of every creator),
  // else as soon as a build asks for the room.
  bool Load(const std::string& path);
  // The same over bytes held in memory; the path is left as it is.
  bool LoadDocument(std::string_view bytes);
  // Why the last load was refused for its size ("'<file>' is too large to
  // open: it would build N faces (at most M)"); empty after any other end.
  const std::string& GetLoadRefusal() const { return loadRefusal_; }
  // What is wrong with the document when the last load failed, in the
  // user's words (core/kfileproblem.h); none after a success or a cancel.
  const KFileProblem& GetLoadProblem() const { return loadProblem_; }
  // The vertices and faces a load may build over all its meshes, besides
  // the memory it may take (tests and fuzz targets keep loads small).
  void SetLoadBudget(std::int64_t vertices, std::int64_t faces) {
    loadBudgetVertices_ = vertices;
    loadBudgetFaces_ = faces;
  }
  // ---- end of the scene document ----

 private:
  // The pass of a view fills the scene's frame lights and deferred
  // instances, whose storage is kept from pass to pass, and asks what a
  // view shows.
  friend class KSceneDrawPlan;
  // The scene's undo items exchange the settings record and the selection
  // with the ones they hold.
  friend class KHistoryItemScene;
  friend class KHistoryItemSceneSelection;

  // OnSelectionChanged on every observer, in registration order.
  void NotifySelectionChanged();
  // The settings record and the selection exchanged with the ones an undo
  // item holds (the selection's ending the picking of a pivot centre and
  // telling the observers).
  void ExchangeParameters(KSceneParameters& other);
  void ExchangeSelection(KSceneSelection& other);

  // A camera's visibility in a view (see IsShown of the instances).
  bool IsShown(const KCamera& camera, const KProjectionInfo& projection) const;
  // The selected object that the view's track, manipulator and mouse go to:
  // the instance when shown, the group when its own flag is set, the light
  // when shown, the camera when shown; empty for none or a multi-selection.
  KSceneTarget GetManipulatedObject(const KProjectionInfo& projection) const;

  // The deleting and cloning steps of one object (ksceneediting.cpp), each
  // recording into the action given, or without one into a step of its own.
  void DeleteGeometryInstance(unsigned id, KHistoryAction* action);
  void DeleteGeometryGroup(unsigned id, KHistoryAction* action);
  KGeometryGroup* CloneGeometryGroup(KGeometryGroup* source, KGeometryGroup* parent,
                                     const std::string& name, int flags, KHistoryAction* action,
                                     std::map<unsigned, unsigned>& resourceMap,
                                     std::map<unsigned, unsigned>& materialMap);

  // After the last chunk of a document: the counters raised, the group
  // graph made a forest, the selection and the current material chosen.
  void FinishLoad();
  // Reads the document into a scratch scene under a probing budget, which
  // adds up what its meshes will build and builds none of them.
  void ProbeDocument(std::string_view bytes, KBuildBudget& probe) const;
  // The refusal of a load whose meshes would not fit the budget.
  void RefuseLoad(const KBuildBudget& budget);
  // What deleting and ungrouping select afterwards: the lowest instance in
  // no group, else the lowest group, light, camera; 0 when the scene is
  // empty.
  unsigned FallbackSelectionId() const;
  // The settings page's setters: the value through the settings' edit,
  // a committing change recorded, then the flags notified.
  template <class T, class Same>
  void StoreSetting(T KSceneParameters::*field, T value, bool commit, int flags, Same same);
  // GetKeyFrames of the other tracks.
  void GetOtherTrackKeyFrames(std::vector<int>& frames) const;
  // The current selection as an undo item, into the action or as a step of
  // its own.
  void RecordSelection(KHistoryAction* action);
  // The copy of a geometry resource for a clone: an array for a text, its
  // mesh and parameters under the material id; null when memory runs out.
  std::unique_ptr<KGeometryResource> CopyGeometryResource(KGeometryResource* source,
                                                          int materialId);

  KHistory* history_;
  KSceneObjects objects_;
  KSceneSelection selection_;
  KSceneSettings settings_;
  KSceneViews views_;
  std::vector<KSceneObserver*> observers_;
  bool modified_ = false;
  std::string path_;
  int currentFrame_ = 1;
  KEditMode editMode_ = KEditMode::Move;
  bool pivotCenterPicking_ = false;  // the next pick chooses the pivot centre
  bool autoKey_ = false;
  // The plan of the last pass; its lists keep their storage. The lights of
  // the frame and the instances the pass draws after all others are
  // refilled each pass.
  KSceneDrawPlan drawPlan_;
  std::vector<KFinalLight> frameLights_;
  std::vector<KGeometryInstance*> deferredInstances_;
  // The groups whose deletion is under way, so that a member list leading
  // back to one of them is not followed again.
  std::vector<unsigned> groupsBeingDeleted_;
  // The file a load reads (for its refusal), that refusal and the budget.
  std::string loadName_;
  std::string loadRefusal_;
  KFileProblem loadProblem_;
  KFileProblem saveProblem_;
  std::int64_t loadBudgetVertices_ = KBuildBudget::Unlimited;
  std::int64_t loadBudgetFaces_ = KBuildBudget::Unlimited;
};
