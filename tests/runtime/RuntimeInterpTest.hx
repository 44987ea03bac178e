import com.quarnell.ombrisk3d.scene.KSceneRecordCodes.*;
import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometryResourceArray;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import com.quarnell.ombrisk3d.math.KFloat32;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.render.KBackBufferSize;
import com.quarnell.ombrisk3d.scene.KScene;
import com.quarnell.ombrisk3d.scene.KSceneStreamReader;
import haxe.io.Bytes;

/**
 * The scene stream reader, the build's check of the template movie and the
 * back buffer's place on the stage, run under `haxe --interp`:
 *
 *   haxe -cp runtime -cp runtime/tools -cp tests/runtime --run RuntimeInterpTest <template.swf>
 *
 * where the argument is the template movie of the build.
 */
class RuntimeInterpTest {
	static var passed = 0;
	static var failed = 0;

	// A new default scene as the editor publishes it: black background and
	// ambient light, play after load and loop on.
	static inline var DEFAULT_HEADER = "80022c0100000000" + "1800" + "f4010000" + "6f12833a" + "00004842" + "00" + "18010000" + "00000000";
	static inline var BLACK_AMBIENT = "010000000000";

	static function Check(condition:Bool, what:String):Void {
		if (condition) {
			passed++;
		} else {
			failed++;
			Sys.println('FAILED: $what');
		}
	}

	static function Read(bytes:Bytes):{scene:KScene, error:String} {
		var reader = new KSceneStreamReader();
		try {
			var scene = reader.Read(bytes);
			return {scene: scene, error: reader.error};
		} catch (e:Dynamic) {
			return {scene: null, error: 'escaped: $e'};
		}
	}

	static function main() {
		if (Sys.args().length != 1) {
			Sys.println("usage: RuntimeInterpTest <template.swf>");
			Sys.exit(2);
		}
		ReadsTheDefaultHeader();
		ReadsThePlaceholderOfTheTemplate(Sys.args()[0]);
		TemplateCheckRejectsBrokenMovies(Sys.args()[0]);
		RoundsLikeThirtyTwoBitFloats();
		CarriesNormalsAsTheMatrixCarriesSurfaces();
		ReadsGeometryRecords();
		FailsOnGeometryRecordsItCannotBuild();
		DistortsOnlyWithTheNoise();
		SmoothCornersOfAVertexShareTheirNormal();
		FitsTheBackBufferToTheStage();
		Sys.println('$passed passed, $failed failed');
		Sys.exit(failed == 0 ? 0 : 1);
	}

	static function ReadsTheDefaultHeader() {
		var r = Read(Bytes.ofHex(DEFAULT_HEADER + BLACK_AMBIENT + "0000"));
		Check(r.scene != null, 'default header reads (${r.error})');
		if (r.scene == null)
			return;
		var h = r.scene.header;
		Check(h.width == 640 && h.height == 300 && h.offsetX == 0 && h.offsetY == 0, "stage 640 x 300 without offsets");
		Check(h.framesPerSecond == 24 && h.totalFrames == 500, "24 fps, 500 frames");
		Check(Math.abs(h.nearZ - 0.001) < 1e-9 && h.farZ == 50.0, "near 0.001, far 50");
		Check(h.antialiasing == 0 && h.flags == 0x118 && h.background == 0, "antialiasing 0, flags 0x118, black");
		Check(r.scene.ambient == 0 && r.scene.recordCount == 1, "ambient record");
		Check(r.scene.Summary() == "scene parsed: stage 640x300, 24 fps, 500 frames, background #000000, 1 records; 0 materials, 0 textures, "
			+ "0 resources, 0 groups, 0 instances, 0 cameras, 0 lights; start: perspective view; codes 1 x1", r.scene.Summary());

		// The stage is the size plus the offsets; alpha bits of a colour word are dropped.
		var header = Bytes.ofHex(DEFAULT_HEADER + BLACK_AMBIENT + "0000");
		header.setUInt16(4, 10);
		header.setUInt16(6, 20);
		header.setInt32(27, 0xFF00FF00);
		var r2 = Read(header);
		Check(r2.scene != null && r2.scene.header.StageWidth() == 650 && r2.scene.header.StageHeight() == 320, "stage with offsets 10, 20");
		Check(r2.scene != null && r2.scene.header.background == 0x00FF00, "background without the high byte");
	}

	static function ReadsThePlaceholderOfTheTemplate(path:String) {
		var movie = MovieTags.Read(sys.io.File.getBytes(path));
		var summary = try FinishMovie.Check(movie) catch (e:String) 'fails: $e';
		Check(summary.indexOf("scene parsed: stage 640x300") == 0, 'the template passes its checks: $summary');
		var names = MovieTags.SymbolNames(movie.Find(FinishMovie.TAG_SYMBOL_CLASS).body);
		Check(names.get(0) == "Ombrisk3DSWF" && names.get(1) == "Ombrisk3DSWF_sceneInfo", 'root and data classes: $names');
		var data = movie.Find(FinishMovie.TAG_DEFINE_BINARY_DATA, 1);
		Check(data != null && data.body.getInt32(2) == 0, "DefineBinaryData of character id 1, reserved 0");
		if (data == null)
			return;
		var inflated = haxe.zip.Uncompress.run(data.body.sub(6, data.body.length - 6));
		Check(inflated.length == 70, 'placeholder inflates to 70 bytes (${inflated.length})');
		Check(inflated.getUInt16(inflated.length - 2) == 0, "placeholder ends with the end record");
		Check(inflated.sub(0, 37).toHex() == DEFAULT_HEADER + BLACK_AMBIENT, "placeholder starts with the default header and ambient record");
		var r = Read(inflated);
		Check(r.scene != null, 'placeholder reads (${r.error})');
		if (r.scene == null)
			return;
		Check(r.scene.recordCount == 2 && r.scene.staticView != null && r.scene.mainCameraId == -1, "ambient and static view records");
		Check(r.scene.staticView.perspective && r.scene.staticView.scale == 1.0, "perspective static view of scale 1");
	}

	/** The build's check of the template refuses movies that lack what publishing needs. */
	static function TemplateCheckRejectsBrokenMovies(path:String) {
		var without = (code:Int) -> (m:MovieTags) -> {
			var t = m.Find(code);
			m.tags.remove(t);
		};
		var cases:Array<{what:String, change:MovieTags->Void, message:String}> = [
			{what: "no background record", change: without(FinishMovie.TAG_SET_BACKGROUND_COLOR), message: "no SetBackgroundColor"},
			{what: "no scene data", change: without(FinishMovie.TAG_DEFINE_BINARY_DATA), message: "0 DefineBinaryData"},
			{what: "no frame", change: without(FinishMovie.TAG_SHOW_FRAME), message: "no ShowFrame"},
			{what: "no end", change: without(FinishMovie.TAG_END), message: "does not end with its End tag"},
			{what: "no bytecode", change: without(FinishMovie.TAG_DO_ABC), message: "no bytecode"},
			{what: "no symbol classes", change: without(FinishMovie.TAG_SYMBOL_CLASS), message: "no SymbolClass"},
			{
				what: "root bound to the boot class",
				change: m -> {
					var i = m.tags.indexOf(m.Find(FinishMovie.TAG_SYMBOL_CLASS));
					var body = Bytes.ofHex("0200" + "0100" + Bytes.ofString("Ombrisk3DSWF_sceneInfo").toHex() + "00" + "0000" + Bytes.ofString("haxe").toHex() + "00");
					m.tags[i] = MovieTags.MakeTag(FinishMovie.TAG_SYMBOL_CLASS, body);
				},
				message: "not bound"
			},
			{
				what: "no creator method of a record",
				change: m -> {
					var body = m.Find(FinishMovie.TAG_DO_ABC).body;
					var name = Bytes.ofString("CreateSkewTilledBox");
					for (at in 0...body.length - name.length)
						if (body.sub(at, name.length).compare(name) == 0)
							body.set(at, "X".code);
				},
				message: "declares no CreateSkewTilledBox"
			},
			{
				what: "scene data that is cut",
				change: m -> {
					var i = m.tags.indexOf(m.Find(FinishMovie.TAG_DEFINE_BINARY_DATA, 1));
					var stream = ReferenceSceneEncoder.Placeholder(0);
					var body = new haxe.io.BytesBuffer();
					body.addBytes(Bytes.ofHex("010000000000"), 0, 6);
					var packed = haxe.zip.Compress.run(stream.sub(0, stream.length - 1), 9);
					body.addBytes(packed, 0, packed.length);
					m.tags[i] = MovieTags.MakeTag(FinishMovie.TAG_DEFINE_BINARY_DATA, body.getBytes());
				},
				message: "does not read"
			},
		];
		for (c in cases) {
			var movie = MovieTags.Read(sys.io.File.getBytes(path));
			c.change(movie);
			var outcome = try 'passed: ${FinishMovie.Check(movie)}' catch (e:String) e;
			Check(outcome.indexOf(c.message) >= 0, '${c.what}: $outcome');
		}
	}

	/**
	 * The player rounds to 32-bit floats by arithmetic; the interpreter's
	 * bytes store them as the hardware does. Both must agree everywhere:
	 * ties to even, the subnormal range, overflow, and values at random.
	 */
	static function RoundsLikeThirtyTwoBitFloats() {
		var store = Bytes.alloc(4);
		inline function hardware(x:Float):Float {
			store.setFloat(0, x);
			return store.getFloat(0);
		}
		var ulp = Math.pow(2, -23);
		var cases = [
			1.0 + ulp / 2, 1.0 + 3 * ulp / 2, 1.0 - ulp / 4, -(1.0 + ulp / 2), 0.1, 0.001, 3.4028234663852886e38, 3.4028235677973366e38,
			3.402823567797336e38, 1e39, -1e300, 1.1754943508222875e-38, 1.1754942e-38, 1e-40, 1.401298464324817e-45,
			0.7006492321624085e-45, 2.1e-45, 0.0, -0.0, 16777217.0, 16777219.0, 33554435.0
		];
		var random = 12345;
		for (i in 0...20000) {
			random = (random * 1103515245 + 12345) & 0x7FFFFFFF;
			var mantissa = random / 2147483648.0;
			random = (random * 1103515245 + 12345) & 0x7FFFFFFF;
			cases.push((random % 2 == 0 ? 1 : -1) * mantissa * Math.pow(2, (random >> 8) % 280 - 150));
		}
		var wrong = [for (x in cases) if (!Same(KFloat32.Round(x), hardware(x))) '$x -> ${KFloat32.Round(x)}, not ${hardware(x)}'];
		Check(wrong.length == 0, 'rounding to 32-bit floats: ${wrong.slice(0, 5)}');
		Check(Math.isNaN(KFloat32.Round(Math.NaN)) && KFloat32.Round(Math.POSITIVE_INFINITY) == Math.POSITIVE_INFINITY, "NaN and infinity stay");
	}

	/**
	 * The normal matrix carries a face's normal as the matrix carries the
	 * face: for its edges a and b, N (a x b) = (M a x M b) / det M, through
	 * turns, uneven scales and mirrors; a matrix that flattens has none.
	 */
	static function CarriesNormalsAsTheMatrixCarriesSurfaces() {
		var a = [1.0, 0.5, -0.25];
		var b = [-0.3, 1.0, 0.7];
		var turn = (m:KMatrix, v:Array<Float>) -> [for (r in 0...3) m.e[r] * v[0] + m.e[4 + r] * v[1] + m.e[8 + r] * v[2]];
		var cross = (u:Array<Float>, v:Array<Float>) -> [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
		var cases = [
			{what: "a turn", m: new KMatrix().RotateEuler(30, -50, 110)},
			{what: "a move, a turn and an uneven scale", m: new KMatrix().Translate(5, -2, 9).RotateEuler(10, 20, 30).Scale(0.2, 3, 7)},
			{what: "a mirror", m: new KMatrix().RotateZ(40).Scale(-1, 2, 1)},
		];
		for (c in cases) {
			var n = c.m.NormalRows();
			var normal = cross(a, b);
			var carried = [for (r in 0...3) n[3 * r] * normal[0] + n[3 * r + 1] * normal[1] + n[3 * r + 2] * normal[2]];
			var x = turn(c.m, [1, 0, 0]);
			var yz = cross(turn(c.m, [0, 1, 0]), turn(c.m, [0, 0, 1]));
			var det = x[0] * yz[0] + x[1] * yz[1] + x[2] * yz[2];
			var expected = [for (v in cross(turn(c.m, a), turn(c.m, b))) v / det];
			var off = 0.0;
			for (k in 0...3)
				off = Math.max(off, Math.abs(carried[k] - expected[k]));
			Check(off < 1e-12, '${c.what}: the normal carried is $carried, not $expected');
		}
		Check(new KMatrix().Scale(1, 0, 1).NormalRows().filter(x -> x != 0).length == 0, "a matrix that flattens has no normal matrix");
	}

	static function Same(a:Float, b:Float):Bool {
		return a == b && (a != 0 || 1 / a == 1 / b);
	}

	/** A stream of a resource array and a box: the records attach to their resources and the meshes build. */
	static function ReadsGeometryRecords() {
		var stream = new ReferenceSceneEncoder().Header(0).Code(37).U32(5).U16(2);
		for (element in [[6, 0], [6, 1]])
			stream.U32(element[0]).Float(element[1] * 0.5).Float(0).Float(0);
		stream.ResourceMaterial(3, true, 0.25);
		stream.Resource(6).SmoothAngle(1.0).Code(24).Float(2.0).ResourceMaterial(4, false, 0.0);
		var r = Read(stream.End().GetBytes());
		Check(r.scene != null && r.scene.resources.length == 2, 'an array and a box read (${r.error})');
		if (r.scene == null || r.scene.resources.length != 2)
			return;
		Check(r.scene.BuildAllResources() == null, "their meshes build");
		var array = Std.downcast(r.scene.resources[0], KGeometryResourceArray);
		Check(array != null && array.elements.length == 2 && array.elements[1].resourceId == 6 && array.elements[1].x == 0.5,
			"the array's elements: resource 6 at 0 and 0.5");
		Check(array != null && array.distortionType == KGeometrySurface.DISTORTION_NOISE && array.materialId == 3, "the array's material record");
		var box = r.scene.resources[1];
		Check(box.vertexCount == 8 && box.surfaces.length == 1 && box.surfaces[0].faceCount == 12, "a box of 8 vertices and 12 faces");
		Check(box.surfaces[0].materialId == 4 && box.surfaces[0].smoothCosine == 1.0, "its material and smooth angle records reach its surface");
		Check(box.GetVertex(7).x == 1.0 && box.GetVertex(0).z == -1.0, "a box of size 2 around the origin");
		Check(r.scene.GeometrySummary().indexOf("geometry built: 2 resources, 8 vertices, 12 faces in ") == 0, r.scene.GeometrySummary());
	}

	/** Geometry records that cannot be read, or whose mesh the player cannot hold. */
	static function FailsOnGeometryRecordsItCannotBuild() {
		var header = () -> new ReferenceSceneEncoder().Header(0);
		var tooMany = [for (i in 0...2 * 65535) 0.001 * i];
		var cases:Array<{what:String, stream:Bytes, message:String}> = [
			{what: "a creator record before any resource", stream: header().Code(24).Float(1.0).End().GetBytes(), message: "record 24 at byte 31 belongs to no resource"},
			{what: "a material record before any resource", stream: header().ResourceMaterial(0, false, 0).End().GetBytes(), message: "belongs to no resource"},
			{what: "a torus record cut short", stream: header().Resource(1).SmoothAngle(1.0).Code(4).Float(1.0).GetBytes(), message: "record 4 at byte 43: unexpected end of data"},
			{
				what: "more contour points than bytes",
				stream: header().Resource(1).SmoothAngle(1.0).Code(35).U16(1).U16(60000).Code(0).GetBytes(),
				message: "point count 60000 exceeds the 2 bytes left"
			},
			{what: "more array elements than bytes", stream: header().Code(37).U32(1).U16(300).End().GetBytes(), message: "element count 300 exceeds"},
		];
		for (c in cases) {
			var r = Read(c.stream);
			Check(r.scene == null && r.error != null && r.error.indexOf(c.message) >= 0, '${c.what}: ${r.error}');
		}
		// A profile of 65535 points in 100 segments: more vertices than the player holds.
		var r = Read(header().Resource(9).SmoothAngle(1.0).Contours(RECORD_LINEAR_EXTRUDE, [tooMany], 1.0, 100, 0x0D).End().GetBytes());
		var built = r.scene == null ? 'does not read: ${r.error}' : r.scene.BuildAllResources();
		Check(built == "resource 9: a mesh of 6619035 vertices exceeds the limit of 4194304", 'a mesh beyond the limit: $built');
	}

	/** The noise moves the points of a surface that has it, by at most its range, and no others. */
	static function DistortsOnlyWithTheNoise() {
		var sphere = new KGeometryResource(1);
		sphere.CreateSphere(1.0, 12, 0, 1);
		var surface = sphere.surfaces[0];
		var moved = new haxe.ds.Vector<Float>(sphere.positions.length);
		var largest = (phase:Float) -> {
			surface.Distort(sphere.positions, sphere.vertexCount, phase, moved);
			var m = 0.0;
			for (i in 0...moved.length)
				m = Math.max(m, Math.abs(moved[i] - sphere.positions[i]));
			return m;
		};
		Check(largest(37.0) == 0, "no distortion: the points stay");
		sphere.SetMaterialParameters(0, 0, 0.3);
		Check(largest(37.0) == 0, "a range without the noise flag moves nothing");
		sphere.SetMaterialParameters(0, 1, 0.3);
		var m = largest(37.0);
		Check(m > 0.2 && m <= 0.3 + 1e-9, 'the noise moves points by up to its range ($m)');
		Check(largest(0.0) == 0, "at phase 0 the noise is still");
		Check(KGeometrySurface.NextPhase(1.0) == 2.3 && Math.abs(KGeometrySurface.NextPhase(359.5) - 0.8) < 1e-9, "the phase steps by 1.3 and wraps past 360");
	}

	/**
	 * Every corner at a vertex of a smooth sphere sums the same faces, so
	 * all of them carry one normal, to the bit, and the fill holds a row a
	 * vertex.
	 */
	static function SmoothCornersOfAVertexShareTheirNormal() {
		var sphere = new KGeometryResource(1);
		sphere.CreateSphere(1.0, 40, 0, 1);
		var s = sphere.surfaces[0];
		var first = new Map<Int, Int>();
		var apart = 0;
		for (i in 0...3 * s.faceCount) {
			var v = s.corners[i];
			var f = Std.int(i / 3);
			var k = i % 3;
			if (!first.exists(v)) {
				first.set(v, i);
				continue;
			}
			var j = first.get(v);
			var g = Std.int(j / 3);
			var l = j % 3;
			for (c in 0...3)
				if (s.vertexNormals[9 * f + 3 * k + c] != s.vertexNormals[9 * g + 3 * l + c])
					apart++;
		}
		Check(s.faceCount > 1000 && Lambda.count(first) == sphere.vertexCount, 'the sphere has ${s.faceCount} faces on ${sphere.vertexCount} vertices');
		Check(apart == 0, '$apart normal components of corners differ from those of the first corner at their vertex');
	}

	/**
	 * The back buffer of a stage: the stage's own size where the player
	 * draws it; a larger stage's made smaller by one factor, in its middle;
	 * a side below Stage3D's smallest raised to it, from the corner.
	 */
	static function FitsTheBackBufferToTheStage() {
		var cases:Array<{stage:Array<Int>, max:Int, buffer:Array<Int>}> = [
			{stage: [1920, 1080], max: 4096, buffer: [1920, 1080, 0, 0]},
			{stage: [4096, 4096], max: 4096, buffer: [4096, 4096, 0, 0]},
			{stage: [5000, 1000], max: 4096, buffer: [4096, 819, 452, 90]},
			{stage: [1000, 4500], max: 4096, buffer: [910, 4096, 45, 202]},
			{stage: [2560, 1440], max: 2048, buffer: [2048, 1152, 256, 144]},
			{stage: [65535, 65535], max: 4096, buffer: [4096, 4096, 30719, 30719]},
			{stage: [65535, 100], max: 4096, buffer: [4096, 32, 30719, 34]},
			{stage: [16, 16], max: 4096, buffer: [32, 32, 0, 0]},
			{stage: [0, 0], max: 4096, buffer: [32, 32, 0, 0]},
			{stage: [400, 10], max: 4096, buffer: [400, 32, 0, 0]}
		];
		for (c in cases) {
			var b = KBackBufferSize.Fit(c.stage[0], c.stage[1], c.max);
			var got = [b.width, b.height, b.x, b.y];
			Check(got.join(" ") == c.buffer.join(" "), 'stage ${c.stage.join("x")} up to ${c.max}: $got, not ${c.buffer}');
		}
	}
}
