package com.quarnell.ombrisk3d.scene;

import com.quarnell.ombrisk3d.camera.KCamera;
import com.quarnell.ombrisk3d.geometry.KDrawPart;
import com.quarnell.ombrisk3d.geometry.KGeometryGroup;
import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometryResourceArray;
import com.quarnell.ombrisk3d.geometry.KMouseOverEvent;
import com.quarnell.ombrisk3d.geometry.KTransformNode;
import com.quarnell.ombrisk3d.light.KLight;
import com.quarnell.ombrisk3d.material.KMaterial;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.texture.KTexture;

/**
 * The scene of a stream as the runtime plays it: its header, materials,
 * textures, geometry resources, groups, instances, cameras, the view it
 * starts in, and lights, each list in the order of the stream.
 *
 * The stream names objects by id, and an id may name an object that comes
 * later or never: Resolve links them once the whole stream is read. What
 * the stream lacks is tolerated: an instance without its resource draws
 * nothing, an object whose group is missing stands at the top of the
 * scene, a material whose texture is missing has none, and a main camera
 * that does not exist leaves the editor's first perspective view. Where
 * two objects of a kind share an id, lookups find the later one.
 *
 * SetFrame evaluates every object at a frame: the world matrix of every
 * group, instance, camera and light, the meshes each instance draws, and
 * the view and projection the movie shows.
 */
class KScene {
	public var header:KSceneHeader;
	/** 0xRRGGBB */
	public var ambient:Int = 0;
	public var materials(default, null):Array<KMaterial> = [];
	public var textures(default, null):Array<KTexture> = [];
	/** The geometry resources, in the order of the stream; BuildResource builds their meshes. */
	public var resources(default, null):Array<KGeometryResource> = [];
	public var groups(default, null):Array<KGeometryGroup> = [];
	public var instances(default, null):Array<KGeometryInstance> = [];
	public var cameras(default, null):Array<KCamera> = [];
	public var lights(default, null):Array<KLight> = [];

	/** The camera the stream starts in (record 7), or -1; the static view it starts in (record 5), or null. The later record wins. */
	public var mainCameraId:Float = -1;
	public var staticView:KStaticView = null;
	/** After Resolve: the camera the movie looks through, or null for the static view `startView`. */
	public var startCamera(default, null):KCamera = null;
	public var startView(default, null):KStaticView = null;

	/** Records read before the end record, and how many of each code. */
	public var recordCount:Int = 0;
	public var recordCounts(default, null) = new Map<Int, Int>();

	/** What Resolve repaired in the stream, for the page. */
	public var notes(default, null):Array<String> = [];

	/** Seconds the creators took to build the meshes, resource by resource. */
	public var buildSeconds(default, null):Array<Float> = [];

	/** The frame of the last SetFrame, and the view and projection the movie shows at it. */
	public var frame(default, null):Float = 1;
	public var view(default, null) = new KMatrix();
	public var projection(default, null) = new KMatrix();

	/** What the records attached to each resource do to it, in stream order. */
	var m_steps:Array<Array<Void->Bool>> = [];
	/** The groups, every one after its parent (Resolve). */
	var m_groupOrder:Array<KGeometryGroup> = [];
	/** IsStill's answer once asked. */
	var m_still:Null<Bool> = null;

	var m_viewWidth = 0;
	var m_viewHeight = 0;
	var m_resourceById = new Map<Int, KGeometryResource>();
	var m_groupById = new Map<Int, KGeometryGroup>();
	var m_cameraById = new Map<Int, KCamera>();
	var m_textureById = new Map<Int, KTexture>();

	public function new(header:KSceneHeader) {
		this.header = header;
	}

	/** The key of a 32-bit id in the maps: the same bits as a signed integer. */
	public static inline function IdKey(id:Float):Int {
		return Std.int(id >= 2147483648.0 ? id - 4294967296.0 : id);
	}

	public function CountRecord(code:Int):Void {
		recordCount++;
		recordCounts.set(code, (recordCounts.exists(code) ? recordCounts.get(code) : 0) + 1);
	}

	public function AddResource(resource:KGeometryResource):Void {
		resources.push(resource);
		buildSeconds.push(0.0);
		m_steps.push([]);
	}

	/** A step of the last resource added: its common block, its mesh or its creator. */
	public function AddStep(step:Void->Bool):Void {
		m_steps[m_steps.length - 1].push(step);
	}

	// ------------------------------------------------------------------
	// Lookups (after Resolve)

	public function GetResource(id:Float):KGeometryResource {
		return m_resourceById.get(IdKey(id));
	}

	public function GetGroup(id:Float):KGeometryGroup {
		return m_groupById.get(IdKey(id));
	}

	public function GetCamera(id:Float):KCamera {
		return m_cameraById.get(IdKey(id));
	}

	public function GetTexture(id:Float):KTexture {
		return m_textureById.get(IdKey(id));
	}

	// ------------------------------------------------------------------
	// Resolving ids

	/** Links the objects the stream names by id; call once, after the whole stream is read. */
	public function Resolve():Void {
		for (r in resources)
			m_resourceById.set(IdKey(r.id), r);
		for (g in groups)
			m_groupById.set(IdKey(g.id), g);
		for (c in cameras)
			m_cameraById.set(IdKey(c.id), c);
		for (t in textures)
			m_textureById.set(IdKey(t.id), t);

		for (m in materials)
			m.texture = m.textureId == 0 ? null : GetTexture(m.textureId);
		for (g in groups)
			g.group = g.groupId == 0 ? null : GetGroup(g.groupId);
		OrderGroups();
		for (i in instances) {
			i.group = i.groupId == 0 ? null : GetGroup(i.groupId);
			i.resource = GetResource(i.resourceId);
			i.parts = GetParts(i.resource);
		}
		MarkFixedInstances();

		startCamera = mainCameraId < 0 ? null : GetCamera(mainCameraId);
		startView = staticView;
		if (startCamera == null && (mainCameraId >= 0 || staticView == null))
			startView = KStaticView.EditorDefault();
		if (mainCameraId >= 0 && startCamera == null)
			notes.push('the main camera ${mainCameraId} is not in the scene; the movie starts in the editor\'s first perspective view');
	}

	/**
	 * Orders the groups so that every group comes after its parent, and cuts
	 * the chains that come back to themselves: a group that is its own
	 * ancestor would place its members without end. Of the groups of such a
	 * loop, the first in the stream loses its parent and stands at the top of
	 * the scene. Every group is visited once, however long the chains.
	 */
	function OrderGroups():Void {
		var index = new haxe.ds.ObjectMap<KGeometryGroup, Int>();
		for (k in 0...groups.length)
			index.set(groups[k], k);
		// First the loops: 1 on the chain being walked, 2 walked before.
		var state = new haxe.ds.ObjectMap<KGeometryGroup, Int>();
		for (g in groups) {
			var chain = [];
			var p = g;
			while (p != null && !state.exists(p)) {
				state.set(p, 1);
				chain.push(p);
				p = p.group;
			}
			if (p != null && state.get(p) == 1) {
				var first = p;
				for (q in chain.slice(chain.indexOf(p)))
					if (index.get(q) < index.get(first))
						first = q;
				notes.push('group ${first.id} is inside itself through group ${first.groupId}; it is placed at the top of the scene');
				first.group = null;
			}
			for (q in chain)
				state.set(q, 2);
		}
		// Then every chain from its top down.
		var ordered = new haxe.ds.ObjectMap<KGeometryGroup, Bool>();
		m_groupOrder = [];
		for (g in groups) {
			var chain = [];
			var p = g;
			while (p != null && !ordered.exists(p)) {
				ordered.set(p, true);
				chain.push(p);
				p = p.group;
			}
			var k = chain.length;
			while (k-- > 0)
				m_groupOrder.push(chain[k]);
		}
	}

	/**
	 * Sets every instance's `fixed`: it stands where it is when neither its
	 * own tracks nor those of the groups above it move (more than one key)
	 * and the mouse over it does not move, turn or scale it. Every group is
	 * looked at once, after its parent (m_groupOrder).
	 */
	function MarkFixedInstances():Void {
		var moving = new haxe.ds.ObjectMap<KGeometryGroup, Bool>();
		for (g in m_groupOrder)
			moving.set(g, Moves(g) || (g.group != null && moving.get(g.group)));
		for (i in instances) {
			var over = i.mouseOver == null ? -1 : i.mouseOver.kind;
			var placedByMouse = over == KMouseOverEvent.MOVE || over == KMouseOverEvent.ROTATE || over == KMouseOverEvent.SCALE;
			i.fixed = !Moves(i) && (i.group == null || !moving.get(i.group)) && !placedByMouse;
		}
	}

	/** Whether a track of the object has more than one key. */
	static function Moves(node:KTransformNode):Bool {
		return node.positionSpline.keyCount > 1 || node.rotationSpline.keyCount > 1 || node.scaleSpline.keyCount > 1;
	}

	/**
	 * The meshes of an instance's resource: the resource itself, or each
	 * element of an array at the element's offset. Arrays hold meshes: an
	 * element that is an array itself draws nothing, so no nesting can loop
	 * or multiply.
	 */
	function GetParts(r:KGeometryResource):Array<KDrawPart> {
		if (r == null)
			return [];
		var array = Std.downcast(r, KGeometryResourceArray);
		if (array == null)
			return [new KDrawPart(r, [0.0, 0.0, 0.0])];
		var parts = [];
		for (e in array.elements) {
			var element = GetResource(e.resourceId);
			if (element != null && !Std.isOfType(element, KGeometryResourceArray))
				parts.push(new KDrawPart(element, [e.x, e.y, e.z]));
		}
		return parts;
	}

	// ------------------------------------------------------------------
	// Evaluation

	/** Width over height of the movie's stage (or of the view SetViewSize gave), the aspect of every projection; 1 for a stage without height. */
	public function GetAspect():Float {
		if (m_viewWidth > 0 && m_viewHeight > 0)
			return m_viewWidth / m_viewHeight;
		var h = header.StageHeight();
		return h == 0 ? 1.0 : header.StageWidth() / h;
	}

	/** The size the scene is shown at, when it is not the stage's (a movie that resizes with its page). */
	public function SetViewSize(width:Int, height:Int):Void {
		m_viewWidth = width;
		m_viewHeight = height;
	}

	/**
	 * Whether every frame of the scene is the same: no track of a group, an
	 * instance, a camera or a light has more than one key, so SetFrame
	 * gives the same scene at every frame. The scene's objects are read
	 * once and not changed after, so the answer is kept.
	 */
	public function IsStill():Bool {
		if (m_still == null) {
			var splines = [];
			for (g in groups)
				splines = splines.concat([g.positionSpline, g.rotationSpline, g.scaleSpline]);
			for (i in instances)
				splines = splines.concat([i.positionSpline, i.rotationSpline, i.scaleSpline]);
			for (c in cameras)
				splines = splines.concat([c.positionSpline, c.targetSpline, c.rotationSpline]);
			for (l in lights)
				splines = splines.concat([l.positionSpline, l.rotationSpline]);
			m_still = true;
			for (spline in splines)
				if (spline.keyCount > 1)
					m_still = false;
		}
		return m_still;
	}

	/** Evaluates every object at `frame` (1 is the first frame; fractions lie between frames). */
	public function SetFrame(frame:Float):Void {
		this.frame = frame;
		for (g in m_groupOrder)
			g.ComputeWorld(g.group == null ? null : g.group.world, frame);
		for (i in instances) {
			i.ComputeWorld(i.group == null ? null : i.group.world, frame);
			i.PlaceParts();
		}
		for (c in cameras)
			c.SetFrame(frame);
		for (l in lights)
			l.SetFrame(frame);
		var aspect = GetAspect();
		if (startCamera != null) {
			view = startCamera.view;
			projection = startCamera.GetProjection(aspect, header.nearZ, header.farZ);
		} else {
			view = startView.GetViewMatrix();
			projection = startView.GetProjection(aspect, header.nearZ, header.farZ);
		}
	}

	/** Shows the scene through another view and projection until the next SetFrame (the mouse's camera controls and flights). */
	public function SetView(view:KMatrix, projection:KMatrix):Void {
		this.view = view;
		this.projection = projection;
	}

	// ------------------------------------------------------------------
	// Meshes

	/**
	 * Runs the steps of resource `index`: builds its mesh. Null, or why the
	 * mesh cannot be built. A scene builds its meshes one by one, so that a
	 * player can spread them over frames.
	 */
	public function BuildResource(index:Int):String {
		var r = resources[index];
		var started = haxe.Timer.stamp();
		for (step in m_steps[index]) {
			if (!step())
				return 'resource ${r.id}: ${r.error}';
		}
		m_steps[index] = [];
		buildSeconds[index] += haxe.Timer.stamp() - started;
		return null;
	}

	/** Builds every mesh; null, or the first reason a mesh cannot be built. */
	public function BuildAllResources():String {
		for (i in 0...resources.length) {
			var error = BuildResource(i);
			if (error != null)
				return error;
		}
		return null;
	}

	// ------------------------------------------------------------------
	// Reports

	/**
	 * One line for the page: what was read. The stage, the timing, the
	 * background and the number of records; the objects of every kind; the
	 * view the movie starts in; the records by code ("code x count").
	 */
	public function Summary():String {
		var h = header;
		var codes = [for (c in recordCounts.keys()) c];
		codes.sort((a, b) -> a - b);
		var start = startCamera != null ? 'camera ${startCamera.id}' : (startView == null ? "none" : (startView.perspective ? "perspective view" : "orthographic view"));
		return 'scene parsed: stage ${h.StageWidth()}x${h.StageHeight()}, ${h.framesPerSecond} fps, ${h.totalFrames} frames, '
			+ 'background #${StringTools.hex(h.background, 6)}, $recordCount records; '
			+ '${materials.length} materials, ${textures.length} textures, ${resources.length} resources, ${groups.length} groups, '
			+ '${instances.length} instances, ${cameras.length} cameras, ${lights.length} lights; start: $start; '
			+ 'codes ${[for (c in codes) '$c x${recordCounts.get(c)}'].join(" ")}';
	}

	/**
	 * One line for the page on the meshes built: how many, their size, the
	 * time it took, and resource by resource id, vertices, faces and
	 * milliseconds.
	 */
	public function GeometrySummary():String {
		var vertices = 0;
		var faces = 0;
		var total = 0.0;
		var each = [];
		for (i in 0...resources.length) {
			var r = resources[i];
			vertices += r.vertexCount;
			faces += r.GetFaceCount();
			total += buildSeconds[i];
			each.push('#${r.id} ${r.vertexCount}/${r.GetFaceCount()} ${Milliseconds(buildSeconds[i])} ms');
		}
		return 'geometry built: ${resources.length} resources, $vertices vertices, $faces faces in ${Milliseconds(total)} ms (${each.join(", ")})';
	}

	static function Milliseconds(seconds:Float):Int {
		return Math.round(seconds * 1000);
	}
}
