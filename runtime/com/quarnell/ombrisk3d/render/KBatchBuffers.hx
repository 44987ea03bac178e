package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3D;
import flash.display3D.IndexBuffer3D;
import flash.display3D.VertexBuffer3D;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The buffers of a draw of several passes (KDrawBatch): the vertices of
 * each pass's chunk one pass after another, each followed by the first
 * register of its pass's block of constants, and their triangles in the
 * passes' order, so that the one draw covers the pixels in the order the
 * passes would. Built once for a set of chunks and kept while draws use it.
 */
class KBatchBuffers {
	/** Floats a vertex: those of the passes' chunks and the block's register. */
	public var floats(default, null):Int;
	public var vertices(default, null):VertexBuffer3D;
	public var indices(default, null):IndexBuffer3D;
	public var triangles(default, null) = 0;
	public var vertexCount(default, null) = 0;
	/** The registers of a block. */
	public var registers(default, null):Int;
	/** The frame that drew it last (see KDrawBatcher). */
	public var lastFrame = 0;

	/**
	 * The buffers of `chunks` (one chunk each, all of one layout), the
	 * vertices of the k-th given register k x `registers`.
	 */
	public function new(context:Context3D, chunks:Array<KPassChunks>, registers:Int) {
		this.registers = registers;
		var own = chunks[0].floats;
		floats = own + 1;
		var rows = new ByteArray();
		rows.endian = Endian.LITTLE_ENDIAN;
		var corners = new ByteArray();
		corners.endian = Endian.LITTLE_ENDIAN;
		for (k in 0...chunks.length) {
			var c = chunks[k];
			var source = c.vertexBytes[0];
			var count = c.vertexCounts[0];
			for (v in 0...count) {
				rows.writeBytes(source, 4 * own * v, 4 * own);
				rows.writeFloat(k * registers);
			}
			var order = c.indexBytes[0];
			order.position = 0;
			for (i in 0...3 * c.triangles[0])
				corners.writeShort(vertexCount + order.readUnsignedShort());
			vertexCount += count;
			triangles += c.triangles[0];
		}
		vertices = context.createVertexBuffer(vertexCount, floats);
		vertices.uploadFromByteArray(rows, 0, 0, vertexCount);
		indices = context.createIndexBuffer(3 * triangles);
		indices.uploadFromByteArray(corners, 0, 0, 3 * triangles);
	}

	public function Dispose():Void {
		vertices.dispose();
		indices.dispose();
	}
}
