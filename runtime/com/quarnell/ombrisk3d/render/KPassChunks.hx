package com.quarnell.ombrisk3d.render;

import flash.display3D.IndexBuffer3D;
import flash.display3D.VertexBuffer3D;

/**
 * The uploaded chunks of one pass of a surface (see KSurfaceBuffers): per
 * chunk its vertex buffer, its index buffer, its triangles and its
 * vertices.
 */
class KPassChunks {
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
		triangles = [];
		vertexCounts = [];
	}
}
