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
 *
 * In a frame of strips the fills and the strips share one layout, MIXED:
 * a fill's vertex holds what the program's attributes read from it at the
 * fill's offsets (the position as every point and in va3 with the normal's
 * x, see KRenderer), a strip's what they read at the strips' (the point as
 * normal and texture coordinates). A strip's quad has one triangle of
 * either turn on the screen, so where the draw culls the faces of one turn
 * (for its fills) every triangle of a strip comes twice, once of each turn:
 * of the two, the draw keeps the one it would keep without culling, and
 * draws the same pixels.
 */
class KBatchBuffers {
	/** The attributes' offsets in the shared layout, and its floats with the block's register. */
	public static var MIXED_OFFSETS(default, never) = [0, 3, 6, 9, 16, 19, 13];
	public static inline var MIXED_FLOATS = 22;

	/** Floats a vertex: those of the layout and the block's register. */
	public var floats(default, null):Int;
	public var vertices(default, null):VertexBuffer3D;
	public var indices(default, null):IndexBuffer3D;
	/** The triangles drawn, and those that can show (a strip's twice-given ones once). */
	public var drawn(default, null) = 0;
	public var triangles(default, null) = 0;
	public var vertexCount(default, null) = 0;
	/** The registers of a block. */
	public var registers(default, null):Int;
	/** In the shared layout of fills and strips; with a strip's triangles of both turns. */
	public var mixed(default, null):Bool;
	public var culled(default, null):Bool;
	/** The frame that drew it last (see KRenderer). */
	public var lastFrame = 0;

	/**
	 * The buffers of `chunks` (one chunk each), the vertices of the k-th
	 * given register k x `registers`; `mixed` in the shared layout, and
	 * `culled` with a strip's triangles of both turns.
	 */
	public function new(context:Context3D, chunks:Array<KPassChunks>, registers:Int, mixed:Bool, culled:Bool) {
		this.registers = registers;
		this.mixed = mixed;
		this.culled = culled;
		floats = mixed ? MIXED_FLOATS : chunks[0].floats + 1;
		var rows = new ByteArray();
		rows.endian = Endian.LITTLE_ENDIAN;
		var corners = new ByteArray();
		corners.endian = Endian.LITTLE_ENDIAN;
		var row = new flash.Vector<Float>(KSurfaceBuffers.STRIP_FLOATS, true);
		for (k in 0...chunks.length) {
			var c = chunks[k];
			var own = c.floats;
			var strips = own == KSurfaceBuffers.STRIP_FLOATS;
			var source = c.vertexBytes[0];
			source.position = 0;
			var count = c.vertexCounts[0];
			for (v in 0...count) {
				if (!mixed)
					rows.writeBytes(source, 4 * own * v, 4 * own);
				else {
					source.position = 4 * own * v;
					for (i in 0...own)
						row[i] = source.readFloat();
					if (strips) {
						for (i in 0...own)
							rows.writeFloat(row[i]);
						// normal and texture coordinates: the point, as the strips' offsets read them
						for (i in 0...5)
							rows.writeFloat(row[i < 3 ? i : i - 3]);
					} else {
						// va0, va1, va2 the position, va3 the position and the normal's x, va6 the position
						for (i in 0...3)
							for (j in 0...3)
								rows.writeFloat(row[j]);
						for (i in 0...4)
							rows.writeFloat(row[i]);
						for (j in 0...3)
							rows.writeFloat(row[j]);
						// va4 the normal, va5 the texture coordinates
						for (i in 3...8)
							rows.writeFloat(row[i]);
					}
				}
				rows.writeFloat(k * registers);
			}
			var order = c.indexBytes[0];
			order.position = 0;
			var twice = culled && strips;
			for (t in 0...c.triangles[0]) {
				var a = vertexCount + order.readUnsignedShort();
				var b = vertexCount + order.readUnsignedShort();
				var d = vertexCount + order.readUnsignedShort();
				corners.writeShort(a);
				corners.writeShort(b);
				corners.writeShort(d);
				if (twice) {
					corners.writeShort(a);
					corners.writeShort(d);
					corners.writeShort(b);
				}
			}
			vertexCount += count;
			triangles += c.triangles[0];
			drawn += twice ? 2 * c.triangles[0] : c.triangles[0];
		}
		vertices = context.createVertexBuffer(vertexCount, floats);
		vertices.uploadFromByteArray(rows, 0, 0, vertexCount);
		indices = context.createIndexBuffer(3 * drawn);
		indices.uploadFromByteArray(corners, 0, 0, 3 * drawn);
	}

	public function Dispose():Void {
		vertices.dispose();
		indices.dispose();
	}
}
