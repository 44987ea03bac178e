import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
import haxe.io.Bytes;

/**
 * The scene oracle: what a scene stream places where, in plain text, so
 * that the runtime's reading and maths can be compared with the editor's
 * own model of the same scene.
 *
 *   haxe -cp runtime -cp runtime/tools --run SceneOracle write <stream> [--zlib] <frame>[,<frame>...]
 *   haxe -cp runtime -cp runtime/tools --run SceneOracle compare <stream> [--zlib] <expected text>
 *
 * `write` reads the stream (zlib-compressed with --zlib, as a movie or a
 * data file carries it) and prints the oracle text of the frames given;
 * `compare` computes the text for the frames the expected text names and
 * prints every line that differs, and exits 1 when one does.
 *
 * The text, one item per line, tokens separated by single spaces; blank
 * lines and lines starting with # are ignored:
 *
 *   ombrisk-scene-oracle 1
 *   stage <width> <height> aspect <aspect> near <near> far <far>
 *   object group <id> parent <id>                        every group, in stream order
 *   object instance <id> resource <id> group <id>        every instance
 *   object camera <id> type <type>                       every camera
 *   object light <id> type <type>                        every light
 *   start camera <id> | start view perspective | start view orthographic
 *   frame <frame>                                        then, for that frame:
 *   world group <id> <m>                                 the group's whole transform
 *   world instance <id> <m>                              the instance's whole transform
 *   part instance <id> <n> resource <id> <m>             the n-th mesh it draws (from 0)
 *   world camera <id> <m>                                the camera's placement
 *   view camera <id> <m>                                 the view through it
 *   projection camera <id> <m>                           its projection
 *   world light <id> <m>                                 the light's placement
 *   view start <m>                                       the view the movie shows
 *   projection start <m>                                 and its projection
 *   end
 *
 * <m> is a matrix as 16 numbers in column order (OpenGL's: the
 * translation is numbers 13 to 15), carrying points as m x p; projections
 * map to the clip space of x, y, z from -1 to 1. Ids are the stream's
 * unsigned 32-bit values (a parent or group of 0 is none), as the stream
 * names them whether or not the object exists. The aspect is the stage's
 * width over its height (stage = size + offsets; 1 without height);
 * frames are 1 at the first frame and may have fractions. Numbers are
 * written with 9 significant digits; `compare` takes two numbers as equal
 * when they differ by at most 1e-5 times the larger of 1 and the expected
 * number's magnitude, and every other token must be equal.
 */
class SceneOracle {
	public static inline var VERSION = "ombrisk-scene-oracle 1";
	public static inline var TOLERANCE = 1e-5;

	static function main() {
		var args = Sys.args();
		var zlib = args.remove("--zlib");
		if (args.length != 3 || (args[0] != "write" && args[0] != "compare"))
			Usage();
		var bytes = sys.io.File.getBytes(args[1]);
		if (zlib)
			bytes = haxe.zip.Uncompress.run(bytes);
		var reader = new KSceneStreamReader();
		var scene = reader.Read(bytes);
		if (scene == null) {
			Sys.stderr().writeString('SceneOracle: the stream does not read: ${reader.error}\n');
			Sys.exit(1);
		}
		if (args[0] == "write") {
			var frames = [for (f in args[2].split(",")) Std.parseFloat(f)];
			if (Lambda.exists(frames, Math.isNaN))
				Usage();
			Sys.print(Write(scene, frames));
			return;
		}
		var expected = sys.io.File.getContent(args[2]);
		var differences = Compare(expected, Write(scene, Frames(expected)));
		for (d in differences)
			Sys.println(d);
		Sys.println(differences.length == 0 ? "the runtime agrees with the oracle" : '${differences.length} lines differ');
		Sys.exit(differences.length == 0 ? 0 : 1);
	}

	static function Usage():Void {
		Sys.stderr().writeString("usage: SceneOracle write <stream> [--zlib] <frame>[,<frame>...]\n"
			+ "       SceneOracle compare <stream> [--zlib] <expected text>\n");
		Sys.exit(2);
	}

	/** The oracle text of the scene at the frames. */
	public static function Write(scene:KScene, frames:Array<Float>):String {
		var out = new StringBuf();
		var h = scene.header;
		out.add('$VERSION\n');
		out.add('stage ${h.StageWidth()} ${h.StageHeight()} aspect ${Number(scene.GetAspect())} near ${Number(h.nearZ)} far ${Number(h.farZ)}\n');
		for (g in scene.groups)
			out.add('object group ${Id(g.id)} parent ${Id(g.groupId)}\n');
		for (i in scene.instances)
			out.add('object instance ${Id(i.id)} resource ${Id(i.resourceId)} group ${Id(i.groupId)}\n');
		for (c in scene.cameras)
			out.add('object camera ${Id(c.id)} type ${c.type}\n');
		for (l in scene.lights)
			out.add('object light ${Id(l.id)} type ${l.type}\n');
		if (scene.startCamera != null)
			out.add('start camera ${Id(scene.startCamera.id)}\n');
		else
			out.add('start view ${scene.startView.perspective ? "perspective" : "orthographic"}\n');
		var aspect = scene.GetAspect();
		for (f in frames) {
			scene.SetFrame(f);
			out.add('frame ${Number(f)}\n');
			for (g in scene.groups)
				out.add('world group ${Id(g.id)} ${Matrix(g.world)}\n');
			for (i in scene.instances) {
				out.add('world instance ${Id(i.id)} ${Matrix(i.world)}\n');
				for (n in 0...i.parts.length)
					out.add('part instance ${Id(i.id)} $n resource ${Id(i.parts[n].resource.id)} ${Matrix(i.parts[n].matrix)}\n');
			}
			for (c in scene.cameras) {
				out.add('world camera ${Id(c.id)} ${Matrix(c.world)}\n');
				out.add('view camera ${Id(c.id)} ${Matrix(c.view)}\n');
				out.add('projection camera ${Id(c.id)} ${Matrix(c.GetProjection(aspect, h.nearZ, h.farZ))}\n');
			}
			for (l in scene.lights)
				out.add('world light ${Id(l.id)} ${Matrix(l.world)}\n');
			out.add('view start ${Matrix(scene.view)}\n');
			out.add('projection start ${Matrix(scene.projection)}\n');
		}
		out.add("end\n");
		return out.toString();
	}

	/** The frames an oracle text names. */
	public static function Frames(text:String):Array<Float> {
		return [for (line in Lines(text)) if (line[0] == "frame") Std.parseFloat(line[1])];
	}

	/**
	 * The differences between an expected oracle text and an actual one,
	 * line by line: a missing or extra line, a token that differs, or a
	 * number beyond the tolerance. Empty when they agree.
	 */
	public static function Compare(expected:String, actual:String):Array<String> {
		var e = Lines(expected);
		var a = Lines(actual);
		var differences = [];
		for (n in 0...(e.length > a.length ? e.length : a.length)) {
			if (n >= a.length) {
				differences.push('missing: ${e[n].join(" ")}');
			} else if (n >= e.length) {
				differences.push('extra: ${a[n].join(" ")}');
			} else if (!SameLine(e[n], a[n])) {
				differences.push('expected: ${e[n].join(" ")}\n  actual: ${a[n].join(" ")}');
			}
		}
		return differences;
	}

	static function SameLine(e:Array<String>, a:Array<String>):Bool {
		if (e.length != a.length)
			return false;
		for (k in 0...e.length) {
			if (e[k] == a[k])
				continue;
			var x = Std.parseFloat(e[k]);
			var y = Std.parseFloat(a[k]);
			if (Math.isNaN(x) || Math.isNaN(y) || !IsNumber(e[k]) || !IsNumber(a[k]))
				return false;
			if (Math.abs(x - y) > TOLERANCE * Math.max(1, Math.abs(x)))
				return false;
		}
		return true;
	}

	static function IsNumber(token:String):Bool {
		return ~/^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/.match(token);
	}

	static function Lines(text:String):Array<Array<String>> {
		var lines = [];
		for (line in text.split("\n")) {
			var t = StringTools.trim(line);
			if (t.length > 0 && t.charAt(0) != "#")
				lines.push(~/\s+/g.split(t));
		}
		return lines;
	}

	static function Matrix(m:KMatrix):String {
		return [for (v in m.e) Number(v)].join(" ");
	}

	/** An unsigned 32-bit id in decimal. */
	static function Id(id:Float):String {
		return id < 2147483648.0 ? Std.string(Std.int(id)) : Std.string(Std.int(id / 10)) + Std.string(Std.int(id % 10));
	}

	/** A number with 9 significant digits, as printf's %.9g writes it. */
	public static function Number(v:Float):String {
		if (v == 0)
			return "0";
		if (Math.isNaN(v))
			return "nan";
		if (!Math.isFinite(v))
			return v > 0 ? "inf" : "-inf";
		var exponent = Math.floor(Math.log(Math.abs(v)) / Math.log(10));
		var scaled = Math.abs(v) / Math.pow(10, exponent);
		var digits = Math.round(scaled * 1e8);
		if (digits >= 1e9) {
			exponent++;
			digits = Math.round(Math.abs(v) / Math.pow(10, exponent) * 1e8);
		} else if (digits < 1e8) {
			exponent--;
			digits = Math.round(Math.abs(v) / Math.pow(10, exponent) * 1e8);
		}
		var text = Std.string(digits);
		var sign = v < 0 ? "-" : "";
		if (exponent < -5 || exponent >= 9) {
			var mantissa = TrimZeros(text.charAt(0) + "." + text.substr(1));
			return '$sign${mantissa}e${exponent < 0 ? "-" : "+"}${StringTools.lpad(Std.string(exponent < 0 ? -exponent : exponent), "0", 2)}';
		}
		if (exponent >= 0)
			return sign + TrimZeros(text.substr(0, exponent + 1) + "." + text.substr(exponent + 1));
		return sign + TrimZeros("0." + StringTools.lpad("", "0", -exponent - 1) + text);
	}

	static function TrimZeros(text:String):String {
		if (text.indexOf(".") < 0)
			return text;
		var end = text.length;
		while (text.charAt(end - 1) == "0")
			end--;
		if (text.charAt(end - 1) == ".")
			end--;
		return text.substr(0, end);
	}
}
