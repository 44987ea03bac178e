package com.quarnell.ombrisk3d.spline;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;

/**
 * The easing curves of the keyframes and the mouse-over transitions: they
 * reshape the normalised time t of a segment (0 at its start, 1 at its
 * end). The values are the editor's, rounded to 32-bit floats at the same
 * steps.
 */
class KTween {
	public static inline var TT_NONE = 0;
	public static inline var TT_EASEIN = 1;
	public static inline var TT_EASEOUT = 2;
	public static inline var TT_EASEINOUT = 3;
	public static inline var TT_BOUNCEIN = 4;
	public static inline var TT_BOUNCEOUT = 5;
	public static inline var TT_BOUNCEINOUT = 6;

	/**
	 * t eased by the curve of `type` with its parameters: p1 the strength
	 * of types 1 to 3 and the number of bounces of types 4 to 6, p2 the
	 * easing of the time and p3 that of the bounce heights of a bounce.
	 * Any other type gives t.
	 */
	public static function EaseValue(type:Int, t:Float, p1:Float, p2:Float, p3:Float):Float {
		switch (type) {
			case TT_EASEIN:
				return F(EaseIn(t, p1));
			case TT_EASEOUT:
				return F(EaseOut(t, p1));
			case TT_EASEINOUT:
				return F(t <= 0.5 ? 0.5 * EaseOut(2 * t, p1) : 0.5 + 0.5 * EaseIn(2 * t - 1, p1));
			case TT_BOUNCEIN:
				return F(Bounce(t, p1, p2, p3));
			case TT_BOUNCEOUT:
				return F(1 - Bounce(1 - t, p1, p2, p3));
			case TT_BOUNCEINOUT:
				return F(t <= 0.5 ? 0.5 * (1 - Bounce(1 - 2 * t, p1, p2, p3)) : 0.5 + 0.5 * Bounce(2 * t - 1, p1, p2, p3));
			default:
				return t;
		}
	}

	static inline function EaseIn(t:Float, p:Float):Float {
		return t + (t - t * t) * p;
	}

	static inline function EaseOut(t:Float, p:Float):Float {
		return t - (t - t * t) * p;
	}

	/** a blended toward the cubic a^3 by -b for a negative b, toward (a - 1)^3 + 1 by b otherwise. */
	static function Blend(a:Float, b:Float):Float {
		if (b < 0)
			return a * (1 + b) - b * a * a * a;
		var m = F(a - 1);
		return (1 - b) * a + b * (m * m * m + 1);
	}

	/**
	 * The bounce of type 4: a rise over the first half-bounce of width e,
	 * then a dip per later bounce of width 2e, each as deep as the blended
	 * height at its start.
	 */
	static function Bounce(t:Float, p1:Float, p2:Float, p3:Float):Float {
		var d = F(Blend(t, p2));
		var e = F(1.0 / (2 * p1 + 1));
		var h = F(2 * e);
		var f = 0.0;
		var g = 0.0;
		if (d < e) {
			g = F(d / e);
		} else {
			var q = (d - e) / h;
			var k = q < 0 ? Math.fceil(q) : Math.ffloor(q);
			f = F(e + k * h);
			var end = F(f + h);
			g = F(Math.abs(2 * (d - f) / (end - f) - 1));
		}
		return 1 - Blend(1 - f, p3) * Blend(1 - g, 1);
	}
}
