package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;
import com.quarnell.ombrisk3d.math.KPlane;
import haxe.ds.Vector;

/**
 * Ear-clipping triangulation of planar contours of mesh-vertex indices into
 * faces, one- or two-sided, and the merging of holes into the contours that
 * enclose them: the editor's triangulation, step for step and rounded like
 * it, so that a contour gives the same triangles in the player.
 *
 * A contour is an array of KEdgeVertex records in polygon order (the last
 * joins the first); the methods read the positions of the vertex array
 * (x, y, z a vertex) and leave the contours they are given as they were,
 * except the hole merging, which changes its list.
 */
class KTriangulation {
	/** The working normal of the current operation, kept between calls. */
	public var nx:Float = 0;
	public var ny:Float = 0;
	public var nz:Float = 0;

	/** The raw normal the last ComputeContourNormal found. */
	public var contourX(default, null):Float = 0;
	public var contourY(default, null):Float = 0;
	public var contourZ(default, null):Float = 0;

	/** The editor's log line of the last failure ("ST: Edge crossing 4"), null after a success. */
	public var message(default, null):String = null;

	var m_positions:Vector<Float>;
	var m_planeS = new KPlane();
	var m_planeD = new KPlane();
	var m_planeG = new KPlane();

	public function new() {}

	/**
	 * Triangulates one contour and appends its faces to the surface: n - 2,
	 * or 2 (n - 2) when two-sided with the mirrored faces offset by
	 * `backOffset`. 0 on failure, with the surface unchanged. The faces
	 * wind toward the reference normal; without one (length below 1e-5)
	 * toward the contour's own normal.
	 */
	public function Triangulate(contour:Array<KEdgeVertex>, positions:Vector<Float>, surface:KGeometrySurface, rx:Float, ry:Float,
			rz:Float, twoSided:Bool, backOffset:Int, checkCrossings:Bool):Int {
		m_positions = positions;
		var n = contour.length;
		if (n < 3)
			return 0;
		var vertexCount = Std.int(positions.length / 3);
		for (r in contour) {
			if (r.index < 0 || r.index >= vertexCount) {
				message = 'ST: Vertex index out of range ${r.index}';
				return 0;
			}
		}
		if (checkCrossings && HasEdgeCrossing(contour, positions, rx, ry, rz)) {
			message = 'ST: Edge crossing $n';
			return 0;
		}
		var orientation = false;
		if (Length(rx, ry, rz) < F(0.00001)) {
			ComputeContourNormal(contour, positions);
			SetNormalized(contourX, contourY, contourZ);
		} else {
			SetNormalized(rx, ry, rz);
			orientation = ComputeContourNormal(contour, positions);
			if (orientation) {
				nx = -nx;
				ny = -ny;
				nz = -nz;
			}
		}
		return TriangulatePlain(contour, surface, orientation, twoSided, backOffset);
	}

	/**
	 * Triangulates every contour of the list with the crossing check; 0 and
	 * the surface back at its face count on entry when a non-empty contour
	 * fails.
	 */
	public function TriangulateContours(contours:Array<Array<KEdgeVertex>>, positions:Vector<Float>, surface:KGeometrySurface, rx:Float,
			ry:Float, rz:Float, twoSided:Bool, backOffset:Int):Int {
		var start = surface.faceCount;
		var total = 0;
		for (contour in contours) {
			var e = Triangulate(contour, positions, surface, rx, ry, rz, twoSided, backOffset, true);
			if (contour.length != 0 && e == 0) {
				surface.CreateFaces(start);
				return 0;
			}
			total += e;
		}
		return total;
	}

	/**
	 * Twice the area vector of the contour (a fan from its first vertex)
	 * into contourX, contourY, contourZ; true when its direction is not on
	 * the side of the working normal.
	 */
	public function ComputeContourNormal(contour:Array<KEdgeVertex>, positions:Vector<Float>):Bool {
		var p = positions;
		var ox = 0.0, oy = 0.0, oz = 0.0;
		if (contour.length >= 3) {
			var i0 = 3 * contour[0].index;
			for (k in 1...contour.length - 1) {
				var ik = 3 * contour[k].index;
				var ik1 = 3 * contour[k + 1].index;
				var ax = F(p[i0] - p[ik]), ay = F(p[i0 + 1] - p[ik + 1]), az = F(p[i0 + 2] - p[ik + 2]);
				var bx = F(p[ik1] - p[ik]), by = F(p[ik1 + 1] - p[ik + 1]), bz = F(p[ik1 + 2] - p[ik + 2]);
				ox = F(ox + F(ay * bz - az * by));
				oy = F(oy + F(az * bx - ax * bz));
				oz = F(oz + F(ax * by - ay * bx));
			}
		}
		contourX = ox;
		contourY = oy;
		contourZ = oz;
		var length = Length(ox, oy, oz);
		var factor = length == 0 ? 0.0 : F(1.0 / length);
		var dot = F(F(ox * factor) * nx + F(oy * factor) * ny + F(oz * factor) * nz);
		return !(dot > 0);
	}

	/** Whether the corner turns against the working normal; a straight corner does not. */
	public function IsReflexCorner(prev:Int, cur:Int, next:Int):Bool {
		var p = m_positions;
		var i0 = 3 * prev, i1 = 3 * cur, i2 = 3 * next;
		var ax = F(p[i0] - p[i1]), ay = F(p[i0 + 1] - p[i1 + 1]), az = F(p[i0 + 2] - p[i1 + 2]);
		var bx = F(p[i2] - p[i1]), by = F(p[i2 + 1] - p[i1 + 1]), bz = F(p[i2 + 2] - p[i1 + 2]);
		var cx = F(ay * bz - az * by), cy = F(az * bx - ax * bz), cz = F(ax * by - ay * bx);
		return F(cx * nx + cy * ny + cz * nz) < 0;
	}

	/**
	 * Whether two edges of the contour cross, seen along the direction; the
	 * closing edge is only ever the second edge of a pair, and edges that
	 * share a vertex index are not compared.
	 */
	public function HasEdgeCrossing(contour:Array<KEdgeVertex>, positions:Vector<Float>, rx:Float, ry:Float, rz:Float):Bool {
		var n = contour.length;
		// Along no direction every edge's plane is empty: nothing crosses.
		if (n < 4 || (rx == 0 && ry == 0 && rz == 0))
			return false;
		var p = positions;
		var s = m_planeS, d = m_planeD, g = m_planeG;
		for (k in 0...n - 1) {
			var rk = contour[k].index, rk1 = contour[k + 1].index;
			var ik = 3 * rk, ik1 = 3 * rk1;
			var kx = p[ik], ky = p[ik + 1], kz = p[ik + 2];
			var k1x = p[ik1], k1y = p[ik1 + 1], k1z = p[ik1 + 2];
			// The plane of an edge of no length is empty and crosses nothing.
			if (kx == k1x && ky == k1y && kz == k1z)
				continue;
			s.SetPoints(kx, ky, kz, k1x, k1y, k1z, F(k1x + rx), F(k1y + ry), F(k1z + rz));
			var qx = s.nx, qy = s.ny, qz = s.nz;
			d.SetPoints(kx, ky, kz, F(kx - rx), F(ky - ry), F(kz - rz), F(kx + qx), F(ky + qy), F(kz + qz));
			g.SetPoints(k1x, k1y, k1z, F(k1x - rx), F(k1y - ry), F(k1z - rz), F(k1x - qx), F(k1y - qy), F(k1z - qz));
			for (m in k + 2...n) {
				var rm = contour[m].index, rm1 = contour[(m + 1) % n].index;
				if (rk == rm || rk == rm1 || rk1 == rm || rk1 == rm1)
					continue;
				var im = 3 * rm, im1 = 3 * rm1;
				var mx = p[im], my = p[im + 1], mz = p[im + 2];
				var m1x = p[im1], m1y = p[im1 + 1], m1z = p[im1 + 2];
				if (s.IsInFront(mx, my, mz) == s.IsInFront(m1x, m1y, m1z))
					continue;
				s.Intersect(mx, my, mz, m1x, m1y, m1z);
				if (d.IsInFront(s.ix, s.iy, s.iz) == g.IsInFront(s.ix, s.iy, s.iz))
					return true;
			}
		}
		return false;
	}

	/**
	 * Prepares a contour list for TriangulateContours: orientations made to
	 * agree with the reference normal, each hole bridged into the outer
	 * contour that encloses it (the last enclosing one in list order), holes
	 * left without an outer contour or a bridge reversed, emptied contours
	 * removed. Always true.
	 */
	public function TriangulateWithHoles(contours:Array<Array<KEdgeVertex>>, positions:Vector<Float>, rx:Float, ry:Float, rz:Float):Bool {
		m_positions = positions;
		if (contours.length == 0)
			return true;
		SetNormalized(rx, ry, rz);
		var vertexCount = Std.int(positions.length / 3);
		for (contour in contours)
			for (r in contour)
				if (r.index < 0 || r.index >= vertexCount)
					return true; // left for the triangulation to refuse
		var hole:Array<Bool> = [];
		var sx = 0.0, sy = 0.0, sz = 0.0;
		for (contour in contours) {
			hole.push(ComputeContourNormal(contour, positions));
			sx = F(sx + contourX);
			sy = F(sy + contourY);
			sz = F(sz + contourZ);
		}
		var length = Length(sx, sy, sz);
		var factor = length == 0 ? 0.0 : F(1.0 / length);
		if (F(F(sx * factor) * nx + F(sy * factor) * ny + F(sz * factor) * nz) < 0) {
			for (contour in contours)
				contour.reverse();
			for (i in 0...hole.length)
				hole[i] = !hole[i];
		}
		if (contours.length == 1 || hole.indexOf(true) < 0)
			return true;

		var count = contours.length;
		var parent = [for (i in 0...count) count + 1];
		for (i in 0...count) {
			if (!hole[i] || contours[i].length == 0)
				continue;
			for (j in 0...count) {
				if (hole[j])
					continue;
				if (IsPointInContour(contours[j], positions, contours[i][0].index))
					parent[i] = j;
			}
		}
		for (j in 0...count) {
			if (hole[j])
				continue;
			var holes = [for (i in 0...count) if (hole[i] && parent[i] == j) i];
			if (holes.length > 0)
				MergeHolesIntoContour(contours, positions, j, holes);
		}
		for (i in 0...count)
			if (hole[i] && contours[i].length > 0)
				contours[i].reverse();
		var kept = [for (c in contours) if (c.length > 0) c];
		contours.resize(0);
		for (c in kept)
			contours.push(c);
		return true;
	}

	/**
	 * Bridges the holes at the given list positions, in their order, into
	 * the contour at position `outer`: each by the first pair (hole vertex,
	 * outer vertex) whose bridge no edge of the list blocks and whose
	 * indices no earlier bridge used.
	 */
	public function MergeHolesIntoContour(contours:Array<Array<KEdgeVertex>>, positions:Vector<Float>, outer:Int, holes:Array<Int>):Void {
		m_positions = positions;
		var outerContour = contours[outer];
		var used:Array<Int> = [];
		var p = positions;
		var bridge = m_planeS, planeA = m_planeD, planeB = m_planeG;
		for (h in holes) {
			if (h < 0 || h >= contours.length || h == outer)
				continue;
			var hole = contours[h];
			var bestH = -1, bestO = -1;
			for (hi in 0...hole.length) {
				var hIndex = hole[hi].index;
				if (used.indexOf(hIndex) >= 0)
					continue;
				for (oi in 0...outerContour.length) {
					var oIndex = outerContour[oi].index;
					if (used.indexOf(oIndex) >= 0)
						continue;
					var io = 3 * oIndex, ih = 3 * hIndex;
					var ox = p[io], oy = p[io + 1], oz = p[io + 2];
					var hx = p[ih], hy = p[ih + 1], hz = p[ih + 2];
					bridge.SetPoints(ox, oy, oz, hx, hy, hz, F(hx + nx), F(hy + ny), F(hz + nz));
					var dx = F(hx - ox), dy = F(hy - oy), dz = F(hz - oz);
					planeA.SetNormal(ox, oy, oz, dx, dy, dz);
					planeB.SetNormal(hx, hy, hz, -dx, -dy, -dz);
					var blocked = Blocked(outerContour, oIndex, hIndex);
					for (c in contours) {
						if (blocked)
							break;
						blocked = Blocked(c, oIndex, hIndex);
					}
					if (!blocked) {
						bestH = hi;
						bestO = oi;
						break;
					}
				}
				if (bestH >= 0)
					break;
			}
			if (bestH < 0)
				continue;
			used.push(outerContour[bestO].index);
			used.push(hole[bestH].index);
			Bridge(outerContour, bestO, hole, bestH);
		}
	}

	/**
	 * Whether the contour winds around the position of the vertex: the
	 * angles its edges span seen from the point add up to a full turn,
	 * either way.
	 */
	public function IsPointInContour(contour:Array<KEdgeVertex>, positions:Vector<Float>, index:Int):Bool {
		var vertexCount = Std.int(positions.length / 3);
		if (contour.length == 0 || index < 0 || index >= vertexCount)
			return false;
		var p = positions;
		var plane = m_planeS;
		var px = p[3 * index], py = p[3 * index + 1], pz = p[3 * index + 2];
		var sum = 0.0;
		var n = contour.length;
		for (k in 0...n) {
			var ik = 3 * contour[k].index, ik1 = 3 * contour[(k + 1) % n].index;
			var kx = p[ik], ky = p[ik + 1], kz = p[ik + 2];
			var k1x = p[ik1], k1y = p[ik1 + 1], k1z = p[ik1 + 2];
			var ux = F(kx - px), uy = F(ky - py), uz = F(kz - pz);
			var ul = Length(ux, uy, uz);
			var uf = ul == 0 ? 0.0 : F(1.0 / ul);
			ux = F(ux * uf);
			uy = F(uy * uf);
			uz = F(uz * uf);
			var wx = F(k1x - px), wy = F(k1y - py), wz = F(k1z - pz);
			var wl = Length(wx, wy, wz);
			var wf = wl == 0 ? 0.0 : F(1.0 / wl);
			wx = F(wx * wf);
			wy = F(wy * wf);
			wz = F(wz * wf);
			var angle = SafeAcos(F(ux * wx + uy * wy + uz * wz));
			plane.SetPoints(kx, ky, kz, k1x, k1y, k1z, F(k1x + nx), F(k1y + ny), F(k1z + nz));
			sum = plane.IsInFront(px, py, pz) ? F(sum + angle) : F(sum - angle);
		}
		var fullTurn = 6.283185307179586;
		return Math.abs(fullTurn - sum) < 0.01 || Math.abs(sum + fullTurn) < 0.01;
	}

	/** The arc cosine of the value clamped to -1 .. 1, as a 32-bit float. */
	public static function SafeAcos(value:Float):Float {
		return F(Math.acos(value < -1.0 ? -1.0 : (value > 1.0 ? 1.0 : value)));
	}

	// ------------------------------------------------------------------

	/**
	 * The ear clipping: the candidate triangle (prev, cur, next) is an ear
	 * when its corner is not reflex and no other vertex of the contour lies
	 * in it or on its edges; an ear is cut by dropping cur (prev's record,
	 * its segment now a diagonal, takes cur's place), a failed candidate
	 * moves the start on, and a full round of failures gives up.
	 */
	function TriangulatePlain(contour:Array<KEdgeVertex>, surface:KGeometrySurface, orientation:Bool, twoSided:Bool, backOffset:Int):Int {
		var n = contour.length;
		var index = new Vector<Int>(n);
		var edge = new Vector<Int>(n);
		var next = new Vector<Int>(n);
		var prev = new Vector<Int>(n);
		for (i in 0...n) {
			index[i] = contour[i].index;
			edge[i] = contour[i].edgeFlag != 0 ? 1 : 0;
			next[i] = (i + 1) % n;
			prev[i] = (i + n - 1) % n;
		}
		var total = twoSided ? 2 * (n - 2) : n - 2;
		var staging = new Vector<Int>(4 * total);
		var count = 0;
		var failures = 0;
		var size = n;
		var start = 0;
		while (size > 2) {
			var pv = start;
			var cu = next[pv];
			var nx_ = next[cu];
			var i0 = index[pv], i1 = index[cu], i2 = index[nx_];
			var ear = !IsReflexCorner(i0, i1, i2) && !IsVertexInTriangle(index, next, start, size, i0, i1, i2);
			if (ear) {
				var lastTriangle = size == 3;
				var last = lastTriangle ? edge[nx_] : 0;
				var e0 = edge[pv], e1 = edge[cu];
				if (orientation)
					count = Stage(staging, count, i0, i1, i2, e0 | (e1 << 1) | (last << 2));
				else
					count = Stage(staging, count, i2, i1, i0, e1 | (e0 << 1) | (last << 2));
				if (twoSided) {
					if (orientation)
						count = Stage(staging, count, i2 + backOffset, i1 + backOffset, i0 + backOffset, e1 | (e0 << 1) | (last << 2));
					else
						count = Stage(staging, count, i0 + backOffset, i1 + backOffset, i2 + backOffset, e0 | (e1 << 1) | (last << 2));
				}
				if (lastTriangle) {
					var first = surface.faceCount;
					for (f in 0...count)
						if (!surface.AppendFace(staging[4 * f], staging[4 * f + 1], staging[4 * f + 2], staging[4 * f + 3])) {
							surface.CreateFaces(first);
							message = "ST: Too many faces";
							return 0;
						}
					message = null;
					return count;
				}
				// cur's place takes prev's record; prev's place leaves the contour.
				index[cu] = i0;
				edge[cu] = 0;
				var before = prev[pv];
				next[before] = cu;
				prev[cu] = before;
				size--;
				start = cu;
				failures = 0;
			} else {
				start = next[start];
				if (++failures == size) {
					message = 'ST: Triangulation problem. Left $size';
					return 0;
				}
			}
		}
		return 0;
	}

	static inline function Stage(staging:Vector<Int>, count:Int, a:Int, b:Int, c:Int, edges:Int):Int {
		staging[4 * count] = a;
		staging[4 * count + 1] = b;
		staging[4 * count + 2] = c;
		staging[4 * count + 3] = edges;
		return count + 1;
	}

	/**
	 * Whether a record of the contour (the `size` records from `start` on),
	 * other than the three corners by index, lies in the triangle or on its
	 * edges. A degenerate triangle counts every other vertex as inside.
	 */
	function IsVertexInTriangle(index:Vector<Int>, next:Vector<Int>, start:Int, size:Int, i0:Int, i1:Int, i2:Int):Bool {
		var p = m_positions;
		var ax = p[3 * i0], ay = p[3 * i0 + 1], az = p[3 * i0 + 2];
		var bx = p[3 * i1], by = p[3 * i1 + 1], bz = p[3 * i1 + 2];
		var cx = p[3 * i2], cy = p[3 * i2 + 1], cz = p[3 * i2 + 2];
		// N = (a - b) x (c - b); the planes (a, b, b - N), (b, c, c - N), (c, a, a - N) face into the triangle.
		var abx = F(ax - bx), aby = F(ay - by), abz = F(az - bz);
		var cbx = F(cx - bx), cby = F(cy - by), cbz = F(cz - bz);
		var nx = F(aby * cbz - abz * cby), ny = F(abz * cbx - abx * cbz), nz = F(abx * cby - aby * cbx);
		var s = m_planeS, d = m_planeD, g = m_planeG;
		s.SetPoints(ax, ay, az, bx, by, bz, F(bx - nx), F(by - ny), F(bz - nz));
		d.SetPoints(bx, by, bz, cx, cy, cz, F(cx - nx), F(cy - ny), F(cz - nz));
		g.SetPoints(cx, cy, cz, ax, ay, az, F(ax - nx), F(ay - ny), F(az - nz));
		var r = start;
		for (k in 0...size) {
			var i = index[r];
			r = next[r];
			if (i == i0 || i == i1 || i == i2)
				continue;
			var x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
			if (s.IsInFront(x, y, z) && d.IsInFront(x, y, z) && g.IsInFront(x, y, z))
				return true;
		}
		return false;
	}

	/** Whether an edge of the contour blocks the bridge between o and h (the planes set by MergeHolesIntoContour). */
	function Blocked(contour:Array<KEdgeVertex>, o:Int, h:Int):Bool {
		var p = m_positions;
		var bridge = m_planeS, planeA = m_planeD, planeB = m_planeG;
		var n = contour.length;
		for (k in 0...n) {
			var e0 = contour[k].index, e1 = contour[(k + 1) % n].index;
			if (e0 == o || e0 == h || e1 == o || e1 == h)
				continue;
			var x0 = p[3 * e0], y0 = p[3 * e0 + 1], z0 = p[3 * e0 + 2];
			var x1 = p[3 * e1], y1 = p[3 * e1 + 1], z1 = p[3 * e1 + 2];
			if (bridge.IsInFront(x0, y0, z0) == bridge.IsInFront(x1, y1, z1) && !bridge.Contains(x0, y0, z0)
				&& !bridge.Contains(x1, y1, z1))
				continue;
			bridge.Intersect(x0, y0, z0, x1, y1, z1);
			if (planeA.IsInFront(bridge.ix, bridge.iy, bridge.iz) == planeB.IsInFront(bridge.ix, bridge.iy, bridge.iz))
				return true;
		}
		return false;
	}

	/**
	 * Bridges hole record h into the outer contour after its record o: the
	 * outer contour then runs ..., O, H, (the hole in its order), H', O',
	 * (O's former successor), ..., the bridges O -> H and H' -> O' without
	 * edge flags. A bridge after the last record goes before the first.
	 */
	static function Bridge(outer:Array<KEdgeVertex>, o:Int, hole:Array<KEdgeVertex>, h:Int):Void {
		var oCopy = outer[o].Clone();
		outer[o].edgeFlag = 0;
		var hCopy = hole[h].Clone();
		hCopy.edgeFlag = 0;
		var sequence = hole.slice(h).concat(hole.slice(0, h));
		sequence.push(hCopy);
		sequence.push(oCopy);
		var at = o + 1 == outer.length ? 0 : o + 1;
		var merged = outer.slice(0, at).concat(sequence).concat(outer.slice(at));
		outer.resize(0);
		for (r in merged)
			outer.push(r);
		hole.resize(0);
	}

	function SetNormalized(x:Float, y:Float, z:Float):Void {
		var length = Length(x, y, z);
		var factor = length == 0 ? 0.0 : F(1.0 / length);
		nx = F(x * factor);
		ny = F(y * factor);
		nz = F(z * factor);
	}

	static inline function Length(x:Float, y:Float, z:Float):Float {
		return F(Math.sqrt(x * x + y * y + z * z));
	}
}
