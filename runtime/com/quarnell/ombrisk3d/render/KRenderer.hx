package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import com.quarnell.ombrisk3d.light.KLight;
import com.quarnell.ombrisk3d.material.KDrawEffects;
import com.quarnell.ombrisk3d.material.KMaterial;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.texture.KTexture;
import flash.display.BitmapData;
import flash.display3D.Context3D;
import flash.display3D.Context3DBlendFactor;
import flash.display3D.Context3DCompareMode;
import flash.display3D.Context3DProgramType;
import flash.display3D.Context3DTextureFormat;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.Context3DVertexBufferFormat;
import flash.display3D.IndexBuffer3D;
import flash.display3D.Program3D;
import flash.display3D.VertexBuffer3D;
import flash.display3D.textures.Texture;
import flash.geom.Matrix;

/**
 * Draws the frames of the scene into a Stage3D context the way the
 * editor's view draws the scene: the lights, then the opaque instances in
 * their order, then the transparent ones farthest first, every surface
 * with its material's fill, lines and points (KShaderLibrary holds the
 * programs).
 *
 * Front faces are counter-clockwise, as in the editor. Geometry goes to
 * the context once per surface and pass, at its first draw, with shared
 * corners stored once, so that the player's vertex programs run once for
 * them; a frame only sets constants and state.
 *
 * Some players carry out a clear only when a draw follows it in the same
 * frame, so a frame that draws nothing else draws one triangle of zero
 * area, which covers no pixel.
 *
 * A change of program is what costs most in the player of the tests: it
 * builds the program's pipeline anew, a few hundred milliseconds on a
 * software renderer, while a draw with the program set is cheap. Every
 * pass of a frame therefore draws with the one program of KShaderLibrary
 * for the scene's lights, its kind chosen by constants; a frame records its
 * passes (KDrawPass) and draws them in the editor's order, and the program
 * is set only when it changes, from frame to frame too (the blank
 * triangle's, drawn only when the frame drew nothing else, is the other).
 *
 * Every draw costs the player more than its triangles, the more when
 * constants change between draws, so in a frame without strips the passes
 * recorded one after another that draw with the same state are drawn
 * together, as many as the constant registers hold (KDrawBatch): each
 * keeps its own constants, in a block of its own, and its triangles their
 * order. Passes that differ only in where they are keep only their
 * matrices in their blocks (see GroupBatches). The fills of instances that
 * stand where they are, recorded one after another and alike but for where
 * they are, are placed in the world together once (KWorldChunks) and drawn
 * as one pass under the view's matrices, whose program reads no blocks.
 */
class KRenderer {
	/** The light of a scene without lights, in eye space: from above and to the left of the viewer. */
	public static var VIEWER_LIGHT(default, never):Array<Float> = [-1.0, 1.0, 2.0, 0.0];
	/** The view drops fragments of this alpha and less. */
	public static inline var ALPHA_THRESHOLD = 0.01;
	/** How far the lines are pulled towards the viewer, in depth from 0 to 1. */
	public static inline var LINES_DEPTH_BIAS = 0.0005;

	/**
	 * Stage3D names the faces the other way round from the editor's
	 * counter-clockwise front faces: its "front" is clockwise on the screen.
	 */
	static var CULL_BACK_FACES(default, never) = Context3DTriangleFace.FRONT;
	static var CULL_FRONT_FACES(default, never) = Context3DTriangleFace.BACK;

	var m_context:Context3D;
	var m_blank:Program3D;
	var m_blankVertices:VertexBuffer3D;
	var m_blankIndices:IndexBuffer3D;
	/** The texture of the passes without a picture: sampler 0 always has one. */
	var m_blankTexture:Texture;
	/**
	 * What is set on the context now: the texture of sampler 0, the vertex
	 * buffer of the attributes and its layout, culling, blending (null for
	 * not known; a new context culls nothing and blends ONE, ZERO). A frame
	 * sets only what changes, from frame to frame too: an opaque scene never
	 * sets blending, which some players then leave off.
	 */
	var m_boundTexture:Texture = null;
	var m_bound:VertexBuffer3D = null;
	var m_boundOffsets:Array<Int> = null;
	/** The buffer of the batch slot (see KShaderLibrary.BATCH_SLOT) when the program reads one. */
	var m_boundSlot:VertexBuffer3D = null;
	var m_boundCulling:Context3DTriangleFace = Context3DTriangleFace.NONE;
	var m_boundSource:Context3DBlendFactor = Context3DBlendFactor.ONE;
	var m_boundDestination:Context3DBlendFactor = Context3DBlendFactor.ZERO;
	/** The attributes the frame's program reads (see KShaderLibrary.Slots). */
	var m_slots:Array<Int> = [];
	/** Which program's attributes m_slots are (-1 none). */
	var m_slotsKey = -1;
	var m_programs = new Map<String, Program3D>();
	var m_buffers = new Map<KGeometrySurface, KSurfaceBuffers>();
	var m_textures = new Map<KTexture, KStageTexture>();
	var m_materials = new Map<Int, KMaterial>();
	var m_boxes = new Map<KGeometryResource, Array<Array<Float>>>();
	var m_materialScene:KScene = null;

	/** The noise's phase: advances after every surface drawn, for the whole run. */
	var m_phase = 0.0;
	/** The work of the frame being drawn, then of the last frame drawn (see Work). */
	var m_work = new KFrameWork();
	/** Where the time of the frames went while measuring (see KFrameTimes), and the clock at the end of the last phase. */
	public var times(default, null) = new KFrameTimes();
	var m_lap = 0;
	var m_uploadsBefore = 0;
	/** The program set last (the blank triangle's, or the frame's), and its name. */
	var m_program:Program3D = null;
	var m_programName = "";
	/** The background the blank triangle's constants hold (-1 none), and whether the depth test is set. */
	var m_blankUploaded = -1;
	var m_depthTestSet = false;
	var m_height = 1;

	/**
	 * The last frame drawn, as DrawAgain draws it again: its draws (the
	 * first of m_batchPool), whether they were all opaque, its background,
	 * and how many surfaces it drew (each advances the noise's phase).
	 * m_againBatches is -1 when the last frame cannot be drawn again: none
	 * was drawn since the context's resources or the back buffer were set
	 * up, it drew nothing but the blank triangle, or a pass of it reads the
	 * noise's phase, which moves on every frame.
	 */
	var m_againBatches = -1;
	var m_againOpaque = true;
	var m_againBackground = 0;
	var m_againSurfaces = 0;
	var m_surfacesDrawn = 0;
	/** The last frame's first and last draws hold the same vertex constants: drawn again, the first finds its own on the context. */
	var m_againWraps = false;
	/** The draw whose vertex constants are on the context as they stand (null none known). */
	var m_vertexUploadedBatch:KDrawBatch = null;

	/**
	 * The frame's lights as the program takes them, two registers a light
	 * (see KShaderLibrary): for lit passes, and none for unlit ones (their
	 * places point along z, without colour or highlight).
	 */
	var m_lightsOn:Array<Float> = [];
	var m_lightsOff:Array<Float> = [];
	var m_lightCount = 0;
	/** Whether the programs of the frame's lights can draw the edges that two faces share once (KShaderLibrary.SharesEdges). */
	var m_sharesEdges = false;
	/** The frame's vertex constant registers a pass, whether its program samples pictures and whether it reads blocks. */
	var m_vertexRegisters = 0;
	var m_frameTextured = false;
	var m_frameBatch = false;
	/** How the frames of the scene read the passes' registers so far (KShaderLibrary.BATCH_ALONE...; see GroupBatches). */
	var m_batchKind = KShaderLibrary.BATCH_ALONE;
	var m_view:KMatrix;
	var m_projection:KMatrix;
	var m_ambient:Array<Float>;
	var m_constants = new flash.Vector<Float>(4 * KShaderLibrary.VC_COUNT);
	var m_transparent:Array<KGeometryInstance> = [];
	/** What the mouse over the instance being drawn changes, or null. */
	var m_effects:KDrawEffects = null;
	var m_depths:Array<Float> = [];

	/** The frame's passes in the order the editor draws them, and the state the next one recorded takes. */
	var m_passes:Array<KDrawPass> = [];
	/** The passes' objects, kept from frame to frame: a frame like the last allocates none. */
	var m_passPool:Array<KDrawPass> = [];
	/** The frame's passes as they are drawn, the fills placed in the world together among them (see PlaceInWorld), and the objects of those, kept too. */
	var m_drawn:Array<KDrawPass> = [];
	var m_worldPool:Array<KDrawPass> = [];
	/** The fills placed in the world, by the chunks of their first pass; a frame's count stamps those it drew. */
	var m_world = new Map<Int, Array<KWorldChunks>>();
	/** The matrices of a pass at no offset from the world (the view's), in their registers. */
	var m_worldMatrices = new flash.Vector<Float>(4 * KShaderLibrary.VC_COUNT, true);
	static var IDENTITY(default, never) = new KMatrix();
	/** The kinds of draws GroupBatches weighs against drawing a pass a draw, the cheaper first. */
	static var GROUPINGS(default, never) = [KShaderLibrary.BATCH_PLACES, KShaderLibrary.BATCH_LOOKS, KShaderLibrary.BATCH_BLOCKS];
	/** Whether the instance being recorded stands where it is, and where its part being recorded is. */
	var m_fixed = false;
	var m_model:KMatrix = null;
	/** The frame's draws (the first m_batchCount), kept from frame to frame too. */
	var m_batchPool:Array<KDrawBatch> = [];
	var m_batchCount = 0;
	/** The buffers of the draws of several passes, by their passes' chunks; a frame's count stamps those it drew. */
	var m_batchBuffers = new Map<String, KBatchBuffers>();
	var m_batchFrame = 0;
	var m_batchUploads = 0;
	/** Where each register of a pass goes in a batch program (KShaderLibrary.BatchRegister), for the frame's lights and m_blockKind. */
	var m_blockPlaces:Array<Int> = [];
	var m_blockKind = KShaderLibrary.BATCH_ALONE;
	/** Whether a register of a pass says where it is (KShaderLibrary.BATCH_PLACED). */
	static var PLACED(default, never) = [for (r in 0...KShaderLibrary.VC_COUNT) KShaderLibrary.InBlock(r, KShaderLibrary.BATCH_PLACES)];
	/** The batch slot of a pass drawn alone in a frame that draws batches: the first block, at every vertex. */
	var m_firstBlock:VertexBuffer3D = null;
	/** The vertex constants on the context now (their registers; 0 none known). */
	var m_vertexUploaded = new flash.Vector<Float>(4 * KShaderLibrary.MAX_REGISTERS, true);
	var m_vertexUploadedRegisters = 0;
	var m_keepsOrder = false;
	var m_destination = Context3DBlendFactor.ONE_MINUS_SOURCE_ALPHA;
	var m_culling = Context3DTriangleFace.NONE;
	var m_texture:Texture = null;
	var m_textured = false;
	var m_cartoon = false;
	var m_fragment:flash.Vector<Float> = null;
	/** The fragment constants uploaded last with the program set. */
	var m_fragmentUploaded:flash.Vector<Float> = null;
	/** The fragment constants of the passes without a picture or cartoon fill. */
	var m_plainFragment:flash.Vector<Float>;
	/** Those of each picture's passes. */
	var m_textureFragments = new Map<KStageTexture, flash.Vector<Float>>();

	/** The attributes of the program, va0 to va6, from a fill's vertices and from a strip's (see KShaderLibrary). */
	static var SLOTS(default, never) = [0, 1, 2, 3, 4, 5, 6, KShaderLibrary.BATCH_SLOT];
	static var FILL_OFFSETS(default, never) = [0, 0, 0, 0, 3, 6, 0];
	static var STRIP_OFFSETS(default, never) = [0, 3, 6, 9, 0, 0, 13];
	static var FORMATS(default, never) = [
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_4,
		Context3DVertexBufferFormat.FLOAT_3,
		Context3DVertexBufferFormat.FLOAT_2,
		Context3DVertexBufferFormat.FLOAT_3
	];

	public function new(context:Context3D) {
		m_context = context;
		m_blank = context.createProgram();
		m_blank.upload(KAGALAssembler.Assemble(KAGALAssembler.VERTEX, "mov op, va0").getData(),
			KAGALAssembler.Assemble(KAGALAssembler.FRAGMENT, "mov oc, fc0").getData());
		m_blankVertices = context.createVertexBuffer(3, 2);
		m_blankVertices.uploadFromVector(flash.Vector.ofArray([0.0, 0.0, 0.0, 0.0, 0.0, 0.0]), 0, 3);
		m_blankIndices = context.createIndexBuffer(3);
		m_blankIndices.uploadFromVector(flash.Vector.ofArray(([0, 1, 2] : Array<UInt>)), 0, 3);
		m_blankTexture = context.createTexture(1, 1, Context3DTextureFormat.BGRA, false);
		var white = new BitmapData(1, 1, true, 0xFFFFFFFF);
		m_blankTexture.uploadFromBitmapData(white, 0);
		white.dispose();
		m_plainFragment = FragmentConstants(null, null, false);
	}

	/** The back buffer's size: its height gives the size of a pixel. */
	public function SetSize(width:Int, height:Int):Void {
		m_height = height < 1 ? 1 : height;
		// a new back buffer: its state is set again, and a pixel's size with it
		m_depthTestSet = false;
		m_againBatches = -1;
	}

	/** Clears to the background, draws the scene as it stands at its current frame and shows it. */
	public function DrawFrame(scene:KScene):Void {
		var background = scene.header.background;
		var r = ((background >> 16) & 0xFF) / 255.0;
		var g = ((background >> 8) & 0xFF) / 255.0;
		var b = (background & 0xFF) / 255.0;
		m_lap = flash.Lib.getTimer();
		m_context.clear(r, g, b, 1.0);
		if (!m_depthTestSet) {
			m_context.setDepthTest(true, Context3DCompareMode.LESS);
			m_depthTestSet = true;
		}
		m_work.Clear();
		times.draws += Lap();
		m_againBatches = -1;
		m_surfacesDrawn = 0;
		DrawScene(scene);
		if (m_work.draws > 0) {
			m_againBackground = background;
			m_againSurfaces = m_surfacesDrawn;
			FinishWork();
			m_context.present();
			times.draws += Lap();
			return;
		}
		// The blank triangle's state stays set from one empty frame to the
		// next: the player pays for every change of what a draw is made with.
		if (m_program != m_blank) {
			Unbind();
			SetCulling(Context3DTriangleFace.NONE);
			SetBlending(Context3DBlendFactor.ONE, Context3DBlendFactor.ZERO);
			SetProgram(m_blank);
			m_programName = "blank";
			m_context.setVertexBufferAt(0, m_blankVertices, 0, Context3DVertexBufferFormat.FLOAT_2);
			m_blankUploaded = -1;
		}
		if (background != m_blankUploaded) {
			m_context.setProgramConstantsFromVector(Context3DProgramType.FRAGMENT, 0, flash.Vector.ofArray([r, g, b, 1.0]));
			m_blankUploaded = background;
			m_work.constants++;
		}
		m_context.drawTriangles(m_blankIndices, 0, 1);
		m_work.draws++;
		m_work.triangles++;
		m_work.vertices += 3;
		FinishWork();
		m_context.present();
		times.draws += Lap();
	}

	/** Whether DrawAgain can draw the last frame (see m_againBatches). */
	public function CanDrawAgain():Bool {
		return m_againBatches >= 0 && m_program != m_blank && m_program != null;
	}

	/**
	 * Draws the last frame again, as it was, without recording it anew,
	 * where CanDrawAgain: for a scene that stands still, whose frame gives
	 * the same passes as the last (the caller knows), so that such a frame
	 * costs the player its draws alone.
	 */
	public function DrawAgain():Void {
		var background = m_againBackground;
		m_lap = flash.Lib.getTimer();
		m_context.clear(((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0, (background & 0xFF) / 255.0, 1.0);
		m_work.Clear();
		if (!m_againOpaque)
			m_context.setColorMask(true, true, true, false);
		if (m_againWraps && m_vertexUploadedBatch == m_batchPool[m_againBatches - 1])
			m_vertexUploadedBatch = m_batchPool[0];
		for (i in 0...m_againBatches)
			DrawBatch(m_batchPool[i], i);
		if (!m_againOpaque)
			m_context.setColorMask(true, true, true, true);
		for (i in 0...m_againSurfaces)
			m_phase = KGeometrySurface.NextPhase(m_phase);
		FinishWork();
		m_context.present();
		times.draws += Lap();
	}

	/** The milliseconds since the last phase ended. */
	inline function Lap():Int {
		var now = flash.Lib.getTimer();
		var d = now - m_lap;
		m_lap = now;
		return d;
	}

	/** What the last frame drawn asked of the player: draws, triangles, vertices, constants, program changes, buffers uploaded. */
	public function Work():KFrameWork {
		return m_work;
	}

	function FinishWork():Void {
		var uploads = 0;
		for (b in m_buffers)
			uploads += b.uploads;
		uploads += m_batchUploads;
		m_work.uploads = uploads - m_uploadsBefore;
		m_uploadsBefore = uploads;
		m_work.program = m_programName;
	}

	public function Dispose():Void {
		m_blank.dispose();
		m_blankVertices.dispose();
		m_blankIndices.dispose();
		m_blankTexture.dispose();
		for (p in m_programs)
			p.dispose();
		for (b in m_buffers)
			b.Dispose();
		for (t in m_textures)
			t.texture.dispose();
		for (b in m_batchBuffers)
			b.Dispose();
		for (list in m_world)
			for (w in list)
				w.Dispose();
		m_world = new Map();
		if (m_firstBlock != null)
			m_firstBlock.dispose();
		m_firstBlock = null;
		m_batchBuffers = new Map();
		for (i in 0...m_batchPool.length)
			m_batchPool[i].buffers = null;
		m_programs = new Map();
		m_program = null;
		m_programName = "";
		m_batchKind = KShaderLibrary.BATCH_ALONE;
		m_againBatches = -1;
		m_vertexUploadedBatch = null;
		m_vertexUploadedRegisters = 0;
		m_fragmentUploaded = null;
		m_depthTestSet = false;
		m_boundTexture = null;
		m_bound = null;
		m_boundOffsets = null;
		m_boundSlot = null;
		m_boundCulling = null;
		m_boundSource = null;
		m_boundDestination = null;
		m_slots = [];
		m_slotsKey = -1;
		m_buffers = new Map();
		m_textures = new Map();
		m_textureFragments = new Map();
	}

	// ------------------------------------------------------------------
	// The scene

	function DrawScene(scene:KScene):Void {
		if (m_materialScene != scene) {
			m_materialScene = scene;
			m_batchKind = KShaderLibrary.BATCH_ALONE;
			m_materials = new Map();
			for (m in scene.materials)
				m_materials.set(KScene.IdKey(m.id), m);
		}
		m_view = scene.view;
		m_projection = scene.projection;
		m_ambient = Colour(scene.ambient, 1.0);
		SetLights(scene);
		// Opaque instances first, in their order; the transparent ones after
		// them, the farthest (largest sum of nearest and farthest depth) first.
		m_transparent.resize(0);
		m_depths.resize(0);
		for (instance in scene.instances) {
			if (IsTransparent(instance)) {
				m_transparent.push(instance);
				m_depths.push(DepthSum(instance));
			} else
				DrawInstance(instance, false);
		}
		if (m_transparent.length > 0) {
			var order = [for (i in 0...m_transparent.length) i];
			SortByDepth(order);
			for (i in order)
				DrawInstance(m_transparent[i], true);
		}
		DrawPasses();
	}

	/** Farthest first; a stable insertion sort (scenes hold few transparent instances). */
	function SortByDepth(order:Array<Int>):Void {
		for (i in 1...order.length) {
			var item = order[i];
			var j = i - 1;
			while (j >= 0 && m_depths[order[j]] < m_depths[item]) {
				order[j + 1] = order[j];
				j--;
			}
			order[j + 1] = item;
		}
	}

	/**
	 * Up to eight lights of the scene in their order, each in eye space: a
	 * point light's position, a directional light's direction turned by the
	 * view. Without lights the viewer's light shines. They go into the
	 * registers of the program for their count, two a light: the position
	 * (w 1 a point, 0 a direction), then (red, green, blue, 1 for the
	 * highlight); for unlit passes the same places point along z, without
	 * colour or highlight.
	 */
	function SetLights(scene:KScene):Void {
		var lights:Array<Array<Float>> = [];
		for (light in scene.lights) {
			if (lights.length == KShaderLibrary.MAX_LIGHTS)
				break;
			var e = m_view.e;
			var point = light.type == KLight.TYPE_POINT;
			if (!point && light.type != KLight.TYPE_DIRECTIONAL)
				continue;
			var v = point ? light.position : light.direction;
			var w = point ? 1.0 : 0.0;
			var l = [for (row in 0...3) e[row] * v[0] + e[4 + row] * v[1] + e[8 + row] * v[2] + e[12 + row] * w];
			l.push(w);
			var c = Colour(light.colour, 1.0);
			lights.push(l.concat([c[0], c[1], c[2], 1.0]));
		}
		if (lights.length == 0)
			lights.push(VIEWER_LIGHT.concat([1.0, 1.0, 1.0, 1.0]));
		if (lights.length != m_lightCount) {
			m_lightCount = lights.length;
			m_sharesEdges = KShaderLibrary.SharesEdges(m_lightCount);
		}
		m_vertexRegisters = KShaderLibrary.VertexRegisters(m_lightCount);
		var none = [0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0];
		m_lightsOn = [];
		m_lightsOff = [];
		for (light in lights)
			for (k in 0...8) {
				m_lightsOn.push(light[k]);
				m_lightsOff.push(none[k]);
			}
	}

	/** The lights of the passes recorded next: the frame's, or none. */
	function SetLit(lit:Bool):Void {
		var values = lit ? m_lightsOn : m_lightsOff;
		var at = 4 * KShaderLibrary.VC_LIGHTS;
		for (i in 0...values.length)
			m_constants[at + i] = values[i];
	}

	function MaterialOf(id:Int):KMaterial {
		return m_materials.get(id);
	}

	/** The instance draws among the transparent ones: its resource's material blends. */
	function IsTransparent(instance:KGeometryInstance):Bool {
		var resource = instance.resource;
		return resource != null && Blends(MaterialOf(resource.materialId));
	}

	/** The material blends with what is under it: it is see-through, adds, or has a texture with alpha. */
	static function Blends(m:KMaterial):Bool {
		if (m == null)
			return false;
		if (m.opacity != 1.0 || m.blending != KMaterial.BM_NORMAL)
			return true;
		return m.fillShader == KMaterial.FST_TEXTURE && m.texture != null && m.texture.alpha && m.texture.bitmap != null;
	}

	/** The sum of the nearest and farthest depth of the instance's box corners on the screen. */
	function DepthSum(instance:KGeometryInstance):Float {
		var resource = instance.resource;
		if (resource == null || resource.vertexCount == 0 || instance.parts.length == 0)
			return 0.0;
		var box = m_boxes.get(resource);
		if (box == null) {
			box = BoundBox(resource);
			m_boxes.set(resource, box);
		}
		var low = box[0];
		var high = box[1];
		var m = m_projection.Clone().Multiply(m_view).Multiply(instance.parts[0].matrix);
		var nearest = 0.0;
		var farthest = 0.0;
		for (corner in 0...8) {
			var c = m.TransformPoint(corner & 1 == 0 ? low[0] : high[0], corner & 2 == 0 ? low[1] : high[1], corner & 4 == 0 ? low[2] : high[2]);
			if (corner == 0 || c[2] < nearest)
				nearest = c[2];
			if (corner == 0 || c[2] > farthest)
				farthest = c[2];
		}
		return nearest + farthest;
	}

	/** The smallest and the largest coordinates of the resource's vertices. */
	static function BoundBox(resource:KGeometryResource):Array<Array<Float>> {
		var p = resource.positions;
		var low = [p[0], p[1], p[2]];
		var high = [p[0], p[1], p[2]];
		for (v in 1...resource.vertexCount)
			for (k in 0...3) {
				var x = p[3 * v + k];
				if (x < low[k])
					low[k] = x;
				if (x > high[k])
					high[k] = x;
			}
		return [low, high];
	}

	/** Records the passes of the instance's surfaces; those of a transparent one keep their order. */
	function DrawInstance(instance:KGeometryInstance, transparent:Bool):Void {
		m_effects = instance.effects;
		m_fixed = instance.fixed;
		for (part in instance.parts) {
			var resource = part.resource;
			if (resource == null)
				continue;
			times.constants += Lap();
			m_model = part.matrix;
			SetMatrices(part.matrix);
			times.matrices += Lap();
			for (surface in resource.surfaces)
				DrawSurface(resource, surface, transparent);
		}
	}

	// ------------------------------------------------------------------
	// Constants

	/** (r, g, b, alpha) of 0xRRGGBB. */
	static function Colour(rgb:Int, alpha:Float):Array<Float> {
		return [((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha];
	}

	inline function SetVector(register:Int, x:Float, y:Float, z:Float, w:Float):Void {
		var i = 4 * register;
		m_constants[i] = x;
		m_constants[i + 1] = y;
		m_constants[i + 2] = z;
		m_constants[i + 3] = w;
	}

	function SetColour(register:Int, c:Array<Float>):Void {
		SetVector(register, c[0], c[1], c[2], c[3]);
	}

	/** Four rows of `m` from `register` on, into `into`. */
	static function SetRows(into:flash.Vector<Float>, register:Int, m:KMatrix):Void {
		var e = m.e;
		for (r in 0...4)
			for (c in 0...4)
				into[4 * (register + r) + c] = e[4 * c + r];
	}

	/**
	 * The matrices of a mesh under `model`: model-view-projection and
	 * projection with depth from 0 to 1 (Stage3D's clip space) instead of
	 * the editor's -1 to 1, model-view, and the normal matrix (the inverse
	 * transpose of the model-view's turn, that is its cofactors over its
	 * determinant).
	 */
	function SetMatrices(model:KMatrix):Void {
		PlaceMatrices(model, m_constants);
	}

	/** The matrices of a mesh under `model` into their registers of `into`. */
	function PlaceMatrices(model:KMatrix, into:flash.Vector<Float>):Void {
		var modelView = m_view.Clone().Multiply(model);
		var projection = m_projection.Clone();
		var p = projection.e;
		for (c in 0...4)
			p[4 * c + 2] = 0.5 * p[4 * c + 2] + 0.5 * p[4 * c + 3];
		SetRows(into, KShaderLibrary.VC_PROJECTION, projection);
		SetRows(into, KShaderLibrary.VC_MVP, projection.Clone().Multiply(modelView));
		SetRows(into, KShaderLibrary.VC_MODEL_VIEW, modelView);
		var n = modelView.NormalRows();
		for (r in 0...3) {
			var i = 4 * (KShaderLibrary.VC_NORMAL + r);
			into[i] = n[3 * r];
			into[i + 1] = n[3 * r + 1];
			into[i + 2] = n[3 * r + 2];
			into[i + 3] = 0;
		}
	}

	/**
	 * The fragment constants of a pass (see KShaderLibrary): the alpha
	 * test's, the cartoon fill's (`cartoon` the fill colour and the levels,
	 * or null), the picture's (or none), and which of them the pass takes.
	 */
	function FragmentConstants(cartoon:Array<Float>, texture:KStageTexture, isCartoon:Bool):flash.Vector<Float> {
		var c = cartoon != null ? cartoon : [1.0, 1.0, 1.0, 1.0, 2.0];
		var levels = c[4];
		var v = [ALPHA_THRESHOLD, 0.0, 0.0, 1e-6, c[0], c[1], c[2], c[3], 64.0, levels, 255.0 / (levels - 1), 1.0 / 255.0, 0.0, 63.0, 255.0, 0.001];
		if (texture != null)
			v = v.concat([0.5 / texture.width, 0.5 / texture.height, texture.width / texture.textureWidth, texture.height / texture.textureHeight,
				0.5 / texture.textureWidth, 0.5 / texture.textureHeight, 1.0, 0.0]);
		else
			v = v.concat([0.0, 0.0, 1.0, 1.0, 0.5, 0.5, 0.0, 1.0]);
		v = v.concat(isCartoon ? [1.0, 0.0, 0.0, 0.0] : [0.0, 1.0, 0.0, 0.0]);
		return flash.Vector.ofArray(v);
	}

	/** The fragment constants of the passes of `texture`, made once. */
	function TextureFragment(texture:KStageTexture):flash.Vector<Float> {
		var v = m_textureFragments.get(texture);
		if (v == null) {
			v = FragmentConstants(null, texture, false);
			m_textureFragments.set(texture, v);
		}
		return v;
	}

	function SetProgram(p:Program3D):Void {
		if (p == m_program)
			return;
		m_context.setProgram(p);
		m_program = p;
		m_fragmentUploaded = null;
		m_vertexUploadedRegisters = 0;
		m_vertexUploadedBatch = null;
		m_work.programs++;
	}

	function Program(name:String):Program3D {
		var p = m_programs.get(name);
		if (p != null)
			return p;
		var source = KShaderLibrary.Source(name);
		p = m_context.createProgram();
		p.upload(KAGALAssembler.Assemble(KAGALAssembler.VERTEX, source.vertex).getData(),
			KAGALAssembler.Assemble(KAGALAssembler.FRAGMENT, source.fragment).getData());
		m_programs.set(name, p);
		return p;
	}

	// ------------------------------------------------------------------
	// Surfaces

	function BuffersOf(resource:KGeometryResource, surface:KGeometrySurface):KSurfaceBuffers {
		var b = m_buffers.get(surface);
		if (b == null) {
			b = new KSurfaceBuffers(m_context, resource, surface);
			m_buffers.set(surface, b);
		}
		return b;
	}

	/**
	 * The editor's surface draw: the fill its material chooses, then the
	 * lines and the points when shown. The passes of a surface whose material
	 * blends keep their order, as those of a transparent instance do.
	 */
	function DrawSurface(resource:KGeometryResource, surface:KGeometrySurface, transparent:Bool):Void {
		var m = MaterialOf(surface.materialId);
		if (m == null)
			return;
		var buffers = BuffersOf(resource, surface);
		var noise = surface.distortionType == KGeometrySurface.DISTORTION_NOISE;
		var distorted = KDrawEffects.Distorted(m_effects, noise) && surface.distortionRange != 0;
		var flags = KDrawEffects.MaterialFlags(m_effects, m);
		var opacity = m.opacity;
		m_keepsOrder = transparent || Blends(m);
		m_destination = m.blending == KMaterial.BM_ADD ? Context3DBlendFactor.ONE : Context3DBlendFactor.ONE_MINUS_SOURCE_ALPHA;
		// The constants every pass of this surface shares.
		SetVector(KShaderLibrary.VC_CONSTANTS, 0, 0, 1, 1);
		// The phase only where the noise or the shaking reads it, so that a still scene's constants stay as they are.
		SetVector(KShaderLibrary.VC_DISTORTION, distorted ? surface.distortionRange : 0.0, distorted ? m_phase : 0.0, 0, 0);
		SetVector(KShaderLibrary.VC_SHAKE_FREQUENCIES, 314, 142, 57, 0.001);

		var texture:KStageTexture = m.fillShader == KMaterial.FST_TEXTURE && surface.hasTextureCoordinates ? TextureOf(m.texture) : null;
		var fill = KDrawEffects.FillShader(m_effects, m);
		if (fill == KMaterial.FST_TEXTURE && texture == null)
			fill = KMaterial.FST_FILL;
		if (fill == KMaterial.FST_FILL || fill == KMaterial.FST_CARTOON || fill == KMaterial.FST_TEXTURE)
			DrawFill(m, buffers, fill, texture, distorted);
		if ((flags & KMaterial.FLAG_LINES) != 0) {
			var shaking = (flags & KMaterial.FLAG_SHAKING_LINES) != 0 ? m.shakingLinesRange : 0.0;
			var shared = SharesStrips(opacity, shaking);
			times.constants += Lap();
			var chunks = buffers.BuildLines(shared);
			times.uploads += Lap();
			DrawStrips(chunks, shared, Colour(KDrawEffects.LinesColour(m_effects, m), opacity), m.linesThickness, shaking,
				(flags & KMaterial.FLAG_DOUBLE_SIDED) != 0, 1.0);
		}
		if (m.hasPoints && (m.pointsFlags & 1) != 0)
			DrawPoints(m, buffers);
		m_phase = KGeometrySurface.NextPhase(m_phase);
		m_surfacesDrawn++;
	}

	/**
	 * Whether a pass of strips may draw an edge that two faces share once:
	 * opaque, normally blended and without shaking it looks the same as
	 * drawn once for each face (the second draw lies at the same depth), and
	 * the frame's program has room for the test of both faces.
	 */
	function SharesStrips(opacity:Float, shaking:Float):Bool {
		return m_sharesEdges && opacity >= 1.0 && shaking == 0 && m_destination == Context3DBlendFactor.ONE_MINUS_SOURCE_ALPHA;
	}

	/**
	 * The constants of a pass that is not lit: its colour as it is, without
	 * lights, emission or highlight, and without normals.
	 */
	function SetUnlit(colour:Array<Float>):Void {
		SetColour(KShaderLibrary.VC_COLOUR, colour);
		SetColour(KShaderLibrary.VC_BASE, colour);
		SetVector(KShaderLibrary.VC_EMISSION, 0, 0, 0, 0);
		SetVector(KShaderLibrary.VC_SPECULAR, 0, 0, 0, 0);
		SetVector(KShaderLibrary.VC_SHININESS, 1.0, 0.0, 0.5, 1e-30);
		SetVector(KShaderLibrary.VC_NORMAL_OFFSET, 0, 0, 1, 0);
		var d = 4 * KShaderLibrary.VC_DISTORTION;
		m_constants[d + 2] = 0;
		m_constants[d + 3] = 0;
		SetLit(false);
	}

	function DrawFill(m:KMaterial, buffers:KSurfaceBuffers, fill:Int, texture:KStageTexture, distorted:Bool):Void {
		var lit = m.shading == KMaterial.LT_SMOOTH || m.shading == KMaterial.LT_FLAT;
		var doubleSided = (m.flags & KMaterial.FLAG_DOUBLE_SIDED) != 0;
		times.constants += Lap();
		buffers.BuildFill(m.shading == KMaterial.LT_SMOOTH ? KSurfaceBuffers.FILL_SMOOTH : (lit ? KSurfaceBuffers.FILL_FLAT : KSurfaceBuffers.FILL_UNLIT),
			texture != null);
		times.uploads += Lap();
		var colour = Colour(KDrawEffects.FillColour(m_effects, m), m.opacity);
		var s = m.selfIllumination;
		// The texels in white light, with the fill's alpha.
		var diffuse = fill == KMaterial.FST_TEXTURE ? [1.0, 1.0, 1.0, m.opacity] : colour;
		var cartoon = fill == KMaterial.FST_CARTOON && lit;
		// a plain fill: the highlight in the colour, lit at the distorted point
		var plain = fill == KMaterial.FST_FILL || (fill == KMaterial.FST_CARTOON && !lit);
		if (lit) {
			SetColour(KShaderLibrary.VC_COLOUR, diffuse);
			if (fill == KMaterial.FST_TEXTURE)
				SetVector(KShaderLibrary.VC_EMISSION, s, s, s, 0);
			else
				SetVector(KShaderLibrary.VC_EMISSION, s * colour[0], s * colour[1], s * colour[2], 0);
			var a = m_ambient;
			if (plain)
				SetVector(KShaderLibrary.VC_BASE, a[0] * colour[0], a[1] * colour[1], a[2] * colour[2], a[3] * colour[3]);
			else
				SetColour(KShaderLibrary.VC_BASE, a);
			SetColour(KShaderLibrary.VC_SPECULAR, Colour(m.specularColour, m.opacity));
			SetVector(KShaderLibrary.VC_SHININESS, m.shininess, 1.0, 0.5, 1e-30);
			SetVector(KShaderLibrary.VC_NORMAL_OFFSET, 0, 0, 0, plain ? 1 : 0);
			var d = 4 * KShaderLibrary.VC_DISTORTION;
			m_constants[d + 2] = plain ? 1 : 0;
			m_constants[d + 3] = plain ? 0 : 1;
			SetLit(true);
		} else
			SetUnlit(diffuse);
		SetNoStrip();
		if (cartoon) {
			var levels = m.cartoonLevels < 2 ? 2 : m.cartoonLevels;
			m_fragment = FragmentConstants([colour[0], colour[1], colour[2], 0.0, levels], null, true);
		} else
			m_fragment = texture != null ? TextureFragment(texture) : m_plainFragment;
		m_texture = texture != null ? texture.texture : m_blankTexture;
		m_textured = texture != null;
		m_cartoon = cartoon;
		if (!lit) {
			m_culling = doubleSided ? Context3DTriangleFace.NONE : CULL_BACK_FACES;
			RecordFill(buffers);
		} else {
			m_culling = CULL_BACK_FACES;
			RecordFill(buffers);
			if (doubleSided) {
				// The back faces, lit with reversed normals.
				m_culling = CULL_FRONT_FACES;
				SetVector(KShaderLibrary.VC_SHININESS, m.shininess, -1.0, 0.5, 1e-30);
				RecordFill(buffers);
			}
		}
		if (fill == KMaterial.FST_CARTOON && m.cartoonLineThickness > 0.01) {
			var shared = SharesStrips(m.opacity, 0.0);
			times.constants += Lap();
			var chunks = buffers.BuildOutline(shared);
			times.uploads += Lap();
			DrawStrips(chunks, shared, Colour(m.cartoonLineColour, m.opacity), m.cartoonLineThickness, 0.0, false, -1.0);
		}
	}

	/** The strip constants of a fill: a strip of no length, facing, without push or depth bias. */
	function SetNoStrip():Void {
		SetStripConstants(0.0, 0.0);
		SetVector(KShaderLibrary.VC_SIDES, 1.0, 1.0, Aspect(), 0.0);
		SetVector(KShaderLibrary.VC_NOISE_FREQUENCIES, 311, 113, 59, 1);
		SetPush(0, 0);
	}

	/** The lines' push and the points' push (1 or 0), with the smallest depth and the area of no face (see KShaderLibrary). */
	function SetPush(lines:Float, points:Float):Void {
		SetVector(KShaderLibrary.VC_PUSH, lines, points, KShaderLibrary.SMALLEST_DEPTH, KShaderLibrary.NO_FACE);
	}

	/** The fill's chunks. */
	function RecordFill(buffers:KSurfaceBuffers):Void {
		var pass = Record(buffers.fill);
		pass.offsets = FILL_OFFSETS;
		pass.strips = false;
		pass.shared = false;
		// the noise moves a fill by its own coordinates
		pass.fixed = m_fixed && !pass.noise;
		if (pass.fixed)
			pass.model.CopyFrom(m_model);
	}

	/**
	 * Surface lines (front side 1) or the cartoon outline (front side -1,
	 * which keeps the strips of the faces turned away), of `shared` edges or
	 * an edge a face.
	 */
	function DrawStrips(chunks:KPassChunks, shared:Bool, colour:Array<Float>, thickness:Float, shaking:Float, doubleSided:Bool,
			frontSide:Float):Void {
		if (chunks.length == 0)
			return;
		m_culling = Context3DTriangleFace.NONE;
		SetUnlit(colour);
		SetStripConstants(thickness, shaking);
		if (shaking != 0)
			m_constants[4 * KShaderLibrary.VC_DISTORTION + 1] = m_phase;
		SetVector(KShaderLibrary.VC_SIDES, doubleSided ? 1.0 : 0.0, frontSide, Aspect(), LINES_DEPTH_BIAS);
		SetVector(KShaderLibrary.VC_NOISE_FREQUENCIES, 311, 113, 59, 0);
		SetPush(1, 0);
		RecordStrips(chunks, shared);
	}

	/** The aspect of the projection, which stretches x against y on the screen. */
	function Aspect():Float {
		var p = m_projection.e;
		return p[0] == 0 ? 1.0 : p[5] / p[0];
	}

	/** A pass of strips: lines, the outline or points. */
	function RecordStrips(chunks:KPassChunks, shared:Bool):Void {
		m_fragment = m_plainFragment;
		m_texture = m_blankTexture;
		m_textured = m_cartoon = false;
		var pass = Record(chunks);
		pass.offsets = STRIP_OFFSETS;
		pass.strips = true;
		pass.shared = shared;
		pass.fixed = false;
	}

	/** (pixel size, perspective, thickness or size, shaking): a pixel is 2 / the buffer's height in clip space. */
	function SetStripConstants(size:Float, shaking:Float):Void {
		// The tangent of half the vertical field of view: 1 / p(1, 1) in perspective, 0 in orthographic views.
		var p = m_projection.e;
		var perspective = p[11] != 0 && p[5] != 0 ? 1.0 / p[5] : 0.0;
		SetVector(KShaderLibrary.VC_STRIP, 2.0 / m_height, perspective, size, shaking);
	}

	function DrawPoints(m:KMaterial, buffers:KSurfaceBuffers):Void {
		times.constants += Lap();
		var chunks = buffers.BuildPoints();
		times.uploads += Lap();
		if (chunks.length == 0)
			return;
		m_culling = Context3DTriangleFace.NONE;
		SetUnlit(Colour(m.pointsColour, m.opacity));
		SetStripConstants(m.pointsSize, 0.0);
		// double sided, facing, no depth bias; pushed by the corner offsets
		SetVector(KShaderLibrary.VC_SIDES, 1.0, 1.0, Aspect(), 0.0);
		SetVector(KShaderLibrary.VC_NOISE_FREQUENCIES, 311, 113, 59, 1);
		SetPush(0, 1);
		RecordStrips(chunks, false);
	}

	/** A pass over the chunks with the state and constants set now (the caller gives its vertex layout). */
	function Record(chunks:KPassChunks):KDrawPass {
		if (m_passPool.length == m_passes.length)
			m_passPool.push(new KDrawPass());
		var pass = m_passPool[m_passes.length];
		pass.keepsOrder = m_keepsOrder;
		pass.destination = m_destination;
		pass.culling = m_culling;
		pass.texture = m_texture;
		pass.textured = m_textured;
		pass.cartoon = m_cartoon;
		// Every fragment of alpha 1 (the colour's alpha saturates, a picture
		// may have its own), blended normally: the same drawn unblended.
		pass.opaque = !m_textured && m_destination == Context3DBlendFactor.ONE_MINUS_SOURCE_ALPHA
			&& m_constants[4 * KShaderLibrary.VC_COLOUR + 3] >= 1.0;
		pass.noise = m_constants[4 * KShaderLibrary.VC_DISTORTION] != 0;
		pass.shaking = m_constants[4 * KShaderLibrary.VC_STRIP + 3] != 0;
		pass.vertexRegisters = m_vertexRegisters;
		var v = pass.vertexConstants;
		for (i in 0...4 * m_vertexRegisters)
			v[i] = m_constants[i];
		pass.fragmentConstants = m_fragment;
		pass.chunks = chunks;
		m_passes.push(pass);
		return pass;
	}

	/**
	 * Draws the frame's passes in their order, all with the frame's
	 * program: the one for its lights, with strips, pictures and cartoon
	 * fills where a pass has them, and the alpha test where a pass may
	 * write an alpha below 1. Those passes leave the frame's alpha as the
	 * clear made it: the frame stays opaque, whatever the surfaces' alpha
	 * (the opaque passes write the 1 it holds). In a frame without strips,
	 * fills that draw alike go into one draw (see GroupBatches).
	 */
	function DrawPasses():Void {
		times.constants += Lap();
		if (m_passes.length == 0)
			return;
		var strips = false;
		var shaking = false;
		var shared = false;
		var noise = false;
		var textured = false;
		var cartoon = false;
		var opaque = true;
		for (pass in m_passes) {
			strips = strips || pass.strips;
			shaking = shaking || (pass.strips && pass.shaking);
			shared = shared || pass.shared;
			noise = noise || pass.noise;
			textured = textured || pass.textured;
			cartoon = cartoon || pass.cartoon;
			opaque = opaque && pass.opaque;
		}
		m_batchFrame++;
		PlaceInWorld(!strips && m_passes.length > 1);
		// A frame of strips draws a pass a draw: their program reads many
		// constants at every vertex, which read from blocks cost the player
		// more than the draws it saves.
		var batch = KShaderLibrary.BATCH_ALONE;
		if (strips)
			Group(KShaderLibrary.BATCH_ALONE);
		else
			batch = GroupBatches();
		for (i in 0...m_batchCount)
			Finish(m_batchPool[i], batch);
		m_programName = KShaderLibrary.Name(m_lightCount, noise, strips, shaking, shared, textured, cartoon, !opaque, batch);
		SetProgram(Program(m_programName));
		m_frameTextured = textured;
		m_frameBatch = batch != KShaderLibrary.BATCH_ALONE;
		if (!textured && m_boundTexture != null) {
			// a program that samples nothing has no texture bound
			m_context.setTextureAt(0, null);
			m_boundTexture = null;
		}
		var slotsKey = (strips ? 1 : 0) | (shared ? 2 : 0) | (textured ? 4 : 0) | (m_frameBatch ? 8 : 0);
		if (slotsKey != m_slotsKey) {
			var slots = KShaderLibrary.Slots(strips, shared, textured, m_frameBatch);
			for (slot in m_slots)
				if (slots.indexOf(slot) < 0)
					m_context.setVertexBufferAt(slot, null);
			m_slots = slots;
			m_slotsKey = slotsKey;
			m_bound = null;
			m_boundSlot = null;
		}
		if (m_frameBatch && m_firstBlock == null) {
			m_firstBlock = m_context.createVertexBuffer(KIndexedChunks.MAX_VERTICES, 1);
			var zeros = new flash.Vector<Float>(KIndexedChunks.MAX_VERTICES, true);
			m_firstBlock.uploadFromVector(zeros, 0, KIndexedChunks.MAX_VERTICES);
			m_batchUploads++;
		}
		if (!opaque)
			m_context.setColorMask(true, true, true, false);
		for (i in 0...m_batchCount)
			DrawBatch(m_batchPool[i], -1);
		if (!opaque)
			m_context.setColorMask(true, true, true, true);
		// The frame as DrawAgain draws it again: a frame whose passes read the noise's phase looks different every time.
		m_againBatches = noise || shaking ? -1 : m_batchCount;
		m_againOpaque = opaque;
		m_againWraps = m_batchCount > 1 && SameVertexConstants(m_batchPool[0], m_batchPool[m_batchCount - 1]);
		m_passes.resize(0);
		DisposeUnusedBatches();
	}

	/**
	 * The frame's passes as they are drawn (m_drawn): the fills of fixed
	 * instances recorded one after another that draw alike but for where
	 * they are go into one pass, placed in the world together
	 * (KWorldChunks), as many as one chunk holds; its matrices are the
	 * view's. With `alone`, so does the fill of a fixed instance that goes
	 * with none, so that passes of other looks may share a draw of looks
	 * (see GroupBatches). The others are drawn as recorded.
	 */
	function PlaceInWorld(alone:Bool):Void {
		m_drawn.resize(0);
		var placed = 0;
		var n = m_passes.length;
		var i = 0;
		while (i < n) {
			var first = m_passes[i];
			var j = i + 1;
			var placeable = first.fixed && first.chunks.vertexBytes.length == 1;
			if (placeable) {
				var vertices = first.chunks.vertexCounts[0];
				var triangles = first.chunks.triangles[0];
				while (j < n) {
					var pass = m_passes[j];
					if (!pass.fixed || pass.chunks.vertexBytes.length != 1 || !DrawsAlike(first, pass) || !AlikeButWhere(first, pass))
						break;
					vertices += pass.chunks.vertexCounts[0];
					triangles += pass.chunks.triangles[0];
					if (vertices > KIndexedChunks.MAX_VERTICES || 3 * triangles > KIndexedChunks.MAX_INDICES)
						break;
					j++;
				}
			}
			m_drawn.push(placeable && (alone || j - i > 1) ? WorldPass(i, j - i, placed++) : first);
			i = j;
		}
	}

	/** The pass (the `index`-th of the frame) of the fills of the `count` passes from `from` on, placed in the world together. */
	function WorldPass(from:Int, count:Int, index:Int):KDrawPass {
		if (index == 0)
			PlaceMatrices(IDENTITY, m_worldMatrices);
		var first = m_passes[from];
		var list = m_world.get(first.chunks.id);
		if (list == null) {
			list = [];
			m_world.set(first.chunks.id, list);
		}
		var world:KWorldChunks = null;
		for (w in list)
			if (w.Places(m_passes, from, count)) {
				world = w;
				break;
			}
		if (world == null) {
			times.constants += Lap();
			world = new KWorldChunks(m_context, m_passes, from, count);
			times.uploads += Lap();
			m_batchUploads += 2;
			list.push(world);
		}
		world.lastFrame = m_batchFrame;
		if (m_worldPool.length == index)
			m_worldPool.push(new KDrawPass());
		var pass = m_worldPool[index];
		pass.keepsOrder = first.keepsOrder;
		pass.destination = first.destination;
		pass.culling = first.culling;
		pass.texture = first.texture;
		pass.textured = first.textured;
		pass.cartoon = first.cartoon;
		pass.strips = pass.shared = pass.noise = pass.shaking = false;
		pass.opaque = first.opaque;
		pass.vertexRegisters = first.vertexRegisters;
		var v = pass.vertexConstants;
		var own = first.vertexConstants;
		for (i in 0...4 * first.vertexRegisters)
			v[i] = PLACED[i >> 2] ? m_worldMatrices[i] : own[i];
		pass.fragmentConstants = first.fragmentConstants;
		pass.offsets = first.offsets;
		pass.chunks = world.chunks;
		pass.fixed = true;
		pass.model.LoadIdentity();
		return pass;
	}

	/**
	 * The draws of a frame without strips, and how its program reads the
	 * passes' registers. Passes alike but for where they are (instances of
	 * one look, say) share a draw whose program reads only their matrices
	 * from their blocks ("-places"), and passes placed alike (those placed
	 * in the world) one whose program reads all but their matrices from
	 * their blocks ("-looks"): either costs the player far less at every
	 * vertex than reading whole blocks ("-batch"). The frame takes the kind
	 * of the fewest draws, the cheaper of equals. A scene's frames only
	 * ever go from drawing a pass a draw to places or looks, and from any
	 * to whole blocks, never back: changing back and forth as the passes
	 * change (a mouse-over, say) would cost the player a new pipeline each
	 * time.
	 */
	function GroupBatches():Int {
		var kind = m_batchKind;
		if (kind != KShaderLibrary.BATCH_BLOCKS) {
			var draws = kind == KShaderLibrary.BATCH_ALONE ? m_drawn.length : Group(kind);
			var from = kind;
			for (other in GROUPINGS)
				if (from == KShaderLibrary.BATCH_ALONE || other == KShaderLibrary.BATCH_BLOCKS) {
					var n = Group(other);
					if (n < draws) {
						kind = other;
						draws = n;
					}
				}
		}
		Group(kind);
		m_batchKind = kind;
		return kind;
	}

	/**
	 * The frame's passes into draws (m_batchPool) for a program that reads
	 * them as `kind` says, their count: a pass joins the draw of the one
	 * recorded before it when it draws with the same state, program
	 * attributes, picture and fragment constants from one chunk of the same
	 * layout (for places, with the same registers but those of where it is;
	 * for looks, with the same registers of where it is), while the draw
	 * has room for its block of constants and its vertices and triangles;
	 * else it starts a draw. A pass a draw for BATCH_ALONE.
	 */
	function Group(kind:Int):Int {
		var blocks = kind == KShaderLibrary.BATCH_ALONE ? 1 : KShaderLibrary.BatchBlocks(kind, m_lightCount);
		m_batchCount = 0;
		// every draw's constants are written anew
		m_vertexUploadedBatch = null;
		var current:KDrawBatch = null;
		for (pass in m_drawn) {
			if (current != null && Joins(current, pass, blocks) && ReadsAlike(kind, current.passes[0], pass)) {
				current.Add(pass);
				continue;
			}
			if (m_batchPool.length == m_batchCount)
				m_batchPool.push(new KDrawBatch());
			current = m_batchPool[m_batchCount++];
			current.Start(pass);
		}
		return m_batchCount;
	}

	/** Whether `pass` holds the registers that a program reading blocks as `kind` says reads directly from `first`'s (the frame's own aside). */
	static function ReadsAlike(kind:Int, first:KDrawPass, pass:KDrawPass):Bool {
		return switch (kind) {
			case KShaderLibrary.BATCH_PLACES: AlikeButWhere(first, pass);
			case KShaderLibrary.BATCH_LOOKS: PlacedAlike(first, pass);
			default: true;
		}
	}

	/** Whether two passes hold the same vertex constants of where they are. */
	static function PlacedAlike(a:KDrawPass, b:KDrawPass):Bool {
		var u = a.vertexConstants;
		var v = b.vertexConstants;
		for (r in KShaderLibrary.BATCH_PLACED)
			for (i in 4 * r...4 * r + 4)
				if (u[i] != v[i])
					return false;
		return true;
	}

	/** Whether two passes hold the same vertex constants but those of where they are. */
	static function AlikeButWhere(a:KDrawPass, b:KDrawPass):Bool {
		var u = a.vertexConstants;
		var v = b.vertexConstants;
		for (r in 0...a.vertexRegisters)
			if (!PLACED[r])
				for (i in 4 * r...4 * r + 4)
					if (u[i] != v[i])
						return false;
		return true;
	}

	function Joins(batch:KDrawBatch, pass:KDrawPass, blocks:Int):Bool {
		return batch.count < blocks && DrawsAlike(batch.passes[0], pass)
			&& batch.vertices + pass.chunks.vertexCounts[0] <= KIndexedChunks.MAX_VERTICES
			&& 3 * (batch.triangles + pass.chunks.triangles[0]) <= KIndexedChunks.MAX_INDICES;
	}

	/** Whether two passes draw with the same state, program attributes, picture and fragment constants, each from one chunk of the same layout. */
	static function DrawsAlike(first:KDrawPass, pass:KDrawPass):Bool {
		return pass.chunks.length == 1 && first.chunks.length == 1 && pass.offsets == first.offsets
			&& pass.chunks.floats == first.chunks.floats && pass.culling == first.culling && pass.opaque == first.opaque
			&& (pass.opaque || pass.destination == first.destination) && pass.texture == first.texture
			&& pass.fragmentConstants == first.fragmentConstants && pass.vertexRegisters == first.vertexRegisters;
	}

	/**
	 * The draw's constants: a pass's as they are, or in a frame that draws
	 * batches (`kind`) each pass's block and the registers read directly,
	 * from the first pass (see KShaderLibrary.BatchRegister); and for
	 * several passes their buffers, made once for their chunks.
	 */
	function Finish(batch:KDrawBatch, kind:Int):Void {
		var registers = batch.passes[0].vertexRegisters;
		var v = batch.vertexConstants;
		if (kind == KShaderLibrary.BATCH_ALONE) {
			var own = batch.passes[0].vertexConstants;
			for (i in 0...4 * registers)
				v[i] = own[i];
			batch.registers = registers;
		} else {
			if (m_blockPlaces.length != registers || m_blockKind != kind) {
				m_blockPlaces = [for (r in 0...registers) KShaderLibrary.BatchRegister(r, kind, m_lightCount)];
				m_blockKind = kind;
			}
			var blockFloats = 4 * KShaderLibrary.BatchBlock(kind, m_lightCount);
			var directBase = KShaderLibrary.BatchDirectBase(kind, m_lightCount);
			var places = m_blockPlaces;
			for (k in 0...batch.count) {
				var own = batch.passes[k].vertexConstants;
				for (r in 0...registers) {
					var direct = places[r] >= directBase;
					if (direct && k > 0)
						continue;
					var at = 4 * places[r] + (direct ? 0 : k * blockFloats);
					for (c in 0...4)
						v[at + c] = own[4 * r + c];
				}
			}
			batch.registers = KShaderLibrary.MAX_REGISTERS;
		}
		if (batch.count == 1) {
			batch.buffers = null;
			batch.chunks.resize(0);
			return;
		}
		var block = KShaderLibrary.BatchBlock(kind, m_lightCount);
		if (!batch.SameChunks() || batch.buffers.registers != block) {
			var key = '$block';
			for (k in 0...batch.count)
				key += ',' + batch.passes[k].chunks.id;
			var buffers = m_batchBuffers.get(key);
			if (buffers == null) {
				var chunks = [for (k in 0...batch.count) batch.passes[k].chunks];
				buffers = new KBatchBuffers(m_context, chunks, block);
				m_batchBuffers.set(key, buffers);
				m_batchUploads += 2;
			}
			batch.buffers = buffers;
			batch.chunks.resize(0);
			for (k in 0...batch.count)
				batch.chunks.push(batch.passes[k].chunks);
		}
		batch.buffers.lastFrame = m_batchFrame;
	}

	/** The buffers of draws and the fills placed in the world that no frame has drawn for a while (their passes changed) go. */
	function DisposeUnusedBatches():Void {
		if (m_batchFrame % 64 != 0)
			return;
		for (key in [for (k in m_world.keys()) k]) {
			var list = m_world.get(key);
			var kept = [];
			for (w in list)
				if (w.lastFrame < m_batchFrame - 64)
					w.Dispose();
				else
					kept.push(w);
			if (kept.length == 0)
				m_world.remove(key);
			else
				m_world.set(key, kept);
		}
		var old = [];
		for (key in m_batchBuffers.keys())
			if (m_batchBuffers.get(key).lastFrame < m_batchFrame - 64)
				old.push(key);
		for (key in old) {
			var b = m_batchBuffers.get(key);
			m_batchBuffers.remove(key);
			for (i in 0...m_batchPool.length)
				if (m_batchPool[i].buffers == b)
					m_batchPool[i].buffers = null;
			b.Dispose();
		}
	}

	/** Before the blank triangle, whose program reads one attribute and no texture. */
	function Unbind():Void {
		for (slot in SLOTS)
			m_context.setVertexBufferAt(slot, null);
		m_bound = null;
		m_boundSlot = null;
		if (m_boundTexture != null)
			m_context.setTextureAt(0, null);
		m_boundTexture = null;
		m_slots = [];
		m_slotsKey = -1;
	}

	function SetCulling(culling:Context3DTriangleFace):Void {
		if (culling != m_boundCulling) {
			m_context.setCulling(culling);
			m_boundCulling = culling;
		}
	}

	function SetBlending(source:Context3DBlendFactor, destination:Context3DBlendFactor):Void {
		if (source != m_boundSource || destination != m_boundDestination) {
			m_context.setBlendFactors(source, destination);
			m_boundSource = source;
			m_boundDestination = destination;
		}
	}

	/** Draws the draw's passes; `again` is its place in the last frame when DrawAgain draws that again, else -1. */
	function DrawBatch(batch:KDrawBatch, again:Int):Void {
		var pass = batch.passes[0];
		var source = pass.opaque ? Context3DBlendFactor.ONE : Context3DBlendFactor.SOURCE_ALPHA;
		var destination = pass.opaque ? Context3DBlendFactor.ZERO : pass.destination;
		SetBlending(source, destination);
		SetCulling(pass.culling);
		if (m_frameTextured && pass.texture != m_boundTexture) {
			m_context.setTextureAt(0, pass.texture);
			m_boundTexture = pass.texture;
		}
		times.draws += Lap();
		if (again < 0)
			UploadVertexConstants(batch);
		else
			UploadAgain(batch, again);
		if (pass.fragmentConstants != m_fragmentUploaded) {
			m_context.setProgramConstantsFromVector(Context3DProgramType.FRAGMENT, 0, pass.fragmentConstants);
			m_fragmentUploaded = pass.fragmentConstants;
			m_work.constants++;
		}
		times.constants += Lap();
		var own = batch.buffers;
		if (own != null) {
			Bind(own.vertices, pass.offsets, own.vertices, own.floats - 1);
			Draw(own.indices, own.triangles, own.vertexCount);
			return;
		}
		var chunks = pass.chunks;
		for (i in 0...chunks.length) {
			Bind(chunks.vertices[i], pass.offsets, m_firstBlock, 0);
			Draw(chunks.indices[i], chunks.triangles[i], chunks.vertexCounts[i]);
		}
	}

	/** The attributes from `b` at `offsets`, and in a frame of batches the batch slot from `slot` at `slotOffset`. */
	function Bind(b:VertexBuffer3D, offsets:Array<Int>, slot:VertexBuffer3D, slotOffset:Int):Void {
		if (b != m_bound || offsets != m_boundOffsets) {
			for (k in m_slots)
				if (k != KShaderLibrary.BATCH_SLOT)
					m_context.setVertexBufferAt(k, b, offsets[k], FORMATS[k]);
			m_bound = b;
			m_boundOffsets = offsets;
		}
		if (m_frameBatch && slot != m_boundSlot) {
			m_context.setVertexBufferAt(KShaderLibrary.BATCH_SLOT, slot, slotOffset, Context3DVertexBufferFormat.FLOAT_1);
			m_boundSlot = slot;
		}
	}

	static function SameVertexConstants(a:KDrawBatch, b:KDrawBatch):Bool {
		if (a.registers != b.registers)
			return false;
		var u = a.vertexConstants;
		var v = b.vertexConstants;
		for (i in 0...4 * a.registers)
			if (u[i] != v[i])
				return false;
		return true;
	}

	/** The draw's vertex constants, uploaded only when they differ from those on the context. */
	function UploadVertexConstants(batch:KDrawBatch):Void {
		if (batch == m_vertexUploadedBatch) {
			batch.constantsOfBefore = true;
			return;
		}
		var n = batch.registers;
		var v = batch.vertexConstants;
		var uploaded = m_vertexUploaded;
		if (n == m_vertexUploadedRegisters) {
			var same = true;
			for (i in 0...4 * n)
				if (v[i] != uploaded[i]) {
					same = false;
					break;
				}
			if (same) {
				m_vertexUploadedBatch = batch;
				batch.constantsOfBefore = true;
				return;
			}
		}
		batch.constantsOfBefore = false;
		m_context.setProgramConstantsFromVector(Context3DProgramType.VERTEX, 0, v, n);
		for (i in 0...4 * n)
			uploaded[i] = v[i];
		m_vertexUploadedRegisters = n;
		m_vertexUploadedBatch = batch;
		m_work.constants++;
	}

	/**
	 * The constants of the draw at `place` of the last frame drawn again,
	 * without comparing them: after the draw before it they are uploaded
	 * where they were then (the context holds what it held then), the
	 * first draw's whenever they are not its own.
	 */
	function UploadAgain(batch:KDrawBatch, place:Int):Void {
		if (batch == m_vertexUploadedBatch)
			return;
		m_vertexUploadedBatch = batch;
		if (place > 0 && batch.constantsOfBefore)
			return;
		m_context.setProgramConstantsFromVector(Context3DProgramType.VERTEX, 0, batch.vertexConstants, batch.registers);
		// what m_vertexUploaded holds is no longer on the context: the next comparison uploads
		m_vertexUploadedRegisters = 0;
		m_work.constants++;
	}

	/** One chunk's triangles, counted in the frame's work. */
	inline function Draw(indices:IndexBuffer3D, triangles:Int, vertices:Int):Void {
		m_context.drawTriangles(indices, 0, triangles);
		m_work.draws++;
		m_work.triangles += triangles;
		m_work.vertices += vertices;
	}

	// ------------------------------------------------------------------

	// ------------------------------------------------------------------
	// Textures

	/**
	 * The texture of a decoded picture, made once. Stage3D takes only sides
	 * that are powers of two: a picture of other sides goes into the corner
	 * of the next larger texture (at most 2048 a side; a larger picture is
	 * scaled down into it), followed by its first column and row, and the
	 * program wraps the coordinates into it, so that it is filtered and
	 * repeated as the picture itself is. A picture whose record says it has
	 * no alpha is made opaque.
	 */
	function TextureOf(texture:KTexture):KStageTexture {
		if (texture == null || texture.bitmap == null)
			return null;
		var t = m_textures.get(texture);
		if (t != null)
			return t;
		var source = texture.bitmap;
		var width = source.width > 2048 ? 2048 : source.width;
		var height = source.height > 2048 ? 2048 : source.height;
		var textureWidth = PowerOfTwo(width);
		var textureHeight = PowerOfTwo(height);
		var picture = source;
		if (textureWidth != source.width || textureHeight != source.height || !texture.alpha) {
			picture = new BitmapData(textureWidth, textureHeight, texture.alpha, 0);
			var scale = new Matrix();
			scale.scale(width / source.width, height / source.height);
			picture.draw(source, scale, null, null, null, true);
		}
		if (width < textureWidth || height < textureHeight) {
			// The first column after the last and the first row after the
			// last: the linear filter then blends across the picture's edge
			// as across a repeated picture's (see KShaderLibrary.Sample).
			if (width < textureWidth)
				picture.copyPixels(picture, new flash.geom.Rectangle(0, 0, 1, height), new flash.geom.Point(width, 0));
			if (height < textureHeight)
				picture.copyPixels(picture, new flash.geom.Rectangle(0, 0, width, 1), new flash.geom.Point(0, height));
			if (width < textureWidth && height < textureHeight)
				picture.copyPixels(picture, new flash.geom.Rectangle(0, 0, 1, 1), new flash.geom.Point(width, height));
		}
		t = new KStageTexture(m_context.createTexture(textureWidth, textureHeight, Context3DTextureFormat.BGRA, false), width, height,
			textureWidth, textureHeight);
		t.texture.uploadFromBitmapData(picture, 0);
		if (picture != source)
			picture.dispose();
		m_textures.set(texture, t);
		return t;
	}

	public static function PowerOfTwo(side:Int):Int {
		var p = 1;
		while (p < side && p < 2048)
			p <<= 1;
		return p;
	}
}
