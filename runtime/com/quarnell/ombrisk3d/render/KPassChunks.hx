package com.quarnell.ombrisk3d.render;

import flash.display3D.IndexBuffer3D;
import flash.display3D.VertexBuffer3D;
import flash.utils.ByteArray;

/**
 * The uploaded chunks of one pass of a surface (see KSurfaceBuffers): per
 * chunk its vertex buffer, its index buffer, its triangles and its
 * vertices, and for a fill of one chunk the bytes uploaded (`floats` a
 * vertex), from which a draw of several fills builds its own buffers
 * (KBatchBuffers).
 */
class KPassChunks {
	static var s_next = 0;

	/** Tells these chunks from every other set of the run. */
	public var id(default, null) = s_next++;
	public var floats = 0;
	public var vertexBytes:Array<ByteArray> = [];
	public var indexBytes:Array<ByteArray> = [];
	public var vertices:Array<VertexBuffer3D> = [];
	public var indices:Array<IndexBuffer3D> = [];
	public var triangles:Array<Int> = [];
	public var vertexCounts:Array<Int> = [];

	public function new() {}

	public var length(get, never):Int;

	function get_length():Int {
		return vertices.length;
	}

	public function Dispose():Void {
		for (b in vertices)
			b.dispose();
		for (b in indices)
			b.dispose();
		vertices = [];
		indices = [];
		vertexBytes = [];
		indexBytes = [];
		triangles = [];
		vertexCounts = [];
	}
}
