package com.quarnell.ombrisk3d.render;

/**
 * The registers of the programs of KShaderLibrary besides a pass's vertex
 * constants (KVertexConstants), each named once: the fragment constants
 * of a pass, the attributes of its vertices, the varyings and the sampler
 * of the pictures.
 */
class KShaderRegisters {
	// The fragment constants of a pass.

	/** (alpha threshold, 0, 0, 1e-6: the smallest fill colour the cartoon fill divides by). */
	public static inline var FC_ALPHA = 0;
	/** The cartoon fill's colour. */
	public static inline var FC_CARTOON = 1;
	/** The cartoon ramp: (64, levels, 255 / (levels - 1), 1 / 255). */
	public static inline var FC_RAMP = 2;
	/** (0, 63, 255, 0.001): the ramp's limits, and what lifts an exact quotient to its integer. */
	public static inline var FC_RAMP_LIMITS = 3;
	/** The picture's wrap: (0.5 / width, 0.5 / height, width / texture width, height / texture height). */
	public static inline var FC_TEXTURE = 4;
	/** (0.5 / texture width, 0.5 / texture height, textured: 1 or 0, 1 - textured). */
	public static inline var FC_TEXTURE_PLACE = 5;
	/** (cartoon: 1 or 0, 1 - cartoon, 0, 0). */
	public static inline var FC_CHOICE = 6;
	public static inline var FC_COUNT = 7;

	// The attributes: a fill's vertex, or a strip's (a point's square is strips).

	/** A fill's position; a strip's point. */
	public static inline var VA_POINT = 0;
	/** A strip's other end of the edge (a fill's position again, as in VA_THIRD and VA_STRIP). */
	public static inline var VA_OTHER_END = 1;
	/** A strip's face's third corner. */
	public static inline var VA_THIRD = 2;
	/** A strip's (side, end, shake frequency, 1 for an edge of two faces, else 0); a point's (corner offset x, y, 0, 0). */
	public static inline var VA_STRIP = 3;
	/** A fill's normal (a strip's point again, as in VA_TEXTURE). */
	public static inline var VA_NORMAL = 4;
	/** A fill's texture coordinates. */
	public static inline var VA_TEXTURE = 5;
	/** A strip's other face's third corner (a fill's position again). */
	public static inline var VA_OTHER_THIRD = 6;
	/** The attribute of a batch's vertices that holds their block's first register. */
	public static inline var BATCH_SLOT = 7;

	// The varyings, and the sampler of the pictures.

	/** The lit colour (with the highlight for the fill). */
	public static inline var V_COLOUR = 0;
	/** The highlight apart, for the texture and cartoon fills. */
	public static inline var V_HIGHLIGHT = 1;
	public static inline var V_TEXTURE = 2;
	/** A strip's facing: below 0 where it is dropped. */
	public static inline var V_FACING = 3;
	public static inline var FS_PICTURE = 0;
}
