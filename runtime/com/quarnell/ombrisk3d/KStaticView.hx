package com.quarnell.ombrisk3d;

/** The view a movie starts with when it does not start in a camera. */
class KStaticView {
	public var perspective:Bool = true;
	public var rotationX:Float = 0;
	public var rotationY:Float = 0;
	public var rotationZ:Float = 0;
	public var offsetX:Float = 0;
	public var offsetY:Float = 0;
	public var offsetZ:Float = 0;
	public var scale:Float = 1;

	public function new() {}
}
