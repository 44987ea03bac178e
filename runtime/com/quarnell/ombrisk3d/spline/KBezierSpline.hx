package com.quarnell.ombrisk3d.spline;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;

/**
 * A keyframe track of one three-component property (a position, a target,
 * three rotation angles or three scale factors), evaluated at any frame as
 * the editor evaluates it. The keys stand as the stream gave them, in
 * ascending frame order.
 */
class KBezierSpline {
	public var keys(default, null):Array<KBezierControlPoint> = [];

	public function new() {}

	public function AddKey(key:KBezierControlPoint):Void {
		keys.push(key);
	}

	public var keyCount(get, never):Int;

	function get_keyCount():Int {
		return keys.length;
	}

	/**
	 * The value at `frame` into `out` (x, y, z): `fallback` without keys,
	 * the first key's value before it, the last key's value from it on, and
	 * between two keys their segment, eased by the first key's easing and
	 * interpolated by its interpolation. A frame on a key starts the
	 * segment that begins there.
	 */
	public function Evaluate(frame:Float, fallback:Array<Float>):Array<Float> {
		var n = keys.length;
		if (n == 0)
			return fallback.copy();
		if (frame < keys[0].frame)
			return keys[0].value.copy();
		for (i in 0...n - 1) {
			// Reaching key i means frame >= its frame, so a later key with a
			// frame above it closes a segment of positive length.
			if (frame < keys[i + 1].frame)
				return Segment(frame, keys[i], keys[i + 1]);
		}
		return keys[n - 1].value.copy();
	}

	static function Segment(frame:Float, k0:KBezierControlPoint, k1:KBezierControlPoint):Array<Float> {
		// The frame difference is whole; in doubles it cannot overflow.
		var u = (frame - k0.frame) / (1.0 * k1.frame - k0.frame);
		var t = KTween.EaseValue(k0.easing, F(u), k0.easingParam1, k0.easingParam2, k0.easingParam3);
		var a = k0.value;
		var b = k1.value;
		var out = [0.0, 0.0, 0.0];
		if (k0.interpolation == KBezierControlPoint.TYPE_LINEAR) {
			for (c in 0...3)
				out[c] = F((1 - t) * a[c] + t * b[c]);
		} else {
			var s = 1 - t;
			for (c in 0...3) {
				var a1 = F(a[c] + k0.outTangent[c]);
				var b1 = F(b[c] + k1.inTangent[c]);
				out[c] = F(s * s * s * a[c] + 3 * t * s * s * a1 + 3 * t * t * s * b1 + t * t * t * b[c]);
			}
		}
		return out;
	}
}
