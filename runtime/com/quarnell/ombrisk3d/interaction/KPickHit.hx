package com.quarnell.ombrisk3d.interaction;

import com.quarnell.ombrisk3d.geometry.KGeometryInstance;

/** An instance under the mouse and how far along the view's ray it was hit (0 at the near plane, 1 at the far plane). */
class KPickHit {
	public var instance(default, null):KGeometryInstance;
	public var distance(default, null):Float;

	public function new(instance:KGeometryInstance, distance:Float) {
		this.instance = instance;
		this.distance = distance;
	}
}
