import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import com.quarnell.ombrisk3d.render.KStripEdges;

/**
 * The edges the renderer's strips draw, under `haxe --interp`: without
 * sharing every wanted edge of every face once; with sharing an edge that
 * two faces run opposite ways, both drawing it, once with both faces'
 * third corners, and any other edge as it was.
 *
 *   haxe -cp runtime -cp tests/runtime --run StripEdgesInterpTest
 */
class StripEdgesInterpTest {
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
		DrawsEachWantedEdgeOnce();
		Sys.println('$passed passed, $failed failed');
		Sys.exit(failed == 0 ? 0 : 1);
	}

	/** A surface of faces (a, b, c, edge bits). */
	static function Surface(faces:Array<Array<Int>>):KGeometrySurface {
		var s = new KGeometrySurface(0.0);
		for (f in faces)
			s.AppendFace(f[0], f[1], f[2], f[3]);
		return s;
	}

	/** The edges as "from-to/third/other" texts, in their order. */
	static function Texts(e:KStripEdges):String {
		return [for (k in 0...e.length) '${e.from[k]}-${e.to[k]}/${e.third[k]}/${e.otherThird[k]}'].join(" ");
	}

	static function DrawsEachWantedEdgeOnce():Void {
		var lines = (s:KGeometrySurface) -> (f:Int, e:Int) -> (s.edges[f] & (1 << e)) != 0;
		var every = (s:KGeometrySurface) -> (f:Int, e:Int) -> true;
		// A square of two faces: the diagonal 0-2 is shared; edge bits 1 (a-b), 2 (b-c), 4 (c-a).
		var square = [[0, 1, 2, 7], [0, 2, 3, 7]];
		// A tetrahedron, every face counter-clockwise seen from outside: every edge of two faces.
		var tetrahedron = [[0, 2, 1, 7], [0, 1, 3, 7], [1, 2, 3, 7], [2, 0, 3, 7]];
		var cases:Array<{name:String, faces:Array<Array<Int>>, vertices:Int, every:Bool, shared:Bool, expected:String}> = [
			{
				name: "a square, each face its own edges",
				faces: square, vertices: 4, every: false, shared: false,
				expected: "0-1/2/-1 1-2/0/-1 2-0/1/-1 0-2/3/-1 2-3/0/-1 3-0/2/-1"
			},
			{
				name: "a square, the diagonal drawn once with both third corners",
				faces: square, vertices: 4, every: false, shared: true,
				expected: "0-1/2/-1 1-2/0/-1 2-0/1/3 2-3/0/-1 3-0/2/-1"
			},
			{
				// the second face does not draw the diagonal: the first keeps it alone
				name: "a diagonal only one face draws",
				faces: [[0, 1, 2, 7], [0, 2, 3, 6]], vertices: 4, every: false, shared: true,
				expected: "0-1/2/-1 1-2/0/-1 2-0/1/-1 2-3/0/-1 3-0/2/-1"
			},
			{
				name: "the outline's edges are every edge, whatever the bits",
				faces: [[0, 1, 2, 0], [0, 2, 3, 0]], vertices: 4, every: true, shared: true,
				expected: "0-1/2/-1 1-2/0/-1 2-0/1/3 2-3/0/-1 3-0/2/-1"
			},
			{
				// faces that run the edge the same way face opposite sides: not one strip
				name: "an edge two faces run the same way",
				faces: [[0, 1, 2, 1], [0, 1, 3, 1]], vertices: 4, every: false, shared: true,
				expected: "0-1/2/-1 0-1/3/-1"
			},
			{
				// a third face along a shared edge keeps its own strip
				name: "an edge of three faces",
				faces: [[0, 1, 2, 1], [1, 0, 3, 1], [1, 0, 4, 1]], vertices: 5, every: false, shared: true,
				expected: "0-1/2/3 1-0/4/-1"
			},
			{
				name: "a tetrahedron, six edges of two faces",
				faces: tetrahedron, vertices: 4, every: false, shared: true,
				expected: "0-2/1/3 2-1/0/3 1-0/2/3 1-3/0/2 3-0/1/2 2-3/1/0"
			},
		];
		for (c in cases) {
			var s = Surface(c.faces);
			var e = new KStripEdges(s, c.vertices, c.every ? every(s) : lines(s), c.shared);
			Check(Texts(e) == c.expected, '${c.name}: "${Texts(e)}", expected "${c.expected}"');
		}
	}
}
