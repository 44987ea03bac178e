import com.quarnell.ombrisk3d.render.KAGALAssembler;
import com.quarnell.ombrisk3d.render.KAGALError;
import com.quarnell.ombrisk3d.render.KProgramKey;
import com.quarnell.ombrisk3d.render.KShaderLibrary;
import haxe.io.Bytes;

/**
 * The AGAL assembler and the renderer's shader programs, under `haxe --interp`:
 *
 *   haxe -cp runtime -cp tests/runtime --run AGALInterpTest
 *
 * The expected tokens are written out by hand from the published layout of
 * the bytecode (little-endian opcode, destination, source 1, source 2 or
 * sampler), not from the assembler.
 */
class AGALInterpTest {
	static var passed = 0;
	static var failed = 0;

	static function Check(condition:Bool, what:String):Void {
		if (condition) {
			passed++;
		} else {
			failed++;
			Sys.println('FAILED: $what');
		}
	}

	static function Assemble(type:Int, source:String):{bytes:Bytes, error:String} {
		try {
			return {bytes: KAGALAssembler.Assemble(type, source), error: null};
		} catch (e:KAGALError) {
			return {bytes: null, error: e.message};
		}
	}

	static function main() {
		EncodesInstructions();
		RefusesWhatVersionOneCannotHold();
		BuildsEveryProgramOfTheRenderer();
		PlacesEveryRegisterOfABatchOnce();
		Sys.println('$passed passed, $failed failed');
		Sys.exit(failed == 0 ? 0 : 1);
	}

	static function EncodesInstructions():Void {
		var V = KAGALAssembler.VERTEX;
		var F = KAGALAssembler.FRAGMENT;
		var cases:Array<{type:Int, source:String, token:String}> = [
			// opcode 0x18; op: number 0, mask xyzw, type 3; va0 xyzw; vc0 xyzw, type 1
			{type: V, source: "m44 op, va0, vc0", token: "18000000" + "00000f03" + "000000e4" + "00000000" + "000000e4" + "01000000"},
			// a mask of two, a short swizzle repeating its last component (z w w w = 0xFE)
			{type: V, source: "mov v1.xy, va2.zw", token: "00000000" + "01000304" + "020000fe" + "00000000" + "00000000" + "00000000"},
			// swizzle xyz (x y z z = 0xA4), mask w only, constant 4
			{type: V, source: "dp3 vt2.w, vt0.xyz, vc4", token: "12000000" + "02000802" + "000000a4" + "02000000" + "040000e4" + "01000000"},
			// vc[va1.y+5]: index register number 1 and offset 5, then type 1, index type 0, component y, indirect bit
			{type: V, source: "mov vt0, vc[va1.y+5]", token: "00000000" + "00000f02" + "010005e4" + "01000180" + "00000000" + "00000000"},
			// sampler 3, type 5, 2d, repeat (1 << 20), miplinear (2 << 24), linear (1 << 28)
			{type: F, source: "tex ft1, v0, fs3 <2d, linear, repeat, miplinear>", token: "28000000" + "01000f02" + "000000e4" + "04000000" + "03000000" + "05001012"},
			// a sampler without options: nearest, clamp, no mipmaps
			{type: F, source: "tex ft0, v2, fs0", token: "28000000" + "00000f02" + "020000e4" + "04000000" + "00000000" + "05000000"},
			// kil has no destination: the operand is source 1
			{type: F, source: "kil ft0.x // a comment", token: "27000000" + "00000000" + "00000000" + "02000000" + "00000000" + "00000000"},
			// rgba spell xyzw; fragment constants are type 1 too
			{type: F, source: "  mul oc.rgb, ft3.bgra, fc27", token: "03000000" + "00000703" + "030000c6" + "02000000" + "1b0000e4" + "01000000"},
		];
		for (c in cases) {
			var r = Assemble(c.type, c.source);
			if (r.bytes == null) {
				Check(false, '"${c.source}" assembles: ${r.error}');
				continue;
			}
			var header = c.type == V ? "a001000000a100" : "a001000000a101";
			Check(r.bytes.toHex() == header + c.token, '"${c.source}" encodes as $header ${c.token}, not ${r.bytes.toHex()}');
		}
		var two = Assemble(V, "mov vt0, va0\n\n// nothing\nmov op, vt0\n");
		Check(two.bytes != null && two.bytes.length == KAGALAssembler.HEADER_SIZE + 2 * KAGALAssembler.TOKEN_SIZE,
			"blank and comment lines make no tokens");
	}

	static function RefusesWhatVersionOneCannotHold():Void {
		var V = KAGALAssembler.VERTEX;
		var F = KAGALAssembler.FRAGMENT;
		var long = [for (i in 0...KAGALAssembler.MAX_INSTRUCTIONS + 1) "mov vt0, va0"].join("\n");
		var cases:Array<{type:Int, source:String, error:String}> = [
			{type: V, source: "mov vt0, va0\nfoo vt0, va0", error: 'line 2: unknown opcode "foo"'},
			{type: V, source: "add vt0, va0", error: 'line 1: "add" takes 3 operands, not 2'},
			{type: V, source: "tex vt0, va0, fs0", error: 'line 1: "tex" is only for fragment programs'},
			{type: V, source: "mov vt0, vc128", error: 'line 1: register "vc128" is beyond the 128 of its kind'},
			{type: F, source: "mov ft0, fc28", error: 'line 1: register "fc28" is beyond the 28 of its kind'},
			{type: V, source: "mov vt8, va0", error: 'line 1: register "vt8" is beyond the 8 of its kind'},
			{type: F, source: "mov ft0, va0", error: 'line 1: unknown register "va0" in a fragment program'},
			{type: V, source: "mov vc0, va0", error: 'line 1: "vc0" cannot be written'},
			{type: V, source: "mov vt0, op", error: 'line 1: "op" cannot be read'},
			{type: V, source: "mov vt0.zx, va0", error: 'line 1: bad write mask ".zx"'},
			{type: V, source: "mov vt0, va0.xyzwx", error: 'line 1: bad swizzle ".xyzwx"'},
			// z would take w, the swizzle's last component repeated
			{type: V, source: "div vt4.zw, vt4.zw, vt7.wwww", error: 'line 1: the swizzle of "vt4.zw" has 2 components, fewer than the places written to: spell all four'},
			{type: V, source: "mov vt0, vt", error: 'line 1: register "vt" lacks its number'},
			{type: F, source: "mov ft0, fc[ft1.x+1]", error: 'line 1: bad indirect address "fc[ft1.x+1]"'},
			{type: V, source: "mov vt0, vc[va1+1]", error: 'line 1: the index register of "vc[va1+1]" needs one component'},
			{type: V, source: "mov vt0, vc[va1.x+256]", error: 'line 1: bad indirect offset in "vc[va1.x+256]"'},
			{type: F, source: "tex ft0, v0, fs0 <2d, bilinear>", error: 'line 1: unknown sampler option "bilinear"'},
			{type: F, source: "tex ft0, v0, fc0", error: 'line 1: "fc0" is no sampler'},
			{type: F, source: "mov ft0, fs0", error: 'line 1: sampler "fs0" can only be the sampler of tex'},
			{type: V, source: long, error: 'line 201: more than 200 instructions'},
		];
		for (c in cases) {
			var r = Assemble(c.type, c.source);
			Check(r.bytes == null && r.error == c.error, 'refuses "${c.source.substr(0, 40)}" with "${c.error}", got ${r.error}');
		}
	}

	/**
	 * Every program the renderer can ask for assembles within the limits of
	 * version 1, under a name of its own (the renderer keeps its programs by
	 * name); keys of parts that cannot go together name no program.
	 */
	static function BuildsEveryProgramOfTheRenderer():Void {
		var keys = KShaderLibrary.ProgramKeys();
		Check(keys.length > 0, "the renderer has programs");
		var names = new Map<String, Bool>();
		for (key in keys) {
			var name = KShaderLibrary.Name(key);
			Check(!names.exists(name), '$name names one program only');
			names.set(name, true);
			var p = KShaderLibrary.Source(key);
			var v = Assemble(KAGALAssembler.VERTEX, p.vertex);
			var f = Assemble(KAGALAssembler.FRAGMENT, p.fragment);
			Check(v.bytes != null, '$name: the vertex program assembles: ${v.error}');
			Check(f.bytes != null, '$name: the fragment program assembles: ${f.error}');
		}
		var none:Array<{key:KProgramKey, what:String}> = [
			{key: new KProgramKey(2, KProgramKey.STRIPS, KShaderLibrary.BATCH_PLACES), what: "strips read from blocks"},
			{key: new KProgramKey(8, KProgramKey.ALL_PARTS, KShaderLibrary.BATCH_ALONE), what: "shared edges in the longest program"},
			{key: new KProgramKey(1, 0, 7), what: "an unknown way of reading blocks"},
		];
		for (c in none)
			Check(KShaderLibrary.Source(c.key) == null, '${c.what}: no program');
		Check(KShaderLibrary.Name(new KProgramKey(0, KProgramKey.SHAKING | KProgramKey.SHARED, KShaderLibrary.BATCH_ALONE)) == "surface-1",
			"a key of no lights takes one, and shaking or shared edges come only with strips");
	}

	/**
	 * In every kind of batch program, for every number of lights: each
	 * register of a pass has a place of its own, a block's inside its
	 * block and the others after the last block, and the programs read
	 * nothing outside those places.
	 */
	static function PlacesEveryRegisterOfABatchOnce():Void {
		for (batch in [KShaderLibrary.BATCH_PLACES, KShaderLibrary.BATCH_BLOCKS, KShaderLibrary.BATCH_LOOKS])
			for (lights in 1...KShaderLibrary.MAX_LIGHTS + 1) {
				var what = 'batch $batch, $lights lights';
				var block = KShaderLibrary.BatchBlock(batch, lights);
				var base = KShaderLibrary.BatchDirectBase(batch, lights);
				var registers = KShaderLibrary.VertexRegisters(lights);
				var taken = new Map<Int, Bool>();
				var apart = 0;
				for (r in 0...registers) {
					var at = KShaderLibrary.BatchRegister(r, batch, lights);
					var inBlock = KShaderLibrary.InBlock(r, batch);
					if (taken.exists(at) || (inBlock ? at >= block : at < base || at >= KShaderLibrary.MAX_REGISTERS))
						apart++;
					taken.set(at, true);
				}
				Check(apart == 0, '$what: $apart registers share a place or lie outside theirs');
				Check(KShaderLibrary.BatchBlocks(batch, lights) >= 2 && KShaderLibrary.BatchBlocks(batch, lights) * block <= base,
					'$what: ${KShaderLibrary.BatchBlocks(batch, lights)} blocks of $block before register $base');
				var key = new KProgramKey(lights, KProgramKey.TEXTURE | KProgramKey.CARTOON | KProgramKey.ALPHA_TEST, batch);
				var name = KShaderLibrary.Name(key);
				var source = KShaderLibrary.Source(key).vertex;
				var relative = ~/vc\[va7\.x\+([0-9]+)\]/g;
				var direct = ~/\bvc([0-9]+)/g;
				var outside = [];
				relative.map(source, r -> {
					if (Std.parseInt(r.matched(1)) >= block)
						outside.push(r.matched(0));
					return "";
				});
				direct.map(source, r -> {
					var at = Std.parseInt(r.matched(1));
					if (at < base || at >= KShaderLibrary.MAX_REGISTERS)
						outside.push(r.matched(0));
					return "";
				});
				Check(outside.length == 0, '$name reads outside its places: $outside');
			}
	}
}
