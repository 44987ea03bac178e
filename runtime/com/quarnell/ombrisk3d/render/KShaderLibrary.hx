package com.quarnell.ombrisk3d.render;

/**
 * The AGAL sources of the renderer's programs: the editor's shading, per
 * vertex, step for step.
 *
 * A program is named by its kind, its number of lights (lit kinds) and
 * whether it moves its points by the noise distortion: "fill",
 * "fill-lit-3", "texture-lit-1-distorted", "cartoon-lit-8", "lines". The
 * lights are unrolled, so a program only pays for the lights the scene
 * has; the distortion is left out where a surface has none.
 *
 * Vertex constants, the same registers in every program:
 *
 *   vc0-3    model-view-projection (rows)      vc4-7   model-view (rows)
 *   vc8-11   projection (rows)                 vc12-14 normal matrix (rows)
 *   vc15     colour (the diffuse material)     vc16    emission
 *   vc17     ambient                           vc18    specular
 *   vc19     (shininess, normal factor, 0.5, smallest base of the power)
 *   vc20     (0, 0, 1, 1)
 *   vc21     (distortion range, phase, 0, 0)   vc22    (311, 113, 59, points: 1 or 0)
 *   vc23     (pixel size, perspective, thickness or size, shaking)
 *   vc24     (double sided, front side, aspect, depth bias)
 *   vc25     (314, 142, 57, 0.001)
 *   vc26+2i  light i position in eye space (w 1 a point, 0 a direction)
 *   vc27+2i  light i colour
 *
 * Fragment constants: fc0 (0.01, 0, 0, 1e-6) for the alpha test; the cartoon
 * program adds fc1 the fill colour, fc2 (64, levels, 255 / (levels - 1),
 * 1 / 255), fc3 (0, 63, 255, 0.001).
 *
 * Attributes: fills va0 position, va1 normal, va2 texture coordinates;
 * lines va0 the point, va1 the edge's other end, va2 the face's third
 * corner, va3 (side, end, shake frequency).
 *
 * The lines program draws the points too (vc22.w 1), so that a surface's
 * lines and points need no change of program between them: a point's
 * square comes as strips whose three points are the vertex, va3 (corner
 * offset x, y, 0); its constants make it double sided, without shaking or
 * depth bias. The selection by vc22.w multiplies by exactly 1 and 0, so
 * both give the very values of a program of their own.
 */
class KShaderLibrary {
	public static inline var MAX_LIGHTS = 8;

	public static inline var VC_MVP = 0;
	public static inline var VC_MODEL_VIEW = 4;
	public static inline var VC_PROJECTION = 8;
	public static inline var VC_NORMAL = 12;
	public static inline var VC_COLOUR = 15;
	public static inline var VC_EMISSION = 16;
	public static inline var VC_AMBIENT = 17;
	public static inline var VC_SPECULAR = 18;
	public static inline var VC_SHININESS = 19;
	public static inline var VC_CONSTANTS = 20;
	public static inline var VC_DISTORTION = 21;
	public static inline var VC_STRIP = 23;
	public static inline var VC_SIDES = 24;
	public static inline var VC_LIGHTS = 26;
	/** The vertex constants from VC_SHININESS on that every program reads as they are set once. */
	public static inline var VC_COUNT = 26 + 2 * MAX_LIGHTS;

	public static inline var FILL = "fill";
	public static inline var TEXTURE = "texture";
	/** The texture fill of a picture whose sides are no powers of two, sampled by hand (PaddedSample). */
	public static inline var PADDED_TEXTURE = "padded";
	public static inline var CARTOON = "cartoon";
	public static inline var LINES = "lines";

	/** The name of a program: `kind` with lights (lit fills; -1 for none) and the distortion. */
	public static function Name(kind:String, lights:Int, distorted:Bool):String {
		return kind + (lights >= 0 ? '-lit-$lights' : "") + (distorted ? "-distorted" : "");
	}

	/** Every program the renderer may ask for. */
	public static function ProgramNames():Array<String> {
		var names = [];
		for (d in [false, true]) {
			for (kind in [FILL, TEXTURE, PADDED_TEXTURE, LINES])
				names.push(Name(kind, -1, d));
			for (kind in [FILL, TEXTURE, PADDED_TEXTURE, CARTOON])
				for (n in 0...MAX_LIGHTS + 1)
					names.push(Name(kind, n, d));
		}
		return names;
	}

	/** The vertex and fragment sources of the program `name`; null for a name ProgramNames lacks. */
	public static function Source(name:String):{vertex:String, fragment:String} {
		var distorted = StringTools.endsWith(name, "-distorted");
		var base = distorted ? name.substr(0, name.length - "-distorted".length) : name;
		var lights = -1;
		var lit = base.indexOf("-lit-");
		if (lit >= 0) {
			var count:Null<Int> = Std.parseInt(base.substr(lit + 5));
			base = base.substr(0, lit);
			if (count == null || count < 0 || count > MAX_LIGHTS)
				return null;
			lights = count;
		}
		var b = new StringBuf();
		switch (base) {
			case FILL if (lights < 0):
				Position(b, distorted);
				b.add("m44 op, vt0, vc0\n");
				b.add("mov v0, vc15\n");
				return {vertex: b.toString(), fragment: AlphaTest("v0") + "mov oc, v0\n"};
			case TEXTURE | PADDED_TEXTURE if (lights < 0):
				Position(b, distorted);
				b.add("m44 op, vt0, vc0\n");
				b.add("mov v0, vc15\n");
				b.add("mov v1, va2\n");
				return {vertex: b.toString(), fragment: Sample(base, "v1") + "mul ft0, ft0, v0\n" + AlphaTest("ft0") + "mov oc, ft0\n"};
			case FILL | TEXTURE | PADDED_TEXTURE | CARTOON if (lights >= 0):
				Lit(b, base, lights, distorted);
				var fragment = switch (base) {
					case FILL: AlphaTest("v0") + "mov oc, v0\n";
					case TEXTURE | PADDED_TEXTURE:
						Sample(base, "v2") + "mul ft0, ft0, v0\nadd ft0, ft0, v1\n" + AlphaTest("ft0") + "mov oc, ft0\n";
					default: CartoonFragment();
				}
				return {vertex: b.toString(), fragment: fragment};
			case LINES if (lights < 0):
				Lines(b, distorted);
				// The strips of back faces (or, for the outline, of front faces) are dropped.
				return {vertex: b.toString(), fragment: "kil v1.x\n" + AlphaTest("v0") + "mov oc, v0\n"};
			default:
				return null;
		}
	}

	/** ft0 = the texel at the texture coordinates `uv`, filtered linearly and repeated. */
	static function Sample(kind:String, uv:String):String {
		if (kind == TEXTURE)
			return 'tex ft0, $uv, fs0 <2d, linear, repeat, mipnone>\n';
		// The picture lies in the corner of a texture of powers of two:
		// the four texels around the point are fetched one by one, each
		// wrapped into the picture, and blended as linear filtering blends
		// them. fc1 (width, height, 1 / width, 1 / height) of the picture,
		// fc2 (1 / width, 1 / height of the texture, 0.5, 1).
		var b = new StringBuf();
		b.add('mul ft1.xy, $uv.xy, fc1.xy\n');
		b.add("sub ft1.xy, ft1.xy, fc2.zz\n");
		b.add("frc ft2.xy, ft1.xy\n"); // the blend weights
		b.add("sub ft1.xy, ft1.xy, ft2.xy\n"); // the first texel
		// the centres of the first and the next texel, wrapped, on the texture
		b.add("add ft3.xy, ft1.xy, fc2.zz\n");
		b.add("add ft4.xy, ft3.xy, fc2.ww\n");
		for (t in ["ft3", "ft4"]) {
			b.add('mul $t.xy, $t.xy, fc1.zw\n');
			b.add('frc $t.xy, $t.xy\n');
			b.add('mul $t.xy, $t.xy, fc1.xy\n');
			b.add('mul $t.xy, $t.xy, fc2.xy\n');
		}
		var nearest = "fs0 <2d, nearest, clamp, mipnone>";
		b.add("mov ft5, ft3\n");
		b.add('tex ft5, ft5, $nearest\n');
		b.add("mov ft6, ft3\n");
		b.add("mov ft6.x, ft4.x\n");
		b.add('tex ft6, ft6, $nearest\n');
		b.add("sub ft6, ft6, ft5\n");
		b.add("mul ft6, ft6, ft2.xxxx\n");
		b.add("add ft5, ft5, ft6\n"); // the first row
		b.add("mov ft6, ft4\n");
		b.add("mov ft6.x, ft3.x\n");
		b.add('tex ft6, ft6, $nearest\n');
		b.add("mov ft1, ft4\n");
		b.add('tex ft1, ft1, $nearest\n');
		b.add("sub ft1, ft1, ft6\n");
		b.add("mul ft1, ft1, ft2.xxxx\n");
		b.add("add ft6, ft6, ft1\n"); // the next row
		b.add("sub ft6, ft6, ft5\n");
		b.add("mul ft6, ft6, ft2.yyyy\n");
		b.add("add ft0, ft5, ft6\n");
		return b.toString();
	}

	/** The view's alpha test: fragments of alpha 0.01 and less are dropped. */
	static function AlphaTest(colour:String):String {
		return 'sub ft7, $colour.wwww, fc0.xxxx\nkil ft7.x\n';
	}

	/** vt0 = the point of va0, moved by the noise distortion when it has one. */
	static function Position(b:StringBuf, distorted:Bool):Void {
		b.add("mov vt0, va0\n");
		if (distorted)
			Distort(b, "vt0", "va0", "vt7");
	}

	/**
	 * point += range x sin((311, 113, 59) x phase x s), s = x + y + z of
	 * `source`; `scratch` is overwritten.
	 */
	static function Distort(b:StringBuf, point:String, source:String, scratch:String):Void {
		b.add('dp3 $scratch.x, $source.xyz, vc20.zzz\n');
		b.add('mul $scratch.x, $scratch.x, vc21.y\n');
		b.add('mul $scratch.xyz, vc22.xyz, $scratch.xxx\n');
		b.add('sin $scratch.xyz, $scratch.xyz\n');
		b.add('mul $scratch.xyz, $scratch.xyz, vc21.xxx\n');
		b.add('add $point.xyz, $point.xyz, $scratch.xyz\n');
	}

	/**
	 * The editor's lighting: diffuse (vt3) and specular (vt4) sums over the
	 * lights at the eye-space point vt2 with the unit normal vt1, then the
	 * colour to v0 (and the highlight to v1 for the texture and cartoon
	 * fills, which add it after texturing or quantise it on its own).
	 */
	static function Lit(b:StringBuf, kind:String, lights:Int, distorted:Bool):Void {
		Position(b, distorted);
		b.add("m44 op, vt0, vc0\n");
		// The texture and cartoon fills light the undistorted point.
		b.add(kind == FILL ? "m44 vt2, vt0, vc4\n" : "m44 vt2, va0, vc4\n");
		b.add("mul vt1.xyz, va1.xyz, vc19.yyy\n");
		b.add("m33 vt1.xyz, vt1.xyz, vc12\n");
		b.add("nrm vt1.xyz, vt1.xyz\n");
		b.add("mov vt3, vc20.xxxw\n");
		b.add("mov vt4, vc20.xxxw\n");
		for (i in 0...lights) {
			var position = 'vc${VC_LIGHTS + 2 * i}';
			var colour = 'vc${VC_LIGHTS + 2 * i + 1}';
			// L: towards a point light, or along a direction.
			b.add('mul vt5.xyz, vt2.xyz, $position.www\n');
			b.add('sub vt5.xyz, $position.xyz, vt5.xyz\n');
			b.add("nrm vt5.xyz, vt5.xyz\n");
			b.add("dp3 vt6.x, vt5.xyz, vt1.xyz\n");
			b.add("max vt6.x, vt6.x, vc20.x\n");
			b.add('mul vt7, vc15, $colour\n');
			b.add("mul vt7, vt7, vt6.xxxx\n");
			b.add("add vt3, vt3, vt7\n");
			// H = (L + (0, 0, 1)) / 2, not normalised; (H . N) ^ shininess where H . N > 0.
			b.add("add vt5.xyz, vt5.xyz, vc20.xyz\n");
			b.add("mul vt5.xyz, vt5.xyz, vc19.zzz\n");
			b.add("dp3 vt6.x, vt5.xyz, vt1.xyz\n");
			b.add("slt vt6.y, vc20.x, vt6.x\n");
			b.add("max vt6.x, vt6.x, vc19.w\n");
			b.add("pow vt6.x, vt6.x, vc19.x\n");
			b.add("mul vt6.x, vt6.x, vt6.y\n");
			b.add("mul vt7, vc18, vt6.xxxx\n");
			b.add("add vt4, vt4, vt7\n");
		}
		if (kind == FILL) {
			// diffuse + specular + emission + ambient x diffuse, with the diffuse alpha
			b.add("mul vt5, vc17, vc15\n");
			b.add("add vt5, vt5, vt3\n");
			b.add("add vt5, vt5, vt4\n");
			b.add("add vt5, vt5, vc16\n");
			b.add("mov vt5.w, vc15.w\n");
			b.add("sat v0, vt5\n");
			return;
		}
		// diffuse + emission + ambient; the highlight apart, with alpha 0
		b.add("add vt5, vt3, vc16\n");
		b.add("add vt5, vt5, vc17\n");
		b.add("mov vt5.w, vc15.w\n");
		b.add("sat v0, vt5\n");
		b.add("mov vt4.w, vc20.x\n");
		b.add("mov v1, vt4\n");
		if (kind == TEXTURE || kind == PADDED_TEXTURE)
			b.add("mov v2, va2\n");
	}

	/**
	 * The cartoon fill: each channel of the lit colour quantised relative to
	 * the fill colour b, ramp(colour / b) x b, plus the quantised highlight,
	 * ramp(specular), where ramp is the editor's step ramp of 64 entries:
	 * d = floor(64 t) in 0 .. 63, k = floor(levels d / 64),
	 * ramp = min(floor(255 k / (levels - 1)), 255) / 255.
	 */
	static function CartoonFragment():String {
		var b = new StringBuf();
		b.add("max ft0, fc1, fc0.wwww\n");
		b.add("div ft0, v0, ft0\n");
		Ramp(b, "ft0");
		b.add("mul ft0, ft0, fc1\n");
		b.add("mov ft1, v1\n");
		Ramp(b, "ft1");
		b.add("add ft0, ft0, ft1\n");
		b.add("mov ft0.w, v0.w\n");
		return b.toString() + AlphaTest("ft0") + "mov oc, ft0\n";
	}

	/** t = ramp(t), per component; ft2 is overwritten. */
	static function Ramp(b:StringBuf, t:String):Void {
		b.add('mul $t, $t, fc2.xxxx\n');
		Floor(b, t);
		b.add('max $t, $t, fc3.xxxx\n');
		b.add('min $t, $t, fc3.yyyy\n');
		b.add('mul $t, $t, fc2.yyyy\n');
		b.add('div $t, $t, fc2.xxxx\n');
		Floor(b, t);
		b.add('mul $t, $t, fc2.zzzz\n');
		// An exact quotient may come out a hair below its integer.
		b.add('add $t, $t, fc3.wwww\n');
		Floor(b, t);
		b.add('min $t, $t, fc3.zzzz\n');
		b.add('mul $t, $t, fc2.wwww\n');
	}

	static function Floor(b:StringBuf, t:String):Void {
		b.add('frc ft2, $t\n');
		b.add('sub $t, $t, ft2\n');
	}

	/** scale.x = pixel size x thickness or size x f, f = eye z x perspective (1 in orthographic views); from eye point `eye`. */
	static function PixelScale(b:StringBuf, eye:String, scale:String):Void {
		// f = perspective < 0.001 ? 1 : E.z x perspective, as f = 1 + s (E.z p - 1), s = (p >= 0.001)
		b.add('mul $scale.x, $eye.z, vc23.y\n');
		b.add('sub $scale.x, $scale.x, vc20.w\n');
		b.add('sge $scale.y, vc23.y, vc25.w\n');
		b.add('mul $scale.x, $scale.x, $scale.y\n');
		b.add('add $scale.x, $scale.x, vc20.w\n');
		b.add('mul $scale.x, $scale.x, vc23.x\n');
		b.add('mul $scale.x, $scale.x, vc23.z\n');
	}

	/**
	 * The strips of the surface lines and the cartoon outline: each corner
	 * of an edge's quad is pushed sideways by half the thickness in pixels,
	 * perpendicular to the edge on the screen; a strip whose face turns away
	 * (towards, for the outline) is marked for the fragment program to drop
	 * (v1.x < 0). Shaking moves the point along its own sines. A point's
	 * square (vc22.w 1) is pushed by its corner offset instead.
	 */
	static function Lines(b:StringBuf, distorted:Bool):Void {
		b.add("mov v0, vc15\n");
		// p1 in vt0, p2 in vt1, p3 in vt2, each distorted by its own coordinates
		b.add("mov vt0, va0\n");
		b.add("mov vt1, va1\n");
		b.add("mov vt1.w, vc20.w\n");
		b.add("mov vt2, va2\n");
		b.add("mov vt2.w, vc20.w\n");
		if (distorted) {
			Distort(b, "vt0", "va0", "vt7");
			Distort(b, "vt1", "va1", "vt7");
			Distort(b, "vt2", "va2", "vt7");
		}
		// shaking: p1 += S sin(k o (314, 142, 57) s), s of the undistorted point
		b.add("dp3 vt7.x, va0.xyz, vc20.zzz\n");
		b.add("mul vt7.x, vt7.x, va3.z\n");
		b.add("mul vt7.x, vt7.x, vc21.y\n");
		b.add("mul vt7.xyz, vc25.xyz, vt7.xxx\n");
		b.add("sin vt7.xyz, vt7.xyz\n");
		b.add("mul vt7.xyz, vt7.xyz, vc23.www\n");
		b.add("add vt0.xyz, vt0.xyz, vt7.xyz\n");
		// q1, q2, q3 on the screen (x and y over w)
		b.add("m44 vt3, vt0, vc0\n");
		b.add("div vt3.xy, vt3.xy, vt3.ww\n");
		b.add("m44 vt4, vt1, vc0\n");
		b.add("div vt4.xy, vt4.xy, vt4.ww\n");
		b.add("m44 vt5, vt2, vc0\n");
		b.add("div vt5.xy, vt5.xy, vt5.ww\n");
		// The signed screen area of (first end, second end, third corner):
		// at the first end (end < 0.5) (q2 - q1) x (q3 - q1), at the second
		// (q1 - q2) x (q3 - q2); both are the same triangle's.
		b.add("sub vt6.xy, vt4.xy, vt3.xy\n"); // q2 - q1
		// (a source's swizzle feeds the written components in place: z takes its third, w its fourth)
		b.add("sub vt6.zw, vt5.xxxy, vt3.xxxy\n"); // q3 - q1
		b.add("mul vt7.x, vt6.x, vt6.w\n");
		b.add("mul vt7.y, vt6.z, vt6.y\n");
		b.add("sub vt7.x, vt7.x, vt7.y\n"); // A at the first end
		b.add("sub vt6.xy, vt3.xy, vt4.xy\n"); // q1 - q2
		b.add("sub vt6.zw, vt5.xxxy, vt4.xxxy\n"); // q3 - q2
		b.add("mul vt7.y, vt6.x, vt6.w\n");
		b.add("mul vt7.z, vt6.z, vt6.y\n");
		b.add("sub vt7.y, vt7.y, vt7.z\n"); // A at the second end
		b.add("sub vt7.y, vt7.y, vt7.x\n");
		b.add("mul vt7.y, vt7.y, va3.y\n");
		b.add("add vt7.x, vt7.x, vt7.y\n"); // A of this end
		// normalZ = (A < 0 and not double sided ? -1 : 1) x front side
		b.add("slt vt7.y, vt7.x, vc20.x\n");
		b.add("slt vt7.z, vc24.x, vc19.z\n");
		b.add("mul vt7.y, vt7.y, vt7.z\n");
		b.add("add vt7.y, vt7.y, vt7.y\n");
		b.add("sub vt7.y, vc20.w, vt7.y\n");
		b.add("mul vt7.y, vt7.y, vc24.y\n");
		b.add("mov v1, vt7.yyyy\n");
		// n = normalize(d x (0, 0, 1)), d = q1 - q2 in pixel proportions
		b.add("sub vt6.xy, vt3.xy, vt4.xy\n");
		b.add("mul vt6.x, vt6.x, vc24.z\n");
		// a point's strips have no length: any direction will do, its push is dropped below
		b.add("add vt6.x, vt6.x, vc22.w\n");
		b.add("mov vt6.z, vc20.x\n");
		b.add("crs vt5.xyz, vt6.xyz, vc20.xyz\n");
		b.add("nrm vt5.xyz, vt5.xyz\n");
		// E = model-view x p1 pushed by n x pixel size x thickness x side x f
		b.add("m44 vt1, vt0, vc4\n");
		PixelScale(b, "vt1", "vt2");
		// a point's push: the corner offset x pixel size x size x f
		b.add("mul vt3.xy, vt2.xx, va3.xy\n");
		b.add("mov vt3.z, vc20.x\n");
		b.add("mul vt2.x, vt2.x, va3.x\n");
		// Strips that are dropped keep their place: the push only where normalZ > 0.
		b.add("slt vt2.y, vc20.x, vt7.y\n");
		b.add("mul vt2.x, vt2.x, vt2.y\n");
		b.add("mul vt5.xyz, vt5.xyz, vt2.xxx\n");
		// the line's push x (1 - points) + the point's push x points
		b.add("sub vt4.x, vc20.w, vc22.w\n");
		b.add("mul vt5.xyz, vt5.xyz, vt4.xxx\n");
		b.add("mul vt3.xyz, vt3.xyz, vc22.www\n");
		b.add("add vt5.xyz, vt5.xyz, vt3.xyz\n");
		b.add("add vt1.xyz, vt1.xyz, vt5.xyz\n");
		b.add("m44 vt1, vt1, vc8\n");
		// pulled towards the viewer by the depth bias, so that a line is not buried in its face
		b.add("mul vt2.x, vc24.w, vt1.w\n");
		b.add("sub vt1.z, vt1.z, vt2.x\n");
		b.add("mov op, vt1\n");
	}
}
