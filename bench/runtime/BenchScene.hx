/**
 * A scene of about `triangles` lit triangles for the frame-rate figures of
 * the runtime in the Flash player: instances of one torus of 50 x 100
 * sides (10,000 faces; a smaller torus below that), smooth-shaded under
 * two lights, side by side before the start view; 0 triangles is the
 * empty scene, the cost of a frame itself. Two scenes of passes of more
 * than one kind: "sphere-lines", a sphere of about 5,000 lit faces with
 * its surface lines, and "lit-unlit", a lit box beside an unlit one.
 *
 *   haxe -cp runtime/tools -cp bench/runtime --run BenchScene <triangles>|sphere-lines|lit-unlit <output file>
 *
 * The file is the zlib-compressed scene stream.
 */
class BenchScene {
	static function main() {
		var args = Sys.args();
		if (args[0] == "sphere-lines" || args[0] == "lit-unlit") {
			sys.io.File.saveBytes(args[1], haxe.zip.Compress.run(Kinds(args[0]), 9));
			return;
		}
		var triangles = Std.parseInt(args[0]);
		var e = new ReferenceSceneEncoder().Header(0x000000, 640, 480).Ambient(0x202020);
		e.Material(1, 0xC04020, 1.0, 0xFFFFFF, 0, 0, 1, 1, 0.1, 20);
		var instances = triangles == 0 ? 0 : 1;
		if (triangles == 0) {
			// the frame alone: the player's cost of a frame of Stage3D
		} else if (triangles >= 10000) {
			e.Resource(1).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Torus(1.0, 0.3, 50, 100, 0).ResourceMaterial(1, false, 0);
			instances = Math.round(triangles / 10000);
		} else {
			var sides = Math.round(Math.sqrt(triangles / 2));
			e.Resource(1).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Torus(1.0, 0.3, sides, sides, 0).ResourceMaterial(1, false, 0);
		}
		var across = instances == 0 ? 1 : Math.ceil(Math.sqrt(instances));
		for (i in 0...instances) {
			var x = (i % across) - (across - 1) / 2;
			var y = Math.floor(i / across) - (across - 1) / 2;
			e.Instance(10 + i, 1, 0, 0, [[2.4 * x, 2.4 * y, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
		}
		e.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.5 / across);
		e.Light(0, 0xFFFFFF, 100, [{frame: 1, value: [5, -5, 5]}], []);
		e.Light(1, 0x8080FF, 101, [{frame: 1, value: [0, 0, 0]}], [{frame: 1, value: [-40, 20, 0]}]);
		sys.io.File.saveBytes(args[1], haxe.zip.Compress.run(e.End().GetBytes(), 9));
	}

	static function Kinds(kind:String):haxe.io.Bytes {
		var e = new ReferenceSceneEncoder().Header(0x000000, 640, 480).Ambient(0x202020);
		if (kind == "sphere-lines") {
			// surface lines on every edge of the grid
			e.Material(1, 0xC04020, 1.0, 0xFFFFFF, 0x4, 0, 1, 1, 0.1, 20).MaterialLines(0x000000, 1.0, 0.0);
			e.Resource(1).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Sphere(1.0, 72, 2).ResourceMaterial(1, false, 0);
			e.Instance(10, 1, 0, 0, [[0, 0, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
			e.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.4);
		} else {
			e.Material(1, 0xC04020, 1.0, 0xFFFFFF, 0, 0, 1, 1, 0.1, 20);
			e.Material(2, 0x2040C0, 1.0, 0xFFFFFF, 0, 0, 1, 0, 0.1, 20);
			for (i in 0...2) {
				e.Resource(1 + i).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Box(1.0).ResourceMaterial(1 + i, false, 0);
				e.Instance(10 + i, 1 + i, 0, 0, [[1.6 * i - 0.8, 0, 0], [0, 0, 30], [1, 1, 1]], [[], [], []]);
			}
			e.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.4);
		}
		e.Light(0, 0xFFFFFF, 100, [{frame: 1, value: [5, -5, 5]}], []);
		e.Light(1, 0x8080FF, 101, [{frame: 1, value: [0, 0, 0]}], [{frame: 1, value: [-40, 20, 0]}]);
		return e.End().GetBytes();
	}
}
