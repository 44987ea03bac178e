package com.quarnell.ombrisk3d.render;

/**
 * One draw of a frame: a pass, or several passes recorded one after
 * another that draw with the same state and layout, each with its own
 * block of vertex constants (see KShaderLibrary), from buffers of their
 * own (KBatchBuffers). Kept from frame to frame, written anew.
 */
class KDrawBatch {
	public var passes:Array<KDrawPass> = [];
	public var count(default, null) = 0;
	public var vertices(default, null) = 0;
	public var triangles(default, null) = 0;
	/** The blocks of the passes one after another, `registers` in all. */
	public var vertexConstants = new flash.Vector<Float>(4 * KShaderLibrary.MAX_REGISTERS, true);
	public var registers = 0;
	/** When it was drawn last its vertex constants were those of the draw before it (it uploaded none). */
	public var constantsOfBefore = false;
	/** The buffers of several passes (null for one), and the chunks they were built of. */
	public var buffers:KBatchBuffers = null;
	public var chunks:Array<KPassChunks> = [];

	public function new() {}

	public function Start(pass:KDrawPass):Void {
		count = 0;
		vertices = triangles = 0;
		Add(pass);
	}

	public function Add(pass:KDrawPass):Void {
		passes[count++] = pass;
		for (i in 0...pass.chunks.length) {
			vertices += pass.chunks.vertexCounts[i];
			triangles += pass.chunks.triangles[i];
		}
	}

	/** Whether the passes' chunks are those the buffers were built of. */
	public function SameChunks():Bool {
		if (buffers == null || chunks.length != count)
			return false;
		for (k in 0...count)
			if (chunks[k] != passes[k].chunks)
				return false;
		return true;
	}
}
