package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import flash.display3D.Context3D;
import flash.display3D.VertexBuffer3D;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The vertex buffers of one surface, as the editor builds them: whole
 * triangles, three vertices a face, so that a flat face carries its own
 * normal; each pass's buffers are built and uploaded once, at the first
 * draw that needs them, and kept.
 *
 * A buffer holds at most 65535 vertices (Stage3D's limit), so a large
 * surface is split into chunks; every chunk is drawn with the renderer's
 * one index buffer of consecutive indices.
 *
 *   fill     position, normal, texture coordinates (8 floats)
 *   lines    the point, the other end, the third corner, (side, end, shake frequency) (12 floats), two triangles a visible edge
 *   outline  the same for every edge of every face, without shaking
 *   points   position, corner offset (5 floats), two triangles a vertex of the resource
 */
class KSurfaceBuffers {
	public static inline var MAX_VERTICES = 65535;

	public static inline var FILL_FLOATS = 8;
	public static inline var STRIP_FLOATS = 12;
	public static inline var POINT_FLOATS = 5;

	/** Chunks of each pass and the triangles of each chunk; null until built. */
	public var fill:Array<VertexBuffer3D> = null;
	public var fillTriangles:Array<Int> = null;
	/** Whether the fill was built with the vertex normals of smooth faces. */
	public var fillSmooth = false;
	public var lines:Array<VertexBuffer3D> = null;
	public var linesTriangles:Array<Int> = null;
	public var outline:Array<VertexBuffer3D> = null;
	public var outlineTriangles:Array<Int> = null;
	public var points:Array<VertexBuffer3D> = null;
	public var pointsTriangles:Array<Int> = null;

	var m_context:Context3D;
	var m_resource:KGeometryResource;
	var m_surface:KGeometrySurface;

	/** The chunk being written, its floats per vertex and the vertices it has. */
	var m_bytes:ByteArray;
	var m_floats = 0;
	var m_vertices = 0;
	var m_chunks:Array<VertexBuffer3D>;
	var m_triangles:Array<Int>;

	public function new(context:Context3D, resource:KGeometryResource, surface:KGeometrySurface) {
		m_context = context;
		m_resource = resource;
		m_surface = surface;
	}

	public function Dispose():Void {
		for (set in [fill, lines, outline, points])
			if (set != null)
				for (b in set)
					b.dispose();
		fill = lines = outline = points = null;
	}

	function Begin(floats:Int):Void {
		m_floats = floats;
		m_chunks = [];
		m_triangles = [];
		m_bytes = null;
		m_vertices = 0;
	}

	/** Makes room for `count` more vertices of one unit (a face, a strip or a point's square), in a new chunk when this one is full. */
	function Reserve(count:Int):Void {
		if (m_bytes != null && m_vertices + count <= MAX_VERTICES)
			return;
		Flush();
		m_bytes = new ByteArray();
		m_bytes.endian = Endian.LITTLE_ENDIAN;
		m_vertices = 0;
	}

	function Flush():Void {
		if (m_bytes == null || m_vertices == 0)
			return;
		var buffer = m_context.createVertexBuffer(m_vertices, m_floats);
		buffer.uploadFromByteArray(m_bytes, 0, 0, m_vertices);
		m_chunks.push(buffer);
		m_triangles.push(Std.int(m_vertices / 3));
		m_bytes = null;
		m_vertices = 0;
	}

	inline function Put(x:Float, y:Float, z:Float):Void {
		m_bytes.writeFloat(x);
		m_bytes.writeFloat(y);
		m_bytes.writeFloat(z);
	}

	/** Builds the fill buffers: with `smooth`, smooth faces take their vertex normals, others their face normal. */
	public function BuildFill(smooth:Bool):Void {
		if (fill != null && fillSmooth == smooth)
			return;
		if (fill != null)
			for (b in fill)
				b.dispose();
		fillSmooth = smooth;
		Begin(FILL_FLOATS);
		var s = m_surface;
		var p = m_resource.positions;
		for (f in 0...s.faceCount) {
			Reserve(3);
			var vertexNormals = smooth && (s.shadingFlags[f] & KGeometrySurface.SMOOTH_FACE) != 0;
			for (k in 0...3) {
				var v = s.corners[3 * f + k];
				Put(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
				if (vertexNormals)
					Put(s.vertexNormals[9 * f + 3 * k], s.vertexNormals[9 * f + 3 * k + 1], s.vertexNormals[9 * f + 3 * k + 2]);
				else
					Put(s.faceNormals[3 * f], s.faceNormals[3 * f + 1], s.faceNormals[3 * f + 2]);
				m_bytes.writeFloat(s.uvs[6 * f + 2 * k]);
				m_bytes.writeFloat(s.uvs[6 * f + 2 * k + 1]);
			}
			m_vertices += 3;
		}
		Flush();
		fill = m_chunks;
		fillTriangles = m_triangles;
	}

	/** One edge's quad: P to Q on the face with third corner R (corner indices), shake frequencies f at P and g at Q. */
	function Strip(a:Int, b:Int, c:Int, f:Float, g:Float):Void {
		Reserve(6);
		for (row in 0...6) {
			// rows: P -0.5, Q 0.5, P 0.5, Q 0.5, P 0.5, Q -0.5
			var atQ = row == 1 || row == 3 || row == 5;
			var side = row == 0 || row == 5 ? -0.5 : 0.5;
			var here = atQ ? b : a;
			var there = atQ ? a : b;
			var p = m_resource.positions;
			Put(p[3 * here], p[3 * here + 1], p[3 * here + 2]);
			Put(p[3 * there], p[3 * there + 1], p[3 * there + 2]);
			Put(p[3 * c], p[3 * c + 1], p[3 * c + 2]);
			Put(side, atQ ? 1.0 : 0.0, atQ ? g : f);
		}
		m_vertices += 6;
	}

	/** The surface lines: a strip for every edge whose bit is set, each with shake frequencies drawn once. */
	public function BuildLines():Void {
		if (lines != null)
			return;
		Begin(STRIP_FLOATS);
		var s = m_surface;
		for (f in 0...s.faceCount) {
			var bits = s.edges[f];
			for (e in 0...3) {
				if ((bits & (1 << e)) == 0)
					continue;
				var shakeAtP = Math.floor(Math.random() * 10);
				var shakeAtQ = Math.floor(Math.random() * 10) + 5;
				Strip(s.corners[3 * f + e], s.corners[3 * f + (e + 1) % 3], s.corners[3 * f + (e + 2) % 3], shakeAtP, shakeAtQ);
			}
		}
		Flush();
		lines = m_chunks;
		linesTriangles = m_triangles;
	}

	/** The cartoon outline: a strip for every edge of every face. */
	public function BuildOutline():Void {
		if (outline != null)
			return;
		Begin(STRIP_FLOATS);
		var s = m_surface;
		for (f in 0...s.faceCount)
			for (e in 0...3)
				Strip(s.corners[3 * f + e], s.corners[3 * f + (e + 1) % 3], s.corners[3 * f + (e + 2) % 3], 0, 0);
		Flush();
		outline = m_chunks;
		outlineTriangles = m_triangles;
	}

	/** The points: a square of two triangles at every vertex of the resource. */
	public function BuildPoints():Void {
		if (points != null)
			return;
		Begin(POINT_FLOATS);
		var p = m_resource.positions;
		for (v in 0...m_resource.vertexCount) {
			Reserve(6);
			for (corner in 0...6) {
				Put(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
				// (0.5, 0.5) (-0.5, 0.5) (-0.5, -0.5), then (0.5, 0.5) (-0.5, -0.5) (0.5, -0.5)
				var x = corner == 1 || corner == 2 || corner == 4 ? -0.5 : 0.5;
				var y = corner == 2 || corner == 4 || corner == 5 ? -0.5 : 0.5;
				m_bytes.writeFloat(x);
				m_bytes.writeFloat(y);
			}
			m_vertices += 6;
		}
		Flush();
		points = m_chunks;
		pointsTriangles = m_triangles;
	}
}
