package com.quarnell.ombrisk3d.geometry;

/** A group of instances and other groups, moved as one (record 11, its pivot record 12). */
class KGeometryGroup extends KTransformNode {
	public function new() {
		super();
	}
}
