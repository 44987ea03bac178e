package com.quarnell.ombrisk3d.math;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;
import haxe.ds.Vector;

/**
 * A 4 x 4 transform of sixteen doubles in column order (e[c * 4 + r] is
 * row r of column c; column 3 is the translation), the editor's matrix:
 * Translate, Scale and the rotations post-multiply as the fixed-function
 * matrix calls of the same names do, so m.Translate(p) makes m x T(p) and a
 * point p is carried to m x p. Angles are degrees.
 *
 * The projections are the ones the editor's views set up (a perspective of
 * a vertical field of view, an orthographic box), in the usual clip space
 * of those calls: x, y and z from -1 to 1 after the division by w.
 */
class KMatrix {
	static inline var DEG_TO_RAD = 0.017453292519943295;
	static inline var RAD_TO_DEG = 57.29577951308232;
	/** cos y at or below 2^-19 is the gimbal lock of GetRotation. */
	static inline var GIMBAL = 1.9073486328125e-6;

	public var e(default, null):Vector<Float>;

	public function new() {
		e = new Vector<Float>(16);
		LoadIdentity();
	}

	public function LoadIdentity():KMatrix {
		for (i in 0...16)
			e[i] = 0.0;
		e[0] = e[5] = e[10] = e[15] = 1.0;
		return this;
	}

	public function Clone():KMatrix {
		var m = new KMatrix();
		m.CopyFrom(this);
		return m;
	}

	public function CopyFrom(other:KMatrix):KMatrix {
		for (i in 0...16)
			e[i] = other.e[i];
		return this;
	}

	/** this = this x other. */
	public function Multiply(other:KMatrix):KMatrix {
		// Element by element: in the player, the copy of the standard library
		// gives a vector of another element type that no Float vector takes.
		var o = new Vector<Float>(16);
		for (i in 0...16)
			o[i] = e[i];
		var b = other.e;
		for (j in 0...4)
			for (k in 0...4)
				e[j * 4 + k] = o[k] * b[j * 4] + o[4 + k] * b[j * 4 + 1] + o[8 + k] * b[j * 4 + 2] + o[12 + k] * b[j * 4 + 3];
		return this;
	}

	public function Translate(x:Float, y:Float, z:Float):KMatrix {
		for (r in 0...4)
			e[12 + r] = e[r] * x + e[4 + r] * y + e[8 + r] * z + e[12 + r];
		return this;
	}

	public function Scale(x:Float, y:Float, z:Float):KMatrix {
		for (r in 0...4) {
			e[r] *= x;
			e[4 + r] *= y;
			e[8 + r] *= z;
		}
		return this;
	}

	public function RotateX(degrees:Float):KMatrix {
		var a = degrees * DEG_TO_RAD;
		var c = Math.cos(a);
		var s = Math.sin(a);
		for (r in 0...4) {
			var c1 = e[4 + r];
			var c2 = e[8 + r];
			e[4 + r] = c1 * c + c2 * s;
			e[8 + r] = -c1 * s + c2 * c;
		}
		return this;
	}

	public function RotateY(degrees:Float):KMatrix {
		var a = degrees * DEG_TO_RAD;
		var c = Math.cos(a);
		var s = Math.sin(a);
		for (r in 0...4) {
			var c0 = e[r];
			var c2 = e[8 + r];
			e[r] = c0 * c - c2 * s;
			e[8 + r] = c0 * s + c2 * c;
		}
		return this;
	}

	public function RotateZ(degrees:Float):KMatrix {
		var a = degrees * DEG_TO_RAD;
		var c = Math.cos(a);
		var s = Math.sin(a);
		for (r in 0...4) {
			var c0 = e[r];
			var c1 = e[4 + r];
			e[r] = c0 * c + c1 * s;
			e[4 + r] = -c0 * s + c1 * c;
		}
		return this;
	}

	/** The Euler turn of the editor: this x Rz(z) x Ry(y) x Rx(x), so a point turns about x first. */
	public function RotateEuler(x:Float, y:Float, z:Float):KMatrix {
		return RotateZ(z).RotateY(y).RotateX(x);
	}

	/**
	 * Euler angles in degrees (rounded to 32-bit floats) whose Rz x Ry x Rx
	 * is the upper 3 x 3 part; at the gimbal lock z is 0 and x takes the
	 * whole remaining turn.
	 */
	public function GetRotation():Array<Float> {
		var cy = Math.sqrt(e[0] * e[0] + e[1] * e[1]);
		if (cy > GIMBAL)
			return [F(Math.atan2(e[6], e[10]) * RAD_TO_DEG), F(Math.atan2(-e[2], cy) * RAD_TO_DEG), F(Math.atan2(e[1], e[0]) * RAD_TO_DEG)];
		return [F(Math.atan2(-e[9], e[5]) * RAD_TO_DEG), F(Math.atan2(-e[2], cy) * RAD_TO_DEG), 0.0];
	}

	/**
	 * The normal matrix, row by row: the inverse transpose of the turn (the
	 * upper 3 x 3), that is its cofactors over its determinant, which
	 * carries a surface's normals as the matrix carries the surface; zeros
	 * for a turn that flattens everything.
	 */
	public function NormalRows():Array<Float> {
		// a(r, c) = e[4c + r]
		var a00 = e[0], a01 = e[4], a02 = e[8];
		var a10 = e[1], a11 = e[5], a12 = e[9];
		var a20 = e[2], a21 = e[6], a22 = e[10];
		var c00 = a11 * a22 - a12 * a21;
		var c01 = a12 * a20 - a10 * a22;
		var c02 = a10 * a21 - a11 * a20;
		var det = a00 * c00 + a01 * c01 + a02 * c02;
		var f = det == 0 ? 0.0 : 1.0 / det;
		return [
			c00 * f, c01 * f, c02 * f,
			(a02 * a21 - a01 * a22) * f, (a00 * a22 - a02 * a20) * f, (a01 * a20 - a00 * a21) * f,
			(a01 * a12 - a02 * a11) * f, (a02 * a10 - a00 * a12) * f, (a00 * a11 - a01 * a10) * f
		];
	}

	/**
	 * The point (x, y, z) carried by the matrix with the homogeneous
	 * division, each step rounded to 32-bit floats as the editor's points
	 * are; a w of (about) zero divides by nothing.
	 */
	public function TransformPoint(x:Float, y:Float, z:Float):Array<Float> {
		var tx = F(x * e[0] + y * e[4] + z * e[8] + e[12]);
		var ty = F(x * e[1] + y * e[5] + z * e[9] + e[13]);
		var tz = F(x * e[2] + y * e[6] + z * e[10] + e[14]);
		var w = F(x * e[3] + y * e[7] + z * e[11] + e[15]);
		if (w < 0)
			w = -w;
		var f = w > KPlane.TOLERANCE ? F(1.0 / w) : w;
		return [F(tx * f), F(ty * f), F(tz * f)];
	}

	/**
	 * The orientation of an object at p that faces away from q: the
	 * identity with side, up' and dir in columns 0, 1 and 2, where dir is
	 * p - q normalised, side = up x dir normalised and up' = dir x side.
	 */
	public function SetOrientation(up:Array<Float>, p:Array<Float>, q:Array<Float>):KMatrix {
		var b = Basis(up, p, q);
		LoadIdentity();
		for (c in 0...3)
			for (r in 0...3)
				e[c * 4 + r] = b[c][r];
		return this;
	}

	/** The rotation part of a view from p towards q: the same basis as SetOrientation, in rows 0, 1 and 2. */
	public function LookAt(up:Array<Float>, p:Array<Float>, q:Array<Float>):KMatrix {
		var b = Basis(up, p, q);
		LoadIdentity();
		for (r in 0...3)
			for (c in 0...3)
				e[c * 4 + r] = b[r][c];
		return this;
	}

	/** this = this x the perspective of a vertical field of view in degrees. */
	public function Perspective(fieldOfView:Float, aspect:Float, near:Float, far:Float):KMatrix {
		var half = fieldOfView / 2 * Math.PI / 180;
		var depth = far - near;
		var sine = Math.sin(half);
		var p = new KMatrix();
		if (depth == 0 || sine == 0 || aspect == 0)
			return this;
		var cotangent = Math.cos(half) / sine;
		var m = p.e;
		m[0] = cotangent / aspect;
		m[5] = cotangent;
		m[10] = -(far + near) / depth;
		m[11] = -1;
		m[14] = -2 * near * far / depth;
		m[15] = 0;
		return Multiply(p);
	}

	/** this = this x the orthographic box from left to right, bottom to top and near to far. */
	public function Ortho(left:Float, right:Float, bottom:Float, top:Float, near:Float, far:Float):KMatrix {
		if (right == left || top == bottom || far == near)
			return this;
		var p = new KMatrix();
		var m = p.e;
		m[0] = 2 / (right - left);
		m[5] = 2 / (top - bottom);
		m[10] = -2 / (far - near);
		m[12] = -(right + left) / (right - left);
		m[13] = -(top + bottom) / (top - bottom);
		m[14] = -(far + near) / (far - near);
		return Multiply(p);
	}

	/**
	 * side, up' and dir of SetOrientation and LookAt, computed as the
	 * editor's 32-bit vectors are. A zero vector stays zero when normalised.
	 */
	static function Basis(up:Array<Float>, p:Array<Float>, q:Array<Float>):Array<Array<Float>> {
		var dir = Normalized([F(p[0] - q[0]), F(p[1] - q[1]), F(p[2] - q[2])]);
		var u = Normalized(up);
		var side = Normalized(Cross(u, dir));
		return [side, Cross(dir, side), dir];
	}

	/** a x b of 32-bit vectors. */
	public static function Cross(a:Array<Float>, b:Array<Float>):Array<Float> {
		return [F(a[1] * b[2] - a[2] * b[1]), F(a[2] * b[0] - a[0] * b[2]), F(a[0] * b[1] - a[1] * b[0])];
	}

	/** v scaled to length 1 as a 32-bit vector; the zero vector stays zero. */
	public static function Normalized(v:Array<Float>):Array<Float> {
		var length = F(Math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
		var f = length == 0 ? 0.0 : F(1.0 / length);
		return [F(v[0] * f), F(v[1] * f), F(v[2] * f)];
	}
}
