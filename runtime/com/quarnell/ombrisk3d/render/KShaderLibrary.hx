package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.render.KShaderRegisters.*;
import com.quarnell.ombrisk3d.render.KVertexConstants.*;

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
 * The program lights as many lights as the scene has, one after another
 * ("surface-1" one, up to "surface-8"); an unlit pass has the same lights
 * without colour and highlight. The player's software renderers pay for
 * every component an instruction writes, at every vertex of the vertex
 * program and every pixel of the fragment program, so a frame without
 * strips (lines, outlines, points), pictures, cartoon fills, the noise
 * distortion or shaking lines takes a program without them, and without
 * the varyings only they read, and a frame whose passes are all opaque
 * (see KDrawPass.opaque) takes one without the alpha test, which never
 * drops a fragment of alpha 1: "surface-1" has no part,
 * "surface-7-noise-strips-shaking-shared-texture-cartoon-alpha" every one
 * ("-shared": the strips of edges two faces share, see Strips); a program
 * without strips places the fills itself. A KProgramKey says which
 * program a frame takes.
 *
 * The registers the programs read are named once: the vertex constants
 * of a pass in KVertexConstants (VC_...), the fragment constants
 * (FC_...), the attributes (VA_...), the varyings (V_...) and the sampler
 * in KShaderRegisters; the programs' lines take their names from them
 * (Vc, Fc, Va, V, Fs).
 * In a program with pictures sampler 0 always has a texture: a pass
 * without a picture samples a blank one and takes 1.
 *
 * A frame without strips may draw several passes in one draw: each pass
 * then has its own block of registers, one block after another from vc0,
 * and every vertex carries its block's first register in BATCH_SLOT.x. A
 * "-batch" program reads from the blocks every register but the frame's
 * own (BATCH_DIRECT: the projection, VC_CONSTANTS and
 * VC_SHAKE_FREQUENCIES, which every pass holds alike); a "-places"
 * program, for passes that differ only in where they are (BATCH_PLACED:
 * the matrices), reads only those from the blocks; a "-looks" program, for
 * passes placed alike (in the world, under the view's matrices, see
 * KWorldChunks), reads all but those and the frame's own from the blocks.
 * The registers read directly follow the last room for a block, in their
 * order (BatchRegister). A register read from a block costs the player far
 * more at every vertex than one read directly. Each pass gets the values
 * it gets drawn alone.
 *
 * A fill draws as a strip of no length (all three points the vertex, no
 * push, no depth bias, double sided); a point's square comes as strips
 * whose three points are the vertex, VA_STRIP (corner offset x, y, 0),
 * pushed by its corner offset instead of sideways. An edge that two faces
 * share is drawn once, where either face would show it.
 */
class KShaderLibrary {
	public static inline var MAX_LIGHTS = 8;

	public static inline var SURFACE = "surface";

	/**
	 * How a program reads a pass's registers: as they are, a pass a draw;
	 * where each pass is from its block, the rest alike in every pass of the
	 * draw ("-places"); all but the frame's own from its block ("-batch");
	 * or all but the frame's own and where the passes are, which is alike
	 * in every pass of the draw, from its block ("-looks").
	 */
	public static inline var BATCH_ALONE = 0;
	public static inline var BATCH_PLACES = 1;
	public static inline var BATCH_BLOCKS = 2;
	public static inline var BATCH_LOOKS = 3;

	/** The registers a "-batch" program reads as they are: the same in every pass of a frame. */
	public static var BATCH_DIRECT(default, never) = [
		VC_PROJECTION, VC_PROJECTION + 1, VC_PROJECTION + 2, VC_PROJECTION + 3, VC_CONSTANTS, VC_SHAKE_FREQUENCIES
	];
	/** The registers a "-places" program reads from the blocks: where a pass is. */
	public static var BATCH_PLACED(default, never) = [
		VC_MVP, VC_MVP + 1, VC_MVP + 2, VC_MVP + 3, VC_MODEL_VIEW, VC_MODEL_VIEW + 1, VC_MODEL_VIEW + 2, VC_MODEL_VIEW + 3,
		VC_NORMAL, VC_NORMAL + 1, VC_NORMAL + 2
	];
	/** The vertex constant registers of a program. */
	public static inline var MAX_REGISTERS = 128;

	/** Whether a program that reads blocks as `batch` says reads register `r` from them. */
	public static function InBlock(r:Int, batch:Int):Bool {
		var placed = BATCH_PLACED.indexOf(r) >= 0;
		if (batch == BATCH_PLACES)
			return placed;
		return BATCH_DIRECT.indexOf(r) < 0 && (batch != BATCH_LOOKS || !placed);
	}

	/** The registers of a pass's block in a program of `lights` lights that reads blocks as `batch` says. */
	public static function BatchBlock(batch:Int, lights:Int):Int {
		return switch (batch) {
			case BATCH_PLACES: BATCH_PLACED.length;
			case BATCH_LOOKS: VertexRegisters(lights) - BATCH_DIRECT.length - BATCH_PLACED.length;
			default: VertexRegisters(lights) - BATCH_DIRECT.length;
		}
	}

	/** The first of the registers that such a program reads directly. */
	public static function BatchDirectBase(batch:Int, lights:Int):Int {
		return MAX_REGISTERS - (VertexRegisters(lights) - BatchBlock(batch, lights));
	}

	/** How many passes one draw of such a program holds. */
	public static function BatchBlocks(batch:Int, lights:Int):Int {
		return Std.int(BatchDirectBase(batch, lights) / BatchBlock(batch, lights));
	}

	/**
	 * Where register `r` of a pass is in such a program: in the pass's
	 * block (its place there), or among those read directly.
	 */
	public static function BatchRegister(r:Int, batch:Int, lights:Int):Int {
		var inBlock = InBlock(r, batch);
		var below = 0;
		for (q in 0...r)
			if (InBlock(q, batch) == inBlock)
				below++;
		return inBlock ? below : BatchDirectBase(batch, lights) + below;
	}

	/** The vertex constant registers of the program for `lights` lights. */
	public static function VertexRegisters(lights:Int):Int {
		return VC_LIGHTS + VC_LIGHT * lights;
	}

	/** The lights of the program whose passes have `registers` vertex constant registers. */
	public static function LightsOf(registers:Int):Int {
		return Std.int((registers - VC_LIGHTS) / VC_LIGHT);
	}

	/**
	 * The name of the program of `key`: "surface-" and its lights, then
	 * its parts in their order ("-noise", "-strips", "-shaking", "-shared",
	 * "-texture", "-cartoon"), how it reads blocks ("-places", "-batch",
	 * "-looks") and "-alpha" for the alpha test.
	 */
	public static function Name(key:KProgramKey):String {
		var batch = key.batch;
		return SURFACE + "-" + key.lights + (key.Has(KProgramKey.NOISE) ? "-noise" : "") + (key.Has(KProgramKey.STRIPS) ? "-strips" : "")
			+ (key.Has(KProgramKey.SHAKING) ? "-shaking" : "") + (key.Has(KProgramKey.SHARED) ? "-shared" : "")
			+ (key.Has(KProgramKey.TEXTURE) ? "-texture" : "") + (key.Has(KProgramKey.CARTOON) ? "-cartoon" : "")
			+ (batch == BATCH_BLOCKS ? "-batch" : (batch == BATCH_PLACES ? "-places" : (batch == BATCH_LOOKS ? "-looks" : "")))
			+ (key.Has(KProgramKey.ALPHA_TEST) ? "-alpha" : "");
	}

	/**
	 * Whether the strips of the scene's lights can be those of shared edges
	 * in every program: the programs of many lights with every other part
	 * would not fit in AGAL 1's 200 instructions.
	 */
	public static function SharesEdges(lights:Int):Bool {
		return Instructions(Build(new KProgramKey(lights, KProgramKey.ALL_PARTS, BATCH_ALONE)).vertex) <= MAX_INSTRUCTIONS;
	}

	public static inline var MAX_INSTRUCTIONS = 200;

	static function Instructions(source:String):Int {
		return source.split("\n").filter(line -> StringTools.trim(line) != "").length;
	}

	/** The attributes the program of `key` reads. */
	public static function Slots(key:KProgramKey):Array<Int> {
		var slots = key.Has(KProgramKey.STRIPS) ? [VA_POINT, VA_OTHER_END, VA_THIRD, VA_STRIP, VA_NORMAL] : [VA_POINT, VA_NORMAL];
		if (key.Has(KProgramKey.SHARED))
			slots.push(VA_OTHER_THIRD);
		if (key.Has(KProgramKey.TEXTURE))
			slots.push(VA_TEXTURE);
		if (key.batch != BATCH_ALONE)
			slots.push(BATCH_SLOT);
		return slots;
	}

	/** Every program the renderer may ask for. */
	public static function ProgramKeys():Array<KProgramKey> {
		var keys = [];
		for (lights in 1...MAX_LIGHTS + 1) {
			var shares = SharesEdges(lights);
			for (noise in [0, KProgramKey.NOISE])
				for (strips in [0, KProgramKey.STRIPS])
					for (shaking in (strips != 0 ? [0, KProgramKey.SHAKING] : [0]))
						for (shared in (strips != 0 && shares ? [0, KProgramKey.SHARED] : [0]))
							for (texture in [0, KProgramKey.TEXTURE])
								for (cartoon in [0, KProgramKey.CARTOON])
									for (alpha in [0, KProgramKey.ALPHA_TEST])
										for (batch in (strips != 0 ? [BATCH_ALONE] : [BATCH_ALONE, BATCH_PLACES, BATCH_BLOCKS, BATCH_LOOKS]))
											keys.push(new KProgramKey(lights, noise | strips | shaking | shared | texture | cartoon | alpha, batch));
		}
		return keys;
	}

	/** Whether the renderer may ask for the program of `key` (ProgramKeys has it). */
	public static function Valid(key:KProgramKey):Bool {
		var strips = key.Has(KProgramKey.STRIPS);
		return key.parts == (key.parts & KProgramKey.ALL_PARTS) && key.batch >= BATCH_ALONE && key.batch <= BATCH_LOOKS
			&& !(strips && key.batch != BATCH_ALONE) && !(key.Has(KProgramKey.SHARED) && !SharesEdges(key.lights));
	}

	/** The vertex and fragment sources of the program of `key`; null for a key ProgramKeys lacks. */
	public static function Source(key:KProgramKey):{vertex:String, fragment:String} {
		return Valid(key) ? Build(key) : null;
	}

	static function Build(key:KProgramKey):{vertex:String, fragment:String} {
		var b = new StringBuf();
		var noise = key.Has(KProgramKey.NOISE);
		var strips = key.Has(KProgramKey.STRIPS);
		var textured = key.Has(KProgramKey.TEXTURE);
		var cartoon = key.Has(KProgramKey.CARTOON);
		var batch = key.batch;
		// the matrices are read from the blocks in "-places" and "-batch" programs
		Lighting(b, key.lights, noise, strips, textured, cartoon, batch == BATCH_PLACES || batch == BATCH_BLOCKS);
		if (strips)
			Strips(b, noise, key.Has(KProgramKey.SHAKING), key.Has(KProgramKey.SHARED));
		var vertex = b.toString();
		return {
			vertex: batch == BATCH_ALONE ? vertex : InBlocks(vertex, batch, key.lights),
			fragment: Fragment(strips, textured, cartoon, key.Has(KProgramKey.ALPHA_TEST))
		};
	}

	// The registers as the programs' lines name them.

	static inline function Vc(r:Int):String {
		return 'vc$r';
	}

	static inline function Fc(r:Int):String {
		return 'fc$r';
	}

	static inline function Va(a:Int):String {
		return 'va$a';
	}

	static inline function V(v:Int):String {
		return 'v$v';
	}

	static inline function Fs(s:Int):String {
		return 'fs$s';
	}

	/** Register `r` of a pass's block: from the block's first register, which the vertex carries. */
	static inline function BlockRegister(r:Int):String {
		return 'vc[${Va(BATCH_SLOT)}.x+$r]';
	}

	/** Row `row` of the matrix from register `first`. */
	static inline function Row(first:Int, row:Int):String {
		return Vc(first + row);
	}

	/** Light `i`'s position, or with VC_LIGHT_COLOUR its colour. */
	static inline function Light(i:Int, part:Int = 0):String {
		return Vc(VC_LIGHTS + VC_LIGHT * i + part);
	}

	/**
	 * The vertex program reading the pass's registers from its block
	 * (BATCH_SLOT.x its first register) and the others directly after the
	 * blocks, as `batch` says (see BatchRegister). An instruction reads at
	 * most one register of its block.
	 */
	static function InBlocks(vertex:String, batch:Int, lights:Int):String {
		// every constant register the program names
		var register = ~/\bvc([0-9]+)/;
		var lines = [];
		for (line in vertex.split("\n")) {
			var out = new StringBuf();
			var rest = line;
			var relative = 0;
			while (register.match(rest)) {
				var r = Std.parseInt(register.matched(1));
				var at = BatchRegister(r, batch, lights);
				out.add(register.matchedLeft());
				if (!InBlock(r, batch))
					out.add(Vc(at));
				else {
					out.add(BlockRegister(at));
					relative++;
				}
				rest = register.matchedRight();
			}
			out.add(rest);
			if (relative > 1)
				throw 'a batch program reads two registers of its block in "$line"';
			lines.push(out.toString());
		}
		return lines.join("\n");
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
			b.add('kil ${V(V_FACING)}.x\n');
		if (!textured && !cartoon) {
			if (alphaTest)
				b.add(AlphaTest(V(V_COLOUR)));
			b.add('mov oc, ${V(V_COLOUR)}\n');
			return b.toString();
		}
		if (textured) {
			Sample(b, V(V_TEXTURE));
			b.add('mul ft0, ft0, ${Fc(FC_TEXTURE_PLACE)}.zzzz\n');
			b.add('add ft0, ft0, ${Fc(FC_TEXTURE_PLACE)}.wwww\n');
			b.add('mul ft0, ft0, ${V(V_COLOUR)}\n');
			b.add('add ft0, ft0, ${V(V_HIGHLIGHT)}\n');
		} else
			b.add('mov ft0, ${V(V_COLOUR)}\n');
		if (cartoon) {
			Cartoon(b, "ft1");
			b.add('mul ft0, ft0, ${Fc(FC_CHOICE)}.yyyy\n');
			b.add('mul ft1, ft1, ${Fc(FC_CHOICE)}.xxxx\n');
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
	 * and of its first row after its last (KRenderResources.TextureOf): the
	 * coordinates are wrapped into the picture by hand, from half a texel
	 * in, so that the linear filter blends the texels the picture repeated
	 * would: u' = frac(u - 0.5 / width) x width / texture width + 0.5 /
	 * texture width. For a picture that fills its texture that is u again.
	 */
	static function Sample(b:StringBuf, uv:String):Void {
		b.add('sub ft1.xy, $uv.xy, ${Fc(FC_TEXTURE)}.xy\n');
		b.add("frc ft1.xy, ft1.xy\n");
		b.add('mul ft1.xy, ft1.xy, ${Fc(FC_TEXTURE)}.zw\n');
		b.add('add ft1.xy, ft1.xy, ${Fc(FC_TEXTURE_PLACE)}.xy\n');
		b.add('tex ft0, ft1, ${Fs(FS_PICTURE)} <2d, linear, repeat, mipnone>\n');
	}

	/** The view's alpha test: fragments of alpha 0.01 and less are dropped. */
	static function AlphaTest(colour:String):String {
		return 'sub ft7, $colour.wwww, ${Fc(FC_ALPHA)}.xxxx\nkil ft7.x\n';
	}

	/**
	 * point += range x sin(NOISE_FREQUENCIES x phase x s), s = x + y + z of
	 * `source`; `scratch` is overwritten.
	 */
	static function Distort(b:StringBuf, point:String, source:String, scratch:String):Void {
		b.add('dp3 $scratch.x, $source.xyz, ${Vc(VC_CONSTANTS)}.zzz\n');
		b.add('mul $scratch.x, $scratch.x, ${Vc(VC_DISTORTION)}.y\n');
		b.add('mul $scratch.xyz, ${Vc(VC_NOISE_FREQUENCIES)}.xyz, $scratch.xxx\n');
		b.add('sin $scratch.xyz, $scratch.xyz\n');
		b.add('mul $scratch.xyz, $scratch.xyz, ${Vc(VC_DISTORTION)}.xxx\n');
		b.add('add $point.xyz, $point.xyz, $scratch.xyz\n');
	}

	/**
	 * The editor's lighting at the eye-space point vt2 (the point moved by
	 * the noise distortion for the fill; the texture and cartoon fills light
	 * the undistorted point) with the unit normal vt1: the diffuse factors
	 * of the lights summed by colour (vt0.xyz) and their highlights (vt0.w),
	 * then the colour to V_COLOUR (the highlight in it for the fill), the
	 * highlight apart to V_HIGHLIGHT (for the texture and cartoon fills, which
	 * add it after texturing or quantise it on its own), the texture
	 * coordinates to V_TEXTURE. Without the noise distortion in the frame no point moves. A
	 * program that reads the matrices from blocks (`blocks`) takes them
	 * through Transform.
	 */
	static function Lighting(b:StringBuf, lights:Int, noise:Bool, strips:Bool, textured:Bool, cartoon:Bool, blocks:Bool):Void {
		if (noise) {
			b.add('dp3 vt7.x, ${Va(VA_POINT)}.xyz, ${Vc(VC_CONSTANTS)}.zzz\n');
			b.add('mul vt7.x, vt7.x, ${Vc(VC_DISTORTION)}.y\n');
			b.add('mul vt7.xyz, ${Vc(VC_NOISE_FREQUENCIES)}.xyz, vt7.xxx\n');
			b.add("sin vt7.xyz, vt7.xyz\n");
			b.add('mul vt7.xyz, vt7.xyz, ${Vc(VC_DISTORTION)}.xxx\n');
		}
		if (!strips && noise) {
			// a frame of fills alone: each at its distorted point
			b.add('mov vt0, ${Va(VA_POINT)}\n');
			b.add("add vt0.xyz, vt0.xyz, vt7.xyz\n");
			Transform(b, "m44", "op", "vt0", VC_MVP, 4, blocks);
		}
		if (noise) {
			b.add('mul vt7.xyz, vt7.xyz, ${Vc(VC_DISTORTION)}.zzz\n');
			b.add('mov vt2, ${Va(VA_POINT)}\n');
			b.add("add vt2.xyz, vt2.xyz, vt7.xyz\n");
			Transform(b, "m34", "vt2.xyz", "vt2", VC_MODEL_VIEW, 3, blocks);
		} else
			Transform(b, "m34", "vt2.xyz", Va(VA_POINT), VC_MODEL_VIEW, 3, blocks);
		if (!strips && !noise) {
			// a frame of fills alone: each placed from its eye point, with
			// the frame's projection (of the matrices only the model-view is
			// the pass's own)
			b.add('mov vt2.w, ${Vc(VC_CONSTANTS)}.w\n');
			b.add('m44 op, vt2, ${Vc(VC_PROJECTION)}\n');
		}
		// N, or (0, 0, 1) for a pass without normals (normal factor 0, offset 1)
		b.add('mul vt1.xyz, ${Va(VA_NORMAL)}.xyz, ${Vc(VC_SHININESS)}.yyy\n');
		Transform(b, "m33", "vt1.xyz", "vt1.xyz", VC_NORMAL, 3, blocks);
		b.add('add vt1.xyz, vt1.xyz, ${Vc(VC_NORMAL_OFFSET)}.xyz\n');
		b.add("nrm vt1.xyz, vt1.xyz\n");
		for (g in 0...Std.int((lights + 3) / 4)) {
			var first = 4 * g;
			var count = lights - first > 4 ? 4 : lights - first;
			// the components of the group's lights, one a light
			var m = "xyzw".substr(0, count);
			for (i in 0...count) {
				var at = Light(first + i);
				// L towards a point light (w 1), or along a direction (w 0), as a unit vector; L . N
				b.add('mul vt3.xyz, $at.www, vt2.xyz\n');
				b.add('sub vt3.xyz, $at.xyz, vt3.xyz\n');
				b.add("nrm vt3.xyz, vt3.xyz\n");
				b.add('dp3 vt4.${m.charAt(i)}, vt3.xyz, vt1.xyz\n');
			}
			// diffuse: max(L . N, 0) of each light times its colour
			b.add('max vt5.$m, vt4.$m, ${Vc(VC_CONSTANTS)}.xxxx\n');
			for (i in 0...count) {
				var light = Light(first + i, VC_LIGHT_COLOUR);
				var c = m.charAt(i);
				if (first + i == 0)
					b.add('mul vt0.xyz, $light.xyz, vt5.$c$c$c\n');
				else {
					b.add('mul vt6.xyz, $light.xyz, vt5.$c$c$c\n');
					b.add("add vt0.xyz, vt0.xyz, vt6.xyz\n");
				}
			}
			// H = (L + (0, 0, 1)) / 2, not normalised: H . N = (L . N + N.z) / 2; (H . N) ^ shininess where H . N > 0
			b.add('add vt4.$m, vt4.$m, vt1.zzzz\n');
			b.add('mul vt4.$m, vt4.$m, ${Vc(VC_SHININESS)}.zzzz\n');
			b.add('slt vt5.$m, ${Vc(VC_CONSTANTS)}.xxxx, vt4.$m\n');
			b.add('max vt4.$m, vt4.$m, ${Vc(VC_SHININESS)}.wwww\n');
			b.add('pow vt4.$m, vt4.$m, ${Vc(VC_SHININESS)}.xxxx\n');
			b.add('mul vt4.$m, vt4.$m, vt5.$m\n');
			// of the lights that have a highlight, summed
			for (i in 0...count) {
				var c = m.charAt(i);
				b.add('mul vt4.$c, vt4.$c, ${Light(first + i, VC_LIGHT_COLOUR)}.w\n');
			}
			var sum = g == 0 ? "vt0.w" : "vt5.x";
			switch (count) {
				case 1:
					b.add('mov $sum, vt4.x\n');
				case 2:
					b.add('add $sum, vt4.x, vt4.y\n');
				case 3:
					b.add('dp3 $sum, vt4.xyz, ${Vc(VC_CONSTANTS)}.www\n');
				default:
					b.add('dp4 $sum, vt4, ${Vc(VC_CONSTANTS)}.wwww\n');
			}
			if (g > 0)
				b.add("add vt0.w, vt0.w, vt5.x\n");
		}
		// diffuse x colour + base + emission (+ specular for the fill), with the colour's alpha
		b.add('mul vt3.xyz, vt0.xyz, ${Vc(VC_COLOUR)}.xyz\n');
		b.add('add vt3.xyz, vt3.xyz, ${Vc(VC_BASE)}.xyz\n');
		b.add('add vt3.xyz, vt3.xyz, ${Vc(VC_EMISSION)}.xyz\n');
		b.add('mul vt4.xyz, ${Vc(VC_SPECULAR)}.xyz, vt0.www\n');
		b.add('mul vt5.xyz, vt4.xyz, ${Vc(VC_NORMAL_OFFSET)}.www\n');
		b.add("add vt3.xyz, vt3.xyz, vt5.xyz\n");
		b.add('mov vt3.w, ${Vc(VC_COLOUR)}.w\n');
		b.add('sat ${V(V_COLOUR)}, vt3\n');
		// the highlight apart, with alpha 0, and the texture coordinates, where the fragment program reads them
		if (textured || cartoon) {
			b.add('mul vt4.xyz, vt4.xyz, ${Vc(VC_DISTORTION)}.www\n');
			b.add('mov vt4.w, ${Vc(VC_CONSTANTS)}.x\n');
			b.add('mov ${V(V_HIGHLIGHT)}, vt4\n');
		}
		if (textured)
			b.add('mov ${V(V_TEXTURE)}, ${Va(VA_TEXTURE)}\n');
	}

	/**
	 * `dest` = the matrix of `rows` rows from register `first` (`op`: m33,
	 * m34 or m44) x `source`. Read from `blocks`, the rows are copied into
	 * vt3 and on first: the player reads a matrix through a block at a far
	 * higher cost than its rows one by one. vt3 to vt6 are free wherever
	 * Lighting transforms.
	 */
	static function Transform(b:StringBuf, op:String, dest:String, source:String, first:Int, rows:Int, blocks:Bool):Void {
		if (!blocks) {
			b.add('$op $dest, $source, ${Vc(first)}\n');
			return;
		}
		for (i in 0...rows)
			b.add('mov vt${3 + i}, ${Row(first, i)}\n');
		b.add('$op $dest, $source, vt3\n');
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
		b.add('max $t, ${Fc(FC_CARTOON)}, ${Fc(FC_ALPHA)}.wwww\n');
		b.add('div $t, ${V(V_COLOUR)}, $t\n');
		Ramp(b, t);
		b.add('mul $t, $t, ${Fc(FC_CARTOON)}\n');
		b.add('mov ft3, ${V(V_HIGHLIGHT)}\n');
		Ramp(b, "ft3");
		b.add('add $t, $t, ft3\n');
		b.add('mov $t.w, ${V(V_COLOUR)}.w\n');
	}

	/** t = ramp(t), per component; ft2 is overwritten. */
	static function Ramp(b:StringBuf, t:String):Void {
		b.add('mul $t, $t, ${Fc(FC_RAMP)}.xxxx\n');
		Floor(b, t);
		b.add('max $t, $t, ${Fc(FC_RAMP_LIMITS)}.xxxx\n');
		b.add('min $t, $t, ${Fc(FC_RAMP_LIMITS)}.yyyy\n');
		b.add('mul $t, $t, ${Fc(FC_RAMP)}.yyyy\n');
		b.add('div $t, $t, ${Fc(FC_RAMP)}.xxxx\n');
		Floor(b, t);
		b.add('mul $t, $t, ${Fc(FC_RAMP)}.zzzz\n');
		// An exact quotient may come out a hair below its integer.
		b.add('add $t, $t, ${Fc(FC_RAMP_LIMITS)}.wwww\n');
		Floor(b, t);
		b.add('min $t, $t, ${Fc(FC_RAMP_LIMITS)}.zzzz\n');
		b.add('mul $t, $t, ${Fc(FC_RAMP)}.wwww\n');
	}

	static function Floor(b:StringBuf, t:String):Void {
		b.add('frc ft2, $t\n');
		b.add('sub $t, $t, ft2\n');
	}

	/** scale.x = pixel size x thickness or size x f, f = eye z x perspective (1 in orthographic views); from eye point `eye`. */
	static function PixelScale(b:StringBuf, eye:String, scale:String):Void {
		// f = perspective < 0.001 ? 1 : E.z x perspective, as f = 1 + s (E.z p - 1), s = (p >= 0.001)
		b.add('mul $scale.x, $eye.z, ${Vc(VC_STRIP)}.y\n');
		b.add('sub $scale.x, $scale.x, ${Vc(VC_CONSTANTS)}.w\n');
		b.add('sge $scale.y, ${Vc(VC_STRIP)}.y, ${Vc(VC_SHAKE_FREQUENCIES)}.w\n');
		b.add('mul $scale.x, $scale.x, $scale.y\n');
		b.add('add $scale.x, $scale.x, ${Vc(VC_CONSTANTS)}.w\n');
		b.add('mul $scale.x, $scale.x, ${Vc(VC_STRIP)}.x\n');
		b.add('mul $scale.x, $scale.x, ${Vc(VC_STRIP)}.z\n');
	}

	/**
	 * Where every pass puts its points: the strips of the surface lines and
	 * the cartoon outline push each corner of an edge's quad sideways by
	 * half the thickness in pixels, perpendicular to the edge on the screen;
	 * a strip whose face turns away (towards, for the outline) is marked for
	 * the fragment program to drop (V_FACING.x < 0), and in a program of `shared`
	 * edges one of an edge that two faces share where both faces do.
	 * Shaking moves the point along its own sines. A point's square is
	 * pushed by its corner offset instead, and a fill not at all. With the
	 * noise distortion in the frame each point is moved by it (range 0
	 * leaves it).
	 *
	 * A point is divided by its depth (w) no nearer to 0 than SMALLEST_DEPTH,
	 * so that a corner on the eye plane, or nearly on it, gives finite
	 * values: a fill is placed where its vertex is, and is not lost to a
	 * push of no number.
	 */
	static function Strips(b:StringBuf, noise:Bool, shaking:Bool, shared:Bool):Void {
		// p1 ... p4 (p4 the other face's third corner): the attributes as they
		// are (a three-float attribute reads w 1), or each distorted by its own
		// coordinates in vt0, vt1, vt2 and vt6, and p1 shaken
		var p1 = Va(VA_POINT), p2 = Va(VA_OTHER_END), p3 = Va(VA_THIRD), p4 = Va(VA_OTHER_THIRD);
		if (noise || shaking) {
			b.add('mov vt0, ${Va(VA_POINT)}\n');
			p1 = "vt0";
		}
		if (noise) {
			b.add('mov vt1, ${Va(VA_OTHER_END)}\n');
			b.add('mov vt1.w, ${Vc(VC_CONSTANTS)}.w\n');
			b.add('mov vt2, ${Va(VA_THIRD)}\n');
			b.add('mov vt2.w, ${Vc(VC_CONSTANTS)}.w\n');
			p2 = "vt1";
			p3 = "vt2";
			Distort(b, "vt0", Va(VA_POINT), "vt7");
			Distort(b, "vt1", Va(VA_OTHER_END), "vt7");
			Distort(b, "vt2", Va(VA_THIRD), "vt7");
			if (shared) {
				b.add('mov vt6, ${Va(VA_OTHER_THIRD)}\n');
				b.add('mov vt6.w, ${Vc(VC_CONSTANTS)}.w\n');
				p4 = "vt6";
				Distort(b, "vt6", Va(VA_OTHER_THIRD), "vt7");
			}
		}
		if (shaking) {
			// shaking: p1 += S sin(k o SHAKE_FREQUENCIES s), s of the undistorted point
			b.add('dp3 vt7.x, ${Va(VA_POINT)}.xyz, ${Vc(VC_CONSTANTS)}.zzz\n');
			b.add('mul vt7.x, vt7.x, ${Va(VA_STRIP)}.z\n');
			b.add('mul vt7.x, vt7.x, ${Vc(VC_DISTORTION)}.y\n');
			b.add('mul vt7.xyz, ${Vc(VC_SHAKE_FREQUENCIES)}.xyz, vt7.xxx\n');
			b.add("sin vt7.xyz, vt7.xyz\n");
			b.add('mul vt7.xyz, vt7.xyz, ${Vc(VC_STRIP)}.www\n');
			b.add("add vt0.xyz, vt0.xyz, vt7.xyz\n");
		}
		// c1 = MVP p1 whole in vt3 (the strip's corner is placed from it); of
		// p2, p3 and p4 only x and y (in vt4.xy, vt5.xy and vt4.zw) and w: the
		// four w in vt7
		b.add('m44 vt3, $p1, ${Vc(VC_MVP)}\n');
		b.add('dp4 vt4.x, $p2, ${Row(VC_MVP, 0)}\n');
		b.add('dp4 vt4.y, $p2, ${Row(VC_MVP, 1)}\n');
		b.add('dp4 vt7.y, $p2, ${Row(VC_MVP, 3)}\n');
		b.add('dp4 vt5.x, $p3, ${Row(VC_MVP, 0)}\n');
		b.add('dp4 vt5.y, $p3, ${Row(VC_MVP, 1)}\n');
		b.add('dp4 vt7.z, $p3, ${Row(VC_MVP, 3)}\n');
		var w = "xyz";
		if (shared) {
			b.add('dp4 vt4.z, $p4, ${Row(VC_MVP, 0)}\n');
			b.add('dp4 vt4.w, $p4, ${Row(VC_MVP, 1)}\n');
			b.add('dp4 vt7.w, $p4, ${Row(VC_MVP, 3)}\n');
			w = "xyzw";
		}
		b.add("mov vt7.x, vt3.w\n");
		// the pixel scale (vt2.x) from the eye depth of p1 (where nothing moved p1 the lighting left it in vt2.z)
		if (noise || shaking)
			b.add('dp4 vt2.z, $p1, ${Row(VC_MODEL_VIEW, 2)}\n');
		PixelScale(b, "vt2", "vt2");
		// q1 ... q4 on the screen: x and y over w' = sign(w) max(|w|, smallest depth); q1 in vt0
		b.add('abs vt1.$w, vt7.$w\n');
		b.add('max vt1.$w, vt1.$w, ${Vc(VC_PUSH)}.zzzz\n');
		b.add('slt vt7.$w, vt7.$w, ${Vc(VC_CONSTANTS)}.xxxx\n');
		b.add('add vt7.$w, vt7.$w, vt7.$w\n');
		b.add('sub vt7.$w, ${Vc(VC_CONSTANTS)}.wwww, vt7.$w\n');
		b.add('mul vt7.$w, vt7.$w, vt1.$w\n');
		b.add("div vt0.xy, vt3.xy, vt7.xx\n");
		b.add("div vt4.xy, vt4.xy, vt7.yy\n");
		b.add("div vt5.xy, vt5.xy, vt7.zz\n");
		if (shared)
			b.add("div vt4.zw, vt4.xxzw, vt7.wwww\n");
		// The signed screen area of the face (first end P, second end Q,
		// third corner R): (Q - P) x (R - P) = s (q2 - q1) x (q3 - q1), q1
		// this end and q2 the other, s 1 at the first end (end 0) and -1 at
		// the second (end 1).
		b.add("sub vt1.xy, vt4.xy, vt0.xy\n"); // q2 - q1
		// (a source's swizzle feeds the written components in place: z takes its third, w its fourth)
		b.add("sub vt1.zw, vt5.xxxy, vt0.xxxy\n"); // q3 - q1
		b.add("mul vt2.yz, vt1.xxzz, vt1.wwyy\n");
		b.add("sub vt7.x, vt2.y, vt2.z\n");
		b.add('add vt7.y, ${Va(VA_STRIP)}.y, ${Va(VA_STRIP)}.y\n');
		b.add('sub vt7.y, ${Vc(VC_CONSTANTS)}.w, vt7.y\n'); // s
		b.add("mul vt7.x, vt7.x, vt7.y\n"); // A
		if (shared) {
			// The other face runs the edge the other way: its area is
			// -(Q - P) x (R' - P).
			b.add("sub vt1.zw, vt4.zzzw, vt0.xxxy\n"); // q4 - q1
			b.add("mul vt2.yz, vt1.xxzz, vt1.wwyy\n");
			b.add("sub vt7.z, vt2.z, vt2.y\n");
			b.add("mul vt7.z, vt7.z, vt7.y\n");
			// the edge shows where either face shows it: A = f max(f A, f A'), f the front side,
			// f A' = -NO_FACE where there is no other face (VA_STRIP.w 0)
			b.add('mul vt7.xz, vt7.xxzz, ${Vc(VC_SIDES)}.yyyy\n');
			b.add('mul vt7.z, vt7.z, ${Va(VA_STRIP)}.w\n');
			b.add('sub vt7.w, ${Va(VA_STRIP)}.w, ${Vc(VC_CONSTANTS)}.w\n');
			b.add('mul vt7.w, vt7.w, ${Vc(VC_PUSH)}.w\n');
			b.add("add vt7.z, vt7.z, vt7.w\n");
			b.add("max vt7.x, vt7.x, vt7.z\n");
			b.add('mul vt7.x, vt7.x, ${Vc(VC_SIDES)}.y\n');
		}
		// normalZ = (A < 0 and not double sided ? -1 : 1) x front side
		b.add('slt vt7.y, vt7.x, ${Vc(VC_CONSTANTS)}.x\n');
		b.add('slt vt7.z, ${Vc(VC_SIDES)}.x, ${Vc(VC_SHININESS)}.z\n');
		b.add("mul vt7.y, vt7.y, vt7.z\n");
		b.add("add vt7.y, vt7.y, vt7.y\n");
		b.add('sub vt7.y, ${Vc(VC_CONSTANTS)}.w, vt7.y\n');
		b.add('mul vt7.y, vt7.y, ${Vc(VC_SIDES)}.y\n');
		b.add('mov ${V(V_FACING)}, vt7.yyyy\n');
		// n = normalize(d x (0, 0, 1)) = normalize(d.y, -d.x, 0), d = q1 - q2 in pixel proportions
		b.add("sub vt6.xy, vt0.xy, vt4.xy\n");
		b.add('mul vt6.x, vt6.x, ${Vc(VC_SIDES)}.z\n');
		// a point's strips and a fill's have no length: any direction will do, the push is dropped below
		b.add('add vt6.x, vt6.x, ${Vc(VC_NOISE_FREQUENCIES)}.w\n');
		b.add("mov vt5.x, vt6.y\n");
		b.add("neg vt5.y, vt6.x\n");
		b.add('mov vt5.z, ${Vc(VC_CONSTANTS)}.x\n');
		b.add("nrm vt5.xyz, vt5.xyz\n");
		// The push in eye space: a line's n x pixel size x thickness x side
		// x f, a point's its corner offset x pixel size x size x f (vt1).
		b.add('mul vt1.xy, vt2.xx, ${Va(VA_STRIP)}.xy\n');
		b.add('mov vt1.z, ${Vc(VC_CONSTANTS)}.x\n');
		b.add('mul vt2.x, vt2.x, ${Va(VA_STRIP)}.x\n');
		// Strips that are dropped keep their place: the push only where normalZ > 0.
		b.add('slt vt2.y, ${Vc(VC_CONSTANTS)}.x, vt7.y\n');
		b.add("mul vt2.x, vt2.x, vt2.y\n");
		b.add("mul vt5.xyz, vt5.xyz, vt2.xxx\n");
		// the line's push x lines + the point's push x points (neither for a fill)
		b.add('mul vt5.xyz, vt5.xyz, ${Vc(VC_PUSH)}.xxx\n');
		b.add('mul vt1.xyz, vt1.xyz, ${Vc(VC_PUSH)}.yyy\n');
		b.add("add vt5.xyz, vt5.xyz, vt1.xyz\n");
		// projection x (model-view x p1 + push) = c1 + projection x push, the push of no depth and w 0
		b.add('dp3 vt6.x, vt5.xyz, ${Row(VC_PROJECTION, 0)}.xyz\n');
		b.add('dp3 vt6.y, vt5.xyz, ${Row(VC_PROJECTION, 1)}.xyz\n');
		b.add('dp3 vt6.z, vt5.xyz, ${Row(VC_PROJECTION, 2)}.xyz\n');
		b.add('dp3 vt6.w, vt5.xyz, ${Row(VC_PROJECTION, 3)}.xyz\n');
		b.add("add vt3, vt3, vt6\n");
		// pulled towards the viewer by the depth bias, so that a line is not buried in its face
		b.add('mul vt2.x, ${Vc(VC_SIDES)}.w, vt3.w\n');
		b.add("sub vt3.z, vt3.z, vt2.x\n");
		b.add("mov op, vt3\n");
	}
}
