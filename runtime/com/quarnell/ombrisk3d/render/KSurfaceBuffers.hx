package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import flash.display3D.Context3D;
import flash.display3D.IndexBuffer3D;
import flash.display3D.VertexBuffer3D;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The vertex and index buffers of one surface, as the editor builds them:
 * three corners a face, so that a flat face carries its own normal, with
 * corners of equal values stored once (KIndexedChunks); each pass's
 * buffers are built and uploaded once, at the first draw that needs them,
 * and kept.
 *
 * A chunk holds at most 65535 vertices (Stage3D's limit), so a large
 * surface is split into chunks, each with its own index buffer.
 *
 *   fill     position, normal, texture coordinates (8 floats)
 *   lines    the point, the other end, the third corner, (side, end, shake frequency) (12 floats), two triangles a visible edge
 *   outline  the same for every edge of every face, without shaking
 *   points   the position three times, (corner offset x, y, 0) (12 floats, the lines' layout), two triangles a vertex of the resource
 */
class KSurfaceBuffers {
	public static inline var FILL_FLOATS = 8;
	public static inline var STRIP_FLOATS = 12;

	/** Each pass's chunks: vertices, indices and triangles; null until built. */
	public var fill:Array<VertexBuffer3D> = null;
	public var fillIndices:Array<IndexBuffer3D> = null;
	public var fillTriangles:Array<Int> = null;
	/** Whether the fill was built with the vertex normals of smooth faces. */
	public var fillSmooth = false;
	public var lines:Array<VertexBuffer3D> = null;
	public var linesIndices:Array<IndexBuffer3D> = null;
	public var linesTriangles:Array<Int> = null;
	public var outline:Array<VertexBuffer3D> = null;
	public var outlineIndices:Array<IndexBuffer3D> = null;
	public var outlineTriangles:Array<Int> = null;
	public var points:Array<VertexBuffer3D> = null;
	public var pointsIndices:Array<IndexBuffer3D> = null;
	public var pointsTriangles:Array<Int> = null;
	/** Vertices of each pass's chunks, in the order of the chunks. */
	public var fillVertices:Array<Int> = null;
	public var linesVertices:Array<Int> = null;
	public var outlineVertices:Array<Int> = null;
	public var pointsVertices:Array<Int> = null;
	/** Buffers uploaded so far. */
	public var uploads(default, null) = 0;

	var m_context:Context3D;
	var m_resource:KGeometryResource;
	var m_surface:KGeometrySurface;

	/** The pass being built and, once uploaded, its buffers. */
	var m_chunks:KIndexedChunks;
	var m_vertexBuffers:Array<VertexBuffer3D>;
	var m_indexBuffers:Array<IndexBuffer3D>;
	var m_triangles:Array<Int>;
	var m_vertexCounts:Array<Int>;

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
		for (set in [fillIndices, linesIndices, outlineIndices, pointsIndices])
			if (set != null)
				for (b in set)
					b.dispose();
		fill = lines = outline = points = null;
		fillIndices = linesIndices = outlineIndices = pointsIndices = null;
	}

	function Begin(floats:Int):Void {
		m_chunks = new KIndexedChunks(floats);
	}

	/** Uploads the pass built since Begin, a vertex and an index buffer a chunk. */
	function Upload():Void {
		m_vertexBuffers = [];
		m_indexBuffers = [];
		m_triangles = [];
		m_vertexCounts = [];
		var floats = m_chunks.floats;
		for (c in 0...m_chunks.vertices.length) {
			var rows = m_chunks.vertices[c];
			var corners = m_chunks.indices[c];
			var count = Std.int(rows.length / floats);
			if (count == 0 || corners.length == 0)
				continue;
			var bytes = new ByteArray();
			bytes.endian = Endian.LITTLE_ENDIAN;
			for (x in rows)
				bytes.writeFloat(x);
			var vertices = m_context.createVertexBuffer(count, floats);
			vertices.uploadFromByteArray(bytes, 0, 0, count);
			bytes = new ByteArray();
			bytes.endian = Endian.LITTLE_ENDIAN;
			for (i in corners)
				bytes.writeShort(i);
			var indices = m_context.createIndexBuffer(corners.length);
			indices.uploadFromByteArray(bytes, 0, 0, corners.length);
			uploads += 2;
			m_vertexBuffers.push(vertices);
			m_indexBuffers.push(indices);
			m_triangles.push(Std.int(corners.length / 3));
			m_vertexCounts.push(count);
		}
		m_chunks = null;
	}

	inline function Put(x:Float, y:Float, z:Float):Void {
		m_chunks.Put3(x, y, z);
	}

	/** Builds the fill buffers: with `smooth`, smooth faces take their vertex normals, others their face normal. */
	public function BuildFill(smooth:Bool):Void {
		if (fill != null && fillSmooth == smooth)
			return;
		if (fill != null) {
			for (b in fill)
				b.dispose();
			for (b in fillIndices)
				b.dispose();
		}
		fillSmooth = smooth;
		Begin(FILL_FLOATS);
		var s = m_surface;
		var p = m_resource.positions;
		for (f in 0...s.faceCount) {
			m_chunks.Reserve(3, 1);
			var vertexNormals = smooth && (s.shadingFlags[f] & KGeometrySurface.SMOOTH_FACE) != 0;
			var corner = [0, 0, 0];
			for (k in 0...3) {
				var v = s.corners[3 * f + k];
				Put(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
				if (vertexNormals)
					Put(s.vertexNormals[9 * f + 3 * k], s.vertexNormals[9 * f + 3 * k + 1], s.vertexNormals[9 * f + 3 * k + 2]);
				else
					Put(s.faceNormals[3 * f], s.faceNormals[3 * f + 1], s.faceNormals[3 * f + 2]);
				m_chunks.Put(s.uvs[6 * f + 2 * k]);
				m_chunks.Put(s.uvs[6 * f + 2 * k + 1]);
				// Corners of one resource vertex share their row when their normal and coordinates agree too.
				corner[k] = m_chunks.EndVertex(v);
			}
			m_chunks.Triangle(corner[0], corner[1], corner[2]);
		}
		Upload();
		fill = m_vertexBuffers;
		fillIndices = m_indexBuffers;
		fillTriangles = m_triangles;
		fillVertices = m_vertexCounts;
	}

	/**
	 * One edge's quad: P to Q on the face with third corner R (corner
	 * indices), shake frequencies f at P and g at Q. Its triangles are
	 * (P -0.5, Q 0.5, P 0.5) and (Q 0.5, P 0.5, Q -0.5): four vertices.
	 */
	function Strip(a:Int, b:Int, c:Int, f:Float, g:Float):Void {
		m_chunks.Reserve(4, 2);
		var corners = [0, 0, 0, 0];
		var p = m_resource.positions;
		for (row in 0...4) {
			// rows: P -0.5, Q 0.5, P 0.5, Q -0.5
			var atQ = row == 1 || row == 3;
			var side = row == 0 || row == 3 ? -0.5 : 0.5;
			var here = atQ ? b : a;
			var there = atQ ? a : b;
			Put(p[3 * here], p[3 * here + 1], p[3 * here + 2]);
			Put(p[3 * there], p[3 * there + 1], p[3 * there + 2]);
			Put(p[3 * c], p[3 * c + 1], p[3 * c + 2]);
			Put(side, atQ ? 1.0 : 0.0, atQ ? g : f);
			corners[row] = m_chunks.EndVertex(-1);
		}
		m_chunks.Triangle(corners[0], corners[1], corners[2]);
		m_chunks.Triangle(corners[1], corners[2], corners[3]);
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
		Upload();
		lines = m_vertexBuffers;
		linesIndices = m_indexBuffers;
		linesTriangles = m_triangles;
		linesVertices = m_vertexCounts;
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
		Upload();
		outline = m_vertexBuffers;
		outlineIndices = m_indexBuffers;
		outlineTriangles = m_triangles;
		outlineVertices = m_vertexCounts;
	}

	/** The points: a square of two triangles at every vertex of the resource, (A B C) and (A C D) of its corners. */
	public function BuildPoints():Void {
		if (points != null)
			return;
		Begin(STRIP_FLOATS);
		var p = m_resource.positions;
		for (v in 0...m_resource.vertexCount) {
			m_chunks.Reserve(4, 2);
			var corners = [0, 0, 0, 0];
			for (corner in 0...4) {
				for (k in 0...3)
					Put(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
				// (0.5, 0.5) (-0.5, 0.5) (-0.5, -0.5) (0.5, -0.5)
				Put(corner == 0 || corner == 3 ? 0.5 : -0.5, corner < 2 ? 0.5 : -0.5, 0.0);
				corners[corner] = m_chunks.EndVertex(-1);
			}
			m_chunks.Triangle(corners[0], corners[1], corners[2]);
			m_chunks.Triangle(corners[0], corners[2], corners[3]);
		}
		Upload();
		points = m_vertexBuffers;
		pointsIndices = m_indexBuffers;
		pointsTriangles = m_triangles;
		pointsVertices = m_vertexCounts;
	}
}
