import com.quarnell.ombrisk3d.render.KIndexedChunks;

/**
 * The renderer's indexed chunks under `haxe --interp`: drawing the chunks
 * must give every triangle the corners it was given, in their order, while
 * equal corners of one key are stored once.
 *
 *   haxe -cp runtime -cp tests/runtime --run IndexedChunksInterpTest
 */
class IndexedChunksInterpTest {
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

	static function main() {
		SharesOnlyEqualCornersOfOneKey();
		SplitsChunksAtTheLimits();
		Sys.println('$passed passed, $failed failed');
		Sys.exit(failed == 0 ? 0 : 1);
	}

	/** Builds triangles of 2-float corners, each corner (key, x, y), and gives the chunks. */
	static function Build(triangles:Array<Array<Array<Float>>>):KIndexedChunks {
		var c = new KIndexedChunks(2);
		for (t in triangles) {
			c.Reserve(3, 1);
			var corners = [for (corner in t) {
				c.Put(corner[1]);
				c.Put(corner[2]);
				c.EndVertex(Std.int(corner[0]));
			}];
			c.Triangle(corners[0], corners[1], corners[2]);
		}
		return c;
	}

	/** The corners the chunks draw, chunk after chunk, as "x y" texts. */
	static function Drawn(c:KIndexedChunks):Array<String> {
		var out = [];
		var outside = 0;
		for (k in 0...c.vertices.length)
			for (i in c.indices[k]) {
				if (i < 0 || 2 * i + 1 >= c.vertices[k].length)
					outside++;
				out.push(Text(c.vertices[k][2 * i], c.vertices[k][2 * i + 1]));
			}
		Check(outside == 0, '$outside indices outside their chunk');
		return out;
	}

	static function Text(x:Float, y:Float):String {
		// -0 and 0 print alike: mark the sign of a zero.
		return '${x == 0 && 1 / x < 0 ? "-0" : Std.string(x)} ${y == 0 && 1 / y < 0 ? "-0" : Std.string(y)}';
	}

	static function SharesOnlyEqualCornersOfOneKey():Void {
		var cases:Array<{name:String, triangles:Array<Array<Array<Float>>>, vertices:Int}> = [
			// two faces on the edge of keys 1 and 2, equal there: a quad of four vertices
			{name: "shared edge", triangles: [[[0, 0, 0], [1, 1, 0], [2, 0, 1]], [[1, 1, 0], [3, 1, 1], [2, 0, 1]]], vertices: 4},
			// the same key with another value (a flat face's own normal): stored apart
			{name: "same key, other value", triangles: [[[0, 0, 0], [1, 1, 0], [2, 0, 1]], [[1, 1, 0.5], [3, 1, 1], [2, 0, 1]]], vertices: 5},
			// equal values under other keys, and negative keys: never shared
			{name: "other keys", triangles: [[[0, 0, 0], [1, 1, 0], [-1, 0, 1]], [[4, 1, 0], [5, 1, 1], [-1, 0, 1]]], vertices: 6},
			// 0 and -0 are different floats
			{name: "signed zero", triangles: [[[0, 0, 0], [1, 1, 0], [2, 0, 1]], [[0, -0.0, 0], [1, 1, 0], [2, 0, 1]]], vertices: 4},
			// a degenerate face repeating one corner
			{name: "degenerate", triangles: [[[7, 2, 2], [7, 2, 2], [7, 2, 2]]], vertices: 1},
		];
		for (t in cases) {
			var c = Build(t.triangles);
			var wanted = [for (tri in t.triangles) for (corner in tri) Text(corner[1], corner[2])];
			Check(Drawn(c).join(", ") == wanted.join(", "), '${t.name}: draws ${Drawn(c).join(", ")}, not ${wanted.join(", ")}');
			Check(c.VertexCount() == t.vertices, '${t.name}: ${c.VertexCount()} vertices, not ${t.vertices}');
		}
	}

	static function SplitsChunksAtTheLimits():Void {
		// Unshared corners: a new chunk once 65535 vertices are full (21845 faces a chunk).
		var faces = 21845 + 2;
		var c = Build([for (f in 0...faces) [for (k in 0...3) [-1, f, k]]]);
		Check(c.vertices.length == 2, 'unshared: ${c.vertices.length} chunks');
		Check(c.vertices[0].length == 2 * KIndexedChunks.MAX_VERTICES && c.indices[1].length == 6, "unshared: the first chunk full, two faces in the second");
		var drawn = Drawn(c);
		Check(drawn.length == 3 * faces && drawn[3 * 21845] == "21845 0" && drawn[3 * faces - 1] == '${faces - 1} 2', "unshared: every corner in its order");
		// Corners shared by every face: a new chunk once the indices are full.
		faces = Std.int(KIndexedChunks.MAX_INDICES / 3) + 1;
		c = Build([for (f in 0...faces) [[0, 0, 0], [1, 1, 0], [2, 0, 1]]]);
		Check(c.indices.length == 2 && c.indices[0].length == KIndexedChunks.MAX_INDICES && c.indices[1].length == 3,
			'shared: chunks of ${[for (i in c.indices) i.length]} indices');
		Check(c.VertexCount() == 6 && Drawn(c)[3 * faces - 1] == "0 1", "shared: each chunk has its own three vertices");
	}
}
