package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.math.KMatrix;

/**
 * One pass of a surface as the recorder records it: the fixed state it
 * draws with, its vertex constants and its chunks (a chunk's vertex buffer
 * feeds the program's attributes from its state's offsets). Passes are
 * kept from frame to frame and written anew.
 */
class KDrawPass {
	public var state:KPassState;
	/**
	 * The program parts it needs (KProgramKey.NOISE ...): its state's, and
	 * the noise, shaking, shared edges and alpha test its constants ask for.
	 */
	public var parts:Int;
	/** Every fragment it writes has alpha 1 and it blends normally: drawn unblended, it needs no alpha test. */
	public var opaque:Bool;
	/** The pass's vertex constants, of the frame's registers. */
	public var vertexConstants = new flash.Vector<Float>(4 * KVertexConstants.VC_COUNT, true);
	public var vertexRegisters:Int;
	public var chunks:KPassChunks;
	/**
	 * It is a fill of an instance that stands where it is at every frame
	 * (KGeometryInstance.fixed), which `model` places: such fills may be
	 * drawn placed in the world together (KWorldChunks), with the matrices
	 * `world` holds (the frame's view at the world's origin, the same for
	 * every pass of the frame).
	 */
	public var fixed:Bool;
	public var model = new KMatrix();
	public var world:flash.Vector<Float>;

	public function new() {}

	public inline function Has(part:Int):Bool {
		return (parts & part) != 0;
	}
}
