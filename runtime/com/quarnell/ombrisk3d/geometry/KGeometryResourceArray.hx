package com.quarnell.ombrisk3d.geometry;

/**
 * A resource without a mesh of its own: elements that place other
 * resources of the scene at offsets (the letters of a 3D text).
 */
class KGeometryResourceArray extends KGeometryResource {
	public var elements(default, null):Array<KGeometryResourceArrayElement> = [];

	public function new(id:Float) {
		super(id);
	}

	public function AddGeometryResourceArrayElement(resourceId:Float, x:Float, y:Float, z:Float):Void {
		elements.push(new KGeometryResourceArrayElement(resourceId, x, y, z));
	}
}
