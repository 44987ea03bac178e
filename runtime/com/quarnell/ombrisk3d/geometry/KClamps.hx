package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;

/**
 * The ranges the editor's setters keep the creators' values in, applied to
 * what a record carries: every record builds the mesh the editor would have
 * built from the clamped block. A value that is not a number counts as
 * below its minimum.
 */
class KClamps {
	public static inline function AtLeast(value:Float, minimum:Float):Float {
		return value >= minimum ? value : minimum;
	}

	public static inline function Range(value:Float, minimum:Float, maximum:Float):Float {
		return !(value >= minimum) ? minimum : (value > maximum ? maximum : value);
	}

	public static inline function RangeInt(value:Int, minimum:Int, maximum:Int):Int {
		return value < minimum ? minimum : (value > maximum ? maximum : value);
	}

	/** A float field of a record or of a caller, as the editor's 32-bit float. */
	public static inline function Single(value:Float):Float {
		return F(value);
	}

	/** The editor's float constant 0.001f, the smallest size of most creators. */
	public static var MIN_SIZE(default, never):Float = F(0.001);
}
