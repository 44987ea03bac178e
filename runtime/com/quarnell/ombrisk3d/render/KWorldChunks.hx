package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3D;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The fills of passes of instances that stand where they are
 * (KDrawPass.fixed), one pass after another, each placed in the world by
 * its instance's matrix: the positions carried by the matrix, the normals
 * by its normal matrix, the texture coordinates as they are, and the
 * triangles in the passes' order. Drawn as one pass under the view's
 * matrices, they cover the pixels the passes would, with one pass's
 * draw and constants: a frame of them alone needs no program that reads
 * the passes' matrices from blocks, which costs the player far more at
 * every vertex. Built once for a set of chunks at their places, and kept
 * while frames draw it.
 */
class KWorldChunks {
	/** The passes' chunks (one chunk each, of the fill's layout) and their matrices as they were when built, 16 numbers each. */
	var m_sources:Array<KPassChunks> = [];
	var m_models:Array<Float> = [];

	/** The placed fills, one chunk that keeps its bytes (a draw of several passes may copy them, see KBatchBuffers). */
	public var chunks(default, null) = new KPassChunks();
	/** The frame that drew it last (see KDrawBatcher). */
	public var lastFrame = 0;

	/** Places the fills of `count` passes from `from` on. */
	public function new(context:Context3D, passes:Array<KDrawPass>, from:Int, count:Int) {
		var floats = KSurfaceBuffers.FILL_FLOATS;
		var rows = new ByteArray();
		rows.endian = Endian.LITTLE_ENDIAN;
		var corners = new ByteArray();
		corners.endian = Endian.LITTLE_ENDIAN;
		var vertexCount = 0;
		var triangles = 0;
		for (k in from...from + count) {
			var pass = passes[k];
			var c = pass.chunks;
			m_sources.push(c);
			var e = pass.model.e;
			for (i in 0...16)
				m_models.push(e[i]);
			var n = pass.model.NormalRows();
			var source = c.vertexBytes[0];
			var own = c.vertexCounts[0];
			for (v in 0...own) {
				source.position = 4 * floats * v;
				var x = source.readFloat(), y = source.readFloat(), z = source.readFloat();
				for (r in 0...3)
					rows.writeFloat(e[r] * x + e[4 + r] * y + e[8 + r] * z + e[12 + r]);
				x = source.readFloat();
				y = source.readFloat();
				z = source.readFloat();
				for (r in 0...3)
					rows.writeFloat(n[3 * r] * x + n[3 * r + 1] * y + n[3 * r + 2] * z);
				for (i in 6...floats)
					rows.writeFloat(source.readFloat());
			}
			var order = c.indexBytes[0];
			order.position = 0;
			for (i in 0...3 * c.triangles[0])
				corners.writeShort(vertexCount + order.readUnsignedShort());
			vertexCount += own;
			triangles += c.triangles[0];
		}
		var vertices = context.createVertexBuffer(vertexCount, floats);
		vertices.uploadFromByteArray(rows, 0, 0, vertexCount);
		var indices = context.createIndexBuffer(3 * triangles);
		indices.uploadFromByteArray(corners, 0, 0, 3 * triangles);
		chunks.floats = floats;
		chunks.vertexBytes.push(rows);
		chunks.indexBytes.push(corners);
		chunks.vertices.push(vertices);
		chunks.indices.push(indices);
		chunks.triangles.push(triangles);
		chunks.vertexCounts.push(vertexCount);
	}

	/** Whether it places the chunks of the `count` passes from `from` on, each where it is. */
	public function Places(passes:Array<KDrawPass>, from:Int, count:Int):Bool {
		if (count != m_sources.length)
			return false;
		for (k in 0...count) {
			var pass = passes[from + k];
			if (pass.chunks != m_sources[k])
				return false;
			var e = pass.model.e;
			for (i in 0...16)
				if (e[i] != m_models[16 * k + i])
					return false;
		}
		return true;
	}

	public function Dispose():Void {
		chunks.Dispose();
	}
}
