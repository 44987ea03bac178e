package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;
import haxe.ds.Vector;

/**
 * The build of the box: an axis-aligned cube centred on the origin whose
 * six sides are grids of segments x segments cells of two triangles each,
 * in four forms: the single box (one segment), the segmented box, the tiled
 * box (only the cells of the tile pattern) and the skew-tiled box (half
 * cells along the diagonals). Points on the cube's edges and corners are
 * shared by the sides that meet there; the grid forms count their vertices
 * and faces in a first walk and build them in a second.
 */
class KBoxBuilder {
	// The six sides in building order: row axis, column axis, fixed axis
	// (0 x, 1 y, 2 z), whether the fixed coordinate is the far one, and the
	// cube edges of the borders row 0, column 0, last row, last column.
	static var SIDES(default, never):Array<Array<Int>> = [
		[1, 0, 2, 0, 0, 3, 2, 1],
		[0, 2, 1, 0, 4, 0, 5, 8],
		[2, 1, 0, 0, 3, 4, 11, 7],
		[0, 1, 2, 1, 11, 8, 9, 10],
		[2, 0, 1, 1, 2, 7, 10, 6],
		[1, 2, 0, 1, 5, 1, 6, 9],
	];
	// The single box: vertex n has x from bit 2, y from bit 1, z from bit 0;
	// faces a, b, c and edge bits, the shared diagonal of each side unflagged.
	static var SINGLE_FACES(default, never):Array<Int> = [0, 1, 2, 5, 1, 3, 2, 3, 3, 7, 2, 5, 2, 7, 6, 6, 2, 6, 0, 5, 4, 0, 6, 5, 0, 4, 1, 5, 4, 5, 1, 3,
		1, 5, 3, 5, 5, 7, 3, 3, 5, 6, 7, 6, 4, 6, 5, 5];
	// The corners (row offset, column offset) of the triangles of a cell:
	// 0 and 1 the two halves of a grid cell, 2 to 6 the skew shapes 1 to 5
	// (shape 5 is the same triangle as shape 4).
	static var TRIANGLES(default, never):Array<Int> = [
		0, 0, 1, 0, 1, 1,
		0, 0, 1, 1, 0, 1,
		0, 0, 1, 0, 0, 1,
		0, 0, 1, 1, 0, 1,
		1, 0, 1, 1, 0, 1,
		0, 0, 1, 0, 1, 1,
		0, 0, 1, 0, 1, 1,
	];
	// Edge bits of the two triangles of a segmented cell by lines style
	// (1 edge lines, 2 grid lines, 3 skew lines).
	static var FIRST_BITS(default, never):Array<Int> = [7, 3, 3, 4];
	static var SECOND_BITS(default, never):Array<Int> = [7, 6, 6, 1];

	static inline var FORM_SEGMENTED = 0;
	static inline var FORM_TILED = 1;
	static inline var FORM_SKEW = 2;

	var m_resource:KGeometryResource;
	var m_surface:KGeometrySurface;
	var m_segments:Int;
	var m_size:Float;
	var m_form:Int = FORM_SEGMENTED;
	var m_style:Int = 1;
	var m_pattern:KTilePattern = null;

	// The vertex cache: 8 corners, then 12 cube edges of segments + 1
	// points, then the inner points of the current side.
	var m_cache:Vector<Int>;
	var m_sideStart:Int;
	var m_cellTypes:Vector<Int>;
	var m_vertexCount = 0;
	var m_faceCount = 0;
	var m_vertexNumber = 0;
	var m_faceNumber = 0;

	// The triangles of the current cell: index into TRIANGLES and edge bits.
	var m_triangles = new Vector<Int>(2);
	var m_bits = new Vector<Int>(2);

	public function new(resource:KGeometryResource, size:Float, segments:Int) {
		m_resource = resource;
		m_segments = KClamps.RangeInt(segments, 1, 100);
		m_size = KClamps.AtLeast(F(size), KClamps.MIN_SIZE);
	}

	/** The single box for one segment, else the segmented box in the lines style. */
	public function BuildPlain(linesStyle:Int):Bool {
		Begin();
		if (m_segments == 1) {
			var r = m_resource;
			if (!r.CreateVertices(8) || !r.CreateFaces(m_surface, 12))
				return false;
			var half = m_size / 2;
			for (n in 0...8)
				r.SetVertex(n, -half + m_size * ((n >> 2) & 1), -half + m_size * ((n >> 1) & 1), -half + m_size * (n & 1));
			for (f in 0...12)
				m_surface.SetFace(f, SINGLE_FACES[4 * f], SINGLE_FACES[4 * f + 1], SINGLE_FACES[4 * f + 2], SINGLE_FACES[4 * f + 3]);
		} else {
			m_form = FORM_SEGMENTED;
			m_style = linesStyle == 2 || linesStyle == 3 ? linesStyle : 1;
			if (!BuildTwoPass())
				return false;
		}
		m_resource.UpdateNormals();
		return true;
	}

	/** The tiled box, or with `skew` the skew-tiled box; inner edges hidden. */
	public function BuildTiled(pattern:KTilePattern, skew:Bool):Bool {
		Begin();
		m_form = skew ? FORM_SKEW : FORM_TILED;
		m_pattern = pattern;
		if (!BuildTwoPass())
			return false;
		m_resource.HideInnerEdges();
		m_resource.UpdateNormals();
		return true;
	}

	function Begin():Void {
		m_resource.Clear();
		m_surface = m_resource.CreateSurface();
	}

	function BuildTwoPass():Bool {
		PrepareTables();
		if (m_form == FORM_SKEW)
			FillSkewPattern();
		Walk(false);
		if (!m_resource.CreateVertices(m_vertexCount) || !m_resource.CreateFaces(m_surface, m_faceCount))
			return false;
		PrepareTables();
		Walk(true);
		return true;
	}

	/** Side by side, column outside, row inside: counts (build false) or makes the vertices and faces. */
	function Walk(build:Bool):Void {
		var s = m_segments;
		var corners = new Vector<Int>(3);
		for (side in 0...6) {
			for (i in m_sideStart...m_cache.length)
				m_cache[i] = -1;
			for (c in 0...s) {
				for (r in 0...s) {
					var n = CellTriangles(r, c);
					for (t in 0...n) {
						var shape = 6 * m_triangles[t];
						if (!build) {
							for (k in 0...3)
								if (m_cache[Slot(r + TRIANGLES[shape + 2 * k], c + TRIANGLES[shape + 2 * k + 1], side)] == -1)
									m_cache[Slot(r + TRIANGLES[shape + 2 * k], c + TRIANGLES[shape + 2 * k + 1], side)] = m_vertexCount++;
							m_faceCount++;
						} else {
							// The vertices are made last corner first.
							var k = 2;
							while (k >= 0) {
								corners[k] = MakeGridVertex(r + TRIANGLES[shape + 2 * k], c + TRIANGLES[shape + 2 * k + 1], side);
								k--;
							}
							m_surface.SetFace(m_faceNumber++, corners[0], corners[1], corners[2], m_bits[t]);
						}
					}
				}
			}
		}
	}

	/** The triangles of cell (r, c) of the current form into m_triangles and m_bits; their number. */
	function CellTriangles(r:Int, c:Int):Int {
		var s = m_segments;
		switch (m_form) {
			case FORM_SEGMENTED:
				m_triangles[0] = 0;
				m_triangles[1] = 1;
				m_bits[0] = FIRST_BITS[m_style];
				m_bits[1] = SECOND_BITS[m_style];
				if (m_style == 1) {
					// Edge lines: only the border of the side.
					m_bits[0] &= (c == 0 ? 1 : 0) | (r == s - 1 ? 2 : 0);
					m_bits[1] &= (r == 0 ? 4 : 0) | (c == s - 1 ? 2 : 0);
				}
				return 2;
			case FORM_TILED:
				if (!m_pattern.IsCellBuilt(r, c))
					return 0;
				m_triangles[0] = 0;
				m_triangles[1] = 1;
				m_bits[0] = 7;
				m_bits[1] = 7;
				return 2;
			default:
				var type = m_cellTypes[r * s + c];
				if (type == 0)
					return 0;
				m_triangles[0] = type + 1;
				m_bits[0] = 7;
				if (type != 5)
					return 1;
				m_triangles[1] = 3;
				m_bits[1] = 7;
				return 2;
		}
	}

	/** The shape of every cell of the skew tiling, from the pattern of its four half cells. */
	function FillSkewPattern():Void {
		var s = m_segments;
		var halves = 2 * s;
		var half = KGeometryResource.Ints(halves * halves);
		for (i in 0...halves)
			for (f in 0...halves)
				half[i * halves + f] = m_pattern.IsHalfCellBuilt(i, f, s) ? 1 : 0;
		m_cellTypes = KGeometryResource.Ints(s * s);
		for (r in 0...s) {
			for (c in 0...s) {
				var p = half[2 * r * halves + 2 * c];
				var q = half[2 * r * halves + 2 * c + 1];
				var u = half[(2 * r + 1) * halves + 2 * c];
				var v = half[(2 * r + 1) * halves + 2 * c + 1];
				var type = 0;
				if (p == 0)
					type = q != 0 ? 3 : 0;
				else if (q == 0)
					type = 4;
				else if (u == 0)
					type = 2;
				else
					type = v != 0 ? 5 : 1;
				m_cellTypes[r * s + c] = type;
			}
		}
	}

	function PrepareTables():Void {
		var s = m_segments;
		m_sideStart = 8 + 12 * (s + 1);
		m_cache = new Vector<Int>(m_sideStart + (s + 1) * (s + 1));
		for (i in 0...m_cache.length)
			m_cache[i] = -1;
		m_vertexCount = 0;
		m_faceCount = 0;
		m_vertexNumber = 0;
		m_faceNumber = 0;
	}

	/** The cache slot of point (r, c) of a side: a cube corner, a point of a cube edge, or an inner point. */
	function Slot(r:Int, c:Int, side:Int):Int {
		var s = m_segments;
		var info = SIDES[side];
		var rowBorder = r == 0 || r == s;
		var columnBorder = c == 0 || c == s;
		if (rowBorder && columnBorder) {
			var fixed = info[3] != 0 ? s : 0;
			var px = info[0] == 0 ? r : (info[1] == 0 ? c : fixed);
			var py = info[0] == 1 ? r : (info[1] == 1 ? c : fixed);
			var pz = info[0] == 2 ? r : (info[1] == 2 ? c : fixed);
			return (px == s ? 4 : 0) | (py == s ? 2 : 0) | (pz == s ? 1 : 0);
		}
		if (r == 0)
			return 8 + info[4] * (s + 1) + c;
		if (c == 0)
			return 8 + info[5] * (s + 1) + r;
		if (r == s)
			return 8 + info[6] * (s + 1) + c;
		if (c == s)
			return 8 + info[7] * (s + 1) + r;
		return m_sideStart + r * (s + 1) + c;
	}

	function MakeGridVertex(r:Int, c:Int, side:Int):Int {
		var slot = Slot(r, c, side);
		if (m_cache[slot] != -1)
			return m_cache[slot];
		var s = m_segments;
		var info = SIDES[side];
		var fixed = info[3] != 0 ? s : 0;
		var px = info[0] == 0 ? r : (info[1] == 0 ? c : fixed);
		var py = info[0] == 1 ? r : (info[1] == 1 ? c : fixed);
		var pz = info[0] == 2 ? r : (info[1] == 2 ? c : fixed);
		var number = m_vertexNumber++;
		var step = m_size / s;
		var half = m_size / 2;
		m_resource.SetVertex(number, px * step - half, py * step - half, pz * step - half);
		m_cache[slot] = number;
		return number;
	}
}
