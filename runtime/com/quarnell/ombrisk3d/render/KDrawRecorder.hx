package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.geometry.KGeometryInstance;
import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import com.quarnell.ombrisk3d.light.KLight;
import com.quarnell.ombrisk3d.material.KDrawEffects;
import com.quarnell.ombrisk3d.material.KMaterial;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.scene.KScene;
import flash.display3D.Context3D;

/**
 * The first stage of a frame: the scene into its passes (KDrawPass), in
 * the order the editor's scene pass draws them: up to eight scene lights
 * in eye space (the viewer's light without any), the scene's ambient, the
 * opaque instances in their order, then the transparent ones (opacity
 * below 1, add blending, a texture with alpha) farthest first by the sum
 * of their box's nearest and farthest depth; every surface with its fill,
 * lines and points as KGeometrySurface::Draw draws them.
 *
 * Each pass takes a fixed state made once (KPassStates) and the vertex
 * constants set for it (KPassConstants); its chunks come from the
 * surface's buffers (KRenderResources), built and uploaded at the first
 * pass that needs them. A frame records into the passes of the frame
 * before: a frame like the last allocates none.
 */
class KDrawRecorder {
	/** The light of a scene without lights, in eye space: from above and to the left of the viewer. */
	public static var VIEWER_LIGHT(default, never):Array<Float> = [-1.0, 1.0, 2.0, 0.0];
	/** How far the lines are pulled towards the viewer, in depth from 0 to 1. */
	public static inline var LINES_DEPTH_BIAS = 0.0005;

	/** The milliseconds the last frame's recording took. */
	public var milliseconds(default, null) = 0;

	var m_resources:KRenderResources;
	var m_states:KPassStates;
	var m_constants = new KPassConstants();
	var m_materials = new Map<Int, KMaterial>();
	var m_boxes = new Map<KGeometryResource, Array<Array<Float>>>();
	var m_view:KMatrix;
	var m_projection:KMatrix;
	var m_ambient:Array<Float>;
	var m_lightCount = 0;
	/** Whether the programs of the frame's lights can draw the edges that two faces share once (KShaderLibrary.SharesEdges). */
	var m_sharesEdges = false;
	/** The noise's phase: advances after every surface recorded, for the whole run; and the surfaces of the last frame. */
	var m_phase = 0.0;
	var m_surfaces = 0;
	var m_transparent:Array<KGeometryInstance> = [];
	var m_depths:Array<Float> = [];
	/** The frame's passes, and their objects, kept from frame to frame. */
	var m_passes:Array<KDrawPass> = [];
	var m_pool:Array<KDrawPass> = [];

	public function new(context:Context3D) {
		m_resources = new KRenderResources(context);
		m_states = new KPassStates(m_resources.blankTexture);
	}

	/** The scene whose frames are recorded from now on: its materials by id. */
	public function SetScene(scene:KScene):Void {
		m_materials = new Map();
		for (m in scene.materials)
			m_materials.set(KScene.IdKey(m.id), m);
	}

	/** The back buffer's height, which gives the size of a pixel. */
	public function SetHeight(height:Int):Void {
		m_constants.SetHeight(height);
	}

	/** The passes of the scene as it stands at its current frame. */
	public function Record(scene:KScene):Array<KDrawPass> {
		var start = flash.Lib.getTimer();
		m_passes.resize(0);
		m_surfaces = 0;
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
				RecordInstance(instance);
		}
		if (m_transparent.length > 0) {
			var order = [for (i in 0...m_transparent.length) i];
			SortByDepth(order);
			for (i in order)
				RecordInstance(m_transparent[i]);
		}
		milliseconds = flash.Lib.getTimer() - start;
		return m_passes;
	}

	/** The noise's phase moves on as the last frame recorded moved it: that frame is drawn again. */
	public function SkipFrame():Void {
		for (i in 0...m_surfaces)
			m_phase = KGeometrySurface.NextPhase(m_phase);
	}

	/** The buffers uploaded so far. */
	public function Uploads():Int {
		return m_resources.Uploads();
	}

	public function Dispose():Void {
		m_resources.Dispose();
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
	 * view, then (red, green, blue, 1 for the highlight). Without lights the
	 * viewer's light shines.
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
		m_constants.SetFrame(m_view, m_projection, lights);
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

	/** The passes of the instance's surfaces, part by part. */
	function RecordInstance(instance:KGeometryInstance):Void {
		for (part in instance.parts) {
			var resource = part.resource;
			if (resource == null)
				continue;
			m_constants.SetMatrices(part.matrix);
			for (surface in resource.surfaces)
				RecordSurface(instance, part.matrix, resource, surface);
		}
	}

	/** (r, g, b, alpha) of 0xRRGGBB. */
	static function Colour(rgb:Int, alpha:Float):Array<Float> {
		return [((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha];
	}

	/**
	 * The editor's surface draw: the fill its material chooses, then the
	 * lines and the points when shown; `model` places the instance's part.
	 */
	function RecordSurface(instance:KGeometryInstance, model:KMatrix, resource:KGeometryResource, surface:KGeometrySurface):Void {
		var m = MaterialOf(surface.materialId);
		if (m == null)
			return;
		var effects = instance.effects;
		var buffers = m_resources.BuffersOf(resource, surface);
		var noise = surface.distortionType == KGeometrySurface.DISTORTION_NOISE;
		var distorted = KDrawEffects.Distorted(effects, noise) && surface.distortionRange != 0;
		var flags = KDrawEffects.MaterialFlags(effects, m);
		var opacity = m.opacity;
		var adds = m.blending == KMaterial.BM_ADD;
		// The phase only where the noise or the shaking reads it.
		m_constants.SetSurface(distorted ? surface.distortionRange : 0.0, distorted ? m_phase : 0.0);

		var texture:KStageTexture = m.fillShader == KMaterial.FST_TEXTURE && surface.hasTextureCoordinates ? m_resources.TextureOf(m.texture) : null;
		var fill = KDrawEffects.FillShader(effects, m);
		if (fill == KMaterial.FST_TEXTURE && texture == null)
			fill = KMaterial.FST_FILL;
		if (fill == KMaterial.FST_FILL || fill == KMaterial.FST_CARTOON || fill == KMaterial.FST_TEXTURE)
			RecordFill(m, effects, buffers, fill, texture, adds, instance.fixed ? model : null);
		if ((flags & KMaterial.FLAG_LINES) != 0) {
			var shaking = (flags & KMaterial.FLAG_SHAKING_LINES) != 0 ? m.shakingLinesRange : 0.0;
			var shared = SharesStrips(opacity, shaking, adds);
			RecordStrips(buffers.BuildLines(shared), shared, adds, Colour(KDrawEffects.LinesColour(effects, m), opacity), m.linesThickness, shaking,
				(flags & KMaterial.FLAG_DOUBLE_SIDED) != 0, 1.0);
		}
		if (m.hasPoints && (m.pointsFlags & 1) != 0)
			RecordPoints(m, buffers, adds);
		m_phase = KGeometrySurface.NextPhase(m_phase);
		m_surfaces++;
	}

	/**
	 * Whether a pass of strips may draw an edge that two faces share once:
	 * opaque, normally blended and without shaking it looks the same as
	 * drawn once for each face (the second draw lies at the same depth), and
	 * the frame's program has room for the test of both faces.
	 */
	function SharesStrips(opacity:Float, shaking:Float, adds:Bool):Bool {
		return m_sharesEdges && opacity >= 1.0 && shaking == 0 && !adds;
	}

	/**
	 * The fill: lit (smooth or flat) or not, of the material's colour, its
	 * picture in white light or the cartoon fill, the back faces of a
	 * double-sided lit material again with reversed normals, then the
	 * cartoon outline. `placed` is the matrix of an instance that stands
	 * where it is (else null).
	 */
	function RecordFill(m:KMaterial, effects:KDrawEffects, buffers:KSurfaceBuffers, fill:Int, texture:KStageTexture, adds:Bool,
			placed:KMatrix):Void {
		var c = m_constants;
		var lit = m.shading == KMaterial.LT_SMOOTH || m.shading == KMaterial.LT_FLAT;
		var doubleSided = (m.flags & KMaterial.FLAG_DOUBLE_SIDED) != 0;
		buffers.BuildFill(m.shading == KMaterial.LT_SMOOTH ? KSurfaceBuffers.FILL_SMOOTH : (lit ? KSurfaceBuffers.FILL_FLAT : KSurfaceBuffers.FILL_UNLIT),
			texture != null);
		var colour = Colour(KDrawEffects.FillColour(effects, m), m.opacity);
		var s = m.selfIllumination;
		// The texels in white light, with the fill's alpha.
		var diffuse = fill == KMaterial.FST_TEXTURE ? [1.0, 1.0, 1.0, m.opacity] : colour;
		var cartoon = fill == KMaterial.FST_CARTOON && lit;
		// a plain fill: the highlight in the colour, lit at the distorted point
		var plain = fill == KMaterial.FST_FILL || (fill == KMaterial.FST_CARTOON && !lit);
		if (lit) {
			c.SetColour(KVertexConstants.VC_COLOUR, diffuse);
			if (fill == KMaterial.FST_TEXTURE)
				c.Set(KVertexConstants.VC_EMISSION, s, s, s, 0);
			else
				c.Set(KVertexConstants.VC_EMISSION, s * colour[0], s * colour[1], s * colour[2], 0);
			var a = m_ambient;
			if (plain)
				c.Set(KVertexConstants.VC_BASE, a[0] * colour[0], a[1] * colour[1], a[2] * colour[2], a[3] * colour[3]);
			else
				c.SetColour(KVertexConstants.VC_BASE, a);
			c.SetColour(KVertexConstants.VC_SPECULAR, Colour(m.specularColour, m.opacity));
			c.Set(KVertexConstants.VC_SHININESS, m.shininess, 1.0, 0.5, 1e-30);
			c.Set(KVertexConstants.VC_NORMAL_OFFSET, 0, 0, 0, plain ? 1 : 0);
			c.SetComponent(KVertexConstants.VC_DISTORTION, 2, plain ? 1 : 0);
			c.SetComponent(KVertexConstants.VC_DISTORTION, 3, plain ? 0 : 1);
			c.SetLit(true);
		} else
			c.SetUnlit(diffuse);
		c.SetNoStrip();
		var fragment = cartoon ? KPassStates.CartoonFragment(colour, m.cartoonLevels < 2 ? 2 : m.cartoonLevels) : null;
		if (!lit)
			RecordFillPass(buffers.fill, FillState(doubleSided ? KPassStates.CULL_NONE : KPassStates.CULL_BACK, adds, texture, fragment), placed);
		else {
			RecordFillPass(buffers.fill, FillState(KPassStates.CULL_BACK, adds, texture, fragment), placed);
			if (doubleSided) {
				// The back faces, lit with reversed normals.
				c.Set(KVertexConstants.VC_SHININESS, m.shininess, -1.0, 0.5, 1e-30);
				RecordFillPass(buffers.fill, FillState(KPassStates.CULL_FRONT, adds, texture, fragment), placed);
			}
		}
		if (fill == KMaterial.FST_CARTOON && m.cartoonLineThickness > 0.01) {
			var shared = SharesStrips(m.opacity, 0.0, adds);
			RecordStrips(buffers.BuildOutline(shared), shared, adds, Colour(m.cartoonLineColour, m.opacity), m.cartoonLineThickness, 0.0, false, -1.0);
		}
	}

	/** A fill's state: a cartoon fill's of its fragment constants, else the one made for the culling, blending and picture. */
	function FillState(culling:Int, adds:Bool, texture:KStageTexture, cartoon:flash.Vector<Float>):KPassState {
		return cartoon != null ? m_states.CartoonFill(culling, adds, texture, cartoon) : m_states.Fill(culling, adds, texture);
	}

	/** A pass of the fill's chunks; the noise moves a fill by its own coordinates, so only one without it may be placed in the world. */
	function RecordFillPass(chunks:KPassChunks, state:KPassState, placed:KMatrix):Void {
		var pass = AddPass(chunks, state, false);
		pass.fixed = placed != null && !pass.Has(KProgramKey.NOISE);
		if (pass.fixed) {
			pass.model.CopyFrom(placed);
			pass.world = m_constants.World();
		}
	}

	/**
	 * Surface lines (front side 1) or the cartoon outline (front side -1,
	 * which keeps the strips of the faces turned away), of `shared` edges or
	 * an edge a face.
	 */
	function RecordStrips(chunks:KPassChunks, shared:Bool, adds:Bool, colour:Array<Float>, thickness:Float, shaking:Float, doubleSided:Bool,
			frontSide:Float):Void {
		if (chunks.length == 0)
			return;
		var c = m_constants;
		c.SetUnlit(colour);
		c.SetStrip(thickness, shaking);
		if (shaking != 0)
			c.SetComponent(KVertexConstants.VC_DISTORTION, 1, m_phase);
		c.SetSides(doubleSided, frontSide, LINES_DEPTH_BIAS);
		c.SetNoLength(false);
		c.SetPush(1, 0);
		AddPass(chunks, m_states.Strips(adds), shared);
	}

	/** The points' squares: double sided, facing, without depth bias, pushed by their corner offsets. */
	function RecordPoints(m:KMaterial, buffers:KSurfaceBuffers, adds:Bool):Void {
		var chunks = buffers.BuildPoints();
		if (chunks.length == 0)
			return;
		var c = m_constants;
		c.SetUnlit(Colour(m.pointsColour, m.opacity));
		c.SetStrip(m.pointsSize, 0.0);
		c.SetSides(true, 1.0, 0.0);
		c.SetNoLength(true);
		c.SetPush(0, 1);
		AddPass(chunks, m_states.Strips(adds), false);
	}

	/** A pass over the chunks with `state`, the constants set now, of `shared` edges or not. */
	function AddPass(chunks:KPassChunks, state:KPassState, shared:Bool):KDrawPass {
		if (m_pool.length == m_passes.length)
			m_pool.push(new KDrawPass());
		var pass = m_pool[m_passes.length];
		var c = m_constants;
		pass.state = state;
		// Every fragment of alpha 1 (the colour's alpha saturates, a picture
		// may have its own), blended normally: the same drawn unblended.
		pass.opaque = !state.Has(KProgramKey.TEXTURE) && state.BlendsNormally() && c.Get(KVertexConstants.VC_COLOUR, 3) >= 1.0;
		var parts = state.parts;
		if (c.Get(KVertexConstants.VC_DISTORTION, 0) != 0)
			parts |= KProgramKey.NOISE;
		if (state.Has(KProgramKey.STRIPS) && c.Get(KVertexConstants.VC_STRIP, 3) != 0)
			parts |= KProgramKey.SHAKING;
		if (shared)
			parts |= KProgramKey.SHARED;
		if (!pass.opaque)
			parts |= KProgramKey.ALPHA_TEST;
		pass.parts = parts;
		pass.vertexRegisters = c.registers;
		c.CopyInto(pass.vertexConstants);
		pass.chunks = chunks;
		pass.fixed = false;
		pass.world = null;
		m_passes.push(pass);
		return pass;
	}
}
