package com.quarnell.ombrisk3d.render;

import com.quarnell.ombrisk3d.math.KMatrix;
import flash.display3D.Context3DBlendFactor;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.textures.Texture;

/**
 * One pass of a surface as the renderer records it before drawing: the
 * state and constants it draws with and its chunks (a chunk's vertex
 * buffer feeds the program's attributes from `offsets`, see KRenderer).
 */
class KDrawPass {
	/** The pass blends with what is drawn before it: it is drawn in its place. */
	public var keepsOrder:Bool;
	/** The blend's factor of what is under the pass (its own is its alpha). */
	public var destination:Context3DBlendFactor;
	public var culling:Context3DTriangleFace;
	/** Bound to sampler 0 while the pass draws (a blank one for a pass without a picture). */
	public var texture:Texture;
	/** The pass draws strips, a picture, or the cartoon fill: the frame's program must have them. */
	public var strips:Bool;
	public var textured:Bool;
	public var cartoon:Bool;
	/** Its strips are those of edges two faces share, drawn once (the frame's program tests both faces). */
	public var shared:Bool;
	/** It is moved by the noise distortion, or its strips shake: the frame's program must do that. */
	public var noise:Bool;
	public var shaking:Bool;
	/** Every fragment it writes has alpha 1 and it blends normally: drawn unblended, it needs no alpha test. */
	public var opaque:Bool;
	/** The pass's vertex constants, of the frame's registers (a pass is kept from frame to frame and written anew). */
	public var vertexConstants = new flash.Vector<Float>(4 * KShaderLibrary.VC_COUNT, true);
	public var vertexRegisters:Int;
	/** Passes of one surface drawn one after another may share these: they are uploaded once then. */
	public var fragmentConstants:flash.Vector<Float>;
	public var offsets:Array<Int>;
	public var chunks:KPassChunks;
	/**
	 * It is a fill of an instance that stands where it is at every frame
	 * (KGeometryInstance.fixed), which `model` places: such fills may be
	 * drawn placed in the world together (KWorldChunks).
	 */
	public var fixed:Bool;
	public var model = new KMatrix();

	public function new() {}
}
