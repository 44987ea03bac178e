package com.quarnell.ombrisk3d.render;

/**
 * The AGAL source of the renderer's program: the editor's shading, per
 * vertex, step for step, in one vertex and fragment program pair for every
 * pass of a frame. A change of program is what costs most in the player
 * (see KRenderer), so what differs between passes (lit or unlit, the fill,
 * the texture, the cartoon fill, the surface lines, the cartoon outline,
 * the points, the noise distortion) is chosen by constants: every choice
 * multiplies by exactly 1 and 0, or adds exactly 0, so that each pass gets
 * the very values a program of its own would give it.
 *
 * The lights are taken four at a time, one component of the four in each
 * register; "surface-1" lights up to four, "surface-2" up to eight. A
 * light that is not there has no colour and no highlight; an unlit pass
 * has none of its lights. The player's software renderers pay for every
 * instruction of the fragment program at every pixel and of the vertex
 * program at every vertex, so a frame without strips (lines, outlines,
 * points), pictures or cartoon fills takes a program without them, and
 * without the varyings only they read, and a frame whose passes are all
 * opaque (see KDrawPass.opaque) takes one without the alpha test, which
 * never drops a fragment of alpha 1: "surface-2-strips-texture-cartoon-alpha"
 * has all, "surface-1" none; a program without strips places the fills
 * itself.
 *
 * Vertex constants:
 *
 *   vc0-3    model-view-projection (rows)      vc4-7   model-view (rows)
 *   vc8-11   projection (rows)                 vc12-14 normal matrix (rows)
 *   vc15     colour (the diffuse material, or the lines' or points' colour)
 *   vc16     emission
 *   vc17     base colour: ambient x colour for the fill, the ambient for the
 *            texture and cartoon fills, the colour itself for unlit passes
 *   vc18     specular
 *   vc19     (shininess, normal factor, 0.5, smallest base of the power)
 *   vc20     (0, 0, 1, 1)
 *   vc21     (distortion range, phase, lit point distorted: 1 or 0, highlight apart: 1 or 0)
 *   vc22     (311, 113, 59, no length: 1 for points and fills)
 *   vc23     (pixel size, perspective, thickness or size, shaking)
 *   vc24     (double sided, front side, aspect, depth bias)
 *   vc25     (314, 142, 57, 0.001)
 *   vc26     (0, 0, normal offset: 1 where there is no normal, highlight in the colour: 1 or 0)
 *   vc27     (lines' push: 1 or 0, points' push: 1 or 0, 0, 0)
 *   vc28+8g  lights 4g .. 4g + 3: their x, y, z and w of the position in eye
 *            space (w 1 a point, 0 a direction), their red, green and blue,
 *            and (1 a light, 0 none)
 *
 * Fragment constants: fc0 (0.01, 0, 0, 1e-6) for the alpha test; fc1 the
 * fill colour, fc2 (64, levels, 255 / (levels - 1), 1 / 255), fc3 (0, 63,
 * 255, 0.001) for the cartoon fill; fc4 (0.5 / width, 0.5 / height,
 * width / texture width, height / texture height) and fc5 (0.5 / texture
 * width, 0.5 / texture height, textured: 1 or 0, 1 - textured) of the
 * picture; fc6 (cartoon: 1 or 0, 1 - cartoon, 0, 0). In a program with
 * pictures sampler 0 always has a texture: a pass without a picture
 * samples a blank one and takes 1.
 *
 * Attributes: fills va0 position, va4 normal, va5 texture coordinates (va1
 * to va3 the position again); strips va0 the point, va1 the edge's other
 * end, va2 the face's third corner, va3 (side, end, shake frequency) (va4
 * and va5 the point again).
 *
 * A fill draws as a strip of no length (all three points the vertex, no
 * push, no depth bias, double sided); a point's square comes as strips
 * whose three points are the vertex, va3 (corner offset x, y, 0), pushed by
 * its corner offset instead of sideways.
 */
class KShaderLibrary {
	public static inline var MAX_LIGHTS = 8;
	/** Lights a register group holds. */
	public static inline var GROUP_LIGHTS = 4;

	public static inline var VC_MVP = 0;
	public static inline var VC_MODEL_VIEW = 4;
	public static inline var VC_PROJECTION = 8;
	public static inline var VC_NORMAL = 12;
	public static inline var VC_COLOUR = 15;
	public static inline var VC_EMISSION = 16;
	public static inline var VC_BASE = 17;
	public static inline var VC_SPECULAR = 18;
	public static inline var VC_SHININESS = 19;
	public static inline var VC_CONSTANTS = 20;
	public static inline var VC_DISTORTION = 21;
	public static inline var VC_STRIP = 23;
	public static inline var VC_SIDES = 24;
	public static inline var VC_NORMAL_OFFSET = 26;
	public static inline var VC_PUSH = 27;
	public static inline var VC_LIGHTS = 28;
	/** Registers of one group of lights. */
	public static inline var VC_GROUP = 8;
	/** The vertex constants of the program of the most lights. */
	public static inline var VC_COUNT = VC_LIGHTS + VC_GROUP * 2;

	public static inline var FC_ALPHA = 0;
	public static inline var FC_CARTOON = 1;
	public static inline var FC_TEXTURE = 4;
	public static inline var FC_CHOICE = 6;
	public static inline var FC_COUNT = 7;

	public static inline var SURFACE = "surface";

	/** The groups of four lights the program for `lights` lights takes. */
	public static function Groups(lights:Int):Int {
		return lights <= GROUP_LIGHTS ? 1 : 2;
	}

	/** The vertex constant registers of the program of `groups` groups. */
	public static function VertexRegisters(groups:Int):Int {
		return VC_LIGHTS + VC_GROUP * groups;
	}

	/**
	 * The name of the program for `lights` lights, with strips (lines,
	 * outlines, points), pictures, cartoon fills and the alpha test (for
	 * passes that may write an alpha below 1).
	 */
	public static function Name(lights:Int, strips:Bool, textured:Bool, cartoon:Bool, alphaTest:Bool):String {
		return SURFACE + "-" + Groups(lights) + (strips ? "-strips" : "") + (textured ? "-texture" : "") + (cartoon ? "-cartoon" : "")
			+ (alphaTest ? "-alpha" : "");
	}

	/** The attributes the program with (or without) strips and pictures reads. */
	public static function Slots(strips:Bool, textured:Bool):Array<Int> {
		var slots = strips ? [0, 1, 2, 3, 4] : [0, 4];
		if (textured)
			slots.push(5);
		return slots;
	}

	/** Every program the renderer may ask for. */
	public static function ProgramNames():Array<String> {
		return [
			for (lights in [1, MAX_LIGHTS]) for (strips in [false, true]) for (t in [false, true]) for (c in [false, true])
				for (a in [false, true]) Name(lights, strips, t, c, a)
		];
	}

	/** The vertex and fragment sources of the program `name`; null for a name ProgramNames lacks. */
	public static function Source(name:String):{vertex:String, fragment:String} {
		if (ProgramNames().indexOf(name) < 0)
			return null;
		var b = new StringBuf();
		var strips = name.indexOf("-strips") >= 0;
		var textured = name.indexOf("-texture") >= 0;
		var cartoon = name.indexOf("-cartoon") >= 0;
		var alphaTest = StringTools.endsWith(name, "-alpha");
		Lighting(b, name.charAt(SURFACE.length + 1) == "2" ? 2 : 1, strips, textured, cartoon);
		if (strips)
			Strips(b);
		return {vertex: b.toString(), fragment: Fragment(strips, textured, cartoon, alphaTest)};
	}

	/**
	 * The fragment: kil for dropped strips, the texel (1 without a
	 * picture) x the lit colour + the highlight, or the cartoon fill's
	 * quantised colour, then the alpha test. Without pictures and cartoon
	 * fills in the frame the highlight apart is 0 in every pass, and the
	 * colour is the lit colour.
	 */
	static function Fragment(strips:Bool, textured:Bool, cartoon:Bool, alphaTest:Bool):String {
		var b = new StringBuf();
		// The strips of back faces (or, for the outline, of front faces) are dropped.
		if (strips)
			b.add("kil v3.x\n");
		if (!textured && !cartoon) {
			if (alphaTest)
				b.add(AlphaTest("v0"));
			b.add("mov oc, v0\n");
			return b.toString();
		}
		if (textured) {
			Sample(b, "v2");
			b.add("mul ft0, ft0, fc5.zzzz\n");
			b.add("add ft0, ft0, fc5.wwww\n");
			b.add("mul ft0, ft0, v0\n");
			b.add("add ft0, ft0, v1\n");
		} else
			b.add("mov ft0, v0\n");
		if (cartoon) {
			Cartoon(b, "ft1");
			b.add("mul ft0, ft0, fc6.yyyy\n");
			b.add("mul ft1, ft1, fc6.xxxx\n");
			b.add("add ft0, ft0, ft1\n");
		}
		if (alphaTest)
			b.add(AlphaTest("ft0"));
		b.add("mov oc, ft0\n");
		return b.toString();
	}

	/**
	 * ft0 = the texel at the texture coordinates `uv`, filtered linearly
	 * and repeated. A picture whose sides are no powers of two lies in the
	 * corner of its texture, with a copy of its first column after its last
	 * and of its first row after its last (KRenderer.TextureOf): the
	 * coordinates are wrapped into the picture by hand, from half a texel
	 * in, so that the linear filter blends the texels the picture repeated
	 * would: u' = frac(u - 0.5 / width) x width / texture width + 0.5 /
	 * texture width. For a picture that fills its texture that is u again.
	 */
	static function Sample(b:StringBuf, uv:String):Void {
		b.add('sub ft1.xy, $uv.xy, fc4.xy\n');
		b.add("frc ft1.xy, ft1.xy\n");
		b.add("mul ft1.xy, ft1.xy, fc4.zw\n");
		b.add("add ft1.xy, ft1.xy, fc5.xy\n");
		b.add("tex ft0, ft1, fs0 <2d, linear, repeat, mipnone>\n");
	}

	/** The view's alpha test: fragments of alpha 0.01 and less are dropped. */
	static function AlphaTest(colour:String):String {
		return 'sub ft7, $colour.wwww, fc0.xxxx\nkil ft7.x\n';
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
	 * The editor's lighting at the eye-space point vt2 (the point moved by
	 * the noise distortion for the fill; the texture and cartoon fills light
	 * the undistorted point) with the unit normal vt1: the diffuse factors
	 * of the lights summed by colour (vt0.xyz) and their highlights (vt0.w),
	 * then the colour to v0 (the highlight in it for the fill), the
	 * highlight apart to v1 (for the texture and cartoon fills, which add it
	 * after texturing or quantise it on its own), the texture coordinates to
	 * v2.
	 */
	static function Lighting(b:StringBuf, groups:Int, strips:Bool, textured:Bool, cartoon:Bool):Void {
		b.add("dp3 vt7.x, va0.xyz, vc20.zzz\n");
		b.add("mul vt7.x, vt7.x, vc21.y\n");
		b.add("mul vt7.xyz, vc22.xyz, vt7.xxx\n");
		b.add("sin vt7.xyz, vt7.xyz\n");
		b.add("mul vt7.xyz, vt7.xyz, vc21.xxx\n");
		if (!strips) {
			// a frame of fills alone: each at its distorted point
			b.add("mov vt0, va0\n");
			b.add("add vt0.xyz, vt0.xyz, vt7.xyz\n");
			b.add("m44 op, vt0, vc0\n");
		}
		b.add("mul vt7.xyz, vt7.xyz, vc21.zzz\n");
		b.add("mov vt2, va0\n");
		b.add("add vt2.xyz, vt2.xyz, vt7.xyz\n");
		b.add("m44 vt2, vt2, vc4\n");
		// N, or (0, 0, 1) for a pass without normals (normal factor 0, offset 1)
		b.add("mul vt1.xyz, va4.xyz, vc19.yyy\n");
		b.add("m33 vt1.xyz, vt1.xyz, vc12\n");
		b.add("add vt1.xyz, vt1.xyz, vc26.xyz\n");
		b.add("nrm vt1.xyz, vt1.xyz\n");
		for (g in 0...groups) {
			var r = VC_LIGHTS + VC_GROUP * g;
			// L towards a point light, or along a direction: one component of the four lights a register
			for (k in 0...3) {
				var l = 'vt${3 + k}';
				b.add('mul $l, vc${r + 3}, vt2.${"xyz".charAt(k)}\n');
				b.add('sub $l, vc${r + k}, $l\n');
			}
			// 1 / |L|
			b.add("mul vt6, vt3, vt3\n");
			b.add("mul vt7, vt4, vt4\n");
			b.add("add vt6, vt6, vt7\n");
			b.add("mul vt7, vt5, vt5\n");
			b.add("add vt6, vt6, vt7\n");
			b.add("rsq vt6, vt6\n");
			// L . N / |L|
			b.add("mul vt3, vt3, vt1.xxxx\n");
			b.add("mul vt4, vt4, vt1.yyyy\n");
			b.add("add vt3, vt3, vt4\n");
			b.add("mul vt5, vt5, vt1.zzzz\n");
			b.add("add vt3, vt3, vt5\n");
			b.add("mul vt3, vt3, vt6\n");
			// diffuse: max(L . N, 0) of each light times its colour
			b.add("max vt4, vt3, vc20.xxxx\n");
			b.add('m34 vt5.xyz, vt4, vc${r + 4}\n');
			b.add(g == 0 ? "mov vt0.xyz, vt5.xyz\n" : "add vt0.xyz, vt0.xyz, vt5.xyz\n");
			// H = (L + (0, 0, 1)) / 2, not normalised: H . N = (L . N + N.z) / 2; (H . N) ^ shininess where H . N > 0
			b.add("add vt4, vt3, vt1.zzzz\n");
			b.add("mul vt4, vt4, vc19.zzzz\n");
			b.add("slt vt5, vc20.xxxx, vt4\n");
			b.add("max vt4, vt4, vc19.wwww\n");
			b.add("pow vt4, vt4, vc19.xxxx\n");
			b.add("mul vt4, vt4, vt5\n");
			// of the lights there are
			b.add('dp4 vt5.x, vt4, vc${r + 7}\n');
			b.add(g == 0 ? "mov vt0.w, vt5.x\n" : "add vt0.w, vt0.w, vt5.x\n");
		}
		// diffuse x colour + base + emission (+ specular for the fill), with the colour's alpha
		b.add("mul vt3.xyz, vt0.xyz, vc15.xyz\n");
		b.add("add vt3.xyz, vt3.xyz, vc17.xyz\n");
		b.add("add vt3.xyz, vt3.xyz, vc16.xyz\n");
		b.add("mul vt4, vc18, vt0.wwww\n");
		b.add("mul vt5.xyz, vt4.xyz, vc26.www\n");
		b.add("add vt3.xyz, vt3.xyz, vt5.xyz\n");
		b.add("mov vt3.w, vc15.w\n");
		b.add("sat v0, vt3\n");
		// the highlight apart, with alpha 0, and the texture coordinates, where the fragment program reads them
		if (textured || cartoon) {
			b.add("mul vt4.xyz, vt4.xyz, vc21.www\n");
			b.add("mov vt4.w, vc20.x\n");
			b.add("mov v1, vt4\n");
		}
		if (textured)
			b.add("mov v2, va5\n");
	}

	/**
	 * The cartoon fill into `t`: each channel of the lit colour quantised
	 * relative to the fill colour b, ramp(colour / b) x b, plus the
	 * quantised highlight, ramp(specular), where ramp is the editor's step
	 * ramp of 64 entries: d = floor(64 t) in 0 .. 63, k = floor(levels d /
	 * 64), ramp = min(floor(255 k / (levels - 1)), 255) / 255. ft2 and ft3
	 * are overwritten.
	 */
	static function Cartoon(b:StringBuf, t:String):Void {
		b.add('max $t, fc1, fc0.wwww\n');
		b.add('div $t, v0, $t\n');
		Ramp(b, t);
		b.add('mul $t, $t, fc1\n');
		b.add("mov ft3, v1\n");
		Ramp(b, "ft3");
		b.add('add $t, $t, ft3\n');
		b.add('mov $t.w, v0.w\n');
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
	 * Where every pass puts its points: the strips of the surface lines and
	 * the cartoon outline push each corner of an edge's quad sideways by
	 * half the thickness in pixels, perpendicular to the edge on the screen;
	 * a strip whose face turns away (towards, for the outline) is marked for
	 * the fragment program to drop (v3.x < 0). Shaking moves the point along
	 * its own sines. A point's square is pushed by its corner offset
	 * instead, and a fill not at all. Each point is moved by the noise
	 * distortion (range 0 leaves it).
	 */
	static function Strips(b:StringBuf):Void {
		// p1 in vt0, p2 in vt1, p3 in vt2, each distorted by its own coordinates
		b.add("mov vt0, va0\n");
		b.add("mov vt1, va1\n");
		b.add("mov vt1.w, vc20.w\n");
		b.add("mov vt2, va2\n");
		b.add("mov vt2.w, vc20.w\n");
		Distort(b, "vt0", "va0", "vt7");
		Distort(b, "vt1", "va1", "vt7");
		Distort(b, "vt2", "va2", "vt7");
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
		b.add("mov v3, vt7.yyyy\n");
		// n = normalize(d x (0, 0, 1)), d = q1 - q2 in pixel proportions
		b.add("sub vt6.xy, vt3.xy, vt4.xy\n");
		b.add("mul vt6.x, vt6.x, vc24.z\n");
		// a point's strips and a fill's have no length: any direction will do, the push is dropped below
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
		// the line's push x lines + the point's push x points (neither for a fill)
		b.add("mul vt5.xyz, vt5.xyz, vc27.xxx\n");
		b.add("mul vt3.xyz, vt3.xyz, vc27.yyy\n");
		b.add("add vt5.xyz, vt5.xyz, vt3.xyz\n");
		b.add("add vt1.xyz, vt1.xyz, vt5.xyz\n");
		b.add("m44 vt1, vt1, vc8\n");
		// pulled towards the viewer by the depth bias, so that a line is not buried in its face
		b.add("mul vt2.x, vc24.w, vt1.w\n");
		b.add("sub vt1.z, vt1.z, vt2.x\n");
		b.add("mov op, vt1\n");
	}
}
