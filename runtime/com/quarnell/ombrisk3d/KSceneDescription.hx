package com.quarnell.ombrisk3d;

import com.quarnell.ombrisk3d.geometry.KGeometryResource;

/** What a scene stream says, as far as the runtime reads it. */
class KSceneDescription {
	public var header:KSceneHeader;
	/** 0xRRGGBB */
	public var ambient:Int = 0;
	public var cameras:Array<KCameraInfo> = [];
	/** The camera the movie starts in, or -1 when it starts in a static view. */
	public var mainCameraId:Float = -1;
	public var staticView:KStaticView = null;
	/** The geometry resources, in the order of the stream, with their meshes built. */
	public var resources:Array<KGeometryResource> = [];
	/** Seconds the creators took to build the meshes, resource by resource. */
	public var buildSeconds:Array<Float> = [];
	/** Records read before the end record. */
	public var recordCount:Int = 0;

	public function new(header:KSceneHeader) {
		this.header = header;
	}

	/** One line for the page: what was read. */
	public function Summary():String {
		var h = header;
		return 'scene parsed: stage ${h.StageWidth()}x${h.StageHeight()}, ${h.framesPerSecond} fps, ${h.totalFrames} frames, '
			+ 'background #${StringTools.hex(h.background, 6)}, $recordCount records';
	}

	/**
	 * One line for the page on the meshes built: how many, their size, the
	 * time it took, and resource by resource id, vertices, faces and
	 * milliseconds.
	 */
	public function GeometrySummary():String {
		var vertices = 0;
		var faces = 0;
		var total = 0.0;
		var each = [];
		for (i in 0...resources.length) {
			var r = resources[i];
			vertices += r.vertexCount;
			faces += r.GetFaceCount();
			total += buildSeconds[i];
			each.push('#${r.id} ${r.vertexCount}/${r.GetFaceCount()} ${Milliseconds(buildSeconds[i])} ms');
		}
		return 'geometry built: ${resources.length} resources, $vertices vertices, $faces faces in ${Milliseconds(total)} ms (${each.join(", ")})';
	}

	static function Milliseconds(seconds:Float):Int {
		return Math.round(seconds * 1000);
	}
}
