package com.quarnell.ombrisk3d.geometry;

import haxe.ds.Vector;

/**
 * One surface of a mesh: the triangles that share one material, indexing
 * the vertex array of their resource, with the settings of the resource's
 * common block.
 *
 * The faces live in typed arrays, one entry a face (flags) or three, six
 * and nine entries a face (corners, texture coordinates, normals), so that
 * building and drawing a mesh allocate no object per face.
 */
class KGeometrySurface {
	/** Bit of the shading flags: the face is lit with its vertex normals. */
	public static inline var SMOOTH_FACE = 1;

	/** Distortion types: none, and the noise that moves every vertex. */
	public static inline var DISTORTION_NONE = 0;
	public static inline var DISTORTION_NOISE = 1;

	/** How far the noise advances after every surface drawn, and where it wraps, in degrees. */
	public static inline var PHASE_STEP = 1.3;
	public static inline var PHASE_WRAP = 360.0;

	public var faceCount(default, null):Int = 0;

	/** Corners a, b, c of each face. */
	public var corners(default, null):Vector<Int>;

	/** Edge bits of each face: bit k for the edge from corner k to corner k + 1. */
	public var edges(default, null):Vector<Int>;

	public var shadingFlags(default, null):Vector<Int>;

	/** u, v of corners a, b and c of each face. */
	public var uvs(default, null):Vector<Float>;

	/** The unit normal of each face. */
	public var faceNormals(default, null):Vector<Float>;

	/** The normals at corners a, b and c of each face. */
	public var vertexNormals(default, null):Vector<Float>;

	public var hasTextureCoordinates:Bool = false;
	public var materialId:Int = 0;
	public var distortionType:Int = DISTORTION_NONE;
	public var distortionRange:Float = 0.0;

	/** The crease threshold of the normals: neighbours whose normals' dot product exceeds it are smoothed in. */
	public var smoothCosine:Float;

	var m_capacity:Int = 0;

	public function new(smoothCosine:Float) {
		this.smoothCosine = smoothCosine;
		Reserve(0);
	}

	/**
	 * Sets the face count; faces kept keep their values, new faces are
	 * zero. False when the count is negative or above the limit.
	 */
	public function CreateFaces(count:Int):Bool {
		if (count < 0 || count > KGeometryResource.MAX_FACE_COUNT)
			return false;
		if (count > m_capacity)
			Reserve(count);
		for (f in count...faceCount)
			ClearFace(f);
		for (f in faceCount...count)
			ClearFace(f);
		faceCount = count;
		return true;
	}

	/**
	 * Writes corners and edge bits of face `face` (the other fields stay);
	 * a number outside the faces writes nothing.
	 */
	public inline function SetFace(face:Int, a:Int, b:Int, c:Int, edgeBits:Int):Void {
		if (face >= 0 && face < faceCount) {
			corners[3 * face] = a;
			corners[3 * face + 1] = b;
			corners[3 * face + 2] = c;
			edges[face] = edgeBits & 7;
		}
	}

	/** Appends a zero face with these corners and edge bits; false at the limit. */
	public function AppendFace(a:Int, b:Int, c:Int, edgeBits:Int):Bool {
		if (faceCount >= KGeometryResource.MAX_FACE_COUNT)
			return false;
		if (faceCount >= m_capacity)
			Reserve(faceCount < 16 ? 16 : faceCount * 2);
		var f = faceCount;
		faceCount++;
		ClearFace(f);
		SetFace(f, a, b, c, edgeBits);
		return true;
	}

	public inline function SetShading(face:Int, flags:Int):Void {
		if (face >= 0 && face < faceCount)
			shadingFlags[face] = flags;
	}

	public inline function SetUV(face:Int, corner:Int, u:Float, v:Float):Void {
		if (face >= 0 && face < faceCount) {
			uvs[6 * face + 2 * corner] = u;
			uvs[6 * face + 2 * corner + 1] = v;
		}
	}

	public inline function GetCorner(face:Int, corner:Int):Int {
		return corners[3 * face + corner];
	}

	/** A copy of face `face`. */
	public function GetFace(face:Int):KFace {
		var f = new KFace();
		f.a = corners[3 * face];
		f.b = corners[3 * face + 1];
		f.c = corners[3 * face + 2];
		f.edgeFlags = edges[face];
		f.shadingFlags = shadingFlags[face];
		for (k in 0...6)
			f.uv[k] = uvs[6 * face + k];
		for (k in 0...3)
			f.normal[k] = faceNormals[3 * face + k];
		for (k in 0...9)
			f.vertexNormals[k] = vertexNormals[9 * face + k];
		return f;
	}

	/**
	 * The positions as the noise distortion of this surface moves them at a
	 * phase (degrees): with D the range and s = x + y + z of a point,
	 * x' = x + D sin(311 phase s), y' = y + D sin(113 phase s),
	 * z' = z + D sin(59 phase s). Without the noise the points stay put.
	 * Reads `count` points of `source` and writes them to `target`.
	 */
	public function Distort(source:Vector<Float>, count:Int, phase:Float, target:Vector<Float>):Void {
		var range = distortionType == DISTORTION_NOISE ? distortionRange : 0.0;
		for (i in 0...count) {
			var x = source[3 * i];
			var y = source[3 * i + 1];
			var z = source[3 * i + 2];
			var s = x + y + z;
			target[3 * i] = x + range * Math.sin(311.0 * phase * s);
			target[3 * i + 1] = y + range * Math.sin(113.0 * phase * s);
			target[3 * i + 2] = z + range * Math.sin(59.0 * phase * s);
		}
	}

	/** The phase of the distortion after one more surface has been drawn. */
	public static function NextPhase(phase:Float):Float {
		phase += PHASE_STEP;
		return phase > PHASE_WRAP ? phase - PHASE_WRAP : phase;
	}

	function ClearFace(f:Int):Void {
		corners[3 * f] = 0;
		corners[3 * f + 1] = 0;
		corners[3 * f + 2] = 0;
		edges[f] = 0;
		shadingFlags[f] = 0;
		for (k in 0...6)
			uvs[6 * f + k] = 0.0;
		for (k in 0...3)
			faceNormals[3 * f + k] = 0.0;
		for (k in 0...9)
			vertexNormals[9 * f + k] = 0.0;
	}

	function Reserve(capacity:Int):Void {
		corners = Grow(corners, 3 * capacity);
		edges = Grow(edges, capacity);
		shadingFlags = Grow(shadingFlags, capacity);
		uvs = GrowFloats(uvs, 6 * capacity);
		faceNormals = GrowFloats(faceNormals, 3 * capacity);
		vertexNormals = GrowFloats(vertexNormals, 9 * capacity);
		m_capacity = capacity;
	}

	static function Grow(old:Vector<Int>, size:Int):Vector<Int> {
		var v = new Vector<Int>(size);
		var kept = old == null ? 0 : (old.length < size ? old.length : size);
		if (kept > 0)
			Vector.blit(old, 0, v, 0, kept);
		for (i in kept...size)
			v[i] = 0;
		return v;
	}

	static function GrowFloats(old:Vector<Float>, size:Int):Vector<Float> {
		var v = new Vector<Float>(size);
		var kept = old == null ? 0 : (old.length < size ? old.length : size);
		if (kept > 0)
			Vector.blit(old, 0, v, 0, kept);
		for (i in kept...size)
			v[i] = 0.0;
		return v;
	}
}
