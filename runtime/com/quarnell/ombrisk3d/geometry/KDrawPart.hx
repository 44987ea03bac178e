package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KMatrix;

/** One mesh that an instance draws: its resource at an offset in the instance's frame, and where that puts it at the current frame. */
class KDrawPart {
	public var resource(default, null):KGeometryResource;
	public var offset(default, null):Array<Float>;
	public var matrix:KMatrix = new KMatrix();

	public function new(resource:KGeometryResource, offset:Array<Float>) {
		this.resource = resource;
		this.offset = offset;
	}
}
