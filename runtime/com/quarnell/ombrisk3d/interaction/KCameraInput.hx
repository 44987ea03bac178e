package com.quarnell.ombrisk3d.interaction;

import com.quarnell.ombrisk3d.camera.KCamera;
import com.quarnell.ombrisk3d.math.KMatrix;

/**
 * The mouse controls of the camera the movie looks through (its mouse
 * input record and, for a presentation camera, its presentation record).
 *
 * A drag turns the scene about the camera's pivot: the target of a
 * targeted camera, the camera's own position for a free camera. A drag to
 * the right turns it counter-clockwise about the world's z axis (the
 * "Z axis rotate" group), a drag downwards tilts it about the view's
 * horizontal axis, its near side down (the "Y axis rotate" group). Each
 * pixel of drag turns by DEGREES_PER_PIXEL times the group's multiplier,
 * and the angle stays within the group's minimum and maximum in degrees.
 * Each step of the wheel brings the camera ZOOM_PER_STEP times the zoom
 * group's multiplier closer (away from the viewer, further), the distance
 * it has come staying within the zoom group's minimum and maximum. A group
 * that is off (three zeros) does nothing: its angle or distance stays 0.
 *
 * A presentation camera shows the scene spinning about its target: its
 * rotation X, Y and Z (the presentation record's initial rotation) are
 * degrees per frame of the movie (at the scene's frames per second) about
 * the world's x, y and z axes, turned as Euler angles, x first, before the
 * turns of the drag. The spin rests while the mouse button is held, and
 * in a scene shown at one frame for good. With "enable moving" a drag
 * turns the scene by hand as the groups above do, without limits (a mouse
 * input record, where one comes, keeps its limits); with "enable scaling"
 * each wheel step scales the scene about the target by SCALE_PER_STEP,
 * between MIN_SCALE and MAX_SCALE.
 */
class KCameraInput {
	public static inline var DEGREES_PER_PIXEL = 0.5;
	public static inline var ZOOM_PER_STEP = 0.5;
	public static inline var SCALE_PER_STEP = 1.1;
	public static inline var MIN_SCALE = 0.1;
	public static inline var MAX_SCALE = 10.0;

	public var camera(default, null):KCamera;
	/** The angles of the two turns in degrees, the distance come closer, the scale, and the angles the presentation has spun by. */
	public var turnZ(default, null):Float = 0;
	public var turnY(default, null):Float = 0;
	public var zoom(default, null):Float = 0;
	public var scale(default, null):Float = 1;
	public var spin(default, null):Array<Float> = [0.0, 0.0, 0.0];

	public function new(camera:KCamera) {
		this.camera = camera;
	}

	/** Whether the camera reacts to the mouse at all. */
	public static function Takes(camera:KCamera):Bool {
		return camera != null && (camera.userInput != null || camera.presentationRotation != null);
	}

	function Group(index:Int):Array<Float> {
		var u = camera.userInput;
		return u == null ? [0.0, 0.0, 0.0] : [u[3 * index], u[3 * index + 1], u[3 * index + 2]];
	}

	/** v kept within the group's minimum and maximum (whichever way round they are). */
	static function Within(v:Float, group:Array<Float>):Float {
		var low = Math.min(group[0], group[1]);
		var high = Math.max(group[0], group[1]);
		return v < low ? low : (v > high ? high : v);
	}

	function Presents(flag:Int):Bool {
		return camera.presentationRotation != null && (camera.presentationFlags & flag) != 0;
	}

	/** A drag of (dx, dy) stage pixels. */
	public function Drag(dx:Float, dy:Float):Void {
		if (camera.userInput != null) {
			var z = Group(0);
			var y = Group(1);
			turnZ = Within(turnZ + dx * DEGREES_PER_PIXEL * z[2], z);
			turnY = Within(turnY + dy * DEGREES_PER_PIXEL * y[2], y);
		} else if (Presents(KCamera.PRESENTATION_MOVING)) {
			turnZ += dx * DEGREES_PER_PIXEL;
			turnY += dy * DEGREES_PER_PIXEL;
		}
	}

	/** The presentation spins on by `frames` of the movie. */
	public function Spin(frames:Float):Void {
		var rates = camera.presentationRotation;
		if (rates == null || !(frames > 0))
			return;
		for (k in 0...3)
			spin[k] = (spin[k] + rates[k] * frames) % 360;
	}

	/** Wheel steps: positive towards the scene. */
	public function Wheel(steps:Float):Void {
		var g = Group(2);
		zoom = Within(zoom + steps * ZOOM_PER_STEP * g[2], g);
		if (Presents(KCamera.PRESENTATION_SCALING)) {
			scale *= Math.pow(SCALE_PER_STEP, steps);
			scale = scale < MIN_SCALE ? MIN_SCALE : (scale > MAX_SCALE ? MAX_SCALE : scale);
		}
	}

	/** The point the scene turns about at `frame`. */
	public function Pivot(frame:Float):Array<Float> {
		return camera.IsTargeted() ? camera.GetTarget(frame) : camera.GetPosition(frame);
	}

	/** The camera's view at `frame` (`view`) with the controls applied. */
	public function Apply(view:KMatrix, frame:Float):KMatrix {
		var c = Pivot(frame);
		var e = view.e;
		var turn = new KMatrix().Translate(c[0], c[1], c[2]);
		turn.Multiply(AxisRotation([e[0], e[4], e[8]], turnY));
		turn.RotateZ(turnZ);
		turn.Scale(scale, scale, scale);
		turn.RotateEuler(spin[0], spin[1], spin[2]);
		turn.Translate(-c[0], -c[1], -c[2]);
		return new KMatrix().Translate(0, 0, zoom).Multiply(view).Multiply(turn);
	}

	/** The turn by `degrees` about the axis (made unit length; no turn about a zero axis). */
	public static function AxisRotation(axis:Array<Float>, degrees:Float):KMatrix {
		var m = new KMatrix();
		var length = Math.sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
		if (length == 0 || degrees == 0)
			return m;
		var x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
		var a = degrees * Math.PI / 180;
		var c = Math.cos(a), s = Math.sin(a), t = 1 - c;
		var r = m.e;
		r[0] = t * x * x + c;
		r[1] = t * x * y + s * z;
		r[2] = t * x * z - s * y;
		r[4] = t * x * y - s * z;
		r[5] = t * y * y + c;
		r[6] = t * y * z + s * x;
		r[8] = t * x * z + s * y;
		r[9] = t * y * z - s * x;
		r[10] = t * z * z + c;
		return m;
	}
}
