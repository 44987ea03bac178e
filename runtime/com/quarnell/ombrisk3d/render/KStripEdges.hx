package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.geometry.KGeometrySurface;

/**
 * The edges a surface's strips draw (the surface lines or the cartoon
 * outline), in the faces' order: for each, its ends `from` and `to`, the
 * third corner of its face and, where a later face runs the same edge the
 * other way and draws it too, that face's third corner (`otherThird`, -1
 * for none). With `shared` such an edge is one strip, shown where either
 * face would show it; without, each face has its own.
 *
 * Plain Haxe: KSurfaceBuffers builds the strips.
 */
class KStripEdges {
	public var from(default, null):Array<Int> = [];
	public var to(default, null):Array<Int> = [];
	public var third(default, null):Array<Int> = [];
	public var otherThird(default, null):Array<Int> = [];

	/**
	 * The edges `wanted` says of every face of `surface`, whose corners index
	 * `vertexCount` vertices.
	 */
	public function new(surface:KGeometrySurface, vertexCount:Int, wanted:(face:Int, edge:Int) -> Bool, shared:Bool) {
		// for each vertex the edges kept that start there, a list through `next`
		var next:Array<Int> = [];
		var first = new haxe.ds.Vector<Int>(vertexCount);
		for (v in 0...vertexCount)
			first[v] = -1;
		var s = surface;
		for (f in 0...s.faceCount)
			for (e in 0...3) {
				if (!wanted(f, e))
					continue;
				var a = s.corners[3 * f + e];
				var b = s.corners[3 * f + (e + 1) % 3];
				var c = s.corners[3 * f + (e + 2) % 3];
				if (shared) {
					// the same edge from b to a of a face before, not shared yet
					var k = first[b];
					while (k >= 0 && (to[k] != a || otherThird[k] >= 0))
						k = next[k];
					if (k >= 0) {
						otherThird[k] = c;
						continue;
					}
				}
				from.push(a);
				to.push(b);
				third.push(c);
				otherThird.push(-1);
				next.push(first[a]);
				first[a] = from.length - 1;
			}
	}

	public var length(get, never):Int;

	function get_length():Int {
		return from.length;
	}
}
