package com.quarnell.ombrisk3d.material;

import com.quarnell.ombrisk3d.texture.KTexture;

/**
 * A surface of the scene (record 48) with its lines (49), cartoon shader
 * (50), surface points (51) and texture (52) settings. Colours are
 * 0xRRGGBB.
 */
class KMaterial {
	public static inline var FLAG_DOUBLE_SIDED = 0x2;
	public static inline var FLAG_LINES = 0x4;
	public static inline var FLAG_SHAKING_LINES = 0x8;

	public static inline var BM_NORMAL = 0;
	public static inline var BM_ADD = 1;

	public static inline var FST_NONE = 0;
	public static inline var FST_FILL = 1;
	public static inline var FST_CARTOON = 2;
	public static inline var FST_TEXTURE = 3;

	public static inline var LT_DISABLED = 0;
	public static inline var LT_SMOOTH = 1;
	public static inline var LT_FLAT = 2;

	/** Bit of the texture flags: the texture's image has an alpha channel. */
	public static inline var TEXTURE_ALPHA = 1;

	public var id:Float = 0;
	public var fillColour:Int = 0xFFFFFF;
	/** 1 is opaque. */
	public var opacity:Float = 1.0;
	public var specularColour:Int = 0xFFFFFF;
	public var flags:Int = 0;
	public var blending:Int = BM_NORMAL;
	public var fillShader:Int = FST_FILL;
	public var shading:Int = LT_SMOOTH;
	public var selfIllumination:Float = 0.1;
	public var shininess:Float = 20;

	public var linesColour:Int = 0;
	public var linesThickness:Float = 1.0;
	public var shakingLinesRange:Float = 0.02;

	/** Whether record 50 came, and its levels, line colour and thickness. */
	public var hasCartoonShader:Bool = false;
	public var cartoonLevels:Int = 5;
	public var cartoonLineColour:Int = 0;
	public var cartoonLineThickness:Float = 3.0;

	/** Whether record 51 came, and its flags (bit 0 points on), colour and size. */
	public var hasPoints:Bool = false;
	public var pointsFlags:Int = 0;
	public var pointsColour:Int = 0;
	public var pointsSize:Float = 2.0;

	/** The texture record 52 names (0 without one), its flags, and the texture once the scene has resolved the id (null when the stream lacks it). */
	public var textureId:Float = 0;
	public var textureFlags:Int = 0;
	public var texture:KTexture = null;

	public function new() {}
}
