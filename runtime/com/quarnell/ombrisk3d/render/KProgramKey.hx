package com.quarnell.ombrisk3d.render;

/**
 * Which program a frame draws with: the scene's lights (1 to 8), the
 * parts its passes need (each a flag below) and how one draw reads its
 * passes' registers (KShaderLibrary.BATCH_ALONE ...). A value: the
 * batcher makes one a frame from the passes it batched (KDrawPass.parts),
 * KShaderLibrary names the program after it, builds its source and lays
 * out the attributes it reads.
 */
class KProgramKey {
	/** The noise distortion moves the points. */
	public static inline var NOISE = 1;
	/** Strips: the surface lines, the cartoon outline, the points' squares. */
	public static inline var STRIPS = 2;
	/** Strips that shake (only with STRIPS). */
	public static inline var SHAKING = 4;
	/** Strips of edges two faces share, drawn once (only with STRIPS). */
	public static inline var SHARED = 8;
	/** Pictures. */
	public static inline var TEXTURE = 16;
	/** The cartoon fill. */
	public static inline var CARTOON = 32;
	/** The alpha test, for passes that may write an alpha below 1. */
	public static inline var ALPHA_TEST = 64;
	/** Every part. */
	public static inline var ALL_PARTS = 127;

	public var lights(default, null):Int;
	public var parts(default, null):Int;
	public var batch(default, null):Int;

	/** `lights` is taken into 1 to 8; shaking and shared strips only come with strips. */
	public function new(lights:Int, parts:Int, batch:Int) {
		this.lights = lights < 1 ? 1 : (lights > KShaderLibrary.MAX_LIGHTS ? KShaderLibrary.MAX_LIGHTS : lights);
		this.parts = (parts & STRIPS) != 0 ? parts : parts & ~(SHAKING | SHARED);
		this.batch = batch;
	}

	public inline function Has(part:Int):Bool {
		return (parts & part) != 0;
	}

	public function Equals(other:KProgramKey):Bool {
		return other != null && other.lights == lights && other.parts == parts && other.batch == batch;
	}
}
