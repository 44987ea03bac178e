package com.quarnell.ombrisk3d.interaction;

import com.quarnell.ombrisk3d.camera.KCamera;
import com.quarnell.ombrisk3d.math.KMatrix;

/**
 * The flight of a photo-target click: from the view the movie showed when
 * the instance was clicked to the view through the target camera, over the
 * click's transition (frames at the scene's frames per second). The eye
 * moves on a straight line, the view turns along the shortest arc
 * (spherical interpolation of its orientation), the zoom of a static view
 * goes over to the camera's, and the projection is blended element by
 * element; all at an even pace. The target camera keeps playing its
 * tracks meanwhile, so the flight ends on where the camera is by then.
 */
class KViewFlight {
	public var camera(default, null):KCamera;
	/** 0 at the start, 1 when the flight has arrived. */
	public var progress(default, null):Float = 0;

	var m_from:Array<Float>;
	var m_fromProjection:KMatrix;
	var m_seconds:Float;

	public function new(view:KMatrix, projection:KMatrix, camera:KCamera, transition:Float, framesPerSecond:Float) {
		this.camera = camera;
		m_from = Pose(view);
		m_fromProjection = projection.Clone();
		m_seconds = transition / (framesPerSecond < 1 ? 1 : framesPerSecond);
		if (!(m_seconds > 0))
			progress = 1;
	}

	public function Arrived():Bool {
		return progress >= 1;
	}

	public function Advance(seconds:Float):Void {
		if (progress < 1 && seconds > 0)
			progress = Math.min(1.0, progress + seconds / m_seconds);
	}

	/** The view on the way to `to` (the target camera's view now). */
	public function View(to:KMatrix):KMatrix {
		if (progress >= 1)
			return to.Clone();
		var a = m_from;
		var b = Pose(to);
		var t = progress;
		var pose = [for (k in 0...4) a[k] + (b[k] - a[k]) * t];
		var q = Slerp([a[4], a[5], a[6], a[7]], [b[4], b[5], b[6], b[7]], t);
		return FromPose(pose.concat(q));
	}

	public function Projection(to:KMatrix):KMatrix {
		if (progress >= 1)
			return to.Clone();
		var m = new KMatrix();
		for (i in 0...16)
			m.e[i] = m_fromProjection.e[i] + (to.e[i] - m_fromProjection.e[i]) * progress;
		return m;
	}

	/**
	 * A view of the form zoom x rotation, then a translation, as the eye's
	 * position, the zoom and the rotation's unit quaternion:
	 * [x, y, z, zoom, qx, qy, qz, qw].
	 */
	public static function Pose(view:KMatrix):Array<Float> {
		var e = view.e;
		var s = Math.sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
		if (s == 0)
			s = 1;
		inline function r(i:Int, j:Int):Float
			return e[4 * j + i] / s;
		// The eye: -(1 / s) R^T c.
		var eye = [for (j in 0...3) -(r(0, j) * e[12] + r(1, j) * e[13] + r(2, j) * e[14]) / s];
		var trace = r(0, 0) + r(1, 1) + r(2, 2);
		var q:Array<Float>;
		if (trace > 0) {
			var k = Math.sqrt(trace + 1) * 2;
			q = [(r(2, 1) - r(1, 2)) / k, (r(0, 2) - r(2, 0)) / k, (r(1, 0) - r(0, 1)) / k, k / 4];
		} else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
			var k = Math.sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2)) * 2;
			q = [k / 4, (r(0, 1) + r(1, 0)) / k, (r(0, 2) + r(2, 0)) / k, (r(2, 1) - r(1, 2)) / k];
		} else if (r(1, 1) > r(2, 2)) {
			var k = Math.sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2)) * 2;
			q = [(r(0, 1) + r(1, 0)) / k, k / 4, (r(1, 2) + r(2, 1)) / k, (r(0, 2) - r(2, 0)) / k];
		} else {
			var k = Math.sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1)) * 2;
			q = [(r(0, 2) + r(2, 0)) / k, (r(1, 2) + r(2, 1)) / k, k / 4, (r(1, 0) - r(0, 1)) / k];
		}
		return [eye[0], eye[1], eye[2], s, q[0], q[1], q[2], q[3]];
	}

	/** The view of a pose (Pose's inverse). */
	public static function FromPose(p:Array<Float>):KMatrix {
		var x = p[4], y = p[5], z = p[6], w = p[7];
		var n = Math.sqrt(x * x + y * y + z * z + w * w);
		if (n == 0)
			n = 1;
		x /= n;
		y /= n;
		z /= n;
		w /= n;
		var r = [
			[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
			[2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
			[2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]
		];
		var s = p[3];
		var m = new KMatrix();
		var e = m.e;
		for (i in 0...3) {
			for (j in 0...3)
				e[4 * j + i] = s * r[i][j];
			e[12 + i] = -s * (r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2]);
		}
		return m;
	}

	/** The unit quaternion t of the way from a to b along the shorter arc. */
	public static function Slerp(a:Array<Float>, b:Array<Float>, t:Float):Array<Float> {
		var dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
		var c = b;
		if (dot < 0) {
			dot = -dot;
			c = [-b[0], -b[1], -b[2], -b[3]];
		}
		var wa = 1 - t;
		var wb = t;
		if (dot < 0.9995) {
			var angle = Math.acos(dot);
			var sine = Math.sin(angle);
			wa = Math.sin((1 - t) * angle) / sine;
			wb = Math.sin(t * angle) / sine;
		}
		var q = [for (k in 0...4) wa * a[k] + wb * c[k]];
		var n = Math.sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
		return [for (k in 0...4) q[k] / n];
	}
}
