package com.quarnell.ombrisk3d.geometry;

/** One element of an array resource: the id of the resource it shows and its offset. */
class KGeometryResourceArrayElement {
	public var resourceId(default, null):Float;
	public var x(default, null):Float;
	public var y(default, null):Float;
	public var z(default, null):Float;

	public function new(resourceId:Float, x:Float, y:Float, z:Float) {
		this.resourceId = resourceId;
		this.x = x;
		this.y = y;
		this.z = z;
	}
}
