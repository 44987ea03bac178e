package com.quarnell.ombrisk3d.math;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;

/**
 * The plane a x + b y + c z + d = 0 in doubles, as the editor's geometric
 * tests use it: the side tests take the raw coefficients with a tolerance
 * of 1e-15; the intersection with a line rounds like the editor's 32-bit
 * points. Points are given as coordinates (32-bit float values).
 */
class KPlane {
	public static inline var TOLERANCE = 1e-15;

	public var a:Float = 0;
	public var b:Float = 0;
	public var c:Float = 0;
	public var d:Float = 0;

	/** The unit normal (32-bit components), set by SetPoints. */
	public var nx:Float = 0;
	public var ny:Float = 0;
	public var nz:Float = 0;

	/** Where the last Intersect met the line. */
	public var ix:Float = 0;
	public var iy:Float = 0;
	public var iz:Float = 0;

	public function new() {}

	/**
	 * The plane through three points: (a, b, c) = (p3 - p1) x (p2 - p1), so
	 * points counter-clockwise seen from the front give a normal pointing
	 * away from the viewer.
	 */
	public function SetPoints(x1:Float, y1:Float, z1:Float, x2:Float, y2:Float, z2:Float, x3:Float, y3:Float, z3:Float):Void {
		a = y1 * (z3 - z2) + y2 * (z1 - z3) + y3 * (z2 - z1);
		b = z1 * (x3 - x2) + z2 * (x1 - x3) + z3 * (x2 - x1);
		c = x1 * (y3 - y2) + x2 * (y1 - y3) + x3 * (y2 - y1);
		d = -(a * x1 + b * y1 + c * z1);
		var x = F(a), y = F(b), z = F(c);
		var length = F(Math.sqrt(x * x + y * y + z * z));
		var factor = length == 0 ? 0.0 : F(1.0 / length);
		nx = F(x * factor);
		ny = F(y * factor);
		nz = F(z * factor);
	}

	/** The plane through a point with the normal (x, y, z) as given. */
	public function SetNormal(px:Float, py:Float, pz:Float, x:Float, y:Float, z:Float):Void {
		a = x;
		b = y;
		c = z;
		d = -(px * x + py * y + pz * z);
	}

	/** In front of the plane or on it. */
	public inline function IsInFront(x:Float, y:Float, z:Float):Bool {
		return a * x + b * y + c * z + d > -TOLERANCE;
	}

	/** On the plane, within the tolerance. */
	public inline function Contains(x:Float, y:Float, z:Float):Bool {
		var s = a * x + b * y + c * z + d;
		return -TOLERANCE < s && s < TOLERANCE;
	}

	/**
	 * Where the line P(t) = B + t (A - B) meets the plane, into ix, iy, iz;
	 * for a line parallel to the plane t is the numerator itself.
	 */
	public function Intersect(ax:Float, ay:Float, az:Float, bx:Float, by:Float, bz:Float):Void {
		var dx = ax - bx;
		var dy = ay - by;
		var dz = az - bz;
		var denominator = F(a * dx);
		denominator = F(denominator + b * dy);
		denominator = F(denominator + c * dz);
		var numerator = F(-(a * bx + b * by + c * bz + d));
		var t = denominator == 0 ? numerator : F(numerator / denominator);
		ix = F(bx + t * dx);
		iy = F(by + t * dy);
		iz = F(bz + t * dz);
	}
}
