package com.quarnell.ombrisk3d.render;

import flash.display3D.Context3DBlendFactor;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.textures.Texture;

/**
 * The fixed state of a pass, made once (KPassStates) and shared by every
 * pass drawn with it: the blend's factor of what is under the pass, the
 * faces it culls, the texture bound to the sampler while it draws (a blank
 * one for a pass without a picture), its fragment constants, where the
 * program's attributes read its vertices and the program parts it needs
 * (KProgramKey.STRIPS, TEXTURE, CARTOON).
 */
class KPassState {
	/** The blend's factor of what is under the pass (its own is its alpha). */
	public var destination(default, null):Context3DBlendFactor;
	public var culling(default, null):Context3DTriangleFace;
	public var texture(default, null):Texture;
	/** Passes of one state share these: they are uploaded once while they draw one after another. */
	public var fragmentConstants(default, null):flash.Vector<Float>;
	/** Where each attribute of the program reads a vertex (KSurfaceBuffers.FILL_OFFSETS or STRIP_OFFSETS). */
	public var offsets(default, null):Array<Int>;
	public var parts(default, null):Int;

	public function new(destination:Context3DBlendFactor, culling:Context3DTriangleFace, texture:Texture,
			fragmentConstants:flash.Vector<Float>, offsets:Array<Int>, parts:Int) {
		this.destination = destination;
		this.culling = culling;
		this.texture = texture;
		this.fragmentConstants = fragmentConstants;
		this.offsets = offsets;
		this.parts = parts;
	}

	public inline function Has(part:Int):Bool {
		return (parts & part) != 0;
	}

	/** Blends normally: a pass of this state whose every fragment has alpha 1 may draw unblended. */
	public inline function BlendsNormally():Bool {
		return destination == Context3DBlendFactor.ONE_MINUS_SOURCE_ALPHA;
	}

	/**
	 * Whether a pass of this state draws as one of `other` does, so that
	 * the two may share a draw: the same layout, culling, picture and
	 * fragment constants, and for passes that blend (not `opaque`) the same
	 * blending.
	 */
	public function DrawsAs(other:KPassState, opaque:Bool):Bool {
		return other == this
			|| (offsets == other.offsets && culling == other.culling && (opaque || destination == other.destination) && texture == other.texture
				&& fragmentConstants == other.fragmentConstants);
	}
}
