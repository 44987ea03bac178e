package com.quarnell.ombrisk3d.render;

/**
 * The vertex constant registers of a pass, each named once, as the
 * programs of KShaderLibrary read them and the recorder sets them
 * (KPassConstants): the matrices by rows, the colours, the strips' and
 * the distortion's constants and the lights; and the fixed values some of
 * them hold.
 */
class KVertexConstants {
	/** Model-view-projection, with depth from 0 to 1 (Stage3D's clip space). */
	public static inline var VC_MVP = 0;
	public static inline var VC_MODEL_VIEW = 4;
	/** The projection, with depth from 0 to 1. */
	public static inline var VC_PROJECTION = 8;
	/** The normal matrix: three rows. */
	public static inline var VC_NORMAL = 12;
	/** The colour: the diffuse material's, or the lines' or points'. */
	public static inline var VC_COLOUR = 15;
	public static inline var VC_EMISSION = 16;
	/** The base colour: ambient x colour for the fill, the ambient for the texture and cartoon fills, the colour itself for unlit passes. */
	public static inline var VC_BASE = 17;
	public static inline var VC_SPECULAR = 18;
	/** (shininess, normal factor, 0.5, smallest base of the power). */
	public static inline var VC_SHININESS = 19;
	/** (0, 0, 1, 1). */
	public static inline var VC_CONSTANTS = 20;
	/** (distortion range, phase, lit point distorted: 1 or 0, highlight apart: 1 or 0). */
	public static inline var VC_DISTORTION = 21;
	/** (NOISE_FREQUENCIES, no length: 1 for points and fills). */
	public static inline var VC_NOISE_FREQUENCIES = 22;
	/** (pixel size, perspective, thickness or size, shaking). */
	public static inline var VC_STRIP = 23;
	/** (double sided, front side, aspect, depth bias). */
	public static inline var VC_SIDES = 24;
	/** (SHAKE_FREQUENCIES, SMALLEST_PERSPECTIVE). */
	public static inline var VC_SHAKE_FREQUENCIES = 25;
	/** (0, 0, normal offset: 1 where there is no normal, highlight in the colour: 1 or 0). */
	public static inline var VC_NORMAL_OFFSET = 26;
	/** (lines' push: 1 or 0, points' push: 1 or 0, SMALLEST_DEPTH, NO_FACE). */
	public static inline var VC_PUSH = 27;
	/**
	 * Light i's registers from VC_LIGHTS + VC_LIGHT x i: its position in eye
	 * space (w 1 a point, 0 a direction), then (red, green, blue, highlight:
	 * 1 or 0).
	 */
	public static inline var VC_LIGHTS = 28;
	/** Registers of one light, and the place of its colour among them. */
	public static inline var VC_LIGHT = 2;
	public static inline var VC_LIGHT_COLOUR = 1;
	/** The vertex constants of the program of the most lights. */
	public static inline var VC_COUNT = VC_LIGHTS + VC_LIGHT * KShaderLibrary.MAX_LIGHTS;

	/** The frequencies of the noise distortion's sines and of the shaking's. */
	public static var NOISE_FREQUENCIES(default, never):Array<Float> = [311, 113, 59];
	public static var SHAKE_FREQUENCIES(default, never):Array<Float> = [314, 142, 57];
	/** The smallest perspective (VC_STRIP.y) of a view that is not orthographic. */
	public static inline var SMALLEST_PERSPECTIVE = 0.001;
	/** The smallest depth a strip's point is divided by, and the area of a face that is not there. */
	public static inline var SMALLEST_DEPTH = 1e-6;
	public static inline var NO_FACE = 1e20;
}
