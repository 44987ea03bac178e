package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.spline.KBezierSpline;

/**
 * What groups and instances share: the two layers of their transform and
 * the group they belong to.
 *
 * The base (local) layer is the static placement: base position, rotation
 * and scale, applied first. The animated layer comes from the position,
 * rotation and scale tracks and acts about the pivot. A member's matrix
 * starts with its group's, so a point v of the object lands at
 *
 *   group x T(pivot) x T(position) x Rz x Ry x Rx x S(scale) x T(-pivot)
 *         x T(base position) x Rz x Ry x Rx (base rotation) x S(base scale) x v
 */
class KTransformNode {
	static var ORIGIN = [0.0, 0.0, 0.0];
	static var UNIT = [1.0, 1.0, 1.0];

	public var id:Float = 0;
	/** The id of the group it belongs to, 0 for none; `group` once the scene has resolved it (null when the stream lacks that group). */
	public var groupId:Float = 0;
	public var group:KGeometryGroup = null;

	public var basePosition:Array<Float> = [0.0, 0.0, 0.0];
	/** Euler angles in degrees. */
	public var baseRotation:Array<Float> = [0.0, 0.0, 0.0];
	public var baseScale:Array<Float> = [1.0, 1.0, 1.0];
	public var pivot:Array<Float> = [0.0, 0.0, 0.0];
	public var positionSpline(default, null) = new KBezierSpline();
	public var rotationSpline(default, null) = new KBezierSpline();
	public var scaleSpline(default, null) = new KBezierSpline();

	/**
	 * What the mouse over the object adds to its animated layer, or null:
	 * an offset to the position, angles to the rotation, factors to the
	 * scale.
	 */
	public var overMove:Array<Float> = null;
	public var overRotate:Array<Float> = null;
	public var overScale:Array<Float> = null;

	/** The whole transform at the scene's current frame (KScene.SetFrame). */
	public var world(default, null) = new KMatrix();

	public function new() {}

	/** m x the animated layer at `frame`, about the pivot. */
	public function MultAnimatedMatrix(m:KMatrix, frame:Float):KMatrix {
		var p = positionSpline.Evaluate(frame, ORIGIN);
		var r = rotationSpline.Evaluate(frame, ORIGIN);
		var s = scaleSpline.Evaluate(frame, UNIT);
		for (k in 0...3) {
			if (overMove != null)
				p[k] += overMove[k];
			if (overRotate != null)
				r[k] += overRotate[k];
			if (overScale != null)
				s[k] *= overScale[k];
		}
		return m.Translate(pivot[0], pivot[1], pivot[2])
			.Translate(p[0], p[1], p[2])
			.RotateEuler(r[0], r[1], r[2])
			.Scale(s[0], s[1], s[2])
			.Translate(-pivot[0], -pivot[1], -pivot[2]);
	}

	/** m x the base layer. */
	public function MultLocalMatrix(m:KMatrix):KMatrix {
		return m.Translate(basePosition[0], basePosition[1], basePosition[2])
			.RotateEuler(baseRotation[0], baseRotation[1], baseRotation[2])
			.Scale(baseScale[0], baseScale[1], baseScale[2]);
	}

	/**
	 * The whole transform at `frame`: the group's (`parent`, the identity
	 * without a group), the animated layer, the base layer.
	 */
	public function ComputeWorld(parent:KMatrix, frame:Float):KMatrix {
		var m = parent == null ? new KMatrix() : parent.Clone();
		world = MultLocalMatrix(MultAnimatedMatrix(m, frame));
		return world;
	}
}
