package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;
import com.quarnell.ombrisk3d.math.KFloat32;
import haxe.ds.Vector;

/**
 * The mesh of a geometry resource of the scene: one vertex array shared by
 * its surfaces. A published scene carries a parametric object as the
 * parameters of its creator; the player rebuilds its mesh with the creator
 * method of the same name, which builds the very vertices, faces, edge
 * flags, texture coordinates and normals that the editor built.
 *
 * Every creator method takes the fields of its record in their order,
 * clears the mesh and builds it anew; it brings every value into the range
 * the editor's setters keep, so any record builds a mesh, and returns false
 * (see `error`) only when the mesh would exceed the player's limits.
 *
 * The common block of the creator reaches the mesh through SetSmoothAngle,
 * which comes before the creator record (the normals of the build use it),
 * and SetMaterialParameters, which comes after it.
 */
class KGeometryResource {
	/** The most vertices a mesh and the most faces a surface may hold in the player. */
	public static inline var MAX_VERTEX_COUNT = 4194304;
	public static inline var MAX_FACE_COUNT = 8388608;

	/** Tiling operators of the tiled records: how the two axis tests combine. */
	public static inline var TILING_OR = 1;
	public static inline var TILING_AND = 2;
	public static inline var TILING_EQUAL = 4;

	/** Flags of the extrusion records. */
	public static inline var EXTRUDE_CLOSED = 1;
	public static inline var EXTRUDE_CAPPED = 2;
	public static inline var EXTRUDE_SOLID = 4;
	public static inline var EXTRUDE_PROFILE = 8;

	/** The resource id of the scene. */
	public var id(default, null):Float;

	public var surfaces(default, null):Array<KGeometrySurface> = [];
	public var vertexCount(default, null):Int = 0;

	/** x, y, z of every vertex. */
	public var positions(default, null):Vector<Float>;

	/** The crease threshold of the normals of the next build (record 53); the editor's default is 30 degrees. */
	public var smoothCosine(default, null):Float;

	public var materialId(default, null):Int = 0;
	public var distortionType(default, null):Int = KGeometrySurface.DISTORTION_NONE;
	public var distortionRange(default, null):Float = KFloat32.Constant(0.05);

	/** Why the last creator method failed; null after a success. */
	public var error(default, null):String = null;

	/** The contours AddShape and its kin have collected for the next extrusion. */
	var m_shapes:Array<Array<KShapePoint>> = [];

	public function new(id:Float) {
		this.id = id;
		positions = new Vector<Float>(0);
		smoothCosine = F(Math.cos(30 * 3.1415 / 180.0));
	}

	// ------------------------------------------------------------------
	// The common block

	/** The crease threshold as the record carries it: the cosine of the smooth angle. */
	public function SetSmoothAngle(cosine:Float):Void {
		smoothCosine = F(cosine);
		for (s in surfaces)
			s.smoothCosine = smoothCosine;
	}

	/** Material id and distortion (flags bit 0: noise) of every surface, now and in later builds. */
	public function SetMaterialParameters(materialId:Int, distortionFlags:Int, maxRange:Float):Void {
		this.materialId = materialId;
		distortionType = (distortionFlags & 1) != 0 ? KGeometrySurface.DISTORTION_NOISE : KGeometrySurface.DISTORTION_NONE;
		distortionRange = F(maxRange);
		for (s in surfaces)
			ApplyCommon(s);
	}

	// ------------------------------------------------------------------
	// The creators

	/** Code 4: the torus around the z axis; lines flags bit 0 the lines around the axis, bit 1 those around the tube. */
	public function CreateTorus(radius1:Float, radius2:Float, sides2:Int, sides1:Int, linesFlags:Int):Bool {
		return Finish(KPrimitiveBuilder.Torus(Start(), radius1, radius2, sides2, sides1, linesFlags, null));
	}

	/** Code 14: the cells of the tile pattern of the torus (axis 1 around the z axis, axis 2 around the tube). */
	public function CreateTiledTorus(radius1:Float, radius2:Float, sides2:Int, sides1:Int, tilingOperator:Int, filled1:Int, empty1:Int,
			offset1:Int, filled2:Int, empty2:Int, offset2:Int):Bool {
		var pattern = new KTilePattern(filled1, filled2, empty1, empty2, offset1, offset2, tilingOperator);
		return Finish(KPrimitiveBuilder.Torus(Start(), radius1, radius2, sides2, sides1, 0, pattern));
	}

	/** Code 18: the plane with texture coordinates; lines flags bit 0 outline lines, otherwise grid lines. */
	public function CreateTexturedPlane(height:Float, width:Float, heightSegments:Int, widthSegments:Int, linesFlags:Int):Bool {
		return Finish(KPrimitiveBuilder.TexturedPlane(Start(), height, width, heightSegments, widthSegments, linesFlags));
	}

	/** Code 22: the square plane; lines flags bit 0 outline lines, otherwise grid lines. */
	public function CreatePlane(size:Float, sides:Int, linesFlags:Int):Bool {
		return Finish(KPrimitiveBuilder.Plane(Start(), size, sides, linesFlags, null));
	}

	/** Code 23: the cells of the tile pattern of the plane. */
	public function CreateTiledPlane(size:Float, sides:Int, tilingOperator:Int, filled1:Int, empty1:Int, offset1:Int, filled2:Int,
			empty2:Int, offset2:Int):Bool {
		var pattern = new KTilePattern(filled1, filled2, empty1, empty2, offset1, offset2, tilingOperator);
		return Finish(KPrimitiveBuilder.Plane(Start(), size, sides, 0, pattern));
	}

	/** Code 24: the cube of one segment. */
	public function CreateBox(size:Float):Bool {
		return Finish(new KBoxBuilder(Start(), size, 1).BuildPlain(1));
	}

	/** Code 25: the cube of segments x segments cells a side; lines style 1 edge lines, 2 grid lines, 3 skew lines. */
	public function CreateSegmentedBox(reserved:Int, size:Float, segments:Int, linesStyle:Int):Bool {
		return Finish(new KBoxBuilder(Start(), size, segments).BuildPlain(linesStyle));
	}

	/** Code 26: the cells of the tile pattern on every side of the cube. */
	public function CreateTilledBox(tilingOperator:Int, size:Float, segments:Int, filled1:Int, empty1:Int, offset1:Int, filled2:Int,
			empty2:Int, offset2:Int):Bool {
		var pattern = new KTilePattern(filled1, filled2, empty1, empty2, offset1, offset2, tilingOperator);
		return Finish(new KBoxBuilder(Start(), size, segments).BuildTiled(pattern, false));
	}

	/** Code 27: the half cells of the diagonal tile pattern on every side of the cube. */
	public function CreateSkewTilledBox(tilingOperator:Int, size:Float, segments:Int, filled1:Int, empty1:Int, offset1:Int, filled2:Int,
			empty2:Int, offset2:Int):Bool {
		var pattern = new KTilePattern(filled1, filled2, empty1, empty2, offset1, offset2, tilingOperator);
		return Finish(new KBoxBuilder(Start(), size, segments).BuildTiled(pattern, true));
	}

	/**
	 * Code 28: the UV sphere around the z axis. Lines style: 0 meridians
	 * between the first and last circle, 1 meridians and circles, 2 circles,
	 * 3 meridians, 4 circles and meridians off the poles, 5 none.
	 */
	public function CreateSphere(radius:Float, sides:Int, reserved:Int, linesStyle:Int):Bool {
		return Finish(KPrimitiveBuilder.Sphere(Start(), radius, sides, linesStyle, null));
	}

	/** Code 29: the cells of the tile pattern of the sphere. */
	public function CreateTiledSphere(radius:Float, sides:Int, tilingOperator:Int, filled1:Int, empty1:Int, offset1:Int, filled2:Int,
			empty2:Int, offset2:Int):Bool {
		var pattern = new KTilePattern(filled1, filled2, empty1, empty2, offset1, offset2, tilingOperator);
		return Finish(KPrimitiveBuilder.Sphere(Start(), radius, sides, 5, pattern));
	}

	/** Code 30: boxes on the cells of a sphere; flags bit 0 the sphere itself, bit 1 base faces, bit 2 all lines, bit 3 the polar caps. */
	public function CreateExtrudedSphere(radius:Float, sides:Int, flags:Int, baseSize:Float, topSize:Float, nearDistance:Float,
			farDistance:Float):Bool {
		return Finish(KPrimitiveBuilder.ExtrudedSphere(Start(), radius, sides, flags, baseSize, topSize, nearDistance, farDistance));
	}

	/** Code 31: the closed cylinder; lines flags bit 0 the vertical lines. */
	public function CreateFullCylinder(radius:Float, height:Float, sides:Int, linesFlags:Int):Bool {
		return Finish(KPrimitiveBuilder.Cylinder(Start(), radius, height, sides, false, 0, linesFlags));
	}

	/** Code 32: the slice of the cylinder from angle 0 to `angle` degrees. */
	public function CreateSlicedCylinder(radius:Float, height:Float, sides:Int, angle:Float, linesFlags:Int):Bool {
		return Finish(KPrimitiveBuilder.Cylinder(Start(), radius, height, sides, true, angle, linesFlags));
	}

	/** Code 33: the arrow, straight (bend angle 0, then the length follows) or bent (then the bend radius). */
	public function CreateArrow(reserved:Int, bendAngle:Float, lengthOrRadius:Float, segments:Int, width:Float, height:Float,
			headWidth:Float, headLength:Float):Bool {
		return Finish(KPrimitiveBuilder.Arrow(Start(), bendAngle, lengthOrRadius, segments, width, height, headWidth, headLength));
	}

	/** Code 36: the gear wheel. */
	public function CreateGear(reserved:Int, teeth:Int, teethHeight:Float, internalRadius:Float, externalRadius:Float, height:Float,
			base:Float, segments:Int, twist:Int, taper:Float):Bool {
		return Finish(KPrimitiveBuilder.Gear(Start(), teeth, teethHeight, internalRadius, externalRadius, height, base, segments, twist, taper));
	}

	/** Starts a new contour of the next extrusion. */
	public function AddShape():Void {
		m_shapes.push([]);
	}

	/** Adds a new point to the current contour; smooth marks a point on a curved part of the outline. */
	public function AddShapePoint(x:Float, y:Float, smooth:Bool):Void {
		CurrentShape().push(new KShapePoint(F(x), F(y), -1, smooth));
	}

	/** Adds a repeat of the new point of number `index` (counted over all contours from 0) to the current contour. */
	public function AddShapeMergePoint(index:Int, smooth:Bool):Void {
		CurrentShape().push(new KShapePoint(0, 0, index < 0 ? 0 : index, smooth));
	}

	/**
	 * Code 34: each contour collected turns about an axis parallel to x,
	 * `height` below its lowest point, in `segments` steps. Consumes the
	 * contours.
	 */
	public function CreateRadialExtrude(height:Float, segments:Int, flags:Int):Bool {
		var shapes = TakeShapes();
		return Finish(new KExtrudeBuilder(Start(), shapes).Radial(height, segments, flags));
	}

	/**
	 * Code 35: the contours pushed along z into a prism of depth `height`
	 * in `segments` layers, capped when closed: a profile of the extrude
	 * creator (flag 8) or a letter of a 3D text. Consumes the contours.
	 */
	public function CreateLinearExtrude(height:Float, segments:Int, flags:Int):Bool {
		var shapes = TakeShapes();
		return Finish(new KExtrudeBuilder(Start(), shapes).Linear(height, segments, flags));
	}

	/**
	 * Code 15: a mesh that the editor imported, as the stream carries it:
	 * `vertexCount` positions (x, y, z each), and one surface of `faceCount`
	 * faces with corners a, b, c, flags (bits 0 to 2 the edge bits, bit 3
	 * a smooth face) and, when `uvs` is not null, u and v of each corner.
	 * The normals are computed as after any build.
	 */
	public function CreateGeometryFromMesh(vertexCount:Int, positions:Vector<Float>, faceCount:Int, corners:Vector<Int>, faceFlags:Vector<Int>,
			uvs:Vector<Float>):Bool {
		Start();
		Clear();
		if (!CreateVertices(vertexCount))
			return Finish(false);
		for (i in 0...vertexCount)
			SetVertex(i, positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
		var surface = CreateSurface();
		if (!CreateFaces(surface, faceCount))
			return Finish(false);
		surface.hasTextureCoordinates = uvs != null;
		for (f in 0...faceCount) {
			surface.SetFace(f, corners[3 * f], corners[3 * f + 1], corners[3 * f + 2], faceFlags[f] & 7);
			surface.SetShading(f, (faceFlags[f] & 8) != 0 ? KGeometrySurface.SMOOTH_FACE : 0);
			if (uvs != null)
				for (k in 0...3)
					surface.SetUV(f, k, uvs[6 * f + 2 * k], uvs[6 * f + 2 * k + 1]);
		}
		UpdateNormals();
		return Finish(true);
	}

	// ------------------------------------------------------------------
	// The mesh

	public function GetVertex(i:Int):KVertex {
		return new KVertex(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
	}

	public function GetFaceCount():Int {
		var n = 0;
		for (s in surfaces)
			n += s.faceCount;
		return n;
	}

	/** Deletes the surfaces and empties the vertex array. */
	public function Clear():Void {
		surfaces = [];
		vertexCount = 0;
		positions = new Vector<Float>(0);
	}

	/** Sets the vertex count; vertices kept keep their positions, new ones are at the origin. */
	public function CreateVertices(count:Int):Bool {
		if (count < 0 || count > MAX_VERTEX_COUNT) {
			error = 'a mesh of $count vertices exceeds the limit of $MAX_VERTEX_COUNT';
			return false;
		}
		var v = new Vector<Float>(3 * count);
		var kept = vertexCount < count ? vertexCount : count;
		if (kept > 0)
			Vector.blit(positions, 0, v, 0, 3 * kept);
		for (i in 3 * kept...3 * count)
			v[i] = 0.0;
		positions = v;
		vertexCount = count;
		return true;
	}

	/** Appends a surface with the common block of the resource. */
	public function CreateSurface():KGeometrySurface {
		var s = new KGeometrySurface(smoothCosine);
		ApplyCommon(s);
		surfaces.push(s);
		return s;
	}

	/** Surface faces with room for `count` faces; false (see `error`) above the limit. */
	public function CreateFaces(surface:KGeometrySurface, count:Int):Bool {
		if (!surface.CreateFaces(count)) {
			error = 'a surface of $count faces exceeds the limit of $MAX_FACE_COUNT';
			return false;
		}
		return true;
	}

	/** Stores vertex `index` as 32-bit floats; an index outside the vertices writes nothing. */
	public inline function SetVertex(index:Int, x:Float, y:Float, z:Float):Void {
		if (index >= 0 && index < vertexCount) {
			positions[3 * index] = F(x);
			positions[3 * index + 1] = F(y);
			positions[3 * index + 2] = F(z);
		}
	}

	/** A vertex or face count computed in doubles; one beyond the limits becomes -1, which the allocators refuse. */
	public static inline function ToCount(count:Float):Int {
		return count > MAX_FACE_COUNT ? -1 : Std.int(count);
	}

	/**
	 * The face normals and the vertex normals of every surface: a corner's
	 * normal is the sum of its face's normal and those of the other faces of
	 * the surface at its vertex whose normals' dot product with the face's
	 * exceeds the surface's crease threshold, normalised. The sum runs over
	 * the vertex's faces in face order (the face itself once, at its first
	 * place), so that corners whose faces smooth over the same neighbours
	 * get the very same normal and share their row in the buffers.
	 */
	public function UpdateNormals():Void {
		var count = vertexCount;
		var listCount = Ints(count);
		var listStart = Ints(count);
		var listFill = Ints(count);
		for (surface in surfaces) {
			var n = surface.faceCount;
			var c = surface.corners;
			var fn = surface.faceNormals;
			var vn = surface.vertexNormals;
			var threshold = surface.smoothCosine;
			var p = positions;
			for (f in 0...n) {
				var ia = 3 * c[3 * f];
				var ib = 3 * c[3 * f + 1];
				var ic = 3 * c[3 * f + 2];
				// u = Pc - Pb, v = Pa - Pb, n = u x v
				var ux = F(p[ic] - p[ib]);
				var uy = F(p[ic + 1] - p[ib + 1]);
				var uz = F(p[ic + 2] - p[ib + 2]);
				var vx = F(p[ia] - p[ib]);
				var vy = F(p[ia + 1] - p[ib + 1]);
				var vz = F(p[ia + 2] - p[ib + 2]);
				var nx = F(uy * vz - uz * vy);
				var ny = F(uz * vx - ux * vz);
				var nz = F(ux * vy - uy * vx);
				var length = F(Math.sqrt(nx * nx + ny * ny + nz * nz));
				var factor = length == 0 ? 0.0 : F(1.0 / length);
				nx = F(nx * factor);
				ny = F(ny * factor);
				nz = F(nz * factor);
				fn[3 * f] = nx;
				fn[3 * f + 1] = ny;
				fn[3 * f + 2] = nz;
			}

			// The faces at every vertex this surface uses, in face order.
			var touched:Array<Int> = [];
			for (i in 0...3 * n) {
				var v = c[i];
				if (listCount[v]++ == 0)
					touched.push(v);
			}
			var running = 0;
			for (v in touched) {
				listStart[v] = running;
				listFill[v] = running;
				running += listCount[v];
			}
			var lists = Ints(running);
			for (f in 0...n)
				for (k in 0...3)
					lists[listFill[c[3 * f + k]]++] = f;

			for (f in 0...n) {
				var nx = fn[3 * f];
				var ny = fn[3 * f + 1];
				var nz = fn[3 * f + 2];
				for (k in 0...3) {
					var v = c[3 * f + k];
					var sx = 0.0;
					var sy = 0.0;
					var sz = 0.0;
					var own = false;
					var e = listStart[v];
					var end = e + listCount[v];
					while (e < end) {
						var j = lists[e++];
						var jx = fn[3 * j];
						var jy = fn[3 * j + 1];
						var jz = fn[3 * j + 2];
						if (j == f ? !own : F(nx * jx + ny * jy + nz * jz) > threshold) {
							sx = F(sx + jx);
							sy = F(sy + jy);
							sz = F(sz + jz);
						}
						own = own || j == f;
					}
					var length = F(Math.sqrt(sx * sx + sy * sy + sz * sz));
					var factor = length == 0 ? 0.0 : F(1.0 / length);
					vn[9 * f + 3 * k] = F(sx * factor);
					vn[9 * f + 3 * k + 1] = F(sy * factor);
					vn[9 * f + 3 * k + 2] = F(sz * factor);
				}
			}
			for (v in touched)
				listCount[v] = 0;
		}
	}

	/**
	 * Turns off the edge flags of every face edge that another face shares,
	 * so that a tiled mesh shows only the outlines of its built regions.
	 * Each vertex keeps up to eight neighbours with the uses of the edge to
	 * each (an edge beyond the eighth neighbour counts as unshared).
	 */
	public function HideInnerEdges():Void {
		var count = vertexCount;
		if (count <= 0)
			return;
		var neighbourCount = Ints(count);
		var neighbours = Ints(8 * count);
		var uses = Ints(8 * count);
		inline function record(x:Int, y:Int):Void {
			var found = false;
			var n = neighbourCount[y];
			for (k in 0...n) {
				if (neighbours[8 * y + k] == x) {
					if (uses[8 * y + k] < 255)
						uses[8 * y + k]++;
					found = true;
					break;
				}
			}
			if (!found && n < 8) {
				neighbours[8 * y + n] = x;
				uses[8 * y + n] = 1;
				neighbourCount[y] = n + 1;
			}
		}
		inline function shared(x:Int, y:Int):Bool {
			var result = false;
			for (k in 0...neighbourCount[y]) {
				if (neighbours[8 * y + k] == x) {
					result = uses[8 * y + k] > 1;
					break;
				}
			}
			return result;
		}
		for (surface in surfaces) {
			var c = surface.corners;
			var n = surface.faceCount;
			for (f in 0...n) {
				var a = c[3 * f], b = c[3 * f + 1], d = c[3 * f + 2];
				if (a < 0 || a >= count || b < 0 || b >= count || d < 0 || d >= count)
					continue;
				record(b, a);
				record(a, b);
				record(d, b);
				record(b, d);
				record(a, d);
				record(d, a);
			}
			for (f in 0...n) {
				var a = c[3 * f], b = c[3 * f + 1], d = c[3 * f + 2];
				if (a < 0 || a >= count || b < 0 || b >= count || d < 0 || d >= count)
					continue;
				var bits = surface.edges[f];
				if (shared(b, a) || shared(a, b))
					bits &= ~1;
				if (shared(d, b) || shared(b, d))
					bits &= ~2;
				if (shared(a, d) || shared(d, a))
					bits &= ~4;
				surface.edges[f] = bits;
			}
		}
	}

	/** An array of `n` zeros. */
	public static function Ints(n:Int):Vector<Int> {
		var v = new Vector<Int>(n);
		for (i in 0...n)
			v[i] = 0;
		return v;
	}

	// ------------------------------------------------------------------

	function ApplyCommon(s:KGeometrySurface):Void {
		s.materialId = materialId;
		s.distortionType = distortionType;
		s.distortionRange = distortionRange;
		s.smoothCosine = smoothCosine;
	}

	/** Forgets the failure of an earlier build. */
	function Start():KGeometryResource {
		error = null;
		return this;
	}

	function Finish(built:Bool):Bool {
		if (built)
			error = null;
		else if (error == null)
			error = "the mesh could not be built";
		return built;
	}

	function CurrentShape():Array<KShapePoint> {
		if (m_shapes.length == 0)
			m_shapes.push([]);
		return m_shapes[m_shapes.length - 1];
	}

	function TakeShapes():Array<Array<KShapePoint>> {
		var shapes = m_shapes;
		m_shapes = [];
		return shapes;
	}
}
