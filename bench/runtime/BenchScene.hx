/**
 * A scene of about `triangles` lit triangles for the frame-rate figures of
 * the runtime in the Flash player: instances of one torus of 50 x 100
 * sides (10,000 faces; a smaller torus below that), smooth-shaded under
 * two lights, side by side before the start view; 0 triangles is the
 * empty scene, the cost of a frame itself. The scenes of spheres are
 * those a new user makes first, lit by the viewer's light: "sphere", a
 * sphere of about 5,000 faces; "five-spheres", five of about 10,000;
 * "sphere-lines" and "sphere-points", the 5,000 one with its surface lines
 * or its points; "five-spheres-lines", the five with their lines;
 * "five-colours", the five each of its own colour; and "lit-unlit", a lit
 * sphere beside an unlit one.
 *
 *   haxe -cp runtime/tools -cp bench/runtime --run BenchScene <triangles>|<scene name> <output file>
 *
 * The file is the zlib-compressed scene stream.
 */
class BenchScene {
	public static var SPHERES(default, never) = ["sphere", "five-spheres", "sphere-lines", "sphere-points", "five-spheres-lines", "five-colours", "lit-unlit"];

	static function main() {
		var args = Sys.args();
		if (SPHERES.indexOf(args[0]) >= 0) {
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

	/** The sides of the sphere of about 5,000 faces and of the one of about 10,000. */
	static inline var SMALL_SPHERE = 70;
	static inline var LARGE_SPHERE = 100;

	static function Kinds(kind:String):haxe.io.Bytes {
		var e = new ReferenceSceneEncoder().Header(0x000000, 640, 480).Ambient(0x202020);
		// the material of a new sphere, with lines (0x4) or points where the scene shows them
		var lines = kind == "sphere-lines" || kind == "five-spheres-lines";
		e.Material(1, 0xC04020, 1.0, 0xFFFFFF, lines ? 0x4 : 0, 0, 1, 1, 0.1, 20);
		if (lines)
			e.MaterialLines(0x000000, 1.0, 0.0);
		if (kind == "sphere-points")
			e.SurfacePoints(0xFFFF00, 3.0);
		var five = kind == "five-spheres" || kind == "five-spheres-lines" || kind == "five-colours";
		e.Resource(1).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Sphere(1.0, five ? LARGE_SPHERE : SMALL_SPHERE, 1).ResourceMaterial(1, false, 0);
		if (kind == "five-colours") {
			// the same sphere in four more materials, one an instance
			var colours = [0x20A040, 0x2040C0, 0xC0C020, 0xA020A0];
			for (k in 0...4) {
				e.Material(2 + k, colours[k], 1.0, 0xFFFFFF, 0, 0, 1, 1, 0.1, 20);
				e.Resource(2 + k).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Sphere(1.0, LARGE_SPHERE, 1).ResourceMaterial(2 + k, false, 0);
			}
			for (i in 0...5)
				e.Instance(10 + i, 1 + i, 0, 0, [[2.2 * i - 4.4, 0, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
			e.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.15);
		} else if (kind == "lit-unlit") {
			// the same sphere unlit (shading off), to the right
			e.Material(2, 0x2040C0, 1.0, 0xFFFFFF, 0, 0, 1, 0, 0.1, 20);
			e.Resource(2).SmoothAngle(ReferenceSceneEncoder.SmoothCosine(30)).Sphere(1.0, SMALL_SPHERE, 1).ResourceMaterial(2, false, 0);
			e.Instance(10, 1, 0, 0, [[-1.2, 0, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
			e.Instance(11, 2, 0, 0, [[1.2, 0, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
			e.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.3);
		} else if (five) {
			for (i in 0...5)
				e.Instance(10 + i, 1, 0, 0, [[2.2 * i - 4.4, 0, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
			e.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.15);
		} else {
			e.Instance(10, 1, 0, 0, [[0, 0, 0], [0, 0, 0], [1, 1, 1]], [[], [], []]);
			e.StaticView(true, [-30, 0, 0], [0, 0, 0], 0.4);
		}
		return e.End().GetBytes();
	}
}
