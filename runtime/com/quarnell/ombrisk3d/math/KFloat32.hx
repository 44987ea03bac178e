package com.quarnell.ombrisk3d.math;

/**
 * Rounding to 32-bit floats. The editor keeps every coordinate, normal and
 * intermediate vector component as a 32-bit float and rounds after each
 * operation; the player builds the same meshes only if it rounds at the
 * same places. The player's numbers are doubles, so Round gives the
 * nearest 32-bit float of a double (ties to even), by arithmetic alone: no
 * byte array, no domain memory.
 *
 * One double operation on two such floats followed by Round gives the
 * correctly rounded 32-bit result of the operation (a double has more than
 * twice the bits of a float plus two), so F(a + b), F(a * b), F(a / b) and
 * F(sqrt(a)) are the float operations of the editor.
 */
class KFloat32 {
	/** The largest finite 32-bit float. */
	public static inline var MAX = 3.4028234663852886e38;
	/** Half-way between MAX and the next power of two: from here on a value rounds to infinity. */
	static inline var OVERFLOW = 3.4028235677973366e38;
	/** The smallest normal 32-bit float. */
	public static inline var MIN_NORMAL = 1.1754943508222875e-38;
	/** 2^149: one unit of the smallest subnormal 32-bit float, inverted. */
	static inline var SUBNORMAL_SCALE = 7.1362384635297994e44;

	/** Splitting factors 2^s + 1 that cut a double to 53 - s significant bits. */
	static inline var SPLIT_24 = 536870913.0;
	static inline var SPLIT_25 = 268435457.0;
	static inline var SPLIT_23 = 1073741825.0;

	public static inline function Round(x:Float):Float {
		var c = x * SPLIT_24;
		var r = c - (c - x);
		var a = r < 0 ? -r : r;
		return (r == x && a >= MIN_NORMAL && a <= MAX) ? r : Fix(x, r);
	}

	/**
	 * The cases the splitting leaves open: a value exactly half-way between
	 * two floats (the splitting may pick either neighbour; the even one is
	 * taken), values below the normal range (rounded to the subnormal grid)
	 * and beyond the largest float (infinity), zeros and values that are no
	 * numbers.
	 */
	static function Fix(x:Float, r:Float):Float {
		if (x == 0 || x != x)
			return x;
		var a = x < 0 ? -x : x;
		if (a >= OVERFLOW)
			return x < 0 ? Math.NEGATIVE_INFINITY : Math.POSITIVE_INFINITY;
		if (a > MAX)
			return x < 0 ? -MAX : MAX;
		if (a < MIN_NORMAL)
			return RoundSubnormal(x);
		if (r == x)
			return r;
		var c25 = x * SPLIT_25;
		if (c25 - (c25 - x) == x) {
			// x has 25 significant bits: it lies half-way between r and its
			// other neighbour 2x - r; keep the one whose last bit is 0.
			var c23 = r * SPLIT_23;
			if (c23 - (c23 - r) != r)
				r = 2 * x - r;
		}
		return r;
	}

	static function RoundSubnormal(x:Float):Float {
		var s = (x < 0 ? -x : x) * SUBNORMAL_SCALE; // exact: a power of two
		var f = Math.ffloor(s);
		var d = s - f;
		if (d > 0.5 || (d == 0.5 && f % 2 != 0))
			f += 1;
		return x < 0 ? -f / SUBNORMAL_SCALE : f / SUBNORMAL_SCALE;
	}

	/** The 32-bit float nearest to a decimal constant of the editor, such as 0.001f. */
	public static inline function Constant(x:Float):Float {
		return Round(x);
	}
}
