package com.quarnell.ombrisk3d.geometry;

/** A vertex of a mesh as KGeometryResource.GetVertex hands it out: a copy of its position. */
class KVertex {
	public var x:Float;
	public var y:Float;
	public var z:Float;

	public function new(x:Float, y:Float, z:Float) {
		this.x = x;
		this.y = y;
		this.z = z;
	}
}
