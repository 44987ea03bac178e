package com.quarnell.ombrisk3d.light;

import com.quarnell.ombrisk3d.math.KMatrix;
import com.quarnell.ombrisk3d.spline.KBezierSpline;

/**
 * A light of the scene: a point light at its position, or a directional
 * light shining along (0, 0, -1) turned by its rotation (its position then
 * plays no part in the lighting). A point light's rotation track is never
 * evaluated.
 */
class KLight {
	public static inline var TYPE_POINT = 0;
	public static inline var TYPE_DIRECTIONAL = 1;

	static var ORIGIN = [0.0, 0.0, 0.0];

	public var id:Float = 0;
	public var type:Int = TYPE_POINT;
	/** 0xRRGGBB */
	public var colour:Int = 0xFFFFFF;
	public var positionSpline(default, null) = new KBezierSpline();
	public var rotationSpline(default, null) = new KBezierSpline();

	/** At the scene's current frame (KScene.SetFrame): the placement, the position and the direction (zero for a point light). */
	public var world(default, null) = new KMatrix();
	public var position(default, null):Array<Float> = [0.0, 0.0, 0.0];
	public var direction(default, null):Array<Float> = [0.0, 0.0, 0.0];

	public function new() {}

	public function GetPosition(frame:Float):Array<Float> {
		return positionSpline.Evaluate(frame, ORIGIN);
	}

	public function GetRotation(frame:Float):Array<Float> {
		return type == TYPE_DIRECTIONAL ? rotationSpline.Evaluate(frame, ORIGIN) : ORIGIN.copy();
	}

	/** The light's placement at `frame`: a translation by its position, then its turn. */
	public function GetMatrix(frame:Float):KMatrix {
		var p = GetPosition(frame);
		var r = GetRotation(frame);
		return new KMatrix().Translate(p[0], p[1], p[2]).RotateEuler(r[0], r[1], r[2]);
	}

	/** A directional light's direction at `frame`: (0, 0, -1) turned by its rotation; zero for any other light. */
	public function GetDirection(frame:Float):Array<Float> {
		if (type != TYPE_DIRECTIONAL)
			return ORIGIN.copy();
		var r = GetRotation(frame);
		return new KMatrix().RotateEuler(r[0], r[1], r[2]).TransformPoint(0, 0, -1);
	}

	public function SetFrame(frame:Float):Void {
		world = GetMatrix(frame);
		position = type == TYPE_POINT ? GetPosition(frame) : ORIGIN.copy();
		direction = GetDirection(frame);
	}
}
