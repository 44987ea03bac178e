package com.quarnell.ombrisk3d.spline;

/**
 * One key of a keyframe track: its frame, the value keyed there, the two
 * tangents of that value, and how the segment that starts at it is
 * interpolated and eased.
 */
class KBezierControlPoint {
	public static inline var TYPE_BEZIER = 0;
	public static inline var TYPE_LINEAR = 1;

	public var frame:Int = 0;
	/** x, y, z of the value, the in-tangent and the out-tangent. */
	public var value:Array<Float>;
	public var inTangent:Array<Float>;
	public var outTangent:Array<Float>;
	/** TYPE_LINEAR is linear; any other value is a cubic Bezier segment. */
	public var interpolation:Int = TYPE_BEZIER;
	/** KTween.TT_NONE to TT_BOUNCEINOUT; any other value eases nothing. */
	public var easing:Int = KTween.TT_NONE;
	public var easingParam1:Float = 1.0;
	public var easingParam2:Float = -1.0;
	public var easingParam3:Float = -1.0;

	public function new() {
		value = [0.0, 0.0, 0.0];
		inTangent = [0.0, 0.0, 0.0];
		outTangent = [0.0, 0.0, 0.0];
	}
}
