package com.quarnell.ombrisk3d;

/** What a scene stream says, as far as the runtime reads it. */
class KSceneDescription {
	public var header:KSceneHeader;
	/** 0xRRGGBB */
	public var ambient:Int = 0;
	public var cameras:Array<KCameraInfo> = [];
	/** The camera the movie starts in, or -1 when it starts in a static view. */
	public var mainCameraId:Float = -1;
	public var staticView:KStaticView = null;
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
}
