package com.quarnell.ombrisk3d.geometry;

/** A point of a contour of an extrusion: a new point with its position, or a repeat of new point number `repeat`. */
class KShapePoint {
	public var x:Float;
	public var y:Float;
	/** -1 for a new point, else the number of the new point repeated. */
	public var repeat:Int;
	public var smooth:Bool;

	public function new(x:Float, y:Float, repeat:Int, smooth:Bool) {
		this.x = x;
		this.y = y;
		this.repeat = repeat;
		this.smooth = smooth;
	}
}
