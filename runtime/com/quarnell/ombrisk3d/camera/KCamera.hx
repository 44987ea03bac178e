package com.quarnell.ombrisk3d.camera;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;
import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.spline.KBezierSpline;

/**
 * A camera of the scene: a free camera aimed by its rotation, or one of the
 * targeted types aimed at the target point and rolled about the view
 * direction by the z angle of its rotation. Its pose comes from its three
 * tracks; in its own frame it looks along -z with +y up.
 */
class KCamera {
	public static inline var TYPE_FREE = 0;
	public static inline var TYPE_TARGET = 1;
	public static inline var TYPE_PHOTO_TARGET = 2;
	public static inline var TYPE_PRESENTATION = 3;

	/** The presentation switches. */
	public static inline var PRESENTATION_MOVING = 1;
	public static inline var PRESENTATION_SCALING = 2;

	/** Where a targeted camera stands and where a free camera looks while their tracks have no key. */
	static var TARGETED_POSITION = [-2.0, 0.0, 0.0];
	static var FREE_ROTATION = [90.0, 0.0, -90.0];
	static var ORIGIN = [0.0, 0.0, 0.0];

	public var id:Float = 0;
	public var type:Int = TYPE_FREE;
	/** The vertical field of view in degrees. */
	public var fieldOfView:Float = 30;
	public var positionSpline(default, null) = new KBezierSpline();
	public var targetSpline(default, null) = new KBezierSpline();
	public var rotationSpline(default, null) = new KBezierSpline();

	/**
	 * The mouse controls of the movie (record 8), or null: minimum, maximum
	 * and multiplier of the z axis rotation, then of the y axis rotation,
	 * then of the zoom; a control that is off is three zeros.
	 */
	public var userInput:Array<Float> = null;

	/** A presentation camera's initial rotation x, y, z (record 9), or null, and its switches. */
	public var presentationRotation:Array<Float> = null;
	public var presentationFlags:Int = 0;

	/** Placement and view at the scene's current frame (KScene.SetFrame). */
	public var world(default, null) = new KMatrix();
	public var view(default, null) = new KMatrix();

	public function new() {}

	public function IsTargeted():Bool {
		return type != TYPE_FREE;
	}

	public function GetPosition(frame:Float):Array<Float> {
		return positionSpline.Evaluate(frame, IsTargeted() ? TARGETED_POSITION : ORIGIN);
	}

	public function GetTarget(frame:Float):Array<Float> {
		return targetSpline.Evaluate(frame, ORIGIN);
	}

	public function GetRotation(frame:Float):Array<Float> {
		return rotationSpline.Evaluate(frame, IsTargeted() ? ORIGIN : FREE_ROTATION);
	}

	/** The camera's placement in the scene (its frame to the world's) at `frame`. */
	public function GetModelMatrix(frame:Float):KMatrix {
		var p = GetPosition(frame);
		var r = GetRotation(frame);
		var m = new KMatrix().Translate(p[0], p[1], p[2]);
		if (IsTargeted()) {
			var t = GetTarget(frame);
			m.Multiply(new KMatrix().SetOrientation(UpVector(p, t, r[2]), p, t));
		} else {
			m.RotateEuler(r[0], r[1], r[2]);
		}
		return m;
	}

	/** The view through the camera at `frame` (the world to the camera's frame). */
	public function GetViewMatrix(frame:Float):KMatrix {
		var p = GetPosition(frame);
		var r = GetRotation(frame);
		var m = new KMatrix();
		if (IsTargeted()) {
			var t = GetTarget(frame);
			m.LookAt(UpVector(p, t, r[2]), p, t);
		} else {
			m.RotateX(-r[0]).RotateY(-r[1]).RotateZ(-r[2]);
		}
		return m.Translate(-p[0], -p[1], -p[2]);
	}

	/** The projection of the camera's field of view for a view of this aspect (width / height). */
	public function GetProjection(aspect:Float, near:Float, far:Float):KMatrix {
		return new KMatrix().Perspective(fieldOfView, aspect, near, far);
	}

	public function SetFrame(frame:Float):Void {
		world = GetModelMatrix(frame);
		view = GetViewMatrix(frame);
	}

	/**
	 * The up vector of a targeted camera at p looking at t, rolled by
	 * `roll` degrees: the part of world z perpendicular to the view
	 * direction, turned toward the side vector by the roll. A view along z
	 * or onto its own position leaves it zero.
	 */
	static function UpVector(p:Array<Float>, t:Array<Float>, roll:Float):Array<Float> {
		var d = [F(t[0] - p[0]), F(t[1] - p[1]), F(t[2] - p[2])];
		var s0 = KMatrix.Cross(d, [0.0, 0.0, 1.0]);
		var u0 = KMatrix.Normalized(KMatrix.Cross(s0, d));
		s0 = KMatrix.Normalized(s0);
		var rad = roll * Math.PI * (1 / 180.0);
		var c = Math.cos(rad);
		var s = Math.sin(rad);
		return KMatrix.Normalized([for (k in 0...3) F(F(u0[k] * c) + F(s0[k] * s))]);
	}
}
