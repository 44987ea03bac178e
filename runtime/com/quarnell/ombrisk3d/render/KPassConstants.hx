package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.math.KMatrix;

/**
 * The vertex constants of the pass being recorded, in the registers the
 * program reads them from (KVertexConstants.VC_MVP ...), and what the
 * frame's view gives them: the matrices under the view, the lights in eye
 * space, a pixel's size and the aspect. The recorder sets what each pass
 * changes and copies them into the pass (CopyInto); a register it does not
 * set keeps the value of the pass before.
 */
class KPassConstants {
	public var values(default, null) = new flash.Vector<Float>(4 * KVertexConstants.VC_COUNT);
	/** The registers of a pass in the program of the frame's lights. */
	public var registers(default, null) = 0;

	var m_view:KMatrix;
	var m_projection:KMatrix;
	/** The projection with depth from 0 to 1 (Stage3D's clip space), made once a frame. */
	var m_clip:KMatrix;
	var m_height = 1;
	/**
	 * The frame's lights as the program takes them, two registers a light:
	 * for lit passes, and none for unlit ones (their places point along z,
	 * without colour or highlight).
	 */
	var m_lightsOn:Array<Float> = [];
	var m_lightsOff:Array<Float> = [];
	/** The matrices of a pass at no offset from the world (the view's), made once a frame when a pass asks for them. */
	var m_world = new flash.Vector<Float>(4 * KVertexConstants.VC_COUNT, true);
	var m_worldMade = false;

	static var IDENTITY(default, never) = new KMatrix();

	public function new() {}

	/** The back buffer's height, which gives the size of a pixel. */
	public function SetHeight(height:Int):Void {
		m_height = height < 1 ? 1 : height;
	}

	/**
	 * The frame's view and projection, and its lights in eye space, each
	 * (x, y, z, w 1 a point or 0 a direction, red, green, blue, 1 for the
	 * highlight).
	 */
	public function SetFrame(view:KMatrix, projection:KMatrix, lights:Array<Array<Float>>):Void {
		m_view = view;
		m_projection = projection;
		m_clip = projection.Clone();
		var p = m_clip.e;
		for (c in 0...4)
			p[4 * c + 2] = 0.5 * p[4 * c + 2] + 0.5 * p[4 * c + 3];
		m_worldMade = false;
		registers = KShaderLibrary.VertexRegisters(lights.length);
		var none = [0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0];
		m_lightsOn = [];
		m_lightsOff = [];
		for (light in lights)
			for (k in 0...8) {
				m_lightsOn.push(light[k]);
				m_lightsOff.push(none[k]);
			}
	}

	public inline function Set(register:Int, x:Float, y:Float, z:Float, w:Float):Void {
		var i = 4 * register;
		values[i] = x;
		values[i + 1] = y;
		values[i + 2] = z;
		values[i + 3] = w;
	}

	/** Component `component` (0 x ... 3 w) of `register`. */
	public inline function SetComponent(register:Int, component:Int, value:Float):Void {
		values[4 * register + component] = value;
	}

	public inline function Get(register:Int, component:Int):Float {
		return values[4 * register + component];
	}

	public function SetColour(register:Int, c:Array<Float>):Void {
		Set(register, c[0], c[1], c[2], c[3]);
	}

	/** The frame's lights for the passes recorded next, or none. */
	public function SetLit(lit:Bool):Void {
		var lights = lit ? m_lightsOn : m_lightsOff;
		var at = 4 * KVertexConstants.VC_LIGHTS;
		for (i in 0...lights.length)
			values[at + i] = lights[i];
	}

	/**
	 * The constants of a pass that is not lit: its colour as it is, without
	 * lights, emission or highlight, and without normals.
	 */
	public function SetUnlit(colour:Array<Float>):Void {
		SetColour(KVertexConstants.VC_COLOUR, colour);
		SetColour(KVertexConstants.VC_BASE, colour);
		Set(KVertexConstants.VC_EMISSION, 0, 0, 0, 0);
		Set(KVertexConstants.VC_SPECULAR, 0, 0, 0, 0);
		Set(KVertexConstants.VC_SHININESS, 1.0, 0.0, 0.5, 1e-30);
		Set(KVertexConstants.VC_NORMAL_OFFSET, 0, 0, 1, 0);
		SetComponent(KVertexConstants.VC_DISTORTION, 2, 0);
		SetComponent(KVertexConstants.VC_DISTORTION, 3, 0);
		SetLit(false);
	}

	/**
	 * The matrices of a mesh under `model`: model-view-projection and
	 * projection with depth from 0 to 1 (Stage3D's clip space) instead of
	 * the editor's -1 to 1, model-view, and the normal matrix (the inverse
	 * transpose of the model-view's turn, that is its cofactors over its
	 * determinant).
	 */
	public function SetMatrices(model:KMatrix):Void {
		Place(model, values);
	}

	/** The matrices of a pass at no offset from the world, in their registers (KShaderLibrary.BATCH_PLACED), for the fills placed there. */
	public function World():flash.Vector<Float> {
		if (!m_worldMade) {
			Place(IDENTITY, m_world);
			m_worldMade = true;
		}
		return m_world;
	}

	function Place(model:KMatrix, into:flash.Vector<Float>):Void {
		var modelView = m_view.Clone().Multiply(model);
		SetRows(into, KVertexConstants.VC_PROJECTION, m_clip);
		SetRows(into, KVertexConstants.VC_MVP, m_clip.Clone().Multiply(modelView));
		SetRows(into, KVertexConstants.VC_MODEL_VIEW, modelView);
		var n = modelView.NormalRows();
		for (r in 0...3) {
			var i = 4 * (KVertexConstants.VC_NORMAL + r);
			into[i] = n[3 * r];
			into[i + 1] = n[3 * r + 1];
			into[i + 2] = n[3 * r + 2];
			into[i + 3] = 0;
		}
	}

	/** Four rows of `m` from `register` on, into `into`. */
	static function SetRows(into:flash.Vector<Float>, register:Int, m:KMatrix):Void {
		var e = m.e;
		for (r in 0...4)
			for (c in 0...4)
				into[4 * (register + r) + c] = e[4 * c + r];
	}

	/**
	 * A strip's constants (VC_STRIP): (pixel size, perspective, thickness
	 * or size, shaking), a pixel being 2 / the buffer's height in clip
	 * space and the perspective the tangent of half the vertical field of
	 * view (1 / p(1, 1) in perspective, 0 in orthographic views).
	 */
	public function SetStrip(size:Float, shaking:Float):Void {
		var p = m_projection.e;
		var perspective = p[11] != 0 && p[5] != 0 ? 1.0 / p[5] : 0.0;
		Set(KVertexConstants.VC_STRIP, 2.0 / m_height, perspective, size, shaking);
	}

	/** (double sided: 1 or 0, front side: 1 or -1, the aspect of the projection, depth bias), VC_SIDES. */
	public function SetSides(doubleSided:Bool, frontSide:Float, depthBias:Float):Void {
		Set(KVertexConstants.VC_SIDES, doubleSided ? 1.0 : 0.0, frontSide, Aspect(), depthBias);
	}

	/** The noise's frequencies, and whether the strip has no length (a point's and a fill's). */
	public function SetNoLength(noLength:Bool):Void {
		var f = KVertexConstants.NOISE_FREQUENCIES;
		Set(KVertexConstants.VC_NOISE_FREQUENCIES, f[0], f[1], f[2], noLength ? 1 : 0);
	}

	/**
	 * The constants every pass of a surface shares: (0, 0, 1, 1), the
	 * distortion's range and phase (0 where neither the noise nor the
	 * shaking reads them, so that a still scene's constants stay as they
	 * are) and the shaking's frequencies.
	 */
	public function SetSurface(range:Float, phase:Float):Void {
		Set(KVertexConstants.VC_CONSTANTS, 0, 0, 1, 1);
		Set(KVertexConstants.VC_DISTORTION, range, phase, 0, 0);
		var f = KVertexConstants.SHAKE_FREQUENCIES;
		Set(KVertexConstants.VC_SHAKE_FREQUENCIES, f[0], f[1], f[2], KVertexConstants.SMALLEST_PERSPECTIVE);
	}

	/** The lines' push and the points' push (1 or 0), with the smallest depth and the area of no face. */
	public function SetPush(lines:Float, points:Float):Void {
		Set(KVertexConstants.VC_PUSH, lines, points, KVertexConstants.SMALLEST_DEPTH, KVertexConstants.NO_FACE);
	}

	/** The strip constants of a fill: a strip of no length, facing, without push or depth bias. */
	public function SetNoStrip():Void {
		SetStrip(0.0, 0.0);
		SetSides(true, 1.0, 0.0);
		SetNoLength(true);
		SetPush(0, 0);
	}

	/** The aspect of the projection, which stretches x against y on the screen. */
	function Aspect():Float {
		var p = m_projection.e;
		return p[0] == 0 ? 1.0 : p[5] / p[0];
	}

	/** The pass's constants, of the frame's registers, into `into`. */
	public function CopyInto(into:flash.Vector<Float>):Void {
		var v = values;
		for (i in 0...4 * registers)
			into[i] = v[i];
	}
}
