package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;
import com.quarnell.ombrisk3d.geometry.KGeometrySurface;
import flash.display3D.Context3D;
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
 * surface is split into chunks, each with its own index buffer. A fill of
 * one chunk keeps the bytes it uploaded, which a draw of several fills
 * copies into buffers of its own (KBatchBuffers).
 *
 *   fill     position, normal, texture coordinates (8 floats)
 *   lines    the point, the other end, the third corner, (side, end, shake
 *            frequency, 1 for an edge of two faces), the other face's third
 *            corner (16 floats), two triangles a visible edge of a face
 *   outline  the same for every edge of every face, without shaking
 *   points   the position three times, (corner offset x, y, 0, 0), the
 *            position (the lines' layout), two triangles a vertex of the
 *            resource
 *
 * The lines and the outline also come with the edges that two faces share
 * drawn once ("shared"), for passes whose strips look the same drawn once
 * as twice: opaque and without shaking.
 */
class KSurfaceBuffers {
	public static inline var FILL_FLOATS = 8;
	public static inline var STRIP_FLOATS = 16;
	/**
	 * Where each attribute of the program (KShaderRegisters.VA_POINT to
	 * VA_OTHER_THIRD) reads a fill's vertex, and a strip's: the attributes
	 * only strips read take a fill's position, those only fills read a
	 * strip's point.
	 */
	public static var FILL_OFFSETS(default, never) = [0, 0, 0, 0, 3, 6, 0];
	public static var STRIP_OFFSETS(default, never) = [0, 3, 6, 9, 0, 0, 13];

	/** The fills without normals (unlit), with the face normals, and with the vertex normals of smooth faces. */
	public static inline var FILL_UNLIT = 0;
	public static inline var FILL_FLAT = 1;
	public static inline var FILL_SMOOTH = 2;

	/** Each pass's chunks; null until built. */
	public var fill:KPassChunks = null;
	/** How the fill was built (FILL_UNLIT, FILL_FLAT, FILL_SMOOTH), and whether with texture coordinates. */
	public var fillNormals = -1;
	public var fillTextured = false;
	public var lines:KPassChunks = null;
	public var sharedLines:KPassChunks = null;
	public var outline:KPassChunks = null;
	public var sharedOutline:KPassChunks = null;
	public var points:KPassChunks = null;
	/** Buffers uploaded so far. */
	public var uploads(default, null) = 0;

	var m_context:Context3D;
	var m_resource:KGeometryResource;
	var m_surface:KGeometrySurface;

	/** The pass being built. */
	var m_chunks:KIndexedChunks;

	public function new(context:Context3D, resource:KGeometryResource, surface:KGeometrySurface) {
		m_context = context;
		m_resource = resource;
		m_surface = surface;
	}

	public function Dispose():Void {
		for (set in [fill, lines, sharedLines, outline, sharedOutline, points])
			if (set != null)
				set.Dispose();
		fill = lines = sharedLines = outline = sharedOutline = points = null;
	}

	function Begin(floats:Int):Void {
		m_chunks = new KIndexedChunks(floats);
	}

	/** Uploads the pass built since Begin, a vertex and an index buffer a chunk, keeping the bytes of a fill of one chunk. */
	function Upload(fills:Bool):KPassChunks {
		var set = new KPassChunks();
		var floats = m_chunks.floats;
		set.floats = floats;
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
			var vertexBytes = bytes;
			bytes = new ByteArray();
			bytes.endian = Endian.LITTLE_ENDIAN;
			for (i in corners)
				bytes.writeShort(i);
			var indices = m_context.createIndexBuffer(corners.length);
			indices.uploadFromByteArray(bytes, 0, 0, corners.length);
			uploads += 2;
			set.vertexBytes.push(vertexBytes);
			set.indexBytes.push(bytes);
			set.vertices.push(vertices);
			set.indices.push(indices);
			set.triangles.push(Std.int(corners.length / 3));
			set.vertexCounts.push(count);
		}
		// only a fill of one chunk is drawn with others (KBatchBuffers)
		if (!fills || set.length > 1) {
			set.vertexBytes = [];
			set.indexBytes = [];
		}
		m_chunks = null;
		return set;
	}

	inline function Put(x:Float, y:Float, z:Float):Void {
		m_chunks.Put3(x, y, z);
	}

	/**
	 * Builds the fill buffers: FILL_SMOOTH gives smooth faces their vertex
	 * normals and the others their face normal, FILL_FLAT every face its
	 * face normal, FILL_UNLIT no normals (an unlit pass reads none); the
	 * texture coordinates only `textured` (a pass without a picture reads
	 * none): what a pass does not read does not keep the corners of a
	 * vertex apart.
	 */
	public function BuildFill(normals:Int, textured:Bool):Void {
		if (fill != null && fillNormals == normals && fillTextured == textured)
			return;
		if (fill != null)
			fill.Dispose();
		fillNormals = normals;
		fillTextured = textured;
		Begin(FILL_FLOATS);
		var s = m_surface;
		var p = m_resource.positions;
		for (f in 0...s.faceCount) {
			m_chunks.Reserve(3, 1);
			var vertexNormals = normals == FILL_SMOOTH && (s.shadingFlags[f] & KGeometrySurface.SMOOTH_FACE) != 0;
			var corner = [0, 0, 0];
			for (k in 0...3) {
				var v = s.corners[3 * f + k];
				Put(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
				if (normals == FILL_UNLIT)
					Put(0, 0, 0);
				else if (vertexNormals)
					Put(s.vertexNormals[9 * f + 3 * k], s.vertexNormals[9 * f + 3 * k + 1], s.vertexNormals[9 * f + 3 * k + 2]);
				else
					Put(s.faceNormals[3 * f], s.faceNormals[3 * f + 1], s.faceNormals[3 * f + 2]);
				m_chunks.Put(textured ? s.uvs[6 * f + 2 * k] : 0.0);
				m_chunks.Put(textured ? s.uvs[6 * f + 2 * k + 1] : 0.0);
				// Corners of one resource vertex share their row when their normal and coordinates agree too.
				corner[k] = m_chunks.EndVertex(v);
			}
			m_chunks.Triangle(corner[0], corner[1], corner[2]);
		}
		fill = Upload(true);
	}

	/**
	 * One edge's quad: P to Q on the face with third corner R (corner
	 * indices), and where the edge is shared the other face's third corner
	 * S (else -1); shake frequencies f at P and g at Q. Its triangles are
	 * (P -0.5, Q 0.5, P 0.5) and (Q 0.5, P 0.5, Q -0.5): four vertices.
	 */
	function Strip(a:Int, b:Int, c:Int, d:Int, f:Float, g:Float):Void {
		m_chunks.Reserve(4, 2);
		var corners = [0, 0, 0, 0];
		var p = m_resource.positions;
		var other = d < 0 ? c : d;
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
			m_chunks.Put(d < 0 ? 0.0 : 1.0);
			Put(p[3 * other], p[3 * other + 1], p[3 * other + 2]);
			corners[row] = m_chunks.EndVertex(-1);
		}
		m_chunks.Triangle(corners[0], corners[1], corners[2]);
		m_chunks.Triangle(corners[1], corners[2], corners[3]);
	}

	/**
	 * The strips of the edges `wanted` says of every face, in the faces'
	 * order, with `shared` an edge of two faces once (KStripEdges). Shake
	 * frequencies are drawn once for every strip with `shake`.
	 */
	function BuildStrips(wanted:(face:Int, edge:Int) -> Bool, shared:Bool, shake:Bool):KPassChunks {
		var edges = new KStripEdges(m_surface, m_resource.vertexCount, wanted, shared);
		Begin(STRIP_FLOATS);
		for (k in 0...edges.length) {
			var shakeAtP = shake ? Math.floor(Math.random() * 10) : 0;
			var shakeAtQ = shake ? Math.floor(Math.random() * 10) + 5 : 0;
			Strip(edges.from[k], edges.to[k], edges.third[k], edges.otherThird[k], shakeAtP, shakeAtQ);
		}
		return Upload(false);
	}

	/** The surface lines: a strip for every edge whose bit is set, each with shake frequencies drawn once; with `shared` an edge of two faces once. */
	public function BuildLines(shared:Bool):KPassChunks {
		var s = m_surface;
		var wanted = (f:Int, e:Int) -> (s.edges[f] & (1 << e)) != 0;
		if (shared) {
			if (sharedLines == null)
				sharedLines = BuildStrips(wanted, true, false);
			return sharedLines;
		}
		if (lines == null)
			lines = BuildStrips(wanted, false, true);
		return lines;
	}

	/** The cartoon outline: a strip for every edge of every face; with `shared` an edge of two faces once. */
	public function BuildOutline(shared:Bool):KPassChunks {
		var every = (f:Int, e:Int) -> true;
		if (shared) {
			if (sharedOutline == null)
				sharedOutline = BuildStrips(every, true, false);
			return sharedOutline;
		}
		if (outline == null)
			outline = BuildStrips(every, false, false);
		return outline;
	}

	/** The points: a square of two triangles at every vertex of the resource, (A B C) and (A C D) of its corners. */
	public function BuildPoints():KPassChunks {
		if (points != null)
			return points;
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
				m_chunks.Put(0.0);
				Put(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
				corners[corner] = m_chunks.EndVertex(-1);
			}
			m_chunks.Triangle(corners[0], corners[1], corners[2]);
			m_chunks.Triangle(corners[0], corners[2], corners[3]);
		}
		points = Upload(false);
		return points;
	}
}
