package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;
import haxe.ds.Vector;

/**
 * The builds of the parametric primitives other than the box and the
 * extrusions: torus, cylinder, sphere, plane, textured plane, arrow, gear
 * wheel and extruded sphere, each the editor's build of the same creator.
 * Arithmetic runs in doubles and every stored value is rounded to a 32-bit
 * float where the editor stores one, including the editor's float
 * intermediates.
 */
class KPrimitiveBuilder {
	static inline var PI = 3.14159265358979323846;
	static inline var TWO_PI = 6.283185307179586;
	static inline var DEGREE = 0.017453292519943295;

	// ------------------------------------------------------------------
	// Torus: a grid of quads around the z axis that wraps both ways.

	public static function Torus(r:KGeometryResource, radius1:Float, radius2:Float, sides2:Int, sides1:Int, linesFlags:Int,
			pattern:KTilePattern):Bool {
		radius1 = KClamps.AtLeast(F(radius1), KClamps.MIN_SIZE);
		radius2 = KClamps.AtLeast(F(radius2), KClamps.MIN_SIZE);
		sides1 = KClamps.RangeInt(sides1, 3, 100);
		sides2 = KClamps.RangeInt(sides2, 3, 100);
		r.Clear();
		var surface = r.CreateSurface();
		inline function vertex(index:Int, s:Int, b:Int):Void {
			var around = TWO_PI * s / sides1;
			var tube = TWO_PI * b / sides2;
			var distance = radius1 + radius2 * Math.sin(tube);
			r.SetVertex(index, Math.cos(around) * distance, Math.sin(around) * distance, radius2 * Math.cos(tube));
		}
		var face = 0;
		if (pattern == null) {
			if (!r.CreateVertices(sides1 * sides2) || !r.CreateFaces(surface, 2 * sides1 * sides2))
				return false;
			// Edge 0 runs around the z axis, edge 1 around the tube, edge 2 is the diagonal.
			var bits = linesFlags & 3;
			for (s in 0...sides1) {
				var sn = (s + 1) % sides1;
				for (b in 0...sides2) {
					var bn = (b + 1) % sides2;
					vertex(s * sides2 + b, s, b);
					var c = s * sides2 + b;
					var cv = s * sides2 + bn;
					var n = sn * sides2 + b;
					var nv = sn * sides2 + bn;
					surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
					surface.SetFace(face++, n, c, cv, bits);
					surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
					surface.SetFace(face++, cv, nv, n, bits);
				}
			}
		} else {
			var cells = 0;
			for (s in 0...sides1)
				for (b in 0...sides2)
					if (pattern.IsCellBuilt(s, b))
						cells++;
			if (!r.CreateFaces(surface, 2 * cells))
				return false;
			var map = new KTileVertexMap();
			for (s in 0...sides1) {
				var sn = (s + 1) % sides1;
				for (b in 0...sides2) {
					if (!pattern.IsCellBuilt(s, b))
						continue;
					var bn = (b + 1) % sides2;
					var row = s * sides2;
					var nextRow = sn * sides2;
					var c = map.GetVertexIndex(row + b);
					var cv = map.GetVertexIndex(row + bn);
					var n = map.GetVertexIndex(nextRow + b);
					surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
					surface.SetFace(face++, c, cv, n, 7);
					var nv = map.GetVertexIndex(nextRow + bn);
					surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
					surface.SetFace(face++, nv, n, cv, 7);
				}
			}
			if (!r.CreateVertices(map.GetCount()))
				return false;
			for (index in 0...map.keys.length) {
				var key = map.keys[index];
				vertex(index, Std.int(key / sides2), key % sides2);
			}
			r.HideInnerEdges();
		}
		r.UpdateNormals();
		return true;
	}

	// ------------------------------------------------------------------
	// Cylinder: side quads and two triangulated caps; a slice adds the
	// centre line and closes with two flat walls.

	public static function Cylinder(r:KGeometryResource, radius:Float, height:Float, sides:Int, slicing:Bool, angle:Float,
			linesFlags:Int):Bool {
		radius = KClamps.AtLeast(F(radius), KClamps.MIN_SIZE);
		height = KClamps.AtLeast(F(height), KClamps.MIN_SIZE);
		sides = KClamps.RangeInt(sides, 3, 100);
		angle = KClamps.Range(F(angle), 0.0, 359.0);
		r.Clear();
		var surface = r.CreateSurface();
		var n = slicing ? sides + 2 : sides;
		if (!r.CreateVertices(2 * n) || !r.CreateFaces(surface, 2 * n))
			return false;
		var half = height / 2;
		for (k in 0...n) {
			var x = 0.0;
			var y = 0.0;
			if (!slicing) {
				var a = 2 * PI * k / sides;
				x = radius * Math.cos(a);
				y = radius * Math.sin(a);
			} else if (k <= sides) {
				var a = k * (angle * (PI / 180)) / sides;
				x = radius * Math.cos(a);
				y = radius * Math.sin(a);
			}
			r.SetVertex(k, x, y, -half);
			r.SetVertex(n + k, x, y, half);
		}
		// Side quads: an even quad is split along one diagonal, an odd one along the other.
		var v = (linesFlags & 1) != 0 ? 4 : 0;
		var face = 0;
		for (k in 0...n) {
			var next = (k + 1) % n;
			var bk = k, bn = next, tk = n + k, tn = n + next;
			var first = face;
			if (k % 2 == 0) {
				surface.SetFace(face++, tn, bk, bn, 2 | v);
				surface.SetFace(face++, bk, tn, tk, 2 | v);
			} else {
				surface.SetFace(face++, tn, tk, bn, 1 | v);
				surface.SetFace(face++, bk, bn, tk, 1 | v);
			}
			// The curved part is smooth, the walls of a slice are flat.
			var shading = k < sides ? KGeometrySurface.SMOOTH_FACE : 0;
			surface.SetShading(first, shading);
			surface.SetShading(first + 1, shading);
		}
		// Caps: the bottom ring triangulated facing -z, mirrored onto the top ring.
		var contour = [for (k in 0...n) new KEdgeVertex(k, 1, 0)];
		new KTriangulation().Triangulate(contour, r.positions, surface, 0, 0, -1, true, n, true);
		r.UpdateNormals();
		return true;
	}

	// ------------------------------------------------------------------
	// Sphere: a UV sphere around the z axis with one vertex at each pole.

	// Edge bits of the faces at the south pole, the two faces of a band
	// cell and the faces at the north pole, by lines style.
	static var SPHERE_BITS(default, never):Array<Array<Int>> = [
		[2, 4, 4, 1], // 0 meridians between the first and last circle, which are drawn
		[5, 5, 5, 7], // 1 meridians and circles
		[2, 1, 1, 1], // 2 circles only
		[5, 4, 4, 6], // 3 meridians only
		[2, 5, 5, 1], // 4 circles, and meridians off the pole caps
		[0, 0, 0, 0], // 5 no lines
	];

	public static function Sphere(r:KGeometryResource, radius:Float, sides:Int, linesStyle:Int, pattern:KTilePattern):Bool {
		radius = KClamps.AtLeast(F(radius), KClamps.MIN_SIZE);
		sides = KClamps.RangeInt(sides, 3, 100);
		var style = linesStyle >= 0 && linesStyle <= 5 ? linesStyle : 5;
		r.Clear();
		var surface = r.CreateSurface();
		var bands = Std.int((sides + 1) / 2);
		var last = (bands - 1) * sides + 1;
		inline function vertex(index:Int, key:Int):Void {
			if (key == 0) {
				r.SetVertex(index, 0.0, 0.0, -radius);
			} else if (key >= last) {
				r.SetVertex(index, 0.0, 0.0, radius);
			} else {
				var circle = Std.int((key - 1) / sides) + 1;
				var column = (key - 1) % sides;
				var latitude = circle * PI / bands - PI / 2;
				var longitude = 2 * PI * column / sides;
				r.SetVertex(index, radius * Math.cos(latitude) * Math.cos(longitude), radius * Math.cos(latitude) * Math.sin(longitude),
					radius * Math.sin(latitude));
			}
		}
		inline function at(circle:Int, column:Int):Int {
			return 1 + (circle - 1) * sides + column;
		}
		var face = 0;
		if (pattern == null) {
			var vertexCount = (Std.int((sides - 3) / 2) + 1) * sides + 2;
			if (!r.CreateVertices(vertexCount) || !r.CreateFaces(surface, 2 * sides * Std.int((sides - 3) / 2) + 2 * sides))
				return false;
			var bits = SPHERE_BITS[style];
			var south = 0;
			var north = vertexCount - 1;
			inline function add(a:Int, b:Int, c:Int, edgeBits:Int):Void {
				surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
				surface.SetFace(face++, a, b, c, edgeBits);
			}
			vertex(south, 0);
			for (l in 1...bands) {
				for (c in 0...sides)
					vertex(at(l, c), at(l, c));
				for (c in 0...sides) {
					var cn = (c + 1) % sides;
					if (l == 1)
						add(south, at(1, cn), at(1, c), bits[0]);
					if (l < bands - 1) {
						var a = bits[1];
						var b = bits[2];
						// Meridians with empty poles: the first and last circle are drawn.
						if (style == 0 && l == bands - 2)
							a = 5;
						if (style == 0 && l == 1)
							b = 5;
						add(at(l + 1, cn), at(l + 1, c), at(l, cn), a);
						add(at(l, c), at(l, cn), at(l + 1, c), b);
					} else {
						add(at(l, c), at(l, cn), north, bits[3]);
					}
				}
			}
			vertex(north, north);
		} else {
			var faces = 0;
			for (j in 1...bands + 1)
				for (c in 0...sides)
					if (pattern.IsCellBuilt(j + sides, c))
						faces += (j == 1 || j == bands) ? 1 : 2;
			if (!r.CreateFaces(surface, faces))
				return false;
			var map = new KTileVertexMap();
			inline function add(a:Int, b:Int, c:Int):Void {
				var ia = map.GetVertexIndex(a);
				var ib = map.GetVertexIndex(b);
				var ic = map.GetVertexIndex(c);
				surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
				surface.SetFace(face++, ia, ib, ic, 7);
			}
			for (j in 1...bands + 1) {
				for (c in 0...sides) {
					if (!pattern.IsCellBuilt(j + sides, c))
						continue;
					var cn = (c + 1) % sides;
					if (j == 1) {
						add(0, at(1, cn), at(1, c));
					} else if (j == bands) {
						add(at(bands - 1, c), at(bands - 1, cn), last);
					} else {
						add(at(j - 1, c), at(j, cn), at(j, c));
						add(at(j - 1, cn), at(j, cn), at(j - 1, c));
					}
				}
			}
			if (!r.CreateVertices(map.GetCount()))
				return false;
			for (index in 0...map.keys.length)
				vertex(index, map.keys[index]);
			r.HideInnerEdges();
		}
		r.UpdateNormals();
		return true;
	}

	// ------------------------------------------------------------------
	// Plane: a square grid in z = 0.

	public static function Plane(r:KGeometryResource, size:Float, sides:Int, linesFlags:Int, pattern:KTilePattern):Bool {
		size = KClamps.AtLeast(F(size), KClamps.MIN_SIZE);
		sides = KClamps.RangeInt(sides, 1, 100);
		var cell = size / sides;
		r.Clear();
		var face = 0;
		if (pattern == null) {
			var n = sides + 1;
			if (!r.CreateVertices(n * n))
				return false;
			var vertex = 0;
			for (j in 0...n)
				for (i in 0...n)
					r.SetVertex(vertex++, i * cell - size / 2, j * cell - size / 2, 0.0);
			var surface = r.CreateSurface();
			if (!r.CreateFaces(surface, 2 * sides * sides))
				return false;
			var outline = (linesFlags & 1) != 0;
			for (j in 0...sides) {
				for (i in 0...sides) {
					var corner = j * n + i;
					var bitsA = 1 | 2;
					var bitsB = 2 | 4;
					if (outline) {
						bitsA = (j == 0 ? 1 : 0) | (i == sides - 1 ? 2 : 0);
						bitsB = (j == sides - 1 ? 2 : 0) | (i == 0 ? 4 : 0);
					}
					surface.SetFace(face++, corner, corner + 1, corner + n + 1, bitsA);
					surface.SetFace(face++, corner, corner + n + 1, corner + n, bitsB);
				}
			}
		} else {
			// Keys: x index + 1000 * y index.
			var surface = r.CreateSurface();
			var cells = 0;
			for (i in 0...sides)
				for (j in 0...sides)
					if (pattern.IsCellBuilt(i, j))
						cells++;
			if (!r.CreateFaces(surface, 2 * cells))
				return false;
			var map = new KTileVertexMap();
			for (i in 0...sides) {
				for (j in 0...sides) {
					if (!pattern.IsCellBuilt(i, j))
						continue;
					var key = i + 1000 * j;
					var c00 = map.GetVertexIndex(key);
					var c10 = map.GetVertexIndex(key + 1);
					var c11 = map.GetVertexIndex(key + 1 + 1000);
					surface.SetFace(face++, c00, c10, c11, 7);
					var c01 = map.GetVertexIndex(key + 1000);
					surface.SetFace(face++, c00, c11, c01, 7);
				}
			}
			if (!r.CreateVertices(map.GetCount()))
				return false;
			for (index in 0...map.keys.length) {
				var key = map.keys[index];
				r.SetVertex(index, (key % 1000) * cell - size / 2, Std.int(key / 1000) * cell - size / 2, 0.0);
			}
			r.HideInnerEdges();
		}
		r.UpdateNormals();
		return true;
	}

	// ------------------------------------------------------------------
	// Textured plane: a grid in z = 0 that maps an image once.

	public static function TexturedPlane(r:KGeometryResource, height:Float, width:Float, heightSegments:Int, widthSegments:Int,
			linesFlags:Int):Bool {
		width = KClamps.AtLeast(F(width), KClamps.MIN_SIZE);
		height = KClamps.AtLeast(F(height), KClamps.MIN_SIZE);
		var columns = KClamps.RangeInt(widthSegments, 1, 100);
		var rows = KClamps.RangeInt(heightSegments, 1, 100);
		r.Clear();
		if (!r.CreateVertices((columns + 1) * (rows + 1)))
			return false;
		var cellWidth = F(width / columns);
		var cellHeight = F(height / rows);
		var vertex = 0;
		for (i in 0...rows + 1)
			for (j in 0...columns + 1)
				r.SetVertex(vertex++, j * cellWidth - width * 0.5, i * cellHeight - height * 0.5, 0.0);
		var surface = r.CreateSurface();
		if (!r.CreateFaces(surface, 2 * columns * rows))
			return false;
		surface.hasTextureCoordinates = true;
		var outline = (linesFlags & 1) != 0;
		var f = F(1.0 / rows);
		var g = F(1.0 / columns);
		var face = 0;
		for (j in 0...rows) {
			for (k in 0...columns) {
				var a = k + (columns + 1) * j;
				var b = a + 1;
				var d = k + (columns + 1) * (j + 1) + 1;
				var e = d - 1;
				var left = F(k * g);
				var right = F((k + 1) * g);
				var bottom = F(1.0 - F(f * j));
				var top = F(1.0 - F(f * (j + 1)));
				var firstBits = 1 | 2;
				var secondBits = 2 | 4;
				if (outline) {
					firstBits = (j == 0 ? 1 : 0) | (k == columns - 1 ? 2 : 0);
					secondBits = (j == rows - 1 ? 2 : 0) | (k == 0 ? 4 : 0);
				}
				surface.SetUV(face, 0, left, bottom);
				surface.SetUV(face, 1, right, bottom);
				surface.SetUV(face, 2, right, top);
				surface.SetFace(face++, a, b, d, firstBits);
				surface.SetUV(face, 0, left, bottom);
				surface.SetUV(face, 1, right, top);
				surface.SetUV(face, 2, left, top);
				surface.SetFace(face++, a, d, e, secondBits);
			}
		}
		r.UpdateNormals();
		return true;
	}

	// ------------------------------------------------------------------
	// Arrow: a head pointing along -x and a shaft along +x, straight or
	// bent into an arc in the x-y plane.

	// The faces between two rings of the shaft: corners 0 to 3 of the
	// previous ring and 4 to 7 of the new one, smooth (side walls) or flat,
	// edge bits on inner rings and on the last ring.
	static var SHAFT_FACES(default, never):Array<Int> = [
		1, 5, 4, 1, 1, 3, // side wall at +width/2
		4, 0, 1, 1, 1, 1,
		5, 1, 7, 0, 1, 5, // top
		1, 3, 7, 0, 2, 2,
		2, 6, 7, 1, 1, 3, // side wall at -width/2
		2, 7, 3, 1, 2, 2,
		4, 6, 2, 0, 2, 3, // bottom
		4, 2, 0, 0, 4, 4,
	];
	// The head: the slanted sides, the backs beside the shaft, bottom and top fanned from the tip.
	static var HEAD_FACES(default, never):Array<Int> = [
		1, 0, 2, 3, 2, 3, 1, 3, 3, 2, 8, 3, 8, 9, 3, 3, 0, 1, 5, 3, 5, 4, 0, 3, 6, 4, 5, 3,
		5, 7, 6, 3, 8, 2, 0, 3, 6, 8, 0, 0, 0, 4, 6, 3, 7, 5, 1, 3, 9, 7, 1, 0, 1, 3, 9, 3,
	];

	public static function Arrow(r:KGeometryResource, bendAngle:Float, lengthOrRadius:Float, segments:Int, width:Float, height:Float,
			headWidth:Float, headLength:Float):Bool {
		var alfa = Std.int(KClamps.Range(bendAngle, -360.0, 360.0));
		segments = KClamps.RangeInt(segments, 1, 100);
		height = KClamps.AtLeast(F(height), KClamps.MIN_SIZE);
		headLength = KClamps.AtLeast(F(headLength), KClamps.MIN_SIZE);
		// The head keeps at least the shaft's width.
		width = KClamps.AtLeast(F(width), KClamps.MIN_SIZE);
		headWidth = KClamps.AtLeast(F(headWidth), KClamps.MIN_SIZE);
		if (headWidth < width)
			headWidth = F(width + KClamps.MIN_SIZE);
		var bent = alfa != 0;
		var length = KClamps.AtLeast(F(lengthOrRadius), KClamps.MIN_SIZE);
		var radius = bent ? F(lengthOrRadius) : 0.0;
		if (!Math.isFinite(radius))
			radius = 0.0;

		r.Clear();
		var surface = r.CreateSurface();
		if (!r.CreateVertices(4 * segments + 10) || !r.CreateFaces(surface, 8 * segments + 16))
			return false;
		var hl = headLength;
		var h = height / 2.0;
		var hw = headWidth / 2.0;
		var w = width / 2.0;
		var vertex = 0;
		inline function put(x:Float, y:Float, z:Float):Void {
			r.SetVertex(vertex++, x, y, z);
		}
		put(-hl, 0, -h);
		put(-hl, 0, h);
		put(0, -hw, -h);
		put(0, -hw, h);
		put(0, hw, -h);
		put(0, hw, h);
		put(0, w, -h);
		put(0, w, h);
		put(0, -w, -h);
		put(0, -w, h);
		var face = 0;
		var k = 0;
		while (k < HEAD_FACES.length) {
			surface.SetFace(face++, HEAD_FACES[k], HEAD_FACES[k + 1], HEAD_FACES[k + 2], HEAD_FACES[k + 3]);
			k += 4;
		}

		var step = F((alfa / segments) * DEGREE);
		var halfWidth = F(width / 2.0);
		var outer = F(radius + halfWidth);
		var inner = F(radius - halfWidth);
		var ring = new Vector<Int>(8);
		for (i in 1...segments + 1) {
			var e = 10 + 4 * (i - 1);
			if (!bent) {
				var x = (length / segments) * i;
				put(x, w, -h);
				put(x, w, h);
				put(x, -w, -h);
				put(x, -w, h);
			} else {
				var phi = i * step;
				var s = Math.sin(phi);
				var c = Math.cos(phi);
				put(outer * s, outer * c - radius, -h);
				put(outer * s, outer * c - radius, h);
				put(inner * s, inner * c - radius, -h);
				put(inner * s, inner * c - radius, h);
			}
			for (q in 0...8)
				ring[q] = e - 4 + q;
			var f = 0;
			while (f < SHAFT_FACES.length) {
				if (SHAFT_FACES[f + 3] != 0)
					surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
				surface.SetFace(face++, ring[SHAFT_FACES[f]], ring[SHAFT_FACES[f + 1]], ring[SHAFT_FACES[f + 2]],
					i == segments ? SHAFT_FACES[f + 5] : SHAFT_FACES[f + 4]);
				f += 6;
			}
		}
		var q = 4 * segments + 6;
		surface.SetFace(face++, q, q + 1, q + 3, 3);
		surface.SetFace(face++, q + 3, q + 2, q, 3);
		r.UpdateNormals();
		return true;
	}

	// ------------------------------------------------------------------
	// Gear wheel: a ring with teeth, in layers along z that may twist and
	// widen toward the top.

	// Edge bits of the twelve wall faces: one layer; the bottom layer of a
	// taller gear; middle layers, even and odd; the top layer, even and odd.
	static var WALL_BITS(default, never):Array<Array<Int>> = [
		[3, 6, 5, 3, 3, 6, 5, 3, 4, 1, 2, 4],
		[3, 4, 5, 1, 3, 4, 5, 1, 4, 0, 0, 4],
		[2, 4, 4, 1, 2, 4, 4, 1, 0, 0, 0, 0],
		[4, 1, 2, 4, 4, 1, 2, 4, 0, 0, 0, 0],
		[2, 6, 4, 3, 2, 6, 4, 3, 0, 1, 2, 0],
		[4, 3, 2, 6, 4, 3, 2, 6, 0, 1, 2, 0],
	];
	// Vertex slots of the wall faces: 0 to 5 this layer's G0 to G5, 6 to 11
	// the layer above, 12 and 13 the next tooth's first two, 14 and 15 those above them.
	static var EVEN_WALL(default, never):Array<Int> = [1, 2, 8, 1, 8, 7, 2, 3, 8, 3, 9, 8, 3, 4, 10, 3, 10, 9, 4, 13, 10, 13, 15, 10, 0, 6, 5, 6, 11, 5,
		5, 11, 14, 5, 14, 12];
	static var ODD_WALL(default, never):Array<Int> = [1, 2, 7, 2, 8, 7, 2, 3, 9, 2, 9, 8, 3, 4, 9, 4, 10, 9, 4, 13, 15, 4, 15, 10, 0, 6, 5, 6, 11, 5,
		5, 11, 14, 5, 14, 12];

	public static function Gear(r:KGeometryResource, teeth:Int, teethHeight:Float, internalRadius:Float, externalRadius:Float, height:Float,
			base:Float, segments:Int, twist:Int, taper:Float):Bool {
		teeth = KClamps.RangeInt(teeth, 3, 50);
		teethHeight = KClamps.AtLeast(F(teethHeight), KClamps.MIN_SIZE);
		// The bore stays inside the tooth roots.
		internalRadius = KClamps.AtLeast(F(internalRadius), KClamps.MIN_SIZE);
		externalRadius = F(externalRadius);
		if (!(externalRadius >= KClamps.MIN_SIZE))
			externalRadius = KClamps.MIN_SIZE;
		else if (externalRadius <= internalRadius)
			externalRadius = F(internalRadius + KClamps.MIN_SIZE);
		base = KClamps.Range(F(base), 0.0, 1.0);
		twist = KClamps.RangeInt(twist, 0, 180);
		taper = KClamps.AtLeast(F(taper), 0.0);
		height = KClamps.AtLeast(F(height), KClamps.MIN_SIZE);
		segments = KClamps.RangeInt(segments, 1, 50);

		r.Clear();
		var surface = r.CreateSurface();
		var perTooth = 6 * segments + 6;
		if (!r.CreateVertices(teeth * perTooth) || !r.CreateFaces(surface, (12 * segments + 12) * teeth))
			return false;
		var pitch = F(TWO_PI / teeth);
		var twistStep = F((twist / segments) * DEGREE);
		var layerHeight = F(height / segments);
		var rin = internalRadius;
		var rex = externalRadius;
		var tip = externalRadius + teethHeight;
		var vertex = 0;
		var face = 0;
		var slot = new Vector<Int>(16);
		for (j in 0...teeth) {
			var odd = false;
			for (i in 0...segments + 1) {
				var u = i * taper / segments + 1.0;
				var z = i * layerHeight - height / 2.0;
				var h = perTooth * j + 6 * i;
				var l = j + 1 < teeth ? perTooth * (j + 1) + 6 * i : 6 * i;
				var turn = i * twistStep;
				var start = j * pitch + turn;
				var middle = (j + 0.5) * pitch + turn;
				var rising = (base * 0.5 + j) * pitch + turn;
				var falling = (base * 0.5 + (j + 0.5)) * pitch + turn;
				inline function put(radius:Float, angle:Float):Void {
					r.SetVertex(vertex++, radius * Math.cos(angle), radius * Math.sin(angle), z);
				}
				put(rin, start);
				put(u * rex, start);
				put(tip * u, rising);
				put(tip * u, middle);
				put(u * rex, falling);
				put(rin, middle);
				for (k in 0...12)
					slot[k] = h + k;
				slot[12] = l;
				slot[13] = l + 1;
				slot[14] = l + 6;
				slot[15] = l + 7;
				if (i == 0) {
					surface.SetFace(face++, h, h + 4, h + 1, 0);
					surface.SetFace(face++, h, h + 5, h + 4, 1);
					surface.SetFace(face++, h + 3, h + 2, h + 1, 3);
					surface.SetFace(face++, h + 4, h + 3, h + 1, 1);
					surface.SetFace(face++, l, l + 1, h + 5, 4);
					surface.SetFace(face++, l + 1, h + 4, h + 5, 1);
				}
				if (i == segments) {
					surface.SetFace(face++, h + 1, h + 4, h, 0);
					surface.SetFace(face++, h + 5, h, h + 4, 1);
					surface.SetFace(face++, h + 1, h + 2, h + 3, 3);
					surface.SetFace(face++, h + 3, h + 4, h + 1, 1);
					surface.SetFace(face++, l + 1, l, h + 5, 2);
					surface.SetFace(face++, h + 5, h + 4, l + 1, 2);
				} else {
					var wall = odd ? ODD_WALL : EVEN_WALL;
					var table = segments == 1 ? 0 : (i == 0 ? 1 : (i == segments - 1 ? (odd ? 5 : 4) : (odd ? 3 : 2)));
					var bits = WALL_BITS[table];
					for (k in 0...12) {
						// The bore is smooth; the outer wall and the caps are flat.
						if (k >= 8)
							surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
						surface.SetFace(face++, slot[wall[3 * k]], slot[wall[3 * k + 1]], slot[wall[3 * k + 2]], bits[k]);
					}
				}
				odd = !odd;
			}
		}
		r.UpdateNormals();
		return true;
	}

	// ------------------------------------------------------------------
	// Extruded sphere: boxes standing on the cells of the inner bands of a
	// sphere, a cap on each polar band, and the sphere itself on demand.

	// Edge bits of the face slots: 0 to 11 a box (sides, top, base), 12 to
	// 14 the north cap, 15 to 17 the south cap, 18 and 19 the caps' bases.
	static var ALL_LINES(default, never):Array<Int> = [5, 3, 3, 6, 3, 5, 3, 3, 5, 3, 5, 6, 5, 3, 7, 3, 5, 7, 7, 7];
	static var TOP_LINES(default, never):Array<Int> = [0, 2, 2, 0, 2, 0, 1, 0, 5, 3, 0, 0, 0, 2, 1, 0, 4, 1, 0, 0];
	static var BOX_FACES(default, never):Array<Int> = [0, 1, 2, 1, 3, 2, 0, 2, 6, 0, 6, 4, 4, 6, 7, 5, 4, 7, 7, 3, 1, 1, 5, 7, 2, 3, 6, 3, 7, 6, 0,
		4, 1, 1, 4, 5];

	public static function ExtrudedSphere(r:KGeometryResource, radius:Float, sides:Int, flags:Int, baseSize:Float, topSize:Float,
			nearDistance:Float, farDistance:Float):Bool {
		radius = KClamps.AtLeast(F(radius), KClamps.MIN_SIZE);
		sides = KClamps.RangeInt(sides, 5, 100);
		// A base never shrinks to nothing: below 0 it becomes 0.001.
		baseSize = F(baseSize);
		baseSize = !(baseSize >= 0.0) ? KClamps.MIN_SIZE : (baseSize > 100.0 ? 100.0 : baseSize);
		topSize = KClamps.Range(F(topSize), 0.0, 100.0);
		nearDistance = KClamps.AtLeast(F(nearDistance), 0.0);
		farDistance = KClamps.AtLeast(F(farDistance), 0.0);
		var inside = (flags & 1) != 0;
		var baseFaces = (flags & 2) != 0;
		var bits = (flags & 4) != 0 ? ALL_LINES : TOP_LINES;
		var caps = (flags & 8) != 0;

		r.Clear();
		var surface = r.CreateSurface();
		var n = sides;
		var rows = Std.int((n - 3) / 2);
		var bands = Std.int((n + 1) / 2);
		var b = rows + 2;
		var vertexCount = (inside ? (bands - 1) * n + 2 : 0) + 8 * rows * n + (caps ? 4 * n + 2 + (baseFaces ? 2 : 0) : 0);
		var faceCount = (inside ? (2 * bands - 2) * n : 0) + 10 * rows * n + (baseFaces ? 2 * rows * n : 0)
			+ (caps ? 6 * n + (baseFaces ? 2 * n : 0) : 0);
		if (!r.CreateVertices(vertexCount) || !r.CreateFaces(surface, faceCount))
			return false;
		var vertex = 0;
		var face = 0;
		inline function smooth():Void {
			surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
		}

		if (inside) {
			var pole = (rows + 1) * n + 1;
			r.SetVertex(vertex++, 0.0, 0.0, -radius);
			for (v in 1...bands) {
				var phi = v * PI / bands - PI / 2;
				for (i in 0...n) {
					var theta = 2 * i * PI / n;
					r.SetVertex(vertex++, Math.cos(theta) * Math.cos(phi) * radius, Math.sin(theta) * Math.cos(phi) * radius, Math.sin(phi) * radius);
					var d = (v - 1) * n + i + 1;
					var u = (v - 1) * n + (i + 1) % n + 1;
					if (v == 1) {
						smooth();
						surface.SetFace(face++, 0, u, d, 0);
					}
					if (v < bands - 1) {
						smooth();
						surface.SetFace(face++, n + u, n + d, u, 0);
						smooth();
						surface.SetFace(face++, d, u, n + d, 0);
					} else {
						smooth();
						surface.SetFace(face++, d, u, pole, 0);
					}
				}
			}
			r.SetVertex(vertex++, 0.0, 0.0, radius);
		}

		var w = F(F(100.0 - baseSize) * F(0.005));
		var wi = F(1.0 - w);
		var c = F(F(100.0 - topSize) * F(0.005));
		var ci = F(1.0 - c);
		var baseRadius = F(radius + nearDistance);
		var topRadius = F(baseRadius + farDistance);
		var step = F(PI / (n * 0.5));
		inline function place(x:Float, y:Float, radius:Float):Void {
			var latitude = (x * 180.0 / b - 90.0) * (PI / 180.0);
			var longitude = y * step;
			r.SetVertex(vertex++, Math.cos(longitude) * Math.cos(latitude) * radius, Math.sin(longitude) * Math.cos(latitude) * radius,
				Math.sin(latitude) * radius);
		}
		for (j in 1...rows + 1) {
			for (i in 0...n) {
				var v0 = vertex;
				// The editor adds the row and column numbers to the offsets in 32-bit floats.
				place(F(j + w), F(i + w), baseRadius);
				place(F(j + w), F(i + wi), baseRadius);
				place(F(j + c), F(i + c), topRadius);
				place(F(j + c), F(i + ci), topRadius);
				place(F(j + wi), F(i + w), baseRadius);
				place(F(j + wi), F(i + wi), baseRadius);
				place(F(j + ci), F(i + c), topRadius);
				place(F(j + ci), F(i + ci), topRadius);
				var slots = baseFaces ? 12 : 10;
				for (k in 0...slots)
					surface.SetFace(face++, v0 + BOX_FACES[3 * k], v0 + BOX_FACES[3 * k + 1], v0 + BOX_FACES[3 * k + 2], bits[k]);
			}
		}

		if (caps) {
			// The rings lie where the southern edges of a box's base and top in
			// the polar band would be; the south cap mirrors the north one.
			var baseLatitude = (90.0 - wi * 180.0 / b) * (PI / 180.0);
			var topLatitude = (90.0 - ci * 180.0 / b) * (PI / 180.0);
			for (side in 0...2) {
				var north = side == 0;
				var sign = north ? 1.0 : -1.0;
				var first = vertex;
				var centre = first + 2 * n;
				for (i in 0...n) {
					var longitude = i * step;
					r.SetVertex(vertex++, Math.cos(longitude) * Math.cos(baseLatitude) * baseRadius,
						Math.sin(longitude) * Math.cos(baseLatitude) * baseRadius, sign * Math.sin(baseLatitude) * baseRadius);
					r.SetVertex(vertex++, Math.cos(longitude) * Math.cos(topLatitude) * topRadius,
						Math.sin(longitude) * Math.cos(topLatitude) * topRadius, sign * Math.sin(topLatitude) * topRadius);
					var bi = first + 2 * i;
					var ti = bi + 1;
					var bn = first + 2 * ((i + 1) % n);
					var tn = bn + 1;
					if (north) {
						surface.SetFace(face++, bi, bn, ti, bits[12]);
						surface.SetFace(face++, bn, tn, ti, bits[13]);
						smooth();
						surface.SetFace(face++, ti, tn, centre, bits[14]);
						if (baseFaces) {
							smooth();
							surface.SetFace(face++, bn, bi, centre + 1, bits[18]);
						}
					} else {
						surface.SetFace(face++, bn, bi, ti, bits[15]);
						surface.SetFace(face++, tn, bn, ti, bits[16]);
						smooth();
						surface.SetFace(face++, tn, ti, centre, bits[17]);
						if (baseFaces) {
							smooth();
							surface.SetFace(face++, bi, bn, centre + 1, bits[19]);
						}
					}
				}
				r.SetVertex(vertex++, 0.0, 0.0, sign * topRadius);
				if (baseFaces)
					r.SetVertex(vertex++, 0.0, 0.0, sign * baseRadius);
			}
		}
		r.UpdateNormals();
		return true;
	}
}
